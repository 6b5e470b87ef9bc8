// The link-time inliner.  As a callee, a procedure decides which of its
// incoming calls take a copy of its (already transformed) HIL and keeps
// that copy; as a caller it puts the copies in place of those calls: the
// callee's tables are appended to the caller's, every index of the
// appended entries is translated into the caller's numbering, the formals
// are bound to the actuals, and the body goes before the call between a
// START_INLINE and an END_INLINE pragma.
//
// A call that any step cannot handle stays a call; nothing here ends the
// compilation.  Every procedure keeps its own code: it has external
// linkage, and a caller outside the program may call it.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "hil/hilcopy.h"
#include "hil/hildict.h"
#include "hil/hilfor.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "ipa/callgr.h"
#include "ipa/ipainl.h"
#include "ipa/ipasum.h"
#include "opt/analyze/stmtinfo.h"
#include "opt/strview.h"
#include "support/trace.h"

namespace {
// The prepared copy each MUST_BE_INLINED edge inlines, by edge index.
std::vector<HILCOM*> callee_copy;
std::vector<HILCOM*> kept_copies;

IPA_LINK_PARAMS* P() { return ipa.options; }
bool rep() { return P() && (P()->astidump_iparep == 1 || P()->astidump_iparepsrc == 1); }
bool dump_inl() { return P() && P()->astidump_ipainl == 1; }

const char* esd_name(int32_t i) {
  CallGraph& g = ipa.cg;
  return i > 0 && (size_t)i < g.esds.size() ? g.esds[(size_t)i].name.c_str() : "";
}
const char* node_name(const CG_NODE_INFO& n) { return n.name_esd ? esd_name(n.name_esd) : n.name.c_str(); }

uint32_t edge_c_st(const CG_EDGE_INFO& e) { return e.record ? ipa_get32(e.record, cge::C_ST) : e.c_st; }
uint32_t edge_c_tx(const CG_EDGE_INFO& e) { return e.record ? ipa_get32(e.record, cge::C_TX) : e.c_tx; }

HilVariable* var(uint32_t d) {
  HilDict* h = hilDict(d);
  return h && h->DictKind == DICT_KIND_VARIABLE ? hilVar(d) : nullptr;
}
const char* vname(uint32_t d) {
  HilVariable* v = var(d);
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}
HilDesc* vdesc(HilVariable* v) { return v && v->Descriptor ? hilDesc(v->Descriptor) : nullptr; }
uint32_t* ops(uint32_t t) { return hilTxOpnds(hilText(t)); }

// The variables of one unit sorted by what the inliner does with them.
struct RoutineVars {
  std::vector<uint32_t> l_scalars, l_pointers, l_arrays, l_aggregates, l_procs;
  std::vector<uint32_t> g_scalars, g_pointers, g_arrays, g_commons, g_procs;
  bool unhandled = false;
};

RoutineVars INDiTableWalk() {
  RoutineVars r;
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    HilVariable* v = var((uint32_t)i);
    if (!v || (v->Flags & HV_IsInactive) || (v->Flags & HV_IsComponent)) continue;
    uint32_t type = v->h.DictType;
    HilDesc* d = vdesc(v);
    uint32_t dk = d ? d->DESC_KIND : 0;
    // COMMON blocks are external definitions of their own, or references
    // to one (a block that an inlined copy shares with its procedure).
    if (type == DT_COMMON &&
        (v->CLASS == CLASS_EXT_MDEF || v->CLASS == CLASS_EXT_DEF || v->CLASS == CLASS_EXT_REF)) {
      r.g_commons.push_back((uint32_t)i);
      continue;
    }
    if (v->CLASS == CLASS_STATIC && !v->Owner) {
      // Globals the inliner has no treatment for keep their calls (the
      // message is the report; the compilation goes on).
      if (v->h.DictRank == 0 && d && dk != DESC_KIND_PROCEDURE && type != DT_COMMON) {
        listing_printf("INDiTableWalk: Rank 0 global Not Handled yet\n");
        r.unhandled = true;
      } else if (d && dk == DESC_KIND_POINTER) {
        listing_printf("INDiTableWalk: Global pointer Not Handled yet\n");
        r.unhandled = true;
      } else if (d && dk == DESC_KIND_ARRAY) {
        listing_printf("INDiTableWalk: Not Handled yet\n");
        r.unhandled = true;
      } else if (type == DT_COMMON || type == DT_DERIVED_TYPE) {
        r.g_commons.push_back((uint32_t)i);
      } else if (dk == DESC_KIND_PROCEDURE) {
        r.g_procs.push_back((uint32_t)i);
      }
      continue;
    }
    if (v->CLASS != CLASS_STATIC && v->CLASS != CLASS_AUTO) continue;
    if (v->h.DictRank == 0) {
      if (type == DT_EQUIVALENCE || type == DT_DERIVED_TYPE) continue;
      if (dk == DESC_KIND_PROCEDURE)
        r.l_procs.push_back((uint32_t)i);
      else
        r.l_scalars.push_back((uint32_t)i);
    } else if (d) {
      if (dk == DESC_KIND_POINTER) r.l_pointers.push_back((uint32_t)i);
      if (dk == DESC_KIND_ARRAY) r.l_arrays.push_back((uint32_t)i);
    } else if (type == DT_EQUIVALENCE || type == DT_DERIVED_TYPE) {
      r.l_aggregates.push_back((uint32_t)i);
    }
  }
  return r;
}

// FAILED_RTN_TEST for a procedure with a derived-type or pointer variable,
// module data or a module.  The module whose procedure this is (the
// unit's outermost procedure) does not count: without module data its
// procedures reach nothing of it but one another, which are external
// procedures for a caller.  Nor does the dead copy of a module that an
// inlined call left in the unit.
// For an internal procedure (proc, its dictionary entry) only what it
// owns counts: the rest of its unit is its host's, which an inlined body
// reaches through the host's own entries.
bool owned_by(uint32_t d, uint32_t proc) {
  uint32_t o = var(d) ? var(d)->Owner : 0;
  for (int depth = 0; o && depth < 64; ++depth) {
    if (o == proc) return true;
    o = var(o) ? var(o)->Owner : 0;
  }
  return false;
}

void f90RtnTest(CG_NODE_INFO& n, uint32_t proc = 0) {
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    HilVariable* v = var((uint32_t)i);
    if (!v) continue;
    if (proc && !owned_by((uint32_t)i, proc)) continue;
    const char* why = nullptr;
    HilDesc* d = vdesc(v);
    if (v->h.DictType == DT_DERIVED_TYPE || v->h.DictType == DT_POINTER)
      why = "is either DT_DERIVED_TYPE | DT_POINTER";
    else if (v->Flags & HV_IsModuleData)
      why = "is data from a Module";
    else if (d && d->DESC_KIND == DESC_KIND_PROCEDURE &&
             (reinterpret_cast<HilProcDesc*>(d)->Flags & HP_IS_MODULE) && (uint32_t)i != hilComP->OutermostProc &&
             !(v->Flags & HV_IsInactive))
      why = "is a Module";
    else if (d && d->DESC_KIND == DESC_KIND_POINTER && !(v->Flags & HV_IsInactive))
      why = "is either DT_DERIVED_TYPE | DT_POINTER";
    if (!why) continue;
    n.flags |= FAILED_RTN_TEST;
    listing_printf("f90RtnTest:FAILED_RTN_TEST set. D.%d %s\n", (int)i, why);
    return;
  }
}

// 1 when every COMMON block that units a and b both have lays out its
// members alike, -1 when a member has no partner, -4 for a derived-type
// member.  Both units' dictionaries are read through their own tables.
int CommonBlockCheck(HILCOM* b, HILCOM* a) {
  HILCOM* saved = hilComP;
  hilComP = a;
  RoutineVars va = INDiTableWalk();
  hilComP = b;
  RoutineVars vb = INDiTableWalk();
  struct Member {
    uint32_t offset, size, flags;
    int type, rank;
    std::vector<std::pair<int32_t, int32_t>> bounds;
    bool known = true;
  };
  auto members = [](uint32_t block) {
    std::vector<Member> out;
    HilVariable* bv = var(block);
    for (uint32_t m = bv ? bv->CharLength : 0, guard = 0; m && guard < 100000; ++guard) {
      HilVariable* mv = var(m);
      if (!mv) break;
      Member x{mv->Offset, mv->h.DictSize, mv->Flags & HV_IsCommonEquiv, mv->h.DictType, mv->h.DictRank, {}, true};
      HilDesc* d = vdesc(mv);
      if (d && d->DESC_KIND == DESC_KIND_ARRAY) {
        auto* ad = reinterpret_cast<HilArrayDesc*>(d);
        for (int k = 0; k < ad->Rank; ++k) {
          int k1 = 0, k2 = 0;
          int32_t lo = GetIntVal(HilTextId(hilBoundItems(ad)[k].LowerBound), &k1);
          int32_t hi = GetIntVal(HilTextId(hilBoundItems(ad)[k].UpperBound), &k2);
          x.known &= k1 && k2;
          x.bounds.push_back({lo, hi});
        }
      }
      out.push_back(x);
      m = mv->Next;
    }
    return out;
  };
  int result = 1;
  for (uint32_t ba : va.g_commons) {
    hilComP = a;
    std::string name = vname(ba);
    std::vector<Member> ma = members(ba);
    hilComP = b;
    for (uint32_t bb : vb.g_commons) {
      if (name != vname(bb)) continue;
      std::vector<Member> mb = members(bb);
      for (const Member& m : ma) {
        if (m.type == DT_DERIVED_TYPE) {
          hilComP = saved;
          return -4;
        }
        bool found = std::any_of(mb.begin(), mb.end(), [&](const Member& o) {
          return o.offset == m.offset && o.flags == m.flags && o.size == m.size && o.type == m.type &&
                 o.rank == m.rank && m.known && o.known && o.bounds == m.bounds;
        });
        if (!found) result = -1;
      }
      if (result < 0) break;
    }
    if (result < 0) break;
  }
  hilComP = saved;
  return result;
}

// Whether unit b (the callee) names a COMMON block that unit a (the
// caller) does not, while a has pointer targets (shadows).  Another
// procedure may lay the block out with a TARGET member of its own and
// point a's pointer at it; the inlined body's view carries no such mark,
// and the call that kept the accesses apart would be gone.
bool CommonBlockBehindPointer(HILCOM* a, HILCOM* b) {
  HILCOM* saved = hilComP;
  hilComP = a;
  RoutineVars va = INDiTableWalk();
  std::vector<std::string> mine;
  for (uint32_t c : va.g_commons)
    if (var(c)->h.DictType == DT_COMMON) mine.push_back(vname(c));
  bool shadows = false;
  for (int32_t i = 1, next = hilComP->Tables[HIL_TABLE_DI].NextIndex; i < next && !shadows; ++i) {
    HilDict* d = hilDict((uint32_t)i);
    HilVariable* v = d && d->DictKind == DICT_KIND_VARIABLE ? var((uint32_t)i) : nullptr;
    shadows = v && v->CLASS == CLASS_SHADOW && !(v->Flags & HV_IsInactive);
  }
  bool brought = false;
  if (shadows) {
    hilComP = b;
    RoutineVars vb = INDiTableWalk();
    for (uint32_t c : vb.g_commons)
      // The block of a procedure's own statics has no other view.
      if (var(c)->h.DictType == DT_COMMON && !(var(c)->Flags & HV_IsCompilerTemp) &&
          std::find(mine.begin(), mine.end(), vname(c)) == mine.end())
        brought = true;
  }
  hilComP = saved;
  return brought;
}

// Moves the procedure's statics into a COMMON block named after it, so
// that its code and every inlined copy share them.  1 when it moved
// something.
int CommonizeStatics(const RoutineVars& v, const char* proc) {
  uint32_t block = 0, size = 0;
  auto move = [&](uint32_t d, const char* base) {
    HilVariable* x = var(d);
    if (!x || x->CLASS == CLASS_AUTO) return;
    if (!block) {
      std::string name = std::string(proc) + "_COM";
      block = hilCreateVarNamed(DT_COMMON, 0, 0, CLASS_EXT_MDEF, name.c_str(), 0).raw();
      var(block)->Flags |= HV_IsCompilerTemp;
      x = var(d);
    }
    uint32_t align = 8;
    size = (size + align - 1) / align * align;
    hilRenameVar(HilDictId(d), base ? base : vname(d));
    x = var(d);
    x->CLASS = CLASS_EXT_MDEF;
    x->Offset = size;
    x->Flags |= HV_IsComponent;
    size += x->h.DictSize;
    hilSetOwner(HilDictId(d), HilDictId(block), HilDictId());
    hilSetDictSize(HilDictId(block), size);
  };
  for (uint32_t d : v.l_scalars) move(d, nullptr);
  for (uint32_t d : v.l_arrays) move(d, nullptr);
  return block != 0;
}

// ------------------------------------------------------------ formal bounds

}  // namespace

bool IpaIsGlobalMember(uint32_t d) {
  HilVariable* v = var(d);
  if (!v || !(v->Flags & HV_IsComponent) || !v->Owner) return false;
  HilVariable* o = var(v->Owner);
  return o && o->h.DictType == DT_COMMON;
}

void IpaCopyReferencesStatics(uint32_t first, uint32_t end) {
  std::vector<uint32_t> blocks;
  for (uint32_t i = first; i < end; ++i) {
    HilVariable* v = var(i);
    if (!v || (v->Flags & HV_IsInactive) || !(v->InitialValue || (v->Flags & HV_IsInitialized)) ||
        !IpaIsGlobalMember(i))
      continue;
    v->InitialValue = 0;
    v->Flags &= ~HV_IsInitialized;
    if (std::find(blocks.begin(), blocks.end(), v->Owner) == blocks.end()) blocks.push_back(v->Owner);
  }
  for (uint32_t b : blocks) {
    HilVariable* o = var(b);
    if (o && o->CLASS == CLASS_EXT_MDEF && !(o->Flags & HV_IsInactive)) o->CLASS = CLASS_EXT_REF;
  }
}

std::vector<std::pair<uint32_t, int32_t>> IntegerConstantActuals(const CG_EDGE_INFO& e) {
  std::vector<std::pair<uint32_t, int32_t>> out;
  CallGraph& g = ipa.cg;
  for (int32_t k = 0; k < e.arg_cnt; ++k) {
    const CG_ARG& a = g.args[(size_t)(e.first_arg + k)];
    if (!a.parm_esd || !(a.flags & IS_CONST) || !a.record) continue;
    uint8_t t = a.record[arg::TYPE];
    if (t < DT_BYTE_INTEGER || t > DT_LONG_INTEGER) continue;
    out.push_back({ipa_get32(g.esds[(size_t)a.parm_esd].record, esd::IX), (int32_t)ipa_get32(a.record, arg::CONST)});
  }
  return out;
}

