// The option value records of the current unit and their rebuild: the
// unit-level values from the unit's option area and the machine model,
// then the directives' changes (optbld.cpp).
#include <cstring>
#include <ctime>

#include "opt/msg.h"
#include "opt/optint.h"
#include "support/qrlstor.h"
#include "support/trace.h"

OptVal_* opt_heads = nullptr;
int opt_state = 0;
int32_t opt_stamp_count = 0, opt_stamp_clock = 0;
OptPrintEntry opt_print_list[OPT_PRINT_MAX];
int opt_print_count = 0;

namespace {
// The text of optimizer message 0, kept for the listing's options header.
std::string unit_listing;
constexpr int32_t STAMP_COUNT = 1828, STAMP_CLOCK = 1832;
}  // namespace

double OptVal_::real() const {
  double d;
  int32_t w[2] = {value, value2};
  memcpy(&d, w, sizeof d);
  return d;
}
void OptVal_::set_real(double d) {
  int32_t w[2];
  memcpy(w, &d, sizeof d);
  value = w[0];
  value2 = w[1];
}

uint8_t opt_byte(int32_t offset) {
  if (!hilComP || offset < 1336 || offset >= 1864) return 0;
  return hilComP->UnitOptions[offset - 1336];
}
int32_t opt_word(int32_t offset) {
  if (!hilComP || offset < 1336 || offset + 4 > 1864) return 0;
  int32_t w;
  memcpy(&w, hilComP->UnitOptions + (offset - 1336), 4);
  return w;
}
void opt_set_word(int32_t offset, int32_t value) {
  if (!hilComP || offset < 1336 || offset + 4 > 1864) return;
  memcpy(hilComP->UnitOptions + (offset - 1336), &value, 4);
}
void opt_set_bit(int32_t offset, int bit, bool on) {
  if (!hilComP || offset < 1336 || offset >= 1864) return;
  uint8_t& b = hilComP->UnitOptions[offset - 1336];
  b = on ? (uint8_t)(b | (1u << bit)) : (uint8_t)(b & ~(1u << bit));
}
bool opt_trace() { return (opt_byte(1336) >> 4) & 1; }
bool opt_dump(int bit) { return (opt_byte(1337) >> bit) & 1; }

OptVal_* opt_new_record() {
  return static_cast<OptVal_*>(QRL_CALLOC(sizeof(OptVal_), 1, "struct OptVal_"));
}
OptVal_* opt_copy_record(const OptVal_* r) {
  OptVal_* c = opt_new_record();
  *c = *r;
  c->link = nullptr;
  return c;
}

namespace {

double word_real(int32_t offset) {
  double d;
  int32_t w[2] = {opt_word(offset), opt_word(offset + 4)};
  memcpy(&d, w, sizeof d);
  return d;
}

// A boolean's source: the default, the option word's low byte, the test of
// the word against 0, an option bit or its inverse.
uint8_t source_bool(const OPT_KEYWORD* k) {
  int32_t at = k->offset + 1336;
  switch (k->kind) {
    case OS_WORD: return (uint8_t)opt_word(at);
    case OS_WORDZERO: return opt_word(at) == 0;
    case OS_BIT: return (opt_byte(at) >> k->bit) & 1;
    case OS_NOTBIT: return !((opt_byte(at) >> k->bit) & 1);
    default: return (uint8_t)k->dflt;
  }
}

}  // namespace

void opt_unit_value(const OPT_KEYWORD* k, OptVal_* h) {
  int32_t at = k->offset + 1336;
  switch (k->type) {
    case OT_BOOL:
    case OT_FLAG: h->flag = source_bool(k); break;
    case OT_CHOICE: h->flag = k->kind == OS_DEF ? (uint8_t)k->dflt : (uint8_t)opt_word(at); break;
    case OT_INT: h->value = k->kind == OS_DEF ? k->dflt : opt_word(at); break;
    case OT_REAL: h->set_real(k->kind == OS_DEF ? (double)k->dflt : word_real(at)); break;
    case OT_LIST:
    case OT_LISTINV:
      h->list = nullptr;
      h->flag = source_bool(k);
      if (k->type == OT_LISTINV) h->flag = !h->flag;
      break;
    case OT_BOOLINT:
      h->flag = (uint8_t)opt_word(at);
      h->value = k->offset2 >= 0 ? opt_word(k->offset2 + 1336) : 0;
      break;
    case OT_BOOLINDEX:
      h->flag = k->kind == OS_DEF ? (uint8_t)k->dflt : source_bool(k);
      h->value = k->offset2 >= 0 ? opt_word(k->offset2 + 1336) : 0;
      break;
    default: break;
  }
}

