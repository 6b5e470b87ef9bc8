/*
 * Keeps one list of file names for the whole process, in the order added. Names may repeat, and
 * unlink failures are ignored.
 */
#include "driver/tempfiles.h"

#include <unistd.h>

#include <string>
#include <vector>

namespace {
std::vector<std::string>& temp_files() {
  // Never freed, so it outlives static destruction.
  static std::vector<std::string>* list = new std::vector<std::string>;
  return *list;
}
}  // namespace

int add_temp_file(const char* name) {
  if (name) temp_files().push_back(name);
  return 0;
}

int remove_temp_file(const char* name) {
  auto& list = temp_files();
  for (auto it = list.begin(); it != list.end(); ++it) {
    // Drops just the first match.
    if (name && *it == name) {
      list.erase(it);
      return 0;
    }
  }
  return 1;
}

void remove_temp_files() {
  auto& list = temp_files();
  for (const std::string& name : list) unlink(name.c_str());
  list.clear();
}