namespace {

// The bounds an edge's constant actuals give its array formals, by the
// index of the actual's CG_ARG.
std::vector<std::vector<int32_t>> formal_bounds;

// The integer constant that edge e passes to formal f of the callee.
bool constant_actual_for(const CG_EDGE_INFO& e, uint32_t f, int32_t* value) {
  for (const auto& [formal, v] : IntegerConstantActuals(e))
    if (formal == f) {
      *value = v;
      return true;
    }
  return false;
}

// With the callee's unit current: an array formal whose bounds are
// constants or formals that this call passes integer constants to has
// its bounds recorded with its actual (BOUNDS_RESOLVED), when one of
// them was not a constant already.
void RecordFormalBounds(const CG_EDGE_INFO& e) {
  CallGraph& g = ipa.cg;
  if (formal_bounds.size() < g.args.size()) formal_bounds.resize(g.args.size());
  for (int32_t k = 0; k < e.arg_cnt; ++k) {
    size_t ai = (size_t)(e.first_arg + k);
    CG_ARG& a = g.args[ai];
    a.flags &= ~(uint32_t(BOUNDS_RESOLVED) | uint32_t(FORMAL_BOUNDS_RECORDED));
    formal_bounds[ai].clear();
    if (!a.parm_esd) continue;
    uint32_t f = ipa_get32(g.esds[(size_t)a.parm_esd].record, esd::IX);
    HilVariable* v = var(f);
    if (!v || (v->Flags & HV_IsInactive) || v->CLASS != CLASS_DUMMY_ARG) continue;
    HilDesc* d = vdesc(v);
    if (!d || d->DESC_KIND != DESC_KIND_ARRAY) continue;
    auto* ad = reinterpret_cast<HilArrayDesc*>(d);
    std::vector<int32_t> info;
    bool known = true, fixed = false;
    for (int j = 0; j < ad->Rank && known; ++j) {
      uint32_t item[2] = {hilBoundItems(ad)[j].LowerBound, hilBoundItems(ad)[j].UpperBound};
      int32_t b[2] = {0, 0};
      for (int s = 0; s < 2 && known; ++s) {
        int c = 0;
        if (item[s]) b[s] = GetIntVal(HilTextId(item[s]), &c);
        if (c) continue;
        HilText* t = item[s] ? hilText(item[s]) : nullptr;
        known = t && t->OpCode == OP_R_VAL && ops(item[s])[0] != f && constant_actual_for(e, ops(item[s])[0], &b[s]);
        fixed = true;
      }
      if (known) info.insert(info.end(), {b[0], b[1], (int32_t)((int64_t)b[1] - b[0])});
    }
    if (!known || !fixed) continue;
    formal_bounds[ai] = std::move(info);
    a.flags |= (uint32_t(BOUNDS_RESOLVED) | uint32_t(FORMAL_BOUNDS_RECORDED));
  }
}

// With the callee's copy current: the formals of the actuals that have
// recorded bounds take them, their extents and their layout.
void ApplyFormalBounds(const CG_EDGE_INFO& e) {
  CallGraph& g = ipa.cg;
  for (int32_t k = 0; k < e.arg_cnt; ++k) {
    size_t ai = (size_t)(e.first_arg + k);
    const CG_ARG& a = g.args[ai];
    if (!(a.flags & BOUNDS_RESOLVED) || ai >= formal_bounds.size() || !a.parm_esd) continue;
    const std::vector<int32_t>& info = formal_bounds[ai];
    uint32_t f = ipa_get32(g.esds[(size_t)a.parm_esd].record, esd::IX);
    HilVariable* v = var(f);
    HilDesc* d = vdesc(v);
    if (!d || d->DESC_KIND != DESC_KIND_ARRAY) continue;
    int rank = reinterpret_cast<HilArrayDesc*>(d)->Rank;
    if ((size_t)rank * 3 != info.size()) continue;
    // A descriptor that other variables share stays theirs.
    for (int32_t i = 1; i < hilComP->Tables[HIL_TABLE_DI].NextIndex; ++i) {
      HilVariable* o = var((uint32_t)i);
      if ((uint32_t)i == f || !o || o->Descriptor != v->Descriptor) continue;
      uint32_t own = hilCopyEntry(v->Descriptor, hilComP, HIL_TABLE_DE);
      if (own) var(f)->Descriptor = own;
      break;
    }
    for (int j = 0; j < rank; ++j) {
      int32_t lo = info[3 * (size_t)j], hi = info[3 * (size_t)j + 1];
      HilTextId lt = hilCreateIntImm(lo), ht = hilCreateIntImm(hi);
      int64_t ext = (int64_t)hi - lo + 1;
      HilTextId et = hilCreateIntImm(ext < 0 ? 0 : (int32_t)ext);
      HilBoundItem& b = hilBoundItems(reinterpret_cast<HilArrayDesc*>(vdesc(var(f))))[j];
      b.LowerBound = lt.raw();
      b.UpperBound = ht.raw();
      b.Extent = et.raw();
    }
    hilSetArrayLayout(HilDictId(f));
  }
}

// ------------------------------------------------------------ one call

struct InlState {
  uint32_t dict_base = 0, name_base = 0, init_base = 0, alias_base = 0, desc_base = 0, text_base = 0,
           stmt_base = 0;
  uint32_t text_end = 0;  // the caller's next text index after the append
  uint32_t k_dict = 0, k_text = 0;
  std::vector<uint32_t> dmap, tmap;
  std::vector<uint32_t> list1, list2;
  uint32_t call_st = 0, call_tx = 0, callee_proc = 0, caller_proc = 0;
  uint32_t rettemp = 0, ret_label = 0;
  uint32_t first_body = 0, last_body = 0;
  std::vector<uint32_t> entry_procs;  // the names of every ENTER of the callee
  std::vector<uint32_t> other_procs;  // the other procedures of its unit (a module's)
  // The callee is an internal procedure of the caller's own unit: the
  // entries it does not own (its host's variables, COMMON, literals, the
  // unit's procedures, its own statics) are the caller's same entries.
  bool internal = false;
  std::vector<char> own;  // by callee index: an entry the inlined copy gets anew
  HILCOM* copy = nullptr;  // the callee's copy being inlined
};
InlState S;

uint32_t shift(uint32_t x, uint32_t base) { return x ? x + base : 0; }
uint32_t text(uint32_t x) {
  if (x && x < S.tmap.size() && S.tmap[x]) return S.tmap[x];
  return shift(x, S.text_base);
}
uint32_t dict(uint32_t x, const char* who) {
  if ((int32_t)x < 0) {
    listing_printf("%s:Unexpected Dictionary entry\n", who);
    return x;
  }
  if (!x) return 0;
  uint32_t c = x < S.dmap.size() ? S.dmap[x] : 0;
  if (!c) listing_printf("%s:D.%d translated to D.0 by inlining\n", who, (int)x);
  return c;
}

// The callee variable j as it lies in the caller before translation.
HilVariable* copy_of(uint32_t j) { return var(j + S.dict_base); }

// The integer constant that a text item of the callee's appended range
// (a caller index, its operands not yet translated) stands for: read in
// the callee's copy, where the item's operands mean what they say.  An
// item outside that range is read in the caller.
int32_t appended_int_val(uint32_t t, int* known) {
  *known = 0;
  if (!t) return 0;
  if (!S.copy || t <= S.text_base || t >= S.text_base + S.k_text) return GetIntVal(HilTextId(t), known);
  HILCOM* caller = hilComP;
  hilComP = S.copy;
  int32_t v = GetIntVal(HilTextId(t - S.text_base), known);
  hilComP = caller;
  return v;
}

void MapCommonBlocks(HILCOM* copy) {
  RoutineVars mine = INDiTableWalk();
  HILCOM* caller = hilComP;
  hilComP = copy;
  RoutineVars theirs = INDiTableWalk();
  std::vector<std::pair<uint32_t, std::string>> blocks;
  for (uint32_t b : theirs.g_commons) blocks.push_back({b, vname(b)});
  hilComP = caller;
  for (auto& [b, name] : blocks)
    for (uint32_t cb : mine.g_commons) {
      if (name != vname(cb) || var(cb)->h.DictType != DT_COMMON) continue;
      S.dmap[b] = cb;
      copy_of(b)->Flags |= HV_IsInactive;
      // Each member goes to the caller's member that lies on the same
      // storage the same way (CommonBlockCheck found one for each); the
      // chains need not be in the same order (EQUIVALENCE).
      for (uint32_t km = copy_of(b)->CharLength, guard = 0; km && copy_of(km) && guard < 1000000; ++guard) {
        HilVariable* kv = copy_of(km);
        uint32_t partner = 0;
        for (uint32_t cm = var(cb)->CharLength, g2 = 0; cm && var(cm) && g2 < 1000000; ++g2) {
          HilVariable* cv = var(cm);
          if (cv->Offset == kv->Offset && cv->h.DictSize == kv->h.DictSize && cv->h.DictType == kv->h.DictType &&
              cv->h.DictRank == kv->h.DictRank) {
            partner = cm;
            break;
          }
          cm = cv->Next;
        }
        if (partner) {
          S.dmap[km] = partner;
          kv->Flags |= HV_IsInactive;
        }
        km = kv->Next;
      }
      break;
    }
}

void FixCopiedDictionary(const char* callee_name) {
  for (uint32_t j = 1; j < S.k_dict; ++j) {
    uint32_t i = j + S.dict_base;
    HilDict* h = hilDict(i);
    if (!h) continue;
    if (S.dmap[j]) continue;  // mapped to the caller's own entry
    if (h->DictKind == DICT_KIND_LITERAL) {
      S.dmap[j] = i;
      auto* l = reinterpret_cast<HilLiteral*>(h);
      l->SourceForm = shift(l->SourceForm, S.name_base);
      const char* t = l->SourceForm ? hilName(l->SourceForm) : nullptr;
      if (t && *t) {
        std::string n = std::string(t) + "$" + callee_name;
        reinterpret_cast<HilLiteral*>(hilDict(i))->SourceForm = hilCreateName(n.c_str()).raw();
      }
      continue;
    }
    if (h->DictKind != DICT_KIND_VARIABLE) {
      listing_printf("Cali DiIndex=%d, lists and RTD's not handeled\n", (int)j);
      continue;
    }
    HilVariable* v = hilVar(i);
    // An entry the callee no longer uses (the copy of a procedure inlined
    // into it, whose own entry it left inactive with its other fields in
    // that procedure's numbering) stays out of the caller.
    const bool unused = (v->Flags & HV_IsInactive) != 0;
    // The procedure's entries are no variables of the caller.
    if (j == S.callee_proc || std::find(S.entry_procs.begin(), S.entry_procs.end(), j) != S.entry_procs.end())
      v->Flags |= HV_IsInactive;
    // A procedure that the callee's unit defines is defined elsewhere for
    // the caller; the module itself is no procedure of the caller.
    bool own_entry = j == S.callee_proc ||
                     std::find(S.entry_procs.begin(), S.entry_procs.end(), j) != S.entry_procs.end();
    if (!own_entry && !unused && v->CLASS == CLASS_EXT_DEF) {
      HilDesc* pd = v->Descriptor ? hilDesc(v->Descriptor + S.desc_base) : nullptr;  // not yet shifted
      uint32_t pf = pd && pd->DESC_KIND == DESC_KIND_PROCEDURE ? reinterpret_cast<HilProcDesc*>(pd)->Flags : 0;
      if (pf & HP_IS_MODULE) {
        v->Flags |= HV_IsInactive;
      } else if (pf & (HP_IS_SUBROUTINE | HP_IS_FUNCTION | HP_IS_ENTRY)) {
        v->CLASS = CLASS_EXT_REF;
        v->Flags &= ~HV_IsInactive;
        v->Owner = 0;
      }
    }
    if (v->Flags & HV_IsInactive) {
      v->Name = shift(v->Name, S.name_base);
      v->Descriptor = shift(v->Descriptor, S.desc_base);
      HilDesc* d = vdesc(v);
      if (d && d->DESC_KIND == DESC_KIND_PROCEDURE) S.dmap[j] = i;
      continue;
    }
    uint32_t cls = v->CLASS;
    if (cls == CLASS_DUMMY_ARG) {
      v->Flags |= HV_IsInactive;
    }
    v->Name = shift(v->Name, S.name_base);
    bool rename = (cls == CLASS_EXT_MDEF && (v->Flags & HV_IsComponent)) || cls == CLASS_AUTO ||
                  (cls == CLASS_STATIC && v->h.DictType != DT_COMMON);
    if (rename) {
      std::string base = vname(i);
      hilRenameVar(HilDictId(i), base.c_str());
      v = hilVar(i);
    }
    // A formal waits for the argument mapping; one the call does not
    // bind (a dummy of another entry point) becomes a local of the caller.
    if (cls != CLASS_DUMMY_ARG) S.dmap[j] = i;
    v->Descriptor = shift(v->Descriptor, S.desc_base);
    v->AliasSet = shift(v->AliasSet, S.alias_base);
    uint32_t type = v->h.DictType;
    HilDesc* d = vdesc(v);
    if (v->Flags & HV_IsComponent)
      v->Owner = shift(v->Owner, S.dict_base);
    else if (cls == CLASS_AUTO || cls == CLASS_STATIC)
      v->Owner = S.caller_proc;
    if (type == DT_AGGREGATE || type == DT_COMMON || type == DT_UNION || type == DT_EQUIVALENCE ||
        (d && d->DESC_KIND == DESC_KIND_PROCEDURE))
      v->CharLength = shift(v->CharLength, S.dict_base);
    else if (type == DT_FORTRAN_CHARACTER)
      v->CharLength = text(v->CharLength);
    v->Next = shift(v->Next, S.dict_base);
    v->ShadowVar = shift(v->ShadowVar, S.dict_base);
    v->HostRTD = shift(v->HostRTD, S.dict_base);
    v->InitialValue = shift(v->InitialValue, S.init_base);
    v->HashValName = shift(v->HashValName, S.name_base);
  }
}

void MapIntrinsicCache(HILCOM* copy) {
  for (int k = 0; k < (int)IF_LAST; ++k) {
    uint32_t j = copy->IntrinsicDict[k];
    if (!j || j >= S.dmap.size()) continue;
    if (hilComP->IntrinsicDict[k]) {
      S.dmap[j] = hilComP->IntrinsicDict[k];
      if (HilVariable* v = copy_of(j)) v->Flags |= HV_IsInactive;
    } else {
      hilComP->IntrinsicDict[k] = j + S.dict_base;
    }
  }
}

// ------------------------------------------------------------ arguments

uint32_t new_temp(uint32_t type, int32_t rank, uint32_t size, const char* base) {
  HilDictId t = hilCreateTemp(type, rank, size, CLASS_AUTO, base);
  hilSetOwner(t, HilDictId(S.caller_proc), HilDictId());
  return t.raw();
}
uint32_t ref(uint32_t op, uint32_t d) {
  HilVariable* v = var(d);
  HilTextId t = hilCreateText(0, op);
  ops(t.raw())[0] = d;
  hilText(t.raw())->TxResultType = v ? v->h.DictType : 0;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}
void assign(std::vector<uint32_t>& list, uint32_t d, uint32_t value) {
  uint32_t type = var(d)->h.DictType;
  HilTextId a = hilCreateTextV(OP_ASSIGN, type, ref(OP_L_VAL, d), value);
  hilText(a.raw())->TxResultRank = 0;
  list.push_back(a.raw());
}

// Index arithmetic on an item of the appended callee text, which still
// holds the callee's indexes until the translation: built as it stands,
// never folded (the builders would read those indexes as the caller's).
uint32_t long_of_appended(uint32_t item) {
  HilText* t = hilText(item);
  if (t && t->TxResultType == DT_LONG_INTEGER) return item;
  HilTextId c = hilCreateText(0, OP_CONV);
  ops(c.raw())[0] = item;
  hilText(c.raw())->TxResultType = DT_LONG_INTEGER;
  hilText(c.raw())->TxResultRank = 0;
  return c.raw();
}
uint32_t raw_binary(uint32_t op, uint32_t a, uint32_t b) {
  HilTextId t = hilCreateText(0, op);
  ops(t.raw())[0] = a;
  ops(t.raw())[1] = b;
  hilText(t.raw())->TxResultType = DT_LONG_INTEGER;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}

// The formal's references that become array elements of the actual: its
// variable, the caller's (or constant) subscripts.
struct ElementMap {
  uint32_t formal = 0, actual = 0;
  std::vector<uint32_t> subs;  // caller text items, copied at each use
  uint32_t type = 0;
  // An array formal: per dimension (the unit's order) its lower bound and
  // extent in the caller (a constant, or an "lbnd"/"ext" temporary
  // assigned before the body from the callee's bound items lb/ub).
  std::vector<uint32_t> lower, extent, lb, ub, lbnd_tmp, ext_tmp;
};
std::vector<ElementMap> element_maps;

// What the binding needs of a formal, read in the callee's unit.
struct FormalInfo {
  uint32_t type = 0, size = 0, desc_kind = 0xFF;  // 0xFF: no descriptor
  int32_t rank = 0;
  bool constant_bounds = true;
  std::vector<std::pair<int32_t, int32_t>> bounds;
  // Every reference of the formal names one element (full subscripts).
  bool elements_only = true;
  bool bounds_present = true;
  // A CHARACTER formal: its constant length, or an assumed one (LEN of
  // itself).
  int32_t char_len = -1;
  bool char_assumed = false;
};
FormalInfo formal_info(uint32_t d) {
  FormalInfo f;
  HilVariable* v = var(d);
  if (!v) return f;
  f.type = v->h.DictType;
  f.size = v->h.DictSize;
  f.rank = v->h.DictRank;
  HilDesc* dd = vdesc(v);
  f.desc_kind = dd ? dd->DESC_KIND : 0xFF;
  if (f.type == DT_FORTRAN_CHARACTER && v->CharLength) {
    HilText* c = hilText(v->CharLength);
    int known = 0;
    int32_t n = GetIntVal(HilTextId(v->CharLength), &known);
    if (known && n > 0)
      f.char_len = n;
    else if (c && c->OpCode == OP_INTRINSIC && hilTxOpnds(c)[0] == hilComP->IntrinsicDict[IF_F_LEN])
      f.char_assumed = true;
  }
  if (dd && dd->DESC_KIND == DESC_KIND_ARRAY) {
    auto* ad = reinterpret_cast<HilArrayDesc*>(dd);
    for (int k = 0; k < ad->Rank; ++k) {
      int k1 = 0, k2 = 0;
      int32_t lo = GetIntVal(HilTextId(hilBoundItems(ad)[k].LowerBound), &k1);
      int32_t hi = GetIntVal(HilTextId(hilBoundItems(ad)[k].UpperBound), &k2);
      f.constant_bounds &= k1 && k2;
      f.bounds.push_back({lo, hi});
      f.bounds_present &= hilBoundItems(ad)[k].LowerBound != 0 && (hilBoundItems(ad)[k].UpperBound != 0 || k == 0);
    }
  }
  if (f.rank > 0) {
    int32_t next = hilComP->Tables[HIL_TABLE_TX].NextIndex;
    for (int32_t i = 1; i < next && f.elements_only; ++i) {
      HilText* t = hilText((uint32_t)i);
      if (!t) continue;
      uint16_t op = t->OpCode;
      if (op == OP_L_VAL || op == OP_R_VAL || op == OP_L_INDIRECT || op == OP_R_INDIRECT) {
        if (ops((uint32_t)i)[0] == d) f.elements_only = false;
      } else if (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) {
        if (ops((uint32_t)i)[0] != d) continue;
        uint32_t n = ops((uint32_t)i)[3];
        if ((int32_t)n != f.rank || t->TxResultRank != 0) f.elements_only = false;
        for (uint32_t k = 0; k < n && f.elements_only; ++k) {
          HilText* x = hilText(ops((uint32_t)i)[4 + k]);
          if (!x || x->TxResultRank != 0) f.elements_only = false;
        }
      }
    }
  }
  return f;
}

// Whether an array formal of constant shape can overlay the COMMON
// member v from v's offset without running past the block's end.
bool overlay_fits(HilVariable* v, const FormalInfo& f) {
  HilVariable* block = var(v->Owner);
  if (!block || block->h.DictType != DT_COMMON || !(v->Flags & HV_IsComponent)) return false;
  if (f.desc_kind != DESC_KIND_ARRAY || !f.constant_bounds || f.bounds.empty() || f.type >= DT_LAST) return false;
  int64_t bytes = hilTypeSize[f.type];
  if (bytes <= 0) return false;
  for (auto [lo, hi] : f.bounds) bytes *= hi >= lo ? (int64_t)hi - lo + 1 : 0;
  return (int64_t)v->Offset + bytes <= (int64_t)block->h.DictSize;
}

// Whether one argument can be bound: the forms the binding handles.
bool bindable(uint32_t actual, const FormalInfo& f) {
  HilText* a = hilText(actual);
  if (!a) return false;
  if (f.desc_kind == DESC_KIND_PROCEDURE) {
    // A dummy procedure bound to an external procedure of the caller:
    // calls through it become calls of that procedure.
    if (a->OpCode != OP_L_VAL || f.rank != 0) return false;
    HilVariable* v = var(ops(actual)[0]);
    HilDesc* vd = vdesc(v);
    if (!v || !vd || vd->DESC_KIND != DESC_KIND_PROCEDURE) return false;
    if (v->CLASS != CLASS_EXT_REF && v->CLASS != CLASS_EXT_DEF) return false;
    auto* pd = reinterpret_cast<HilProcDesc*>(vd);
    return pd->FunctionCode == 0 && !(pd->Flags & (HP_IS_INTERNAL | HP_IS_MODULE | HP_IS_MAIN | HP_IS_BLOCK_DATA));
  }
  if (!f.type) return false;
  if (f.type == DT_DERIVED_TYPE) return false;
  if (f.type == DT_FORTRAN_CHARACTER) {
    // A scalar CHARACTER formal of a known or assumed length bound to a
    // scalar CHARACTER variable or a substring of one.
    if (f.rank != 0 || f.desc_kind != 0xFF || (!f.char_assumed && f.char_len <= 0)) return false;
    uint32_t base = actual;
    if (a->OpCode == OP_L_SUBSTRING) base = ops(actual)[0];
    else if (a->OpCode != OP_L_VAL) return false;
    HilText* b = hilText(base);
    if (!b || b->OpCode != OP_L_VAL) return false;
    HilVariable* v = var(ops(base)[0]);
    if (!v || v->h.DictType != DT_FORTRAN_CHARACTER || v->h.DictRank != 0 || v->h.DictSize == 0 || v->Descriptor)
      return false;
    if (a->OpCode == OP_L_VAL) return f.char_assumed || (uint32_t)f.char_len <= v->h.DictSize;
    if (!ops(actual)[1] || !ops(actual)[2]) return false;
    if (f.char_assumed) return true;
    int k1 = 0, k2 = 0;
    int32_t lo = GetIntVal(HilTextId(ops(actual)[1]), &k1), hi = GetIntVal(HilTextId(ops(actual)[2]), &k2);
    return k1 && k2 && (int64_t)hi - lo + 1 >= f.char_len;
  }
  if (f.desc_kind == DESC_KIND_POINTER) return false;
  if (a->TxResultRank == -1) return false;
  switch (a->OpCode) {
    case OP_L_VAL: {
      HilVariable* v = var(ops(actual)[0]);
      if (!v) return false;
      HilDesc* vd = vdesc(v);
      if (vd && vd->DESC_KIND == DESC_KIND_PROCEDURE) return false;
      // An array of another type (a COMMON array that the call checks
      // let through once the formal's bounds are fixed) is reached
      // through an overlay of the formal on the actual's storage: the
      // formal's constant shape must lie within the block from the
      // actual's offset.
      if (v->h.DictType != f.type) return f.rank > 0 && overlay_fits(v, f);
      if (f.rank == 0) return v->h.DictRank == 0 && v->h.DictSize == f.size;
      if (v->h.DictRank == 0 || !vd || vd->DESC_KIND != DESC_KIND_ARRAY || f.desc_kind != DESC_KIND_ARRAY) return false;
      // A whole array whose shape the formal keeps exactly is the formal.
      FormalInfo av = formal_info(ops(actual)[0]);
      if (v->h.DictRank == f.rank && f.constant_bounds && av.constant_bounds && av.bounds == f.bounds &&
          av.size == f.size)
        return true;
      // Otherwise the formal's elements are the actual's in sequence from
      // its first element.
      auto* va = reinterpret_cast<HilArrayDesc*>(vd);
      for (int k = 0; k < va->Rank; ++k)
        if (!hilBoundItems(va)[k].LowerBound) return false;
      return f.elements_only && f.bounds_present;
    }
    case OP_L_TEMP:
      return f.rank == 0 && a->TxResultRank == 0 && a->TxResultType == f.type;
    case OP_L_SUBSCRIPT: {
      // An element bound to a scalar formal of its type, or to an array
      // formal whose elements follow it in sequence.
      HilVariable* v = var(ops(actual)[0]);
      if (!v || a->TxResultRank != 0 || v->h.DictType != f.type || a->TxResultType != f.type) return false;
      if (f.rank == 0) return true;
      return f.desc_kind == DESC_KIND_ARRAY && f.elements_only && f.bounds_present;
    }
  }
  return false;
}

// Whether every formal can be bound to its actual; nothing is changed,
// and a call that fails stays a call.
bool CheckArgs(uint32_t call_tx, HILCOM* copy, uint32_t proc) {
  HILCOM* caller = hilComP;
  hilComP = copy;
  HilVariable* pv = var(proc);
  HilDesc* d = vdesc(pv);
  if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) {
    hilComP = caller;
    return false;
  }
  auto* pd = reinterpret_cast<HilProcDesc*>(d);
  std::vector<FormalInfo> formals;
  bool missing = false;
  for (int k = 0; k < pd->NumArgs; ++k) {
    uint32_t fd = hilArgList(pd)[k].Argument;
    HilVariable* fv = var(fd);
    missing |= !fv || fv->CLASS != CLASS_DUMMY_ARG;
    formals.push_back(formal_info(fd));
  }
  bool alt = (pd->Flags & HP_HAS_ALT_RETURNS) != 0;
  hilComP = caller;
  uint32_t count = ops(call_tx)[3];
  if (alt || missing) return false;
  if (count != formals.size()) {
    listing_printf("MapCaliArgsToCaler:ARGUMENT PARAMETER COUNT MISMATCH during inlining\n");
    return false;
  }
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t actual = ops(call_tx)[4 + k];
    HilText* a = hilText(actual);
    if (a && a->TxResultRank == -1) {
      listing_printf("MapCaliArgsToCaler:actual # %d at call site %d not handeled \n", (int)(count - k), (int)actual);
      return false;
    }
    if (!bindable(actual, formals[k])) return false;
  }
  return true;
}

