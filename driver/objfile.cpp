// The objects of the run: their names, their publication and their end.
#include "driver/objfile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "driver/signals.h"
#include "ipa/astiipa.h"
#include "support/outpath.h"
#include "support/trace.h"
#include "support/wordlist.h"
#include "support/tempfiles.h"

ObjectFiles run_objects;

namespace {

bool exists(const char* name) { return file_info(name, nullptr) != -1; }

// A name of the run's own in the working directory for the object of a
// compile-and-link, reserved as an empty file; empty when none can be made
// here.  The handler that removes it on a signal is in place before the
// file is, and the file is on the run's list from its creation.
std::string reserve_private_name(const char* source_name) {
  install_signal_handler();
  std::string name = std::string(".") + source_name + "-XXXXXX.obj";
  std::vector<char> buf(name.begin(), name.end());
  buf.push_back('\0');
  sigset_t old;
  hold_async_signals(&old);
  int fd = mkstemps(buf.data(), 4);
  if (fd >= 0) {
    close(fd);
    add_run_temp_file(buf.data());
  }
  release_async_signals(&old);
  return fd >= 0 ? std::string(buf.data()) : std::string();
}

// Removes the file, then takes it off the run's list (a signal between the
// two finds it still listed).
void remove_run_file(const std::string& name) {
  remove_output(name.c_str());
  remove_run_temp_file(name.c_str());
}

}  // namespace

void ObjectFiles::reset() {
  current_ = Object{};
  private_.clear();
  linked_.clear();
  run_files_.clear();
}

void ObjectFiles::begin_source(const char* source_name, const char* given, bool link) {
  current_.user = given && *given ? std::string(given) : std::string(source_name) + ".obj";
  current_.made = current_.user;
  if (!link) return;
  std::string temp = reserve_private_name(source_name);
  if (temp.empty()) return;  // the back end reports what fails under the user's name
  current_.made = temp;
  private_.push_back(current_);
  run_files_.push_back(temp);
  // The IPA file keeps the source's name, which the link-time step finds
  // from the private object's.
  ipa_file_of_object[temp] = std::string(source_name) + ".ipa";
}

void ObjectFiles::begin_shown_source(const char* source_name) {
  current_.user = std::string(source_name) + ".obj";
  current_.made = current_.user;
}

std::string listing_base_of(const std::string& object) {
  std::string base = object;
  size_t slash = base.rfind('/');
  size_t dot = base.rfind('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) base.erase(dot);
  return base;
}

std::string ObjectFiles::listing_base() const { return listing_base_of(current_.user); }

void ObjectFiles::list_while_made() const {
  if (find_word(temp_file_list, made_name()) == nullptr) add_temp_file(made_name());
}

void ObjectFiles::finished() const { remove_temp_file(made_name()); }

bool ObjectFiles::end_source() {
  // A private name was reserved as an empty file: it holds an object only
  // when the compilation wrote one.
  if (current_.made != current_.user) {
    struct stat st;
    if (stat(current_.made.c_str(), &st) != 0 || st.st_size == 0) remove_run_file(current_.made);
  }
  return exists(current_.made.c_str());
}

std::string ObjectFiles::user_name_of(const std::string& object) const {
  for (const Object& o : private_)
    if (o.made == object) return o.user;
  return object;
}

void ObjectFiles::add_linked_object(const std::string& name) { linked_.push_back(name); }

void ObjectFiles::add_run_file(const std::string& name) {
  // On the run's list before it leaves the compile's list, so that it is
  // listed at every moment.
  add_run_temp_file(name.c_str());
  remove_temp_file(name.c_str());
  run_files_.push_back(name);
}

void ObjectFiles::remove_linked_objects(int verbose) {
  for (const std::string& name : linked_) {
    if (verbose != 0) {
      fflush(stdout);
      fprintf(stderr, "remove %s\n", name.c_str());
    }
    if (verbose != 2) remove_output(name.c_str());
  }
}

// Each private object that holds an object takes its plain name, unless a
// file of that name exists (the user's, or another run's): the user may
// link it later.
void ObjectFiles::publish_private_objects() {
  for (const Object& o : private_) {
    struct stat st;
    if (stat(o.made.c_str(), &st) != 0 || st.st_size == 0) continue;
    if (link(o.made.c_str(), o.user.c_str()) == 0 || errno == EEXIST) continue;
    // A file system without hard links: a rename, only when the name is free.
    if (access(o.user.c_str(), F_OK) != 0 && errno == ENOENT) rename(o.made.c_str(), o.user.c_str());
  }
}

void ObjectFiles::finish_run(bool linked, int verbose) {
  // The objects' fate follows the link alone: after a successful link they
  // go (whatever I or W messages the compile gave, which the exit code
  // reports), otherwise they stay under their own names.
  if (linked)
    remove_linked_objects(verbose);
  else
    publish_private_objects();
  remove_run_files();
}

void ObjectFiles::remove_run_files() {
  for (const std::string& name : run_files_) remove_run_file(name);
  run_files_.clear();
}
