// The SSA dumps for developers: the records of the current form one by
// one, the references a walk visits, and a build's refPointer lists.
#include <cstdio>
#include <cstring>

#include "hil/hilrec.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/ssaint.h"
#include "support/trace.h"

using namespace ssa_int;

namespace {

void flag_line(uint32_t f) {
  listing_printf("      SSA_flag_bit=(");
  for (const SsaFlagName& n : SsaFlagNames)
    if ((f & n.mask) && n.name[0]) listing_printf(" %s ", n.name);
  listing_printf(")\n");
}

void smush_lines(uint32_t s) {
  const uint32_t* rec = SsaSmushRecord(s);
  if (!rec) return;
  listing_printf("\n       Smush Flag = %x; \n", rec[0]);
  listing_printf("      SMUSH_PRE_USE      =   %d \n", (int)SsaSmushEntry(s, 0));
  listing_printf("      SMUSH_PRE_DEF      =   %d \n", (int)SsaSmushEntry(s, 1));
  listing_printf("      SMUSH_PRE_DEF_PRE  =   %d \n", (int)SsaSmushEntry(s, 2));
  listing_printf("      SMUSH_POST_USE     =   %d \n", (int)SsaSmushEntry(s, 3));
  listing_printf("      SMUSH_POST_DEF     =   %d \n\n", (int)SsaSmushEntry(s, 4));
}

void variable_line(uint32_t v) {
  if (v > SsaDictCount && v < SsaVarCount) {
    invIdxT* x = SsaFindInvisibleVar(v);
    listing_printf("      invisible: proc_id %d; dict_id = %d.\n", x ? (int)x->proc : 0, x ? (int)x->dict : 0);
    return;
  }
  HilVariable* var = (v >= 1 && v < SsaVarCount && hilDict(v) && hilDict(v)->DictKind == DICT_KIND_VARIABLE)
                         ? hilVar(v)
                         : nullptr;
  const char* name = var ? hilName(var->Name) : nullptr;
  if (!name) {
    listing_printf("      variable: name   =   '***' \n");
    return;
  }
  listing_printf("      variable[%d]: name   =   '%s' \n", (int)v, name);
}

void range_lines(uint32_t r) {
  for (int g = 0; r && g < 100000; ++g) {
    mod_use_range* m = SsaRange(r);
    if (!m) break;
    listing_printf("          range info: lower = %d; upper = %d.\n", (int)m->lower, (int)m->upper);
    r = m->next;
  }
}

uint32_t text_head(uint32_t t) { return (SsaTextRefs && t < SsaTextCount) ? SsaTextRefs[t] : 0; }

void regular_fields(uint32_t* r) {
  uint32_t f = r[ssaw::FLAGS];
  variable_line(r[ssaw::VAR]);
  range_lines(r[ssaw::RANGE]);
  listing_printf("      textId      = %6d;", (int)r[ssaw::TEXT]);
  listing_printf(" blockId   = %6d;", (int)r[ssaw::BLOCK]);
  listing_printf(" textRefs[textId]= %6d;", (int)text_head(r[ssaw::TEXT]));
  listing_printf("\n");
  listing_printf("      reaching    = %6d;", (int)r[ssaw::REACHING]);
  listing_printf(" reached   = %6d;", (int)r[ssaw::REACHED]);
  listing_printf(" sib       = %6d;", (int)r[ssaw::SIB]);
  listing_printf("\n");
  listing_printf("      reachingDef = %6d;", (int)r[ssaw::REACHINGDEF]);
  listing_printf(" varNext   = %6d;", (int)r[ssaw::VARNEXT]);
  listing_printf(" textNext  = %6d;", (int)r[ssaw::TEXTNEXT]);
  listing_printf("\n");
  listing_printf("      blockNext   = %6d;", (int)r[ssaw::BLOCKNEXT]);
  if (f & SSA_COMMON_BLOCK) listing_printf(" commonNext= %6d;", (int)r[ssaw::COMMONNEXT]);
  else if (f & SSA_HAS_ALIAS) listing_printf(" aliasParam = %6d;", (int)r[ssaw::ALIASPARAM]);
  if (f & (SSA_HAS_ALIAS | SSA_COMMON_BLOCK)) listing_printf(" arity     = %6d;", (int)r[ssaw::ARITY]);
  listing_printf("\n");
  if (f & SSA_MUST_ALIAS) listing_printf("      orgRef      = %6d;", (int)r[ssaw::LHS]);
  else listing_printf("      lhs         = %6d;", (int)r[ssaw::LHS]);
  listing_printf(" rhs       = %6d;", (int)r[ssaw::RHS]);
  listing_printf("\n");
  flag_line(f);
  smush_lines(r[ssaw::SMUSH]);
}

int dump_visitor(uint32_t id) { return DumpSsaRecord(id); }

}  // namespace

void DumpSsaHeader() { listing_printf("SSA Internal Data Structures::\n"); }

void DumpSsaAll() {
  for (uint32_t id = 1; id + 1 <= SsaIdCount && id < SsaIdCount; ++id) DumpSsaRecord(id);
}