// A CHARACTER formal bound to a variable or a substring of one: its
// references become substrings of the variable from the first position
// lb, of length len ("STRLB" and "STRLEN" temporaries when they are not
// constants).
struct CharMap {
  uint32_t formal = 0, base = 0, lb = 0, len = 0;  // lb, len: caller items, copied at each use
};
std::vector<CharMap> char_maps;

void MapCharFormal(uint32_t formal, uint32_t actual) {
  CharMap m;
  m.formal = formal;
  HilVariable* f = copy_of(formal);
  int known = 0;
  int32_t flen = appended_int_val(f->CharLength, &known);
  HilText* a = hilText(actual);
  if (a->OpCode == OP_L_VAL) {
    m.base = ops(actual)[0];
    m.lb = hilCreateIntImm(1).raw();
    m.len = hilCreateIntImm(known && flen > 0 ? flen : (int32_t)var(m.base)->h.DictSize).raw();
  } else {
    m.base = ops(ops(actual)[0])[0];
    uint32_t lo = ops(actual)[1], hi = ops(actual)[2];
    int k1 = 0, k2 = 0;
    int32_t clo = GetIntVal(HilTextId(lo), &k1), chi = GetIntVal(HilTextId(hi), &k2);
    if (k1) {
      m.lb = hilCreateIntImm(clo).raw();
    } else {
      uint32_t t = new_temp(DT_LONG_INTEGER, 0, 4, "STRLB");
      assign(S.list1, t, hilConvertTo(hilCopyTextTree(HilTextId(lo)), DT_LONG_INTEGER).raw());
      m.lb = ref(OP_R_VAL, t);
    }
    if (known && flen > 0) {
      m.len = hilCreateIntImm(flen).raw();
    } else if (k1 && k2) {
      m.len = hilCreateIntImm(chi - clo + 1).raw();
    } else {
      uint32_t t = new_temp(DT_LONG_INTEGER, 0, 4, "STRLEN");
      HilTextId h = hilConvertTo(hilCopyTextTree(HilTextId(hi)), DT_LONG_INTEGER);
      HilTextId e = hilCreateBinary(OP_ADD, DT_LONG_INTEGER,
                                    hilCreateBinary(OP_SUB, DT_LONG_INTEGER, h, hilCopyTextTree(HilTextId(m.lb))),
                                    hilCreateIntImm(1));
      assign(S.list2, t, e.raw());
      m.len = ref(OP_R_VAL, t);
    }
  }
  S.dmap[formal] = m.base;
  char_maps.push_back(m);
}

uint32_t copy_tree(uint32_t t) { return hilCopyTextTree(HilTextId(t)).raw(); }

// position p of the formal (a caller item; 0 for its first) in the base.
uint32_t char_pos(const CharMap& m, uint32_t p) {
  HilTextId lb1 = hilCreateBinary(OP_SUB, DT_LONG_INTEGER, HilTextId(copy_tree(m.lb)), hilCreateIntImm(1));
  if (!lb1) lb1 = hilCreateIntImm(0);
  return raw_binary(OP_ADD, lb1.raw(), long_of_appended(p));
}

