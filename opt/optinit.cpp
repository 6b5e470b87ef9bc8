// The option value records of the current unit and their rebuild: the
// unit-level values from the unit's option area and the machine model,
// then the directives' changes (optbld.cpp).
#include <cstring>
#include <ctime>

#include "opt/msg.h"
#include "opt/optint.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {
// The text of optimizer message 0, kept for the listing's options header.
std::string unit_listing;
}  // namespace

// The eight bytes of the double lie across value and value2 in memory order, so on a little-endian
// machine value is the low half: 1.0 is kept as value 0 and value2 0x3FF00000. memcpy moves the
// bits without conversion, and set_real is the exact inverse.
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

bool opt_bit(HilOptField f) { return hil_opt_bit(hilComP, f); }
int32_t opt_word(HilOptField f) { return hil_opt_word_at(hilComP, f.offset); }
int32_t opt_word_at(int32_t offset) { return hil_opt_word_at(hilComP, offset); }
// Offsets count from the com area, so HIL_OPT_FIRST is subtracted to index UnitOptions. All four
// bytes must fit before HIL_OPT_END; a write outside the area or without a unit is dropped
// silently, and f.bit plays no part.
void opt_set_word(HilOptField f, int32_t value) {
  if (!hilComP || f.offset < HIL_OPT_FIRST || f.offset + 4 > HIL_OPT_END) return;
  memcpy(hilComP->UnitOptions + (f.offset - HIL_OPT_FIRST), &value, 4);
}
// Bits count from the least significant one: bit 3 changes mask 8 and leaves the rest of the byte
// alone.
void opt_set_bit(HilOptField f, bool on) {
  if (!hilComP || f.offset < HIL_OPT_FIRST || f.offset >= HIL_OPT_END) return;
  uint8_t& b = hilComP->UnitOptions[f.offset - HIL_OPT_FIRST];
  b = on ? (uint8_t)(b | (1u << f.bit)) : (uint8_t)(b & ~(1u << f.bit));
}
bool opt_trace() { return opt_bit(hilopt::astitrace_t); }

// Callers depend on zeroed memory: the parser sets just the fields its keyword type needs, and a
// null list or link already means none.
OptVal_* opt_new_record() {
  return static_cast<OptVal_*>(QRL_CALLOC(sizeof(OptVal_), 1, "struct OptVal_"));
}
// The copy is shallow, so both records point to the same list block. link is cleared because
// keeping it would tie the copy to the source's successors in a directive's or level's list.
OptVal_* opt_copy_record(const OptVal_* r) {
  OptVal_* c = opt_new_record();
  *c = *r;
  c->link = nullptr;
  return c;
}

namespace {

double word_real(int32_t offset) {
  double d;
  int32_t w[2] = {opt_word_at(offset), opt_word_at(offset + 4)};
  memcpy(&d, w, sizeof d);
  return d;
}

// A boolean's source: the default, the option word's low byte, the test of
// the word against 0, an option bit or its inverse.
uint8_t source_bool(const OPT_KEYWORD* k) {
  // k->offset is relative to the start of the option area, while the readers below take com-area
  // offsets.
  int32_t at = k->offset + HIL_OPT_FIRST;
  switch (k->kind) {
    case OS_WORD: return (uint8_t)opt_word_at(at);
    case OS_WORDZERO: return opt_word_at(at) == 0;
    case OS_BIT: return opt_bit({at, k->bit});
    case OS_NOTBIT: return !opt_bit({at, k->bit});
    default: return (uint8_t)k->dflt;
  }
}

}  // namespace

