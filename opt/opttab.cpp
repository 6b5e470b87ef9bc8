// The option tables (see opttab.h); the keyword rows come from optkw.def.
#include "opt/opttab.h"

#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilsvc.h"
#include "opt/optcore.h"

namespace {

// Rows without choices pair this one-element placeholder with a count of 0, since a C++ array
// cannot be empty.
const char* const ch_NONE[] = {nullptr};
const char* const ch_LOOPEQ[] = {"loopequnspec", "loopeqinc", "loopeqany"};
const char* const ch_DEPCHOICE[] = {"nodeps", "deps", "fulldeps"};
const char* const ch_IPACHOICE[] = {"ipacodes", "ipamsgs"};
const char* const ch_OPTINCHOICE[] = {"optincodes", "optinmsgs"};
const char* const ch_OPTOUTCHOICE[] = {"optoutcodes", "optoutmsgs"};
// OPTKW pastes the same suffix onto cn_ and ch_, so a name added to a list above must also be
// counted here.
constexpr int cn_NONE = 0, cn_LOOPEQ = 3, cn_DEPCHOICE = 3, cn_IPACHOICE = 2, cn_OPTINCHOICE = 2,
              cn_OPTOUTCHOICE = 2;

// The keywords the HIL asks for by number.
static_assert(HIL_OPT_PADDING == OPTKW_asti_padding && HIL_OPT_RELATION == OPTKW_assume_relation);

// Offset 0 stands for no place and becomes -1, because 0 is a valid result: HIL_OPT_FIRST itself
// gives 0, HIL_OPT_FIRST + 4 gives 4.
constexpr int32_t rel(int32_t byte) { return byte ? byte - HIL_OPT_FIRST : -1; }

#define OPTGROUP(g) const OPT_KEYWORD kw_##g[] = {
#define OPTKW(g, name, num, type, dflt, place, kind, list, choice, second)                                     \
  {#name, num, OT_##type, dflt, rel(hilopt::place.offset), OS_##kind, list, cn_##choice, ch_##choice, \
   rel(hilopt::second.offset), hilopt::place.bit},
// The OT_END row stops scans of a group, which have no other bound.
#define OPTGROUP_END(g) {"", 0, OT_END, 0, -1, OS_DEF, 0, 0, nullptr, -1, 0}};
#include "opt/optkw.def"

}  // namespace

// The third number links groups by index: 0, 9, 6, 4, 5, 10, 8, 7, 1, 3, 2, then 11, whose 999
// ends the chain. Inserting or moving a group means renumbering these links.
const OPT_GROUP opt_groups[OPT_GROUPS + 1] = {
    {"assume", kw_assume, 0, 9, 11, 7},
    {"asti", kw_asti, 1, 3, 49, 4},
    {"astidump", kw_astidump, 1, 11, 9, 4},
    {"astitrace", kw_astitrace, 1, 2, 9, 4},
    {"massume", kw_massume, 1, 5, 14, 6},
    {"mavail", kw_mavail, 0, 10, 5, 6},
    {"nongrouped", kw_nongrouped, 0, 4, 3, 6},
    {"rpt", kw_rpt, 0, 1, 3, 7},
    {"rptdef", kw_rptdef, 1, 7, 24, 6},
    {"trans", kw_trans, 0, 6, 20, 7},
    {"transdetail", kw_transdetail, 1, 8, 13, 7},
    {"xdummylast", nullptr, 0, 999, 0, 0},
};

const OPT_RANGE opt_ranges[OPT_RANGES] = {
    {99, 0, 1024},     {100, 0, 32},          {101, 0, 32},         {103, 0, 1024},
    {111, 100, 1000},  {112, 100, 100000000}, {113, 0, 1000000000}, {114, 0, 5},
    {118, 256, 8192},  {119, 0, 64},
};

const OPT_EXTENT_WORD opt_extent_words[OPT_EXTENT_WORDS] = {
    {"first", EXT_FIRST}, {"next", EXT_FIRST},       {"block", EXT_BLOCK}, {"set", EXT_SET},
    {"reset", EXT_RESET}, {"resetall", EXT_RESETALL}, {"print", EXT_PRINT},
};

// "<" precedes "<=", so a prefix match in table order would stop too early.
const OPT_RELOP opt_relops[OPT_RELOPS] = {
    {".lt.", "<", OP_LT}, {".gt.", ">", OP_GT}, {".eq.", "=", OP_EQ},
    {".le.", "<=", OP_LE}, {".ge.", ">=", OP_GE}, {".ne.", "!=", OP_NE},
};

// A missing entry would compile and leave a trailing 0.
const int32_t opt_inline_kws[OPT_INLINE_KWS] = {
    3,   4,   114, 7,   10,  61,  13,  146, 145, 112, 113, 86,  148, 1,   2,   156, 157, 6,   118, 78,
    11,  12,  111, 119, 29,  126, 127, 128, 129, 130, 51,  131, 139, 140, 141, 59,  58,  71,  80,
};

const OPT_KEYWORD* OptKeywordRow(int32_t number) {
  // Stopping at OPT_GROUPS keeps the loop off the last entry, whose keywords pointer is null.
  for (int g = 0; g < OPT_GROUPS; ++g)
    for (const OPT_KEYWORD* k = opt_groups[g].keywords; k->type != OT_END; ++k)
      if (k->number == number && k->type != OT_CHOICEVAL) return k;
  return nullptr;
}