uint32_t char_substring(const CharMap& m, uint16_t op, uint32_t lo, uint32_t hi) {
  HilTextId t = hilCreateText(0, op);
  uint32_t base = ref(OP_L_VAL, m.base);
  ops(t.raw())[0] = base;
  ops(t.raw())[1] = lo;
  ops(t.raw())[2] = hi;
  hilText(t.raw())->TxResultType = DT_FORTRAN_CHARACTER;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}

bool is_formal_ref(uint32_t j, uint32_t formal) {
  HilText* t = hilText(j + S.text_base);
  return t && (t->OpCode == OP_L_VAL || t->OpCode == OP_R_VAL) && ops(j + S.text_base)[0] == formal;
}

void MapCharRefs(HILCOM* copy) {
  if (char_maps.empty()) return;
  uint32_t len_fn = copy->IntrinsicDict[IF_F_LEN];
  std::vector<char> handled(S.k_text, 0);
  for (uint32_t pass = 0; pass < 2; ++pass)
    for (uint32_t j = 1; j < S.k_text; ++j) {
      uint32_t i = j + S.text_base;
      HilText* t = hilText(i);
      if (!t || handled[j]) continue;
      uint16_t op = t->OpCode;
      for (const CharMap& m : char_maps) {
        uint32_t r = 0;
        if (pass == 0 && (op == OP_L_SUBSTRING || op == OP_R_SUBSTRING) && is_formal_ref(ops(i)[0], m.formal)) {
          // A substring of the formal: positions counted in the base.
          uint32_t lo = ops(i)[1], hi = ops(i)[2];
          HilTextId end = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, HilTextId(copy_tree(m.lb)),
                                          hilCreateBinary(OP_SUB, DT_LONG_INTEGER, HilTextId(copy_tree(m.len)),
                                                          hilCreateIntImm(1)));
          uint32_t nlo = lo ? char_pos(m, shift(lo, S.text_base)) : copy_tree(m.lb);
          uint32_t nhi = hi ? char_pos(m, shift(hi, S.text_base)) : end.raw();
          handled[ops(i)[0]] = 1;
          r = char_substring(m, op, nlo, nhi);
        } else if (pass == 0 && op == OP_INTRINSIC && ops(i)[0] == len_fn && len_fn && ops(i)[3] == 1 &&
                   is_formal_ref(ops(i)[4], m.formal)) {
          handled[ops(i)[4]] = 1;
          r = hilConvertTo(HilTextId(copy_tree(m.len)), t->TxResultType).raw();
        } else if (pass == 1 && (op == OP_L_VAL || op == OP_R_VAL) && ops(i)[0] == m.formal) {
          HilTextId end = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, HilTextId(copy_tree(m.lb)),
                                          hilCreateBinary(OP_SUB, DT_LONG_INTEGER, HilTextId(copy_tree(m.len)),
                                                          hilCreateIntImm(1)));
          r = char_substring(m, op == OP_L_VAL ? OP_L_SUBSTRING : OP_R_SUBSTRING, copy_tree(m.lb), end.raw());
        }
        if (!r) continue;
        S.tmap[j] = r;
        hilText(i)->OpCode = OP_NOOP;
        handled[j] = 1;
        break;
      }
    }
}

// The formal's copy becomes an "equiv" member of the actual's COMMON
// block at the actual's offset, right after it on the member chain, as an
// EQUIVALENCE of the two would lie: its references keep their subscripts.
// Every member whose bytes it overlaps, the block and the overlay share
// one alias set, so a store through either name is seen through the
// other.
void MakeOverlay(uint32_t formal, uint32_t actual) {
  uint32_t ov = formal + S.dict_base;
  uint32_t block = var(actual)->Owner;
  hilRenameVar(HilDictId(ov), "equiv");
  HilVariable* o = var(ov);
  o->CLASS = CLASS_EXT_MDEF;
  o->Offset = var(actual)->Offset;
  o->Flags = (o->Flags | HV_IsComponent | HV_IsCommonEquiv | HV_IsCompilerTemp) & ~HV_IsInactive;
  o->Owner = 0;
  o->Next = 0;
  // Its bytes, from the constant shape the call fixed.
  if (auto* fa = reinterpret_cast<HilArrayDesc*>(vdesc(o)); fa && fa->h.DESC_KIND == DESC_KIND_ARRAY) {
    int64_t bytes = hilTypeSize[o->h.DictType];
    for (int d = 0; d < fa->Rank; ++d) {
      int k1 = 0, k2 = 0;
      int32_t l = appended_int_val(shift(hilBoundItems(fa)[d].LowerBound, S.text_base), &k1);
      int32_t u = appended_int_val(shift(hilBoundItems(fa)[d].UpperBound, S.text_base), &k2);
      bytes *= k1 && k2 && u >= l ? (int64_t)u - l + 1 : 0;
    }
    if (bytes > 0) hilSetDictSize(HilDictId(ov), (uint32_t)bytes);
    o = var(ov);
  }
  hilSetOwner(HilDictId(ov), HilDictId(block), HilDictId(actual));
  o = var(ov);
  int64_t lo = o->Offset, hi = (int64_t)o->Offset + o->h.DictSize;
  std::vector<uint32_t> members{ov, block};
  for (uint32_t m = var(block)->CharLength, guard = 0; m && var(m) && guard < 1000000; m = var(m)->Next, ++guard) {
    HilVariable* mv = var(m);
    if (m == ov) continue;
    int64_t end = (int64_t)mv->Offset + mv->h.DictSize;
    if (m == actual || !mv->h.DictSize || !o->h.DictSize || ((int64_t)mv->Offset < hi && lo < end))
      members.push_back(m);
  }
  uint32_t set = alias_set_of(members, ALIAS_KIND_SET).raw();
  var(ov)->AliasSet = 0;
  for (uint32_t m : members) extend_alias_entry(m, set);
  S.dmap[formal] = ov;
}

void MapCaliArgsToCaler(uint32_t call_tx) {
  HilVariable* pv = copy_of(S.callee_proc);
  auto* pd = reinterpret_cast<HilProcDesc*>(hilDesc(pv->Descriptor));
  uint32_t count = ops(call_tx)[3];
  element_maps.clear();
  char_maps.clear();
  for (uint32_t k = 0; k < count; ++k) {
    uint32_t actual = ops(call_tx)[4 + k];
    uint32_t formal = hilArgList(pd)[k].Argument;
    HilText* a = hilText(actual);
    HilVariable* fc = copy_of(formal);
    if (HilDesc* fd = vdesc(fc); fd && fd->DESC_KIND == DESC_KIND_PROCEDURE) {
      // A dummy procedure: its copy becomes the actual procedure, its
      // result variable named alike.
      HilVariable* av = var(ops(actual)[0]);
      uint32_t name = av->Name, cls = av->CLASS, alias = av->AliasSet, desc = av->Descriptor;
      fc = copy_of(formal);
      fc->Name = name;
      fc->CLASS = cls;
      fc->AliasSet = alias;
      fc->Descriptor = desc;
      fc->Owner = 0;
      fc->Flags &= ~HV_IsInactive;
      if (HilVariable* sv = fc->ShadowVar ? var(fc->ShadowVar) : nullptr) {
        sv->Name = name;
        sv->Flags &= ~HV_IsInactive;
      }
      S.dmap[formal] = formal + S.dict_base;
      continue;
    }
    if (fc->h.DictType == DT_FORTRAN_CHARACTER) {
      MapCharFormal(formal, actual);
      continue;
    }
    switch (a->OpCode) {
      case OP_L_VAL: {
        HilVariable* f = copy_of(formal);
        HilVariable* v = var(ops(actual)[0]);
        if (f->h.DictRank > 0 && f->h.DictType != v->h.DictType) {
          MakeOverlay(formal, ops(actual)[0]);
          break;
        }
        bool same = f->h.DictRank == 0;
        if (!same) {
          // The exact shape (checked constant and equal) keeps the mapping.
          HILCOM* keep = hilComP;
          (void)keep;
          same = true;
          auto* fa = reinterpret_cast<HilArrayDesc*>(hilDesc(f->Descriptor));
          auto* va = reinterpret_cast<HilArrayDesc*>(vdesc(v));
          if (!fa || !va || fa->Rank != va->Rank || f->h.DictSize != v->h.DictSize) same = false;
          for (int d = 0; same && d < va->Rank; ++d) {
            int k1 = 0, k2 = 0, k3 = 0, k4 = 0;
            int32_t l1 = GetIntVal(HilTextId(hilBoundItems(va)[d].LowerBound), &k1);
            int32_t u1 = GetIntVal(HilTextId(hilBoundItems(va)[d].UpperBound), &k2);
            int32_t l2 = appended_int_val(shift(hilBoundItems(fa)[d].LowerBound, S.text_base), &k3);
            int32_t u2 = appended_int_val(shift(hilBoundItems(fa)[d].UpperBound, S.text_base), &k4);
            same = k1 && k2 && k3 && k4 && l1 == l2 && u1 == u2;
          }
        }
        if (same) {
          S.dmap[formal] = ops(actual)[0];
          break;
        }
        // By sequence from the first element: the actual's lower bounds.
        ElementMap m;
        m.formal = formal;
        m.actual = ops(actual)[0];
        m.type = v->h.DictType;
        auto* va = reinterpret_cast<HilArrayDesc*>(vdesc(v));
        for (int d = 0; d < va->Rank; ++d) {
          uint32_t lb = hilBoundItems(va)[d].LowerBound;
          int known = 0;
          int32_t c = GetIntVal(HilTextId(lb), &known);
          if (known) {
            m.subs.push_back(hilCreateIntImm(c).raw());
          } else {
            uint32_t t = new_temp(DT_LONG_INTEGER, 0, 4, "INLDIM");
            assign(S.list1, t, hilCopyTextTree(HilTextId(lb)).raw());
            m.subs.push_back(ref(OP_R_VAL, t));
          }
        }
        S.dmap[formal] = formal + S.dict_base;
        element_maps.push_back(std::move(m));
        break;
      }
      case OP_L_TEMP: {
        HilVariable* f = copy_of(formal);
        uint32_t t = new_temp(a->TxResultType, 0, f->h.DictSize, "INLTEMP");
        S.dmap[formal] = t;
        assign(S.list1, t, ops(actual)[0]);
        break;
      }
      case OP_L_SUBSCRIPT: {
        ElementMap m;
        m.formal = formal;
        m.actual = ops(actual)[0];
        m.type = a->TxResultType;
        uint32_t n = ops(actual)[3];
        std::string base = std::string("INLDIM") + vname(formal + S.dict_base);
        for (uint32_t s = 0; s < n; ++s) {
          uint32_t sub = ops(actual)[4 + s];
          HilText* st = hilText(sub);
          if (st && st->OpCode == OP_IMMEDIATE) {
            m.subs.push_back(sub);
            continue;
          }
          uint32_t t = new_temp(st ? (uint32_t)st->TxResultType : (uint32_t)DT_LONG_INTEGER, 0, 4, base.c_str());
          assign(S.list1, t, sub);
          m.subs.push_back(ref(OP_R_VAL, t));
        }
        // The formal's map entry keeps it apart from the unmapped ones.
        S.dmap[formal] = copy_of(formal)->h.DictRank ? formal + S.dict_base : m.actual;
        element_maps.push_back(std::move(m));
        break;
      }
    }
  }
}

// A reference of a formal bound to an array element becomes that element.
uint32_t element_ref(const ElementMap& m, uint32_t op, uint32_t type) {
  uint32_t n = (uint32_t)m.subs.size();
  HilTextId t = hilCreateText(n, op == OP_L_VAL ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT);
  uint32_t* o = ops(t.raw());
  o[0] = m.actual;
  o[1] = 0;
  o[2] = 0;
  o[3] = n;
  for (uint32_t s = 0; s < n; ++s) ops(t.raw())[4 + s] = hilCopyTextTree(HilTextId(m.subs[s])).raw();
  hilText(t.raw())->TxResultType = (uint8_t)type;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}

// The lower bound and extent of each dimension of an array formal bound
// to an element: constants, or temporaries assigned before the body.
void FormalDims(ElementMap& m) {
  HilVariable* f = copy_of(m.formal);
  auto* fa = reinterpret_cast<HilArrayDesc*>(hilDesc(f->Descriptor));
  for (int k = 0; k < fa->Rank; ++k) {
    HilBoundItem b = hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(copy_of(m.formal)->Descriptor)))[k];
    int k1 = 0, k2 = 0;
    int32_t lo = appended_int_val(shift(b.LowerBound, S.text_base), &k1);
    int32_t hi = b.UpperBound ? appended_int_val(shift(b.UpperBound, S.text_base), &k2) : 0;
    m.lb.push_back(b.LowerBound);
    m.ub.push_back(b.UpperBound);
    uint32_t lt = 0, et = 0;
    if (k1) {
      m.lower.push_back(hilCreateIntImm(lo).raw());
    } else {
      lt = new_temp(DT_LONG_INTEGER, 0, 4, "lbnd");
      m.lower.push_back(lt);  // a temporary: read through R_VAL at each use
    }
    if (k == 0) {
      m.extent.push_back(0);  // the slowest dimension's extent is not needed
    } else if (k1 && k2) {
      m.extent.push_back(hilCreateIntImm(hi - lo + 1).raw());
    } else {
      et = new_temp(DT_LONG_INTEGER, 0, 4, "ext");
      m.extent.push_back(et);
    }
    m.lbnd_tmp.push_back(lt);
    m.ext_tmp.push_back(et);
  }
}

// The scratch word of a subscript item built for sequence association:
// its last subscript (the offset sum) is simplified once the body is in
// place.
constexpr uint32_t kSimplifyLastSubscript = 0xFFFFFFFFu;

uint32_t dim_value(uint32_t item, uint32_t tmp) {
  if (tmp) return ref(OP_R_VAL, tmp);
  return hilCopyTextTree(HilTextId(item)).raw();
}

// The element of the actual that a reference of an array formal names:
// the offset of the formal's element, the last dimension varying
// fastest, added to the actual's last subscript.
uint32_t sequence_ref(const ElementMap& m, uint32_t item) {
  uint32_t b = (uint32_t)m.lower.size();
  uint32_t off = 0, mult = 0;
  for (uint32_t k = b; k-- > 0;) {
    uint32_t sk = long_of_appended(shift(ops(item)[4 + k], S.text_base));
    uint32_t lk = dim_value(m.lower[k], m.lbnd_tmp[k]);
    if (!lk) lk = hilCreateIntImm(0).raw();
    uint32_t d = raw_binary(OP_SUB, sk, lk);
    if (k + 1 < b) d = raw_binary(OP_MUL, d, mult ? mult : hilCreateIntImm(0).raw());
    off = off ? raw_binary(OP_ADD, off, d) : d;
    if (k > 0) {
      uint32_t e = dim_value(m.extent[k], m.ext_tmp[k]);
      mult = mult ? hilCreateBinary(OP_MUL, DT_LONG_INTEGER, HilTextId(mult), HilTextId(e)).raw() : e;
    }
  }
  uint32_t n = (uint32_t)m.subs.size();
  uint16_t op = hilText(item)->OpCode == OP_L_SUBSCRIPT ? OP_L_SUBSCRIPT : OP_R_SUBSCRIPT;
  uint32_t type = hilText(item)->TxResultType;
  std::vector<uint32_t> subs;
  for (uint32_t s = 0; s < n; ++s) subs.push_back(hilCopyTextTree(HilTextId(m.subs[s])).raw());
  if (!subs[n - 1]) subs[n - 1] = hilCreateIntImm(0).raw();
  if (off) subs[n - 1] = raw_binary(OP_ADD, off, subs[n - 1]);
  if (!subs[n - 1]) subs[n - 1] = hilCreateIntImm(0).raw();
  HilTextId t = hilCreateText(n, op);
  uint32_t* o = ops(t.raw());
  o[0] = m.actual;
  o[1] = 0;
  o[2] = kSimplifyLastSubscript;
  o[3] = n;
  for (uint32_t s = 0; s < n; ++s) ops(t.raw())[4 + s] = subs[s];
  hilText(t.raw())->TxResultType = (uint8_t)type;
  hilText(t.raw())->TxResultRank = 0;
  return t.raw();
}