void DumpSsaRegularFields(uint32_t id) { regular_fields(SsaRec(id)); }

int DumpSsaRecord(uint32_t id) {
  uint32_t* r = SsaRec(id);
  uint32_t f = r[ssaw::FLAGS];
  if (f & SSA_PHI_REF) {
    listing_printf(" ID: %d; [PHIREF]", (int)id);
    variable_line(r[ssaw::VAR]);
    listing_printf("      blockId   = %6d;", (int)r[ssaw::BLOCK]);
    listing_printf(" reached   = %6d;", (int)r[ssaw::REACHED]);
    listing_printf(" varNext   = %6d;", (int)r[ssaw::VARNEXT]);
    listing_printf("\n");
    listing_printf("      blockNext   = %6d;", (int)r[ssaw::BLOCKNEXT]);
    listing_printf(" arity     = %6d;", (int)r[ssaw::ARITY]);
    listing_printf(" rhs       = %6d;", (int)r[ssaw::RHS]);
    listing_printf("\n");
    flag_line(f);
    smush_lines(r[ssaw::SMUSH]);
  } else if (f & SSA_PHI_PARAM) {
    listing_printf(" ID: %d; [PHIPARAM]", (int)id);
    variable_line(SsaRec(r[ssaw::P_LHS])[ssaw::VAR]);
    listing_printf("      reaching    = %6d;", (int)r[ssaw::P_REACHING]);
    listing_printf(" sib       = %6d;", (int)r[ssaw::P_SIB]);
    listing_printf("\n");
    listing_printf("      reachingDef = %6d;", (int)r[ssaw::P_REACHINGDEF]);
    listing_printf(" edgeId    = %6d;", (int)r[ssaw::P_EDGE]);
    listing_printf("      lhs         = %6d;", (int)r[ssaw::P_LHS]);
    listing_printf("\n");
    flag_line(f);
    smush_lines(r[ssaw::P_SMUSH]);
  } else if (f & (SSA_IMMEDIATE | SSA_CONSTANT)) {
    listing_printf(" ID: %d; [CONST]", (int)id);
    if (f & SSA_IMMEDIATE) listing_printf("      immediate: value =   %d\n", (int)r[ssaw::C_VALUE]);
    else listing_printf("      literal: dictId  =   %d\n", (int)r[ssaw::C_VALUE]);
    listing_printf("      textId    = %6d;", (int)r[ssaw::C_TEXT]);
    listing_printf(" blockId   = %6d;", (int)r[ssaw::C_BLOCK]);
    listing_printf(" textRefs[textId]= %6d;", (int)text_head(r[ssaw::C_TEXT]));
    listing_printf("\n");
    listing_printf("      lhs         = %6d;", (int)r[ssaw::C_LHS]);
    listing_printf(" rhs       = %6d;", (int)r[ssaw::C_RHS]);
    listing_printf("\n");
    flag_line(f);
  } else if (f & SSA_ALIAS) {
    listing_printf(" ID: %d; [ALIAS]", (int)id);
    variable_line(r[ssaw::A_VAR]);
    range_lines(r[ssaw::A_RANGE]);
    listing_printf("      varNext    = %6d;", (int)r[ssaw::A_VARNEXT]);
    listing_printf(" reaching   = %6d;", (int)r[ssaw::A_REACHING]);
    listing_printf(" reachingDef    = %6d;", (int)r[ssaw::A_REACHINGDEF]);
    listing_printf("\n");
    listing_printf("      reached    = %6d;", (int)r[ssaw::A_REACHED]);
    listing_printf(" orgRef     = %6d;", (int)r[ssaw::A_ORGREF]);
    listing_printf(" sib    = %6d;", (int)r[ssaw::A_SIB]);
    listing_printf("\n");
    flag_line(f);
    smush_lines(r[ssaw::A_SMUSH]);
  } else {
    listing_printf(" ID: %d; [REGULAR]", (int)id);
    regular_fields(r);
  }
  return 0;
}

void DumpSsaReachingDefs(uint32_t id) { SsaWalkReachingDefs(id, dump_visitor, nullptr, 1); }
void DumpSsaReachingUses(uint32_t id) { SsaWalkReachingUses(id, dump_visitor, nullptr, 1); }
void DumpSsaReachedDefs(uint32_t id) { SsaWalkReachedDefs(id, dump_visitor, nullptr, 1); }
void DumpSsaReachedUses(uint32_t id) { SsaWalkReachedUses(id, dump_visitor, nullptr, 1); }
void DumpSsaReachingRefs(uint32_t id) { SsaWalkReachingRefs(id, dump_visitor, nullptr, 1); }
void DumpSsaReachedRefs(uint32_t id) { SsaWalkReachedRefs(id, dump_visitor, nullptr, 1); }

void DumpSsaWalkSample() {
  DumpSsaReachingDefs(13);
  DumpSsaReachedDefs(1);
  DumpSsaReachedUses(1);
  DumpSsaReachingRefs(13);
  DumpSsaReachedRefs(1);
}

int IsUnitNamed(const char* text) { return (hilComP && text && strcmp(text, hilComP->ProgramUnitName) == 0) ? 1 : 0; }
