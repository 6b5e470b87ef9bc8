// A fresh directory that TMP names for the length of a test: made from a
// mkdtemp template, and on restore() TMP is put back as it was and the
// directory removed with all that is in it.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

class TmpEnvDir {
 public:
  // false when the directory cannot be made (TMP is then left alone).
  bool make(const char* tmpl) {
    std::string t = tmpl;
    if (!mkdtemp(t.data())) return false;
    dir_ = t;
    const char* old = getenv("TMP");
    had_tmp_ = old != nullptr;
    if (had_tmp_) old_tmp_ = old;
    setenv("TMP", dir_.c_str(), 1);
    return true;
  }
  void restore() {
    if (had_tmp_)
      setenv("TMP", old_tmp_.c_str(), 1);
    else
      unsetenv("TMP");
    std::filesystem::remove_all(dir_);
  }
  const std::string& path() const { return dir_; }

 private:
  std::string dir_, old_tmp_;
  bool had_tmp_ = false;
};