void MapElementRefs() {
  if (element_maps.empty()) return;
  for (ElementMap& m : element_maps)
    if (copy_of(m.formal)->h.DictRank > 0) FormalDims(m);
  for (uint32_t j = 1; j < S.k_text; ++j) {
    uint32_t i = j + S.text_base;
    HilText* t = hilText(i);
    if (!t) continue;
    uint16_t op = t->OpCode;
    if (op != OP_L_VAL && op != OP_R_VAL && op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT) continue;
    uint32_t d = ops(i)[0];
    for (const ElementMap& m : element_maps) {
      if (d != m.formal) continue;
      bool array = !m.lower.empty();
      if (array != (op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT)) break;
      uint32_t r = array ? sequence_ref(m, i) : element_ref(m, op, hilText(i)->TxResultType);
      S.tmap[j] = r;
      hilText(i)->OpCode = OP_NOOP;
      break;
    }
  }
}

// After the translation: the "lbnd" and "ext" temporaries get the
// formal's bounds as the caller computes them.
void AssignFormalDims() {
  for (const ElementMap& m : element_maps)
    for (size_t k = 0; k < m.lower.size(); ++k) {
      if (m.lbnd_tmp[k])
        assign(S.list2, m.lbnd_tmp[k], hilConvertTo(hilCopyTextTree(HilTextId(text(m.lb[k]))), DT_LONG_INTEGER).raw());
      if (m.ext_tmp[k]) {
        HilTextId lo = hilConvertTo(hilCopyTextTree(HilTextId(text(m.lb[k]))), DT_LONG_INTEGER);
        HilTextId hi = hilConvertTo(hilCopyTextTree(HilTextId(text(m.ub[k]))), DT_LONG_INTEGER);
        HilTextId e = hilCreateBinary(OP_ADD, DT_LONG_INTEGER, hilCreateBinary(OP_SUB, DT_LONG_INTEGER, hi, lo),
                                      hilCreateIntImm(1));
        assign(S.list2, m.ext_tmp[k], e.raw());
      }
    }
}

void LocalizeUnmappedFormals() {
  for (uint32_t j = 1; j < S.k_dict; ++j) {
    HilVariable* v = copy_of(j);
    if (!v || v->CLASS != CLASS_DUMMY_ARG || S.dmap[j]) continue;
    v->CLASS = CLASS_AUTO;
    v->Flags &= ~HV_IsInactive;
    v->Owner = S.caller_proc;
    std::string base = vname(j + S.dict_base);
    hilRenameVar(HilDictId(j + S.dict_base), base.c_str());
    S.dmap[j] = j + S.dict_base;
  }
}

// ------------------------------------------------------------ translation

void UpdateInitTable(uint32_t k_init) {
  for (uint32_t j = 1; j < k_init; ++j) {
    HilInit* x = hilInitEntry(j + S.init_base);
    if (!x) continue;
    x->Next = shift(x->Next, S.init_base);
    switch (x->INIT_KIND) {
      case INIT_KIND_VALUE:
      case INIT_KIND_REP_VALUE: x->a = text(x->a); break;
      case INIT_KIND_OBJECT: x->a = dict(x->a, "UpdateInitTable"); break;
      case INIT_KIND_LOOP:
        x->a = shift(x->a, S.init_base);
        x->b = dict(x->b, "UpdateInitTable");
        x->c = text(x->c);
        x->d = text(x->d);
        x->e = text(x->e);
        break;
    }
  }
}

void UpdateAliasTable(uint32_t k_alias) {
  for (uint32_t j = 1; j < k_alias; ++j) {
    HilAlias* a = hilAlias(j + S.alias_base);
    if (!a) continue;
    for (uint32_t m = 0; m < a->NbrOfMembers; ++m) {
      uint32_t& x = hilAliasMembers(a)[m];
      if (a->ALIAS_KIND == ALIAS_KIND_CLASS)
        x = shift(x, S.alias_base);
      else
        x = x < S.dmap.size() ? S.dmap[x] : 0;
    }
  }
}

void UpdateTypeIndx(uint32_t k_desc) {
  for (uint32_t j = 1; j < k_desc; ++j) {
    HilDesc* d = hilDesc(j + S.desc_base);
    if (!d) continue;
    switch (d->DESC_KIND) {
      case DESC_KIND_ARRAY: {
        auto* a = reinterpret_cast<HilArrayDesc*>(d);
        a->RelativeVO = text(a->RelativeVO);
        for (int k = 0; k < a->Rank; ++k) {
          HilBoundItem& b = hilBoundItems(a)[k];
          b.LowerBound = text(b.LowerBound);
          b.UpperBound = text(b.UpperBound);
          b.Multiplier = text(b.Multiplier);
          b.Extent = text(b.Extent);
        }
        break;
      }
      case DESC_KIND_PROCEDURE: {
        auto* p = reinterpret_cast<HilProcDesc*>(d);
        for (int k = 0; k < p->NumArgs; ++k)
          hilArgList(p)[k].Argument = dict(hilArgList(p)[k].Argument, "UpdateTextIndx");
        break;
      }
      case DESC_KIND_NAMELIST: {
        auto* c = reinterpret_cast<HilCountDesc*>(d);
        for (int k = 0; k < c->Count; ++k) hilTail(c)[k] = dict(hilTail(c)[k], "UpdateTextIndx");
        break;
      }
      case DESC_KIND_VAR_MAP: {
        auto* c = reinterpret_cast<HilCountDesc*>(d);
        for (int k = 0; k < c->Count; ++k) {
          hilTail(c)[2 * k] = shift(hilTail(c)[2 * k], S.name_base);
          hilTail(c)[2 * k + 1] = dict(hilTail(c)[2 * k + 1], "UpdateTextIndx");
        }
        break;
      }
      case DESC_KIND_POINTER:
      case DESC_KIND_TYPEDEF:
      case DESC_KIND_OPTIONS: break;
      default: listing_printf("inline.c:UpdateTypeIndx:  Type not expected \n");
    }
  }
}

void UpdateTextIndx() {
  for (uint32_t j = 1; j < S.k_text; ++j) {
    uint32_t i = j + S.text_base;
    HilText* t = hilText(i);
    if (!t || t->OpCode == OP_NOOP) continue;
    uint32_t n = hilTxNumOpnds(HilTextId(i));
    for (uint32_t k = 0; k < n; ++k) {
      uint32_t kind = hilTxOpndKind(HilTextId(i), (int32_t)k);
      uint32_t& o = ops(i)[k];
      if (kind == DATA_TYPE_TX_INDEX)
        o = text(o);
      else if (kind == DATA_TYPE_DI_INDEX)
        o = dict(o, "UpdateTextIndx");
    }
  }
}

uint32_t spec_value(uint32_t kind, uint32_t v) {
  if (kind == DATA_TYPE_TX_INDEX) return text(v);
  if (kind == DATA_TYPE_DI_INDEX) return dict(v, "UpdateIOItem");
  if (kind == DATA_TYPE_ST_INDEX) return shift(v, S.stmt_base);
  if (kind == DATA_TYPE_NAME_INDEX) return shift(v, S.name_base);
  if (kind == DATA_TYPE_DE_INDEX) return shift(v, S.desc_base);
  return v;
}

void UpdateStIndx(uint32_t k_stmt) {
  const uint32_t sb = S.stmt_base;
  for (uint32_t j = 1; j < k_stmt; ++j) {
    uint32_t i = j + sb;
    HilStmt* s = hilStmt(i);
    if (!s) continue;
    s->StPrev = shift(s->StPrev, sb);
    s->StNext = shift(s->StNext, sb);
    switch (s->STMT_KIND) {
      case STMT_KIND_BLOCK: {
        auto* b = reinterpret_cast<HilBlockStmt*>(s);
        b->FirstStmt = shift(b->FirstStmt, sb);
        b->LastStmt = shift(b->LastStmt, sb);
        break;
      }
      case STMT_KIND_DATA: {
        auto* d = reinterpret_cast<HilDataStmt*>(s);
        d->ObjectList = shift(d->ObjectList, S.init_base);
        d->ValueList = shift(d->ValueList, S.init_base);
        break;
      }
      case STMT_KIND_DECLARE: {
        auto* d = reinterpret_cast<HilDeclareStmt*>(s);
        d->Label = shift(d->Label, S.name_base);
        for (uint32_t k = 0; k < d->NbrOfNames; ++k) hilTail(d)[k] = dict(hilTail(d)[k], "UpdateStIndx");
        break;
      }
      case STMT_KIND_ENTER: {
        auto* e = reinterpret_cast<HilEnterStmt*>(s);
        e->Name = dict(e->Name, "UpdateStIndx");
        for (uint32_t* f : {&e->ChildProc, &e->SiblingProc, &e->NextEntry, &e->FirstExit, &e->InitStmtList})
          *f = shift(*f, sb);
        e->FirstCall = text(e->FirstCall);
        break;
      }
      case STMT_KIND_EVAL: {
        auto* e = reinterpret_cast<HilEvalStmt*>(s);
        e->EvalExpr = text(e->EvalExpr);
        break;
      }
      case STMT_KIND_EXIT: {
        auto* e = reinterpret_cast<HilExitStmt*>(s);
        e->StartStmt = shift(e->StartStmt, sb);
        e->NextExit = shift(e->NextExit, sb);
        e->EndExpr = text(e->EndExpr);
        break;
      }
      case STMT_KIND_FLOW: {
        auto* f = reinterpret_cast<HilFlowStmt*>(s);
        f->FlowExpr = text(f->FlowExpr);
        f->DefaultStmt = shift(f->DefaultStmt, sb);
        for (uint32_t c = 0; c < f->NbrOfCases; ++c) {
          HilCase& cs = hilFlowCases(f)[c];
          cs.TargetStmt = shift(cs.TargetStmt, sb);
          cs.LowValue = text(cs.LowValue);
          cs.HighValue = text(cs.HighValue);
        }
        break;
      }
      case STMT_KIND_IO: {
        auto* io = reinterpret_cast<HilIOStmt*>(s);
        uint32_t* w = hilTail(io);
        uint32_t k = 0;
        for (; k + 1 < io->SizeOfIOList && k < io->StartOfItemList; k += 2) {
          uint32_t kw = w[k] & 0xFF;
          uint32_t kind = kw <= IO_KEYWORD_LAST ? hilIOKeywordKind[kw] : (uint32_t)DATA_TYPE_TX_INDEX;
          w[k + 1] = spec_value(kind, w[k + 1]);
        }
        for (k = io->StartOfItemList; k < io->SizeOfIOList; ++k) w[k] = text(w[k]);
        break;
      }
      case STMT_KIND_LABEL: hilRenameLabel(HilStmtId(i)); break;
      case STMT_KIND_LOOP: {
        auto* l = reinterpret_cast<HilLoopStmt*>(s);
        for (int k = 0; k < 8; ++k) (&l->IndexVar)[k] = text((&l->IndexVar)[k]);
        l->BeforeStmts = shift(l->BeforeStmts, sb);
        l->BodyStmts = shift(l->BodyStmts, sb);
        l->AfterStmts = shift(l->AfterStmts, sb);
        for (uint32_t k = 0; k < l->NbrOfLocalVars; ++k) hilTail(l)[k] = dict(hilTail(l)[k], "UpdateStIndx");
        break;
      }
      case STMT_KIND_NULL: break;
      case STMT_KIND_PRAGMA: {
        auto* p = reinterpret_cast<HilPragmaStmt*>(s);
        uint32_t* w = hilTail(p);
        for (uint32_t k = 0; k < p->NbrOfPragmaSpecs; ++k) {
          uint32_t kw = w[2 * k] & 0xFF;
          uint32_t kind = kw <= PRAGMA_KEYWORD_LAST ? hilPragmaKeywordKind[kw] : (uint32_t)DATA_TYPE_NULL;
          w[2 * k + 1] = spec_value(kind, w[2 * k + 1]);
        }
        break;
      }
      default: listing_printf("Stmt Not Expected index = %d\n", (int)i);
    }
  }
}

// Items the binding replaced are replaced in their parents.
void RewireReplacedText() {
  auto fix = [](uint32_t& o) {
    if (!o || o <= S.text_base || o >= S.text_end) return;
    uint32_t j = o - S.text_base;
    if (j < S.tmap.size() && S.tmap[j] && hilText(o) && hilText(o)->OpCode == OP_NOOP) o = S.tmap[j];
  };
  uint32_t next = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex;
  for (uint32_t i = S.text_base + 1; i < next; ++i) {
    HilText* t = hilText(i);
    if (!t || t->OpCode == OP_NOOP) continue;
    uint32_t n = hilTxNumOpnds(HilTextId(i));
    for (uint32_t k = 0; k < n; ++k)
      if (hilTxOpndKind(HilTextId(i), (int32_t)k) == DATA_TYPE_TX_INDEX) fix(ops(i)[k]);
  }
  // Statements and descriptors refer through text(), which already gave
  // the replacement.
}

// The index expressions the mapping built (the offsets of sequence
// association, the bounds of substrings of a character actual) in their
// simplest form: "a(1 - 1 + i)" becomes "a(i)".
void SimplifyInlinedSubscripts(uint32_t first_new) {
  auto simplify = [](uint32_t& o) {
    if (!o) return;
    uint32_t r = SimplifyExpr(HilTextId(o)).raw();
    if (r && r != o) o = r;
  };
  uint32_t next = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex;
  for (uint32_t i = first_new; i < next; ++i) {
    HilText* t = hilText(i);
    if (!t) continue;
    uint32_t* o = ops(i);
    if (t->OpCode == OP_L_SUBSCRIPT || t->OpCode == OP_R_SUBSCRIPT) {
      if (o[2] != kSimplifyLastSubscript) continue;
      o[2] = 0;
      if (o[3] > 0) simplify(o[4 + o[3] - 1]);
    } else if (t->OpCode == OP_L_SUBSTRING || t->OpCode == OP_R_SUBSTRING) {
      simplify(o[1]);
      simplify(o[2]);
    }
  }
}

