// lrgen --tokens tokens.def --grammar G.grm --prefix P --header OUT.h
//       [--include NAME.h] --tables OUT.cpp --report OUT.txt
#include <cstring>
#include <iostream>

#include "lrgen.h"

// Turns the command line into an Options record and hands it to lrgen::run, whose result becomes
// the exit code; bad usage exits with 2 before any file is read.
int main(int argc, char** argv) {
  lrgen::Options o;
  for (int i = 1; i < argc; ++i) {
    // Captures i by reference, so taking a value also moves the loop past it: with --prefix at i =
    // 3, argv[4] is stored and parsing resumes at 5.
    auto value = [&](std::string& field) {
      if (i + 1 >= argc) {
        std::cerr << "lrgen: " << argv[i] << " needs a value\n";
        exit(2);
      }
      field = argv[++i];
    };
    if (!strcmp(argv[i], "--tokens")) value(o.tokens);
    else if (!strcmp(argv[i], "--grammar")) value(o.grammar);
    else if (!strcmp(argv[i], "--prefix")) value(o.prefix);
    else if (!strcmp(argv[i], "--header")) value(o.header);
    else if (!strcmp(argv[i], "--include")) value(o.header_include);
    else if (!strcmp(argv[i], "--tables")) value(o.tables);
    else if (!strcmp(argv[i], "--report")) value(o.report);
    else {
      std::cerr << "lrgen: unknown argument " << argv[i] << "\n";
      return 2;
    }
  }
  // Output paths may stay empty, since run skips writing those.
  if (o.tokens.empty() || o.grammar.empty()) {
    std::cerr << "usage: lrgen --tokens FILE --grammar FILE [--prefix P] [--header FILE]"
                 " [--include NAME] [--tables FILE] [--report FILE]\n";
    return 2;
  }
  return lrgen::run(o, std::cerr);
}