namespace {

void machine_model() {
  opt_set_bit(1656, 0, false);
  opt_set_bit(1644, 1, false);
  opt_set_bit(1339, 6, false);
  static const int32_t model1[][2] = {{1652, 4}, {1648, 4}, {1712, 4},  {1716, 128}, {1720, 512},
                                      {1728, 64}, {1764, 4096}, {1768, 64}, {1776, 256}, {1732, 508},
                                      {1800, 508}, {1780, 60}, {1804, 60}, {1708, 1}};
  for (auto& p : model1) opt_set_word(p[0], p[1]);
  int model = 1;
  if (opt_byte(1860) & 0x04) {
    if (opt_word(1400) == 3) model = 2;
    if (opt_word(1400) == 5) model = 3;
  }
  if (opt_byte(1860) & 0x08) {
    if (opt_word(1404) == 1) model = 2;
    if (opt_word(1404) == 6) model = 3;
  }
  opt_set_word(1640, model + 3);
  if (model == 2) {
    static const int32_t model2[][2] = {{1716, 256}, {1792, 256}, {1720, 1024}, {1724, 8},  {1728, 256},
                                        {1712, 4},   {1764, 4096}, {1768, 256}, {1772, 32}, {1776, 1024},
                                        {1732, 1016}, {1800, 1016}, {1780, 240}, {1804, 240}, {1760, 2}};
    for (auto& p : model2) opt_set_word(p[0], p[1]);
  } else if (model == 3) {
    for (auto& p : model1) opt_set_word(p[0], p[1]);
    opt_set_word(1760, 2);
  }
  if (model == 1 || model == 2) {
    for (int i = 0; i < 3; ++i) {
      int32_t e = 1408 + 24 * i;
      int32_t kind = opt_word(e), level = opt_word(e + 4);
      if (kind != 1 || (level != 1 && level != 2)) continue;
      static const int32_t dcache[4] = {1720, 1716, 1712, 1724}, tlb[4] = {1768, 1764, 1760, 1772};
      const int32_t* into = level == 1 ? dcache : tlb;
      for (int f = 0; f < 4; ++f) {
        int32_t v = opt_word(e + 8 + 4 * f);
        if (v) opt_set_word(into[f], v);
      }
    }
  }
  opt_set_word(1732, (int32_t)((int64_t)opt_word(1720) * opt_word(1624) / 1024));
  opt_set_word(1780, (int32_t)((int64_t)opt_word(1768) * opt_word(1628) / 1024));
  bool reorder = opt_word(1696) > 3;
  opt_set_bit(1656, 3, reorder);
  opt_set_bit(1656, 4, reorder);
  if (opt_byte(1338) & 0x02) opt_set_word(1836, 1);
  if (opt_word(1704) <= 0) opt_set_word(1704, opt_word(1348));
}

void unit_values() {
  machine_model();
  if (!opt_heads) opt_heads = static_cast<OptVal_*>(QRL_CALLOC(sizeof(OptVal_) * OPTKW_COUNT, 1, "struct OptVal_"));
  memset(opt_heads, 0, sizeof(OptVal_) * OPTKW_COUNT);
  for (int g = 0; g < OPT_GROUPS; ++g)
    for (const OPT_KEYWORD* k = opt_groups[g].keywords; k->type != OT_END; ++k) {
      OptVal_* h = &opt_heads[k->number];
      h->keyword = k->number;
      h->in_force = 1;
      h->loop_level = -2;
      if (k->type != OT_CHOICEVAL) opt_unit_value(k, h);
    }
}

int32_t clock_value() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (int32_t)(((uint64_t)ts.tv_sec * 1000003u + (uint64_t)ts.tv_nsec) & 0x7fffffff);
}

}  // namespace

void OptionsUpdate(int listing, int stmts) {
  if (!hilComP) return;
  opt_clear_walk_memory();
  opt_print_count = 0;
  if (opt_trace()) listing_printf("\n<optinit.c> \nOptions processing trace\n");
  ++opt_stamp_count;
  opt_stamp_clock = clock_value();
  opt_set_word(STAMP_COUNT, opt_stamp_count);
  opt_set_word(STAMP_CLOCK, opt_stamp_clock);
  unit_values();
  if (stmts) {
    opt_clear_ipa_pragmas();
    opt_state = 2;
    optbld();
    opt_issue_ipa_pragmas();
  } else {
    opt_state = 1;
  }
  if (opt_trace()) {
    listing_printf("Option Init Time Stamp= %d,%d\n", opt_stamp_count, opt_stamp_clock);
    listing_printf("Initialized options at program entry\n");
    std::string text;
    OptionGroupsList(HilStmtId(0), 1, text);
    listing_printf("%s", text.c_str());
    for (int i = 0; i < opt_print_count; ++i) {
      const OptPrintEntry& e = opt_print_list[i];
      listing_printf("\n Options at stmt index %d\n", e.directive);
      if (e.loop) {
        listing_printf("Iterct option change level at loop %d = %d\n", e.loop,
                       OptionLoopLevel(OPTKW_ITERCNT, HilStmtId(e.loop)));
        listing_printf("Fusebarrier btwn last loop %d & print dir is %d \n", e.loop,
                       FuseBarrierBetween(HilStmtId(e.loop), HilStmtId(e.directive)));
        listing_printf("Value of NoDepsAtAll is %d\n", OptionNoDepsAtAll(HilStmtId(e.directive)));
      }
      text.clear();
      OptionGroupsList(HilStmtId(e.directive), 0, text);
      listing_printf("%s", text.c_str());
    }
  }
  if (listing) {
    unit_listing.clear();
    OptionGroupsList(HilStmtId(0), 0, unit_listing);
    char* kept = static_cast<char*>(QRL_ALLOC((uint32_t)unit_listing.size() + 1, 1, "char"));
    memcpy(kept, unit_listing.c_str(), unit_listing.size() + 1);
    MsgIssue(0, HilStmtId(0), 0, kept);
  }
}