// ------------------------------------------------------------ splicing

struct Splice {
  std::vector<uint32_t> body;  // in chain order
  uint32_t call_st = 0, start = 0, end = 0;
  bool done = false;
} SP;

int insert_at_call(HilStmtId s) {
  if (s.raw() != SP.call_st) return 0;
  for (uint32_t b : SP.body) InsertBeforeCurrStmt(HilStmtId(b));
  SP.done = true;
  return 1;
}

// The call item inside an expression tree is replaced by the result.
bool replace_call(uint32_t* slot, uint32_t by) {
  if (!slot || !*slot) return false;
  if (*slot == S.call_tx) {
    *slot = by;
    return true;
  }
  uint32_t n = hilTxNumOpnds(HilTextId(*slot));
  for (uint32_t k = 0; k < n; ++k)
    if (hilTxOpndKind(HilTextId(*slot), (int32_t)k) == DATA_TYPE_TX_INDEX && replace_call(&ops(*slot)[k], by))
      return true;
  return false;
}

// The body's RETURNs: a function's result is stored into the result
// temporary, and a GOTO to the label after the body follows unless the
// RETURN ends the body.  Alternate ENTER statements go.
int rewrite_return(HilStmtId sid) {
  HilStmt* s = hilStmt(sid.raw());
  if (s->STMT_KIND == STMT_KIND_ENTER) {
    DeleteCurrStmt();
    return 0;
  }
  if (s->STMT_KIND != STMT_KIND_EXIT) return 0;
  auto* e = reinterpret_cast<HilExitStmt*>(s);
  if (e->EXIT_KIND != EXIT_KIND_RETURN) return 0;
  uint32_t expr = e->EndExpr;
  bool at_end = false;
  if (HilStmt* n = hilStmt(e->h.StNext))
    at_end = n->STMT_KIND == STMT_KIND_EXIT && reinterpret_cast<HilExitStmt*>(n)->EXIT_KIND == EXIT_KIND_END;
  if (expr && S.rettemp) {
    HilTextId a = hilCreateTextV(OP_ASSIGN, var(S.rettemp)->h.DictType, ref(OP_L_VAL, S.rettemp), expr);
    hilText(a.raw())->TxResultRank = 0;
    InsertBeforeCurrStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a));
  }
  if (!at_end) {
    if (!S.ret_label) S.ret_label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
    HilStmtId g = hilCreateFlowStmt(SRC_KIND_F_GOTO, HilTextId(), 0);
    reinterpret_cast<HilFlowStmt*>(hilStmt(g.raw()))->DefaultStmt = S.ret_label;
    InsertBeforeCurrStmt(g);
  }
  DeleteCurrStmt();
  return 0;
}

// The procedure entries of the caller that no statement names any more.
std::vector<uint32_t> unnamed_entries;
void drop_named(uint32_t d) {
  unnamed_entries.erase(std::remove(unnamed_entries.begin(), unnamed_entries.end(), d), unnamed_entries.end());
}
int note_named_entries(HilStmtId sid) {
  HilStmt* st = hilStmt(sid.raw());
  if (!st) return 0;
  if (st->STMT_KIND == STMT_KIND_DECLARE) {
    auto* ds = reinterpret_cast<HilDeclareStmt*>(st);
    for (uint32_t k = 0; k < ds->NbrOfNames; ++k) drop_named(hilTail(ds)[k]);
    return 0;
  }
  if (st->STMT_KIND == STMT_KIND_PRAGMA) {
    // A pragma's specs may name a variable.
    auto* ps = reinterpret_cast<HilPragmaStmt*>(st);
    uint32_t* w = hilTail(ps);
    for (uint32_t k = 0; k < ps->NbrOfPragmaSpecs; ++k) {
      uint32_t kw = w[2 * k] & 0xFF;
      if (kw <= PRAGMA_KEYWORD_LAST && hilPragmaKeywordKind[kw] == DATA_TYPE_DI_INDEX) drop_named(w[2 * k + 1]);
    }
    return 0;
  }
  std::vector<uint32_t> work, kids;
  bool known = AnStmtTexts(sid.raw(), true, [&](uint32_t t) { work.push_back(t); });
  if (!known) unnamed_entries.clear();  // a statement it cannot read: keep every entry
  while (!work.empty() && !unnamed_entries.empty()) {
    uint32_t t = work.back();
    work.pop_back();
    HilText* x = hilText(t);
    if (!x) continue;
    uint32_t n = hilTxNumOpnds(HilTextId(t));
    for (uint32_t k = 0; k < n; ++k)
      if (hilTxOpndKind(HilTextId(t), (int32_t)k) == DATA_TYPE_DI_INDEX) drop_named(hilTxOpnds(hilText(t))[k]);
    kids.clear();
    AnTextChildren(t, kids);
    work.insert(work.end(), kids.begin(), kids.end());
  }
  return 0;
}

// ------------------------------------------------------------ internal callees

bool same_unit(const CG_NODE_INFO& a, const CG_NODE_INFO& b) {
  return a.anchor == b.anchor && a.record && b.record &&
         ipa_get32(a.record, cgn::HIL_OFF) == ipa_get32(b.record, cgn::HIL_OFF);
}

// With the copy of an internal procedure's unit current: the entries that
// the inlined body gets anew are those the procedure owns (its formals,
// its result, its automatic locals and temporaries, and what they own).
// Its statics stay the one storage its own code uses.
void MarkInternalOwn(uint32_t proc) {
  S.own.assign(S.k_dict, 0);
  for (uint32_t j = 1; j < S.k_dict; ++j) {
    HilVariable* v = var(j);
    if (!v || v->CLASS == CLASS_STATIC) continue;
    S.own[j] = owned_by(j, proc);
  }
}

bool constant_item(uint32_t t) {
  int known = 0;
  if (t) GetIntVal(HilTextId(t), &known);
  return known != 0;
}

// Why the body of an internal procedure cannot be mapped onto the
// caller's own entries, or null: every entry the copy shares with the
// caller must still be the caller's entry of that index, and none of the
// entries the body gets anew may be an automatic object (its storage
// would be sized on entry to the caller, before the body's values exist).
const char* InternalMapUnsure(HILCOM* copy) {
  HILCOM* caller = hilComP;
  const int32_t next = caller->Tables[HIL_TABLE_DI].NextIndex;
  const char* why = nullptr;
  for (uint32_t j = 1; j < S.k_dict && !why; ++j) {
    hilComP = copy;
    HilDict* h = hilDict(j);
    if (!h) continue;
    HilDict kd = *h;
    HilVariable* kv = h->DictKind == DICT_KIND_VARIABLE ? hilVar(j) : nullptr;
    uint32_t kclass = kv ? kv->CLASS : 0, kowner = kv ? kv->Owner : 0;
    if (S.own[j] && kv && kclass == CLASS_AUTO) {
      HilDesc* d = vdesc(kv);
      if (d && d->DESC_KIND == DESC_KIND_ARRAY) {
        auto* ad = reinterpret_cast<HilArrayDesc*>(d);
        for (int k = 0; k < ad->Rank && !why; ++k)
          if (!constant_item(hilBoundItems(ad)[k].LowerBound) || !constant_item(hilBoundItems(ad)[k].UpperBound))
            why = "automatic array";
      } else if (d && d->DESC_KIND == DESC_KIND_POINTER) {
        why = "pointer";
      }
      if (kd.DictType == DT_FORTRAN_CHARACTER && !constant_item(kv->CharLength)) why = "automatic character";
    }
    hilComP = caller;
    if (why || S.own[j]) continue;
    HilDict* c = (int32_t)j < next ? hilDict(j) : nullptr;
    if (!c || c->DictKind != kd.DictKind || c->DictType != kd.DictType || c->DictSize != kd.DictSize) {
      listing_printf("inliner: D.%d of the internal procedure is not the caller's D.%d\n", (int)j, (int)j);
      why = "host entry changed";
    } else if (kv && (hilVar(j)->CLASS != kclass || hilVar(j)->Owner != kowner)) {
      listing_printf("inliner: D.%d of the internal procedure is not the caller's D.%d\n", (int)j, (int)j);
      why = "host entry changed";
    }
  }
  hilComP = caller;
  return why;
}

// The compile-time walk keeps every call of an internal procedure a call
// (HAS_INLINE_OFF): those calls are inlined here, within their unit.  The
// walk's other reasons are checked again on the call as the unit holds
// it (the unit is current): an array-valued result, more arguments than
// the site records hold, or an actual that is an array expression, a
// CHARACTER expression other than a literal, an indirect reference, a
// pointer or derived-type object, or an array section.
bool InternalSiteInlinable(const CG_EDGE_INFO& e) {
  uint32_t t = edge_c_tx(e);
  HilText* c = hilText(t);
  if (!c || c->OpCode != OP_CALL || c->TxResultRank != 0) return false;
  uint32_t n = ops(t)[3];
  if ((int32_t)n != e.arg_cnt) return false;
  for (uint32_t k = 0; k < n; ++k) {
    uint32_t a = ops(t)[4 + k];
    HilText* at = hilText(a);
    if (!at) return false;
    uint32_t x = at->OpCode == OP_L_SUBSTRING ? ops(a)[0] : a;
    HilText* xt = hilText(x);
    if (!xt) return false;
    uint16_t op = xt->OpCode;
    if (op == OP_L_SUBSCRIPT && xt->TxResultRank != 0) return false;
    if (op != OP_L_VAL && op != OP_L_SUBSCRIPT) {
      if (op == OP_L_INDIRECT || xt->TxResultRank != 0 || at->TxResultRank != 0) return false;
      if (at->TxResultType == DT_FORTRAN_CHARACTER) {
        uint32_t value = op == OP_L_TEMP ? ops(x)[0] : x;
        HilText* vt = hilText(value);
        HilDict* lit = vt && vt->OpCode == OP_R_VAL ? hilDict(ops(value)[0]) : nullptr;
        if (!lit || lit->DictKind != DICT_KIND_LITERAL) return false;
      }
      continue;
    }
    HilVariable* v = var(ops(x)[0]);
    if (!v || v->h.DictType == DT_POINTER || v->h.DictType == DT_DERIVED_TYPE) return false;
    if (v->HostRTD && hilDict(v->HostRTD) && hilDict(v->HostRTD)->DictType == DT_POINTER) return false;
    if (op == OP_L_SUBSCRIPT)
      for (uint32_t j = 0; j < ops(x)[3]; ++j) {
        HilText* st = hilText(ops(x)[4 + j]);
        if (!st || st->OpCode == OP_SECTION || st->TxResultRank != 0) return false;
      }
  }
  return true;
}

// After the copy's tables were appended: the entries the body shares with
// its caller go to the caller's own; their appended copies stay unused.
void MapInternalShared() {
  for (uint32_t j = 1; j < S.k_dict; ++j) {
    if (S.own[j] || !hilDict(j + S.dict_base)) continue;
    S.dmap[j] = j;
    if (HilVariable* c = copy_of(j)) c->Flags |= HV_IsInactive;
  }
}

// The COMMON blocks whose members the caller's own statements name.
std::vector<uint32_t> caller_blocks;
int note_caller_blocks(HilStmtId sid) {
  // Not the procedures it contains (3: the walk skips an ENTER's lists).
  if (HilStmt* st = hilStmt(sid.raw()); st && st->STMT_KIND == STMT_KIND_ENTER) return 3;
  std::vector<uint32_t> work, kids;
  AnStmtTexts(sid.raw(), true, [&](uint32_t t) { work.push_back(t); });
  while (!work.empty()) {
    uint32_t t = work.back();
    work.pop_back();
    if (!hilText(t)) continue;
    uint32_t n = hilTxNumOpnds(HilTextId(t));
    for (uint32_t k = 0; k < n; ++k) {
      if (hilTxOpndKind(HilTextId(t), (int32_t)k) != DATA_TYPE_DI_INDEX) continue;
      HilVariable* v = var(hilTxOpnds(hilText(t))[k]);
      HilVariable* o = v && v->Owner ? var(v->Owner) : nullptr;
      if (o && o->h.DictType == DT_COMMON &&
          std::find(caller_blocks.begin(), caller_blocks.end(), v->Owner) == caller_blocks.end())
        caller_blocks.push_back(v->Owner);
    }
    kids.clear();
    AnTextChildren(t, kids);
    work.insert(work.end(), kids.begin(), kids.end());
  }
  return 0;
}

// A COMMON block that the internal procedure and its caller (the host,
// or a sibling) both declare has an entry of each in the one dictionary.
// The body's references go to the entry of the block that the caller
// names and to its member on the same storage, so that the caller names
// one variable for one storage; a member with no such partner keeps its
// own entry.
void MapInternalCommons(const CG_NODE_INFO& caller) {
  caller_blocks.clear();
  uint32_t head = (uint32_t)caller.entry_stmt;
  uint32_t last = caller.record ? ipa_get32(caller.record, cgn::LAST_ST) : 0;
  if (!head || !last) return;
  StmtWalk(&head, HilStmtId(last), note_caller_blocks, nullptr);
  for (uint32_t b = 1; b < S.k_dict; ++b) {
    HilVariable* bv = var(b);
    if (S.own[b] || !bv || bv->h.DictType != DT_COMMON || bv->Owner ||
        std::find(caller_blocks.begin(), caller_blocks.end(), b) != caller_blocks.end())
      continue;
    uint32_t cb = 0;
    for (uint32_t c : caller_blocks)
      if (c != b && strcmp(vname(c), vname(b)) == 0) {
        cb = c;
        break;
      }
    if (!cb) continue;
    S.dmap[b] = cb;
    for (uint32_t km = var(b)->CharLength, guard = 0; km && km < S.k_dict && var(km) && guard < 1000000; ++guard) {
      HilVariable* kv = var(km);
      for (uint32_t cm = var(cb)->CharLength, g2 = 0; cm && var(cm) && g2 < 1000000; ++g2) {
        HilVariable* cv = var(cm);
        if (cv->Offset == kv->Offset && cv->h.DictSize == kv->h.DictSize && cv->h.DictType == kv->h.DictType &&
            cv->h.DictRank == kv->h.DictRank && (cv->Flags & HV_IsCommonEquiv) == (kv->Flags & HV_IsCommonEquiv)) {
          if (!S.own[km]) S.dmap[km] = cm;
          break;
        }
        cm = cv->Next;
      }
      km = kv->Next;
    }
  }
}

}  // namespace

// The caller's unit is current; copy is a fresh copy of the callee's.
// False when the call was left as it is.
static const char* inl_reason = nullptr;
static bool why(const char* r) {
  inl_reason = r;
  return false;
}
// Whether the text tree under root holds the item t.
static bool tree_holds(uint32_t root, uint32_t t) {
  if (!root) return false;
  uint32_t slot = root;
  for (HilTextId x = TxPreorderFirst(&slot); x; x = TxPreorderNext())
    if (x.raw() == t) {
      TxPreorderBreak();
      return true;
    }
  return false;
}