// Sets just the fields that the keyword's type uses, so h must come in zeroed; a type without a
// case here, such as OT_CHOICEVAL, leaves it unchanged.
void opt_unit_value(const OPT_KEYWORD* k, OptVal_* h) {
  int32_t at = k->offset + HIL_OPT_FIRST;
  switch (k->type) {
    case OT_BOOL:
    case OT_FLAG: h->flag = source_bool(k); break;
    case OT_CHOICE: h->flag = k->kind == OS_DEF ? (uint8_t)k->dflt : (uint8_t)opt_word_at(at); break;
    case OT_INT: h->value = k->kind == OS_DEF ? k->dflt : opt_word_at(at); break;
    case OT_REAL: h->set_real(k->kind == OS_DEF ? (double)k->dflt : word_real(at)); break;
    case OT_LIST:
    case OT_LISTINV:
      h->list = nullptr;
      h->flag = source_bool(k);
      // An inverse list keyword holds the opposite of its option source. The parser agrees with
      // this: there the "no" form of such a keyword turns the flag on.
      if (k->type == OT_LISTINV) h->flag = !h->flag;
      break;
    case OT_BOOLINT:
      h->flag = (uint8_t)opt_word_at(at);
      // A negative offset2 means that the row has no place for the integer, and the value is then
      // 0.
      h->value = k->offset2 >= 0 ? opt_word_at(k->offset2 + HIL_OPT_FIRST) : 0;
      break;
    case OT_BOOLINDEX:
      h->flag = k->kind == OS_DEF ? (uint8_t)k->dflt : source_bool(k);
      h->value = k->offset2 >= 0 ? opt_word_at(k->offset2 + HIL_OPT_FIRST) : 0;
      break;
    default: break;
  }
}

