// The generator's run: grammar in, tables, header and report out.  A
// grammar error, an unresolved conflict or a table that fails its check
// ends the run with exit code 1 and no output files.
#include <fstream>
#include <ostream>
#include <sstream>

#include "lrgen.h"

namespace lrgen {

namespace {
bool write_file(const std::string& path, const std::string& text, std::ostream& err) {
  if (path.empty()) return true;
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    out << text;
    if (!out.good()) {
      err << "lrgen: cannot write " << tmp << "\n";
      return false;
    }
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    err << "lrgen: cannot rename " << tmp << " to " << path << "\n";
    return false;
  }
  return true;
}
}  // namespace

int run(const Options& o, std::ostream& err) {
  Grammar g;
  if (!read_tokens(o.tokens, g, err) || !read_grammar(o.grammar, g, err)) return 1;
  Automaton a;
  build_lalr(g, a);
  if (!resolve(a)) {
    write_conflicts(a, err);
    return 1;
  }
  fold_states(a);
  Tables t;
  if (!pack(a, t, err)) return 1;
  long compared = 0;
  if (check_tables(a, t, err, &compared) != 0) {
    err << "lrgen: the packed tables do not give the automaton's actions\n";
    return 1;
  }
  std::ostringstream header, tables, report;
  write_header(a, t, o.prefix, header);
  write_tables(a, t, o.prefix, o.header_include.empty() ? o.header : o.header_include, tables);
  write_report(a, t, report);
  report << "\ntable check: " << compared << " entries compared, all equal\n";
  if (!write_file(o.header, header.str(), err) || !write_file(o.tables, tables.str(), err) ||
      !write_file(o.report, report.str(), err))
    return 1;
  return 0;
}

}  // namespace lrgen