static bool InlineCallEdge(CG_NODE_INFO& caller, CG_NODE_INFO& callee, HILCOM* copy, CG_EDGE_INFO& e) {
  S = InlState{};
  S.copy = copy;
  S.call_st = edge_c_st(e);
  S.call_tx = edge_c_tx(e);
  HilText* ct = hilText(S.call_tx);
  HilStmt* cs = hilStmt(S.call_st);
  if (!ct || !cs || (ct->OpCode != OP_CALL)) return why("no call at the site");
  // The body goes ahead of the call's statement and runs once there; a
  // loop tests its WHILE and UNTIL conditions and steps its increment at
  // every trip, so a call in them stays a call.  (Bounds and steps of a
  // DO loop are evaluated once, before the loop.)
  if (cs->STMT_KIND == STMT_KIND_LOOP) {
    auto* l = reinterpret_cast<HilLoopStmt*>(cs);
    for (uint32_t root : {l->WhileExpr, l->UntilExpr, l->IncrExpr})
      if (tree_holds(root, S.call_tx)) return why("call in a condition tested at every trip");
  }
  // The owner of what the call brings: the calling procedure (in a
  // module's unit, the procedure, not the module).
  S.caller_proc = hilComP->OutermostProc;
  if (HilStmt* ce = hilStmt(caller.entry_stmt); ce && ce->STMT_KIND == STMT_KIND_ENTER)
    S.caller_proc = reinterpret_cast<HilEnterStmt*>(ce)->Name;
  // The callee's procedure: the name of its first ENTER statement.
  // The called entry: the procedure's first, or an ENTRY statement.
  uint32_t enter = (uint32_t)callee.entry_stmt;
  if (e.entry > 0 && (size_t)e.entry < ipa.cg.entries.size() && ipa.cg.entries[(size_t)e.entry].record)
    enter = ipa_get32(ipa.cg.entries[(size_t)e.entry].record, pe::STMT);
  HILCOM* caller_unit = hilComP;
  hilComP = copy;
  HilStmt* es = hilStmt(enter);
  if (!es || es->STMT_KIND != STMT_KIND_ENTER) {
    hilComP = caller_unit;
    return why("no entry");
  }
  S.callee_proc = reinterpret_cast<HilEnterStmt*>(es)->Name;
  S.internal = (callee.flags & IS_EMBEDDED_ROUTINE) != 0;
  if (S.internal && !same_unit(caller, callee)) {
    hilComP = caller_unit;
    return why("internal procedure of another unit");
  }
  uint32_t last_st = callee.record ? ipa_get32(callee.record, cgn::LAST_ST) : 0;
  // The callee's own entries: the ENTER statements of its statement chain
  // from its first entry to its END.  The other procedures of a module's
  // unit are procedures the body may call.
  {
    uint32_t first = callee.entry_stmt ? callee.entry_stmt : enter;
    for (uint32_t i = first, guard = 0; i && guard < 100000000; ++guard) {
      HilStmt* x = hilStmt(i);
      if (!x) break;
      if (x->STMT_KIND == STMT_KIND_ENTER) S.entry_procs.push_back(reinterpret_cast<HilEnterStmt*>(x)->Name);
      if (i == last_st) break;
      i = x->StNext;
    }
    for (int32_t i = 1; i < copy->Tables[HIL_TABLE_ST].NextIndex; ++i) {
      HilStmt* x = hilStmt((uint32_t)i);
      if (!x || x->STMT_KIND != STMT_KIND_ENTER) continue;
      uint32_t n = reinterpret_cast<HilEnterStmt*>(x)->Name;
      if (std::find(S.entry_procs.begin(), S.entry_procs.end(), n) == S.entry_procs.end()) S.other_procs.push_back(n);
    }
  }
  HilVariable* pv = var(S.callee_proc);
  HilDesc* pd = vdesc(pv);
  bool function = pd && pd->DESC_KIND == DESC_KIND_PROCEDURE &&
                  (reinterpret_cast<HilProcDesc*>(pd)->Flags & HP_IS_FUNCTION);
  uint32_t fn_type = pv ? pv->h.DictType : 0;
  uint32_t fn_size = pv ? pv->h.DictSize : 0;
  if (pv && pv->ShadowVar && var(pv->ShadowVar)) {
    fn_type = var(pv->ShadowVar)->h.DictType;
    fn_size = var(pv->ShadowVar)->h.DictSize;
  } else if (function) {
    hilComP = caller_unit;
    return why("no function result");
  }
  if (!fn_size && fn_type < DT_LAST) fn_size = hilTypeSize[fn_type];
  hilComP = caller_unit;
  if (function && (fn_type == DT_FORTRAN_CHARACTER || fn_type == DT_DERIVED_TYPE)) return why("function result type");
  // The entries of a function have results of their own.
  if (function && S.entry_procs.size() > 1) return why("function with entries");
  // A call that is not a CALL statement needs a function's result.
  if (!function && !(cs->STMT_KIND == STMT_KIND_EVAL && reinterpret_cast<HilEvalStmt*>(cs)->EvalExpr == S.call_tx))
    return why("no result");
  if (pv && pv->h.DictType == DT_FORTRAN_CHARACTER) return why("function result type");
  if (!last_st) return why("no end");
  // The argument forms are checked before anything is appended.
  S.dict_base = (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex - 1;
  S.text_base = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex - 1;
  hilComP = copy;
  ApplyFormalBounds(e);
  hilComP = caller_unit;
  if (!CheckArgs(S.call_tx, copy, S.callee_proc)) return why("arguments");

  S.k_dict = (uint32_t)copy->Tables[HIL_TABLE_DI].NextIndex;
  S.k_text = (uint32_t)copy->Tables[HIL_TABLE_TX].NextIndex;
  if (S.internal) {
    hilComP = copy;
    MarkInternalOwn(S.callee_proc);
    hilComP = caller_unit;
    if (const char* r = InternalMapUnsure(copy)) return why(r);
  }
  uint32_t k_init = (uint32_t)copy->Tables[HIL_TABLE_INIT].NextIndex;
  uint32_t k_alias = (uint32_t)copy->Tables[HIL_TABLE_AL].NextIndex;
  uint32_t k_desc = (uint32_t)copy->Tables[HIL_TABLE_DE].NextIndex;
  uint32_t k_stmt = (uint32_t)copy->Tables[HIL_TABLE_ST].NextIndex;
  S.name_base = hilCopyTable(copy, HIL_TABLE_NAME) - 1;
  S.init_base = hilCopyTable(copy, HIL_TABLE_INIT) - 1;
  S.alias_base = hilCopyTable(copy, HIL_TABLE_AL) - 1;
  S.dict_base = hilCopyTable(copy, HIL_TABLE_DI) - 1;
  S.desc_base = hilCopyTable(copy, HIL_TABLE_DE) - 1;
  S.text_base = hilCopyTable(copy, HIL_TABLE_TX) - 1;
  S.text_end = (uint32_t)hilComP->Tables[HIL_TABLE_TX].NextIndex;
  S.stmt_base = hilCopyTable(copy, HIL_TABLE_ST) - 1;
  hilAppendFileTab(copy);
  S.dmap.assign(S.k_dict, 0);
  S.tmap.assign(S.k_text, 0);
  if (S.internal) {
    MapInternalShared();
    MapInternalCommons(caller);
    FixCopiedDictionary(node_name(callee));
  } else {
    MapCommonBlocks(copy);
    FixCopiedDictionary(node_name(callee));
    MapIntrinsicCache(copy);
    IpaCopyReferencesStatics(S.dict_base + 1, S.dict_base + S.k_dict);
  }
  MapCaliArgsToCaler(S.call_tx);
  MapElementRefs();
  MapCharRefs(copy);
  LocalizeUnmappedFormals();
  if (dump_inl()) {
    listing_printf("TRANSLATION TABLE \n");
    listing_printf("CALLER  DI_IX         CALLEE DI_IX \n");
    for (uint32_t j = 1; j < S.k_dict; ++j)
      listing_printf("        D.%d                 D.%d  \n", (int)S.dmap[j], (int)j);
  }
  UpdateInitTable(k_init);
  UpdateAliasTable(k_alias);
  UpdateTypeIndx(k_desc);
  UpdateTextIndx();
  UpdateStIndx(k_stmt);
  RewireReplacedText();
  SimplifyInlinedSubscripts(S.text_base + S.k_text);
  AssignFormalDims();
  if (function) S.rettemp = new_temp(fn_type, 0, fn_size, "RETTEMP");
  // The body: the statements after the ENTER up to the END, RETURNs
  // rewritten in place first.
  uint32_t enter_c = enter + S.stmt_base;
  uint32_t last = last_st + S.stmt_base;
  HilStmt* ls = hilStmt(last);
  if (!ls || ls->STMT_KIND != STMT_KIND_EXIT) return why("no end statement");
  uint32_t end_expr = reinterpret_cast<HilExitStmt*>(ls)->EndExpr;
  {
    uint32_t& head = reinterpret_cast<HilEnterStmt*>(hilStmt(enter_c))->h.StNext;
    if (head != last) StmtWalk(&head, HilStmtId(hilStmt(last)->StPrev), rewrite_return, nullptr);
  }
  std::vector<uint32_t> stmts;
  HilStmtId start = hilCreatePragmaStmt(SRC_KIND_F_PRAGMA, PRAGMA_KIND_START_INLINE, 2);
  stmts.push_back(start.raw());
  for (uint32_t a : S.list1) stmts.push_back(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(a)).raw());
  for (uint32_t a : S.list2) stmts.push_back(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, HilTextId(a)).raw());
  for (uint32_t b = hilStmt(enter_c)->StNext, guard = 0; b && b != last && guard < 100000000; ++guard) {
    // DATA initializes the callee's statics, which the body shares with
    // the procedure's own code: an internal procedure's are its unit's,
    // another's lie in COMMON (its own block, or a user's) by now.  They
    // are set once, in the procedure's own object.
    if (hilStmt(b)->STMT_KIND != STMT_KIND_DATA) stmts.push_back(b);
    b = hilStmt(b)->StNext;
  }
  if (function && end_expr) {
    HilTextId a = hilCreateTextV(OP_ASSIGN, fn_type, ref(OP_L_VAL, S.rettemp), end_expr);
    hilText(a.raw())->TxResultRank = 0;
    stmts.push_back(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, a).raw());
  }
  if (S.ret_label) stmts.push_back(S.ret_label);
  stmts.push_back(hilCreatePragmaStmt(SRC_KIND_F_PRAGMA, PRAGMA_KIND_END_INLINE, 0).raw());
  // Unlink the statements into a fresh chain.
  for (uint32_t s : stmts) {
    HilStmt* x = hilStmt(s);
    x->StPrev = x->StNext = 0;
  }
  SP.body = stmts;
  SP.call_st = S.call_st;
  SP.done = false;
  uint32_t head = hilComP->FirstStmt;
  StmtWalk(&head, HilStmtId(), insert_at_call, nullptr);
  if (!SP.done) return why("call statement not found");
  // The call itself: a CALL statement goes, a function reference reads
  // the result.
  HilStmt* call = hilStmt(S.call_st);
  auto* ev = reinterpret_cast<HilEvalStmt*>(call);
  if (call->STMT_KIND == STMT_KIND_EVAL && ev->EvalExpr == S.call_tx) {
    HilStmt* p = hilStmt(call->StPrev);
    HilStmt* n = hilStmt(call->StNext);
    // The END_INLINE pragma comes right before the call: unlink it.
    if (p) p->StNext = call->StNext;
    if (n) n->StPrev = call->StPrev;
    call->StPrev = call->StNext = 0;
  } else {
    uint32_t by = ref(OP_R_VAL, S.rettemp);
    uint32_t ctype = hilText(S.call_tx)->TxResultType;
    if (ctype != fn_type) by = hilConvertTo(HilTextId(by), ctype).raw();
    bool ok = false;
    switch (call->STMT_KIND) {
      case STMT_KIND_EVAL: ok = replace_call(&ev->EvalExpr, by); break;
      case STMT_KIND_EXIT: ok = replace_call(&reinterpret_cast<HilExitStmt*>(call)->EndExpr, by); break;
      case STMT_KIND_FLOW: {
        auto* f = reinterpret_cast<HilFlowStmt*>(call);
        ok = replace_call(&f->FlowExpr, by);
        if (ok && f->h.SRC_KIND == SRC_KIND_F_CALL && f->FlowExpr == by) f->h.SRC_KIND = SRC_KIND_F_COMPUTED_GOTO;
        for (uint32_t c = 0; c < f->NbrOfCases && !ok; ++c)
          ok = replace_call(&hilFlowCases(f)[c].LowValue, by) || replace_call(&hilFlowCases(f)[c].HighValue, by);
        break;
      }
      case STMT_KIND_IO: {
        auto* io = reinterpret_cast<HilIOStmt*>(call);
        for (uint32_t k = 0; k < io->SizeOfIOList && !ok; ++k) ok = replace_call(&hilTail(io)[k], by);
        break;
      }
      case STMT_KIND_LOOP: {
        auto* l = reinterpret_cast<HilLoopStmt*>(call);
        for (int k = 0; k < 8 && !ok; ++k) ok = replace_call(&(&l->IndexVar)[k], by);
        break;
      }
    }
    if (!ok) listing_printf("inliner: the call T.%d was not found in S.%d\n", (int)S.call_tx, (int)S.call_st);
  }
  // The pragma's specs: the callee's options and its variables' map.
  {
    HilDescId od = hilCreateOptionsDesc();
    memcpy(reinterpret_cast<uint8_t*>(hilDesc(od.raw())) + sizeof(HilDesc), copy->UnitOptions, 528);
    uint32_t pairs = S.k_dict > 2 ? S.k_dict - 2 : 0;
    HilDescId vm = hilCreateVarMapDesc(pairs);
    auto* c = reinterpret_cast<HilCountDesc*>(hilDesc(vm.raw()));
    for (uint32_t j = 2; j < S.k_dict; ++j) {
      HilVariable* v = copy_of(j);
      hilTail(c)[2 * (j - 2)] = v ? v->Name : 0;
      hilTail(c)[2 * (j - 2) + 1] = (int32_t)S.dmap[j] > 0 ? S.dmap[j] : 0;
    }
    uint32_t* w = hilTail(reinterpret_cast<HilPragmaStmt*>(hilStmt(start.raw())));
    w[0] = PRAGMA_KEYWORD_OPTIONS;
    w[1] = od.raw();
    w[2] = PRAGMA_KEYWORD_VAR_MAP;
    w[3] = vm.raw();
  }
  // The edge's dictionary translation.
  delete e.DiTransTable;
  e.DiTransTable = new std::vector<std::pair<int32_t, int32_t>>();
  for (uint32_t j = 0; j < S.k_dict; ++j) e.DiTransTable->push_back({(int32_t)j, (int32_t)S.dmap[j]});
  return true;
}