namespace {

// Writes the cache and TLB figures into the unit's own option area in layers: the base model, the
// model picked from arch and tune, then the unit's cache table. Later writes win. It has to run
// before the keyword heads are read from that area.
void machine_model() {
  using namespace hilopt;
  opt_set_bit(noprint, false);
  opt_set_bit(listopt, false);
  opt_set_bit(someinlined, false);
  struct Setting {
    HilOptField f;
    int32_t value;
  };
  static const Setting model1[] = {{flag_terminal, 4},        {flag_listing, 4},       {dcacheassoc, 4},
                                   {dcachelinesize, 128},     {numdcachelines, 512},   {asti_cachesize, 64},
                                   {massume_tlbpagesize, 4096}, {numtlbentries, 64},   {tlbsize, 256},
                                   {avdcachelines, 508},      {asti_numcachelines, 508}, {avtlbentries, 60},
                                   {asti_numtlbentries, 60},  {model, 1}};
  for (auto& p : model1) opt_set_word(p.f, p.value);
  // tune is tested after arch and so overrides it: arch 3 with tune 6 ends as kind 3, stored as 6.
  // A tune value other than 1 or 6 leaves the choice made by arch.
  int kind = 1;
  if (opt_bit(arch_given)) {
    if (opt_word(arch) == 3) kind = 2;
    if (opt_word(arch) == 5) kind = 3;
  }
  if (opt_bit(tune_given)) {
    if (opt_word(tune) == 1) kind = 2;
    if (opt_word(tune) == 6) kind = 3;
  }
  opt_set_word(machine_kind, kind + 3);
  if (kind == 2) {
    static const Setting model2[] = {
        {dcachelinesize, 256},  {massume_dcachelinesize, 256}, {numdcachelines, 1024},     {massume_dcachemisscost, 8},
        {asti_cachesize, 256},  {dcacheassoc, 4},              {massume_tlbpagesize, 4096}, {numtlbentries, 256},
        {massume_tlbmisscost, 32}, {tlbsize, 1024},            {avdcachelines, 1016},      {asti_numcachelines, 1016},
        {avtlbentries, 240},    {asti_numtlbentries, 240},     {massume_tlbassoc, 2}};
    for (auto& p : model2) opt_set_word(p.f, p.value);
  } else if (kind == 3) {
    for (auto& p : model1) opt_set_word(p.f, p.value);
    opt_set_word(massume_tlbassoc, 2);
  }
  if (kind == 1 || kind == 2) {
    // Three levels of the cache table: kind, level, then the size, line
    // size, associativity and miss cost of a data cache (level 1) or TLB
    // (level 2).
    for (int i = 0; i < 3; ++i) {
      // An entry is six words, 24 bytes: kind, level, and four figures at offsets 8, 12, 16 and
      // 20. When two entries have the same level, the later one's nonzero figures win.
      int32_t e = cacheinfo.offset + 24 * i;
      int32_t cache_kind = opt_word_at(e), level = opt_word_at(e + 4);
      if (cache_kind != 1 || (level != 1 && level != 2)) continue;
      static const HilOptField dcache[4] = {numdcachelines, dcachelinesize, dcacheassoc, massume_dcachemisscost},
                               tlb[4] = {numtlbentries, massume_tlbpagesize, massume_tlbassoc, massume_tlbmisscost};
      const HilOptField* into = level == 1 ? dcache : tlb;
      for (int f = 0; f < 4; ++f) {
        int32_t v = opt_word_at(e + 8 + 4 * f);
        // Zero means not given and keeps the model's figure.
        if (v) opt_set_word(into[f], v);
      }
    }
  }
  // The available counts are a share, in 1024ths, of the final counts, so this must follow the
  // cache table: 512 lines with mavail_dcache 1016 give 508. The product is formed in 64 bits so
  // that it can't overflow before the division.
  opt_set_word(avdcachelines, (int32_t)((int64_t)opt_word(numdcachelines) * opt_word(mavail_dcache) / 1024));
  opt_set_word(avtlbentries, (int32_t)((int64_t)opt_word(numtlbentries) * opt_word(mavail_tlbentries) / 1024));
  bool reorder = opt_word(asti_opt) > 3;
  opt_set_bit(asti_ired, reorder);
  opt_set_bit(trans_reduction, reorder);
  if (opt_bit(trans_mustunrctr_set)) opt_set_word(trans_mustunrctr, 1);
  if (opt_word(trans_mustunrctrct) <= 0) opt_set_word(trans_mustunrctrct, opt_word(asti_defaultunrollfactor));
}

void unit_values() {
  machine_model();
  if (!opt_heads) opt_heads = static_cast<OptVal_*>(QRL_CALLOC(sizeof(OptVal_) * OPTKW_COUNT, 1, "struct OptVal_"));
  // The array is allocated once and reused for later units, so clearing it is what detaches the
  // previous unit's chains. Groups that share a keyword number write the same head.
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

// Seconds and nanoseconds are mixed into one number with unsigned wraparound, then masked to 31
// bits so that the stamp is not negative. It is a mark, not a readable time, and may go down from
// one call to the next.
int32_t clock_value() {
  struct timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  return (int32_t)(((uint64_t)ts.tv_sec * 1000003u + (uint64_t)ts.tv_nsec) & 0x7fffffff);
}

}  // namespace

// The order matters: the previous walk's memory is dropped first, and unit_values fills the heads
// before optbld runs, since the directive parser takes a default from them. Without a unit nothing
// changes, not even the stamp.
void OptionsUpdate(int listing, int stmts) {
  if (!hilComP) return;
  opt_clear_walk_memory();
  opt_print_count = 0;
  if (opt_trace()) listing_printf("\n<optinit.c> \nOptions processing trace\n");
  ++opt_stamp_count;
  opt_stamp_clock = clock_value();
  opt_set_word(hilopt::opt_stamp_count, opt_stamp_count);
  opt_set_word(hilopt::opt_stamp_clock, opt_stamp_clock);
  unit_values();
  if (stmts) {
    opt_clear_ipa_pragmas();
    // Set before the walk, so a query made while optbld runs already sees state 2.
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
      // A loop of 0 means that no loop goes with the print directive, so the loop queries are left
      // out.
      if (e.loop) {
        listing_printf("Iterct option change level at loop %d = %d\n", e.loop,
                       OptionLoopLevel(OPTKW_assume_itercnt, HilStmtId(e.loop)));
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
    // The message gets its own copy, final null included, because unit_listing is rewritten by the
    // next call that asks for a listing.
    char* kept = static_cast<char*>(QRL_ALLOC((uint32_t)unit_listing.size() + 1, 1, "char"));
    memcpy(kept, unit_listing.c_str(), unit_listing.size() + 1);
    MsgIssue(0, HilStmtId(0), 0, kept);
  }
}
