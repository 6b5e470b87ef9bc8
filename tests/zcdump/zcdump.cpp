// zcdump HEADER DATA CODE POOL: the readable dump of four kept Z-code
// streams (".ZH", ".ZI", ".Z", ".ZS"), as the debug keyword "zcdump" prints
// it into the listing.  Exit code 0, or 2 when a stream has a problem or a
// file cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "zcode/zcdump.h"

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
    std::ifstream in(argv[i + 1], std::ios::binary);
    if (!in) {
      fprintf(stderr, "zcdump: cannot read %s\n", argv[i + 1]);
      return 2;
    }
    std::ostringstream s;
    s << in.rdbuf();
    streams[i] = s.str();
  }
  return zc_dump_streams(streams, print, nullptr) ? 2 : 0;
}