const std::vector<int32_t>* IpaFormalBoundInfo(int32_t arg) {
  if (arg < 0 || (size_t)arg >= formal_bounds.size() || formal_bounds[(size_t)arg].empty()) return nullptr;
  return &formal_bounds[(size_t)arg];
}

bool IpaInlineEligible(const CG_NODE_INFO& n) {
  if (!n.record) return false;
  return !(n.flags & (IS_EMBEDDED_ROUTINE | CONTAINS_EMBEDDED | IS_BLOCK_DATA | IS_SUPERSAFE_NODE | IS_SAFE_NODE |
                      IS_UNSAFE_NODE));
}

bool IpaInternalEligible(const CG_NODE_INFO& n) {
  if (!n.record) return false;
  return !(n.flags & (IS_BLOCK_DATA | IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE));
}

bool IpaUnitOfItsOwn(const CG_NODE_INFO& n) {
  if (!n.record) return false;
  uint32_t off = ipa_get32(n.record, cgn::HIL_OFF);
  for (size_t i = 1; i < ipa.cg.nodes.size(); ++i) {
    const CG_NODE_INFO& o = ipa.cg.nodes[i];
    if (&o != &n && o.anchor == n.anchor && o.record && ipa_get32(o.record, cgn::HIL_OFF) == off) return false;
  }
  return true;
}

void inliner(CG_NODE_INFO* node) {
  if (!node || !hilComP) return;
  CallGraph& g = ipa.cg;
  if (callee_copy.size() < g.edges.size()) callee_copy.resize(g.edges.size(), nullptr);
  HILCOM* unit = hilComP;
  const char* caller_name = node_name(*node);
  // First the node as caller.
  if (rep()) {
    fflush(ipa.report);
    fprintf(ipa.report, "Backward walk:inliner: Node %s \n", caller_name);
  }
  bool any = false, dumped = false;
  // The caller's entry of each callee, and whether every call through it
  // was inlined.
  std::vector<std::pair<uint32_t, bool>> occurrences;
  auto occurrence = [&](const CG_EDGE_INFO& e) -> size_t {
    HilText* t = hilText(edge_c_tx(e));
    uint32_t d = t && t->OpCode == OP_CALL ? ops(edge_c_tx(e))[0] : 0;
    for (size_t k = 0; k < occurrences.size(); ++k)
      if (occurrences[k].first == d) return k;
    occurrences.push_back({d, d != 0});
    return occurrences.size() - 1;
  };
  for (int32_t ei : std::vector<int32_t>(node->out)) {
    CG_EDGE_INFO& e = g.edges[(size_t)ei];
    if (skip_edge(e)) continue;
    hilComP = unit;
    size_t oi = occurrence(e);
    CG_NODE_INFO& callee = g.nodes[(size_t)e.dest];
    const char* callee_name = node_name(callee);
    HILCOM* prepared = (size_t)ei < callee_copy.size() ? callee_copy[(size_t)ei] : nullptr;
    if (!(e.flags & MUST_BE_INLINED) || !prepared) {
      occurrences[oi].second = false;
      if (rep())
        fprintf(ipa.report, "Backward walk:inliner: EDGE %d  %s -> %s is not INLINED\n", (int)edge_c_tx(e),
                caller_name, callee_name);
      continue;
    }
    int val = CommonBlockCheck(unit, prepared);
    if (val > 0 && CommonBlockBehindPointer(unit, prepared)) val = -5;
    if (val < 0) {
      listing_printf("inliner: EDGE  %s -> %s NOT INLINED due to CB_MISMATCH. Val = % d \n", caller_name,
                     callee_name, val);
      if (rep())
        fprintf(ipa.report, "Backward walk:inliner: EDGE %d  %s -> %s is not INLINED due to CB_MISMATCH. Val = %d \n",
                (int)edge_c_tx(e), caller_name, callee_name, val);
      e.flags &= ~MUST_BE_INLINED;
      occurrences[oi].second = false;
      continue;
    }
    HILCOM* copy = hilCopyComArea(prepared);
    hilComP = unit;
    if (dump_inl()) {
      if (!dumped) {
        listing_printf("Caler Dump before inlining\n");
        PrintStructuredView();
        dumped = true;
      }
      hilComP = copy;
      listing_printf("Cali Dump before inlining\n");
      PrintStructuredView();
      hilComP = unit;
    }
    if (rep())
      fprintf(ipa.report, "Backward walk:inliner: EDGE %d  %s -> %s is INLINED \n", (int)edge_c_tx(e), caller_name,
              callee_name);
    listing_printf("INLINING EDGE: %d  %s -> %s stmt: %d text: %d\n", (int)e.edge, caller_name, callee_name,
                   (int)edge_c_st(e), (int)edge_c_tx(e));
    bool ok = InlineCallEdge(*node, callee, copy, e);
    hilComP = unit;
    if (!ok) {
      listing_printf("inliner: EDGE  %s -> %s is kept as a call (%s)\n", caller_name, callee_name, inl_reason ? inl_reason : "");
      e.flags &= ~MUST_BE_INLINED;
      occurrences[oi].second = false;
      hilRelease(copy);
      hilComP = unit;
      continue;
    }
    UpdateCallGraphAfterInline(ei, S.stmt_base, S.text_base);
    node->flags |= HAS_INLINED_CALLS;
    any = true;
    if (dump_inl()) {
      listing_printf("Caler Dump after inlining\n");
      PrintStructuredView();
    }
    if (P() && P()->astidump_iparepsrc == 1 && ipa.report) {
      HilforFlags f = hilfor_unit_flags(copy);
      hilComP = copy;
      fprintf(ipa.report, "Cali %s after inlining\n", callee_name);
      fflush(ipa.report);
      put_program_unit(ipa.report, f.dump, f.dump_arg, 0, f.unused);
      hilComP = unit;
      f = hilfor_unit_flags(unit);
      fprintf(ipa.report, "Caler %s after inlining\n", caller_name);
      fflush(ipa.report);
      put_program_unit(ipa.report, f.dump, f.dump_arg, 0, f.unused);
      fflush(ipa.report);
    }
    hilRelease(copy);
    hilComP = unit;
  }
  hilComP = unit;
  if (any) {
    RoutineVars cv = INDiTableWalk();
    std::vector<uint32_t> procs = cv.g_procs;
    procs.insert(procs.end(), cv.l_procs.begin(), cv.l_procs.end());
    AdjustAliasSets(cv.g_commons, procs);
    if (dump_inl()) {
      listing_printf("Caler Dump after adjusting Alias Sets");
      PrintStructuredView();
    }
  }
  // A callee whose every call from here was inlined is no longer named by
  // this procedure: its entry goes, unless a statement still names it
  // (an actual argument, a declaration).  A unit that other procedures
  // share keeps its entries: their calls are not this node's.
  if (any && IpaUnitOfItsOwn(*node)) {
    unnamed_entries.clear();
    for (auto& [d, all] : occurrences) {
      HilVariable* v = var(d);
      HilDesc* vd = vdesc(v);
      if (all && v && !(v->Flags & HV_IsInactive) && vd && vd->DESC_KIND == DESC_KIND_PROCEDURE)
        unnamed_entries.push_back(d);
    }
    if (!unnamed_entries.empty()) {
      uint32_t head = hilComP->FirstStmt;
      StmtWalk(&head, HilStmtId(), note_named_entries, nullptr);
      for (uint32_t d : unnamed_entries) var(d)->Flags |= HV_IsInactive;
    }
  }

  // Then the node as callee.  An internal procedure is inlined into
  // its host and its siblings, which share its unit.
  const bool internal = (node->flags & IS_EMBEDDED_ROUTINE) != 0;
  if (!(IpaInlineEligible(*node) || (internal && IpaInternalEligible(*node))) || (node->flags & IS_MAIN_PROCEDURE))
    return;
  // A module's procedure with ENTRY statements stays a call: the entries
  // of a procedure that shares its unit are not told apart from the
  // unit's other procedures.
  if ((node->flags & HAS_MULTIPLE_ENTRY) && !IpaUnitOfItsOwn(*node)) return;
  uint32_t own_proc = 0;
  if (internal)
    if (HilStmt* es = hilStmt(node->entry_stmt); es && es->STMT_KIND == STMT_KIND_ENTER)
      own_proc = reinterpret_cast<HilEnterStmt*>(es)->Name;
  if (internal && !own_proc) return;
  f90RtnTest(*node, own_proc);
  // A recursive procedure is never inlined, nor one with several entries.
  if (node->flags & (uint32_t(FAILED_RTN_TEST) | uint32_t(IS_RECURSIVE_NODE))) return;
  RoutineVars vars = INDiTableWalk();
  if (internal)
    for (std::vector<uint32_t>* l : {&vars.l_pointers, &vars.l_aggregates})
      l->erase(std::remove_if(l->begin(), l->end(), [&](uint32_t d) { return !owned_by(d, own_proc); }), l->end());
  if (vars.unhandled || !vars.l_pointers.empty() || !vars.l_aggregates.empty()) return;
  int32_t callers = 0, kept = 0;
  int32_t last_caller = 0;
  std::vector<int32_t> marked;
  for (int32_t ei : node->in) {
    CG_EDGE_INFO& e = g.edges[(size_t)ei];
    if (skip_edge(e)) continue;
    if (internal && e.record && (e.flags & CALLED_IS_INTERNAL) &&
        !(e.flags & (uint32_t(IS_BACK_EDGE) | uint32_t(CALLED_IS_PROC_PARM))) && InternalSiteInlinable(e))
      e.flags &= ~uint32_t(HAS_INLINE_OFF);
    if (!e.record || (e.flags & (uint32_t(IS_BACK_EDGE) | uint32_t(HAS_INLINE_OFF) | uint32_t(CALLED_IS_PROC_PARM)))) {
      ++kept;
      continue;
    }
    int32_t nui = (int32_t)ipa_get32(node->record, cgn::UI), eui = (int32_t)ipa_get32(e.record, cge::UI);
    bool candidate = nui == 1 || (nui == 0 && eui == 1) || (nui == 0 && eui == 0 && ipa_get32(e.record, cge::AI) == 1);
    CG_NODE_INFO& caller = g.nodes[(size_t)e.source];
    bool caller_ok = internal ? same_unit(caller, *node) && IpaInternalEligible(caller) : IpaInlineEligible(caller);
    if (!candidate || !caller_ok || (caller.flags & IS_RECURSIVE_NODE)) {
      ++kept;
      continue;
    }
    RecordFormalBounds(e);
    CheckInlineArgs(&e);
    if (e.flags & HAS_INLINE_OFF) {
      listing_printf("inliner: EDGE  %s -> %s is not INLINED due to PARM MISMATCH.Val =%d \n", node_name(caller),
                     node_name(*node), 1);
      if (rep())
        fprintf(ipa.report, "Backward walk:inliner: EDGE %d  %s -> %s is not INLINED due to PARM MISMATCH.Val=%d \n",
                (int)edge_c_tx(e), node_name(caller), node_name(*node), 1);
      ++kept;
      continue;
    }
    if (e.source != last_caller) ++callers;
    last_caller = e.source;
    e.flags |= MUST_BE_INLINED;
    marked.push_back(ei);
  }
  if (callers > 0) {
    // The procedure's code stays (it has external linkage), so its
    // statics are shared with every inlined copy through a COMMON block.
    // An internal procedure's statics are already the one storage of its
    // unit: every inlined copy uses them as they are.
    if (!internal && CommonizeStatics(vars, node_name(*node))) node->flags |= STATICS_IN_COMMON;
    HILCOM* copy = hilCopyComArea(unit);
    copy->UnitFlags &= (uint8_t)~HIL_INACTIVE;
    kept_copies.push_back(copy);
    for (int32_t ei : marked) callee_copy[(size_t)ei] = copy;
  }
  hilComP = unit;
  if (rep()) fflush(ipa.report);
}

void UpdateCallGraphAfterInline(int32_t edge, uint32_t stmt_shift, uint32_t text_shift) {
  CallGraph& g = ipa.cg;
  if (edge <= 0 || (size_t)edge >= g.edges.size()) return;
  g.edges[(size_t)edge].flags |= IS_INLINED_EDGE;
  int32_t caller = g.edges[(size_t)edge].source, callee = g.edges[(size_t)edge].dest;
  // The callee's calls as they were before any is added (the callee may
  // be its caller's caller too).
  std::vector<int32_t> calls;
  for (int32_t r : g.nodes[(size_t)callee].out)
    if (!skip_edge(g.edges[(size_t)r]) && !(g.edges[(size_t)r].flags & CALLED_IS_PROC_PARM)) calls.push_back(r);
  for (int32_t ri : calls) {
    const CG_EDGE_INFO& r = g.edges[(size_t)ri];
    CG_EDGE_INFO n;
    n.edge = (int32_t)g.edges.size();
    n.source = caller;
    n.dest = r.dest;
    n.anchor = g.nodes[(size_t)caller].anchor;
    n.c_st = IpaEdgeCallStmt(r) + stmt_shift;
    n.c_tx = IpaEdgeCallText(r) + text_shift;
    for (auto t = r.tx_list.rbegin(); t != r.tx_list.rend(); ++t) n.tx_list.insert(n.tx_list.begin(), *t + text_shift);
    g.edges.push_back(std::move(n));
    int32_t id = g.edges.back().edge;
    g.nodes[(size_t)caller].out.insert(g.nodes[(size_t)caller].out.begin(), id);
    g.nodes[(size_t)g.edges.back().dest].in.insert(g.nodes[(size_t)g.edges.back().dest].in.begin(), id);
  }
  // Per-edge tables made before the walk cover the new edges (empty).
  if (!ipa_cons.g_cons.empty() && ipa_cons.g_cons.size() < g.edges.size()) ipa_cons.g_cons.resize(g.edges.size());
  if (!ipa_sum.pp_edge_list.empty() && ipa_sum.pp_edge_list.size() < g.edges.size())
    ipa_sum.pp_edge_list.resize(g.edges.size(), nullptr);
  if (callee_copy.size() < g.edges.size()) callee_copy.resize(g.edges.size(), nullptr);
}

const char* IpaNodeName(const CG_NODE_INFO& n) { return node_name(n); }
uint32_t IpaEdgeCallText(const CG_EDGE_INFO& e) { return edge_c_tx(e); }
uint32_t IpaEdgeCallStmt(const CG_EDGE_INFO& e) { return edge_c_st(e); }

bool IpaCommonizeNodeStatics(CG_NODE_INFO& n) {
  if (n.flags & STATICS_IN_COMMON) return true;
  RoutineVars vars = INDiTableWalk();
  if (vars.unhandled) return false;
  if (CommonizeStatics(vars, node_name(n))) n.flags |= STATICS_IN_COMMON;
  return true;
}

void IpaInlineFree() {
  HILCOM* saved = hilComP;
  for (HILCOM* c : kept_copies) hilRelease(c);
  kept_copies.clear();
  callee_copy.clear();
  formal_bounds.clear();
  for (IpaClone& c : ipa_clones) hilRelease(c.unit);
  ipa_clones.clear();
  hilComP = saved;
}
