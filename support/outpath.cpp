// Output files named by the user: regular files renamed into place, devices
// written in place.
#include "support/outpath.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool output_replaceable(const char* path) {
  struct stat sb;
  if (stat(path, &sb) == 0) return S_ISREG(sb.st_mode);
  // A dangling symbolic link is replaced like an absent name.
  return errno == ENOENT;
}

int remove_output(const char* path) {
  struct stat sb;
  if (stat(path, &sb) == 0 && !S_ISREG(sb.st_mode)) return 0;
  return unlink(path);
}
