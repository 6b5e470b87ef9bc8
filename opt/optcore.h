// The optimizer's per-statement option values: the value records, their
// rebuild for the current HIL unit, and the queries the passes ask by
// keyword number (the keyword tables are in optkw.def) and statement
// (the null statement asks for the unit-level value).
#pragma once
#include <cstdint>
#include <string>

#include "hil/hilcom.h"

// A list of an index-list option: the element count, then the elements
// (dictionary, text, name indexes or integers by the keyword's list kind).
using OptIndexList = uint32_t;

// One value of one keyword: the unit-level value in the keyword's head,
// or a change made by a directive from a statement position on.
struct OptVal_ {
  int32_t value;   // integer, list address slot, name index, or the low half of a real
  int32_t value2;  // the high half of a real
  uint8_t flag;    // boolean, choice value, or the flag of a list or of a boolean with a value
  uint8_t block_level;
  uint8_t in_force;
  int32_t keyword;
  int32_t extent;      // 2 sets, 3 ends a "first" change, 4 resets; 0 in the heads
  int32_t loop_level;  // -2 in the heads
  int32_t position;    // the Isn from which the record applies; 0 in the heads
  OptVal_* restore;    // the record in force before this one
  OptVal_* prev;
  OptVal_* next;
  OptVal_* last;       // in a head: the chain's last record, then the last query's answer
  OptVal_* link;       // the next record of a directive's or a level's list
  OptIndexList* list;  // the list of an index-list keyword (null: none)
  double real() const;
  void set_real(double d);
};

// Keyword numbers by name: OPTKW_<group>_<name> of each row of optkw.def
// (the keywords a group shares with another have the same number).
enum : int32_t {
#define OPTKW(g, name, num, type, dflt, place, kind, list, choice, second) OPTKW_##g##_##name = num,
#include "opt/optkw.def"
};
namespace optkw_detail {
constexpr int32_t numbers[] = {
#define OPTKW(g, name, num, type, dflt, place, kind, list, choice, second) num,
#include "opt/optkw.def"
};
constexpr int32_t count() {
  int32_t n = 0;
  for (int32_t k : numbers)
    if (k >= n) n = k + 1;
  return n;
}
}  // namespace optkw_detail
// One more than the highest keyword number: the size of the tables by number.
constexpr int32_t OPTKW_COUNT = optkw_detail::count();

// Rebuilds the option values of the current unit: the unit-level values,
// and with `stmts` also the directives' changes; with `listing` the
// unit-level options listing becomes optimizer message 0.
void OptionsUpdate(int listing, int stmts);

int OptionBool(int32_t kw, HilStmtId stmt);
int OptionBoolAnywhere(int32_t kw);
int OptionChoice(int32_t kw, HilStmtId stmt);
int32_t OptionInt(int32_t kw, HilStmtId stmt);
double OptionDbl(int32_t kw, HilStmtId stmt);
// The flag; *list the shared result (count first) or null.  The next call
// reuses the result buffer.
int OptionIndices(int32_t kw, HilStmtId stmt, OptIndexList** list);
int OptionIndicesAnywhere(int32_t kw);
int OptionNoDepsAtAll(HilStmtId stmt);
int OptionBoolInt(int32_t kw, HilStmtId stmt, int32_t* value);
int OptionBoolIntAnywhere(int32_t kw);
int OptionBoolIndex(int32_t kw, HilStmtId stmt, uint32_t* index);
int OptionLoopLevel(int32_t kw, HilStmtId stmt);
int OptionDiffers(int32_t kw, HilStmtId a, HilStmtId b);
int FuseBarrierBetween(HilStmtId first, HilStmtId second);
OptVal_* OptionFindRecord(int32_t kw, HilStmtId stmt);
// Appends the options listing at `stmt` (all groups with `full`).
void OptionGroupsList(HilStmtId stmt, int full, std::string& buffer);

// The statement position of a statement (0 for none).
int32_t OptIsn(HilStmtId stmt);

// The greatest common divisor of |a| and |b|; 0 when both are 0.
int32_t gcd(int32_t a, int32_t b);

// Registers the option queries as the HIL's services (done when the
// optimizer is linked in; again harmless).
void OptRegisterHilServices();
