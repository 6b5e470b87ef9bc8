// zcdump HEADER DATA CODE POOL: the readable dump of four kept Z-code
// streams (".ZH", ".ZI", ".Z", ".ZS"), as the debug keyword "zcdump" prints
// it into the listing.  Exit code 0, or 2 when a stream has a problem or a
// file cannot be read.
#include <cstdio>
#include <string>

#include "zcode/zcdump.h"
#include "zcode/zcread.h"

namespace {
void print(const char* line, void*) { fputs(line, stdout); }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: zcdump HEADER DATA CODE POOL\n");
    return 2;
  }
  std::string streams[4];
  for (int i = 0; i < 4; ++i) {
    std::string why;
    if (!zc_read_file(argv[i + 1], &streams[i], &why)) {
      fprintf(stderr, "zcdump: %s\n", why.c_str());
      return 2;
    }
  }
  return zc_dump_streams(streams, print, nullptr) ? 2 : 0;
}
