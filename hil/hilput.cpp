// The HIL section file: the com area, the statement locations, the file
// table and every table's entries, each section behind a 4-character tag
// and a 16-bit length or count.  Nothing in the compiler reads it back.
#include <unistd.h>

#include <cstring>
#include <string>

#include "hil/hilfile.h"
#include "hil/hilrec.h"
#include "support/interr.h"
#include "support/tempfiles.h"

namespace {
// Writes the current unit to one file as a run of tagged sections, then releases the unit.
// SectionWriter keeps a failure and turns later writes into no-ops, so the steps can be chained
// and hilPutSections tests the outcome at the end. If hil_open_beside supplies a temporary name,
// only a complete, closed file is renamed to the target.
struct SectionWriter {
  FILE* f;
  const char* failure = nullptr;
  bool put(const void* p, size_t n, const char* what) {
    if (failure) return false;
    if (n && fwrite(p, 1, n, f) != n) failure = what;
    return !failure;
  }
  // A 16-bit count: a count that does not fit is refused, never cut.
  bool u16(uint64_t v) {
    if (failure) return false;
    if (v > 0xFFFF) {
      failure = "error in writing integer";
      return false;
    }
    // Low byte first whatever the host's byte order: 300 goes out as 2C 01.
    uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    return put(b, 2, "error in writing integer");
  }
  bool tag(const char* t) {
    if (strlen(t) != 4) {
      failure = "header string must have length 4";
      return false;
    }
    return put(t, 4, "write error");
  }
};

constexpr struct {
  int table;
  const char* tag;
} kSections[] = {{HIL_TABLE_DI, "dict"}, {HIL_TABLE_NAME, "name"}, {HIL_TABLE_ST, "stmt"},
                 {HIL_TABLE_TX, "text"}, {HIL_TABLE_AL, "alia"},   {HIL_TABLE_DE, "desc"},
                 {HIL_TABLE_INIT, "init"}};

void write_sections(SectionWriter& w) {
  HILCOM* u = hilComP;
  HilUnitHost* h = hilHost(u);
  w.tag("hilf") && w.u16(sizeof(HILCOM)) && w.put(u, sizeof(HILCOM), "error writing hilcom");
  uint64_t nst = (uint64_t)u->Tables[HIL_TABLE_ST].NextIndex;
  // The byte length must fit 16 bits: 3276 slots give 65520 and pass, 3277 give 65540 and fail the
  // write.
  w.tag("sour") && w.u16(20 * nst) && w.put(h->StmtLocs, 20 * nst, "write stmt loc error");
  uint64_t files = h->FileTab ? u->FileTabCount : 0;
  w.tag("file") && w.u16(4 * files) && w.put(h->FileTab, 4 * files, "write filetab error");
  for (const auto& s : kSections) {
    int32_t n = u->Tables[s.table].NextIndex;
    if (!w.tag(s.tag) || !w.u16((uint64_t)n)) return;
    // Index 0 is never handed out, so a stored count of 4 is followed by three entries. A null
    // entry becomes length 0 with no bytes.
    for (int32_t i = 1; i < n; ++i) {
      const void* e = hilEntry(s.table, (uint32_t)i);
      uint32_t size = e ? hilEntrySize(e, s.table) : 0;
      if (!w.u16(size) || !w.put(e, size, "write error")) return;
    }
  }
}
}  // namespace

int hilPutSections(const char* name) {
  if (!hilComP) return 1;
  std::string tmp;
  FILE* f = hil_open_beside(name, tmp);
  if (!f) {
    HIL_REPORT("hilput", "hilput:  compilation abandoned - %s\n", "cannot open file ");
    return 1;
  }
  SectionWriter w{f};
  write_sections(w);
  // Closing flushes buffered data and can still fail, so it has to come before the rename.
  if (fclose(f) != 0 && !w.failure) w.failure = "write error";
  if (!w.failure && !tmp.empty() && rename(tmp.c_str(), name) != 0) w.failure = "write error";
  if (w.failure) {
    if (!tmp.empty()) unlink(tmp.c_str());
    HIL_REPORT("hilput", "hilput:  compilation abandoned - %s\n", w.failure);
  }
  if (!tmp.empty()) remove_temp_file(tmp.c_str());
  // Reached after a write failure too; only a failed open leaves the unit live and current.
  hilRelease(hilComP);
  return w.failure ? 1 : 0;
}
