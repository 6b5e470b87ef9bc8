// The references that a reference of one variable adds for others: its
// aliases, what a pointer reaches, the components of a derived-type
// variable, the members of COMMON blocks at a call, the entries of an
// interprocedural USE or MOD list and the host's variables at a call of
// an internal procedure; and the invisible variables that stand for the
// variables of other procedures.
#include <cstdio>
#include <deque>
#include <unordered_map>
#include <utility>
#include <vector>

#include "hil/hilrec.h"
#include "opt/analyze/ssa.h"
#include "opt/analyze/ssaalias.h"
#include "opt/analyze/ssaint.h"
#include "support/interr.h"

using namespace ssa_int;

// Creates the extra reference records that one variable reference or call implies, and links each
// into the form being built. Alias answers, COMMON tables and interprocedural lists are turned
// into variables, and records are attached to an originating record through its ARITY count and
// their LHS or A_ORGREF word. Variables of other procedures get invisible ids above the
// dictionary's. SsaBuildCommTable must have run before COMMON blocks are looked up, and
// SsaResetInvisible empties the invisible-variable tables between builds. Several places take
// SsaNextId as the id of the first dependent record, so no other record may be made in between.
SsaModUseEntry* const kSsaAllVars = reinterpret_cast<SsaModUseEntry*>(static_cast<uintptr_t>(1));
// Until a call's summary is loaded, every variable counts as used and modified.
SsaCallSiteInfo SsaCallSite{nullptr, nullptr, kSsaAllVars, kSsaAllVars};

namespace {

constexpr const char* kUnit = "ssaAlc";

// Pairs are in ascending order of dictionary index, which the binary search of CommonEntry relies
// on.
std::vector<uint32_t> g_comm;  // pairs (dictionary index, members)
// A deque keeps its elements in place when it grows at the end, so both maps and the nextByDict
// links can hold pointers into it. A vector would leave them dangling.
std::deque<invIdxT> g_inv;
std::unordered_map<uint64_t, invIdxT*> g_inv_by_pair;
std::unordered_map<uint32_t, invIdxT*> g_inv_by_id;
// Set by AliasRefs for each answer and read by one_alias_ref. It travels this way because the
// Maker signature used by member_refs has no parameter for it.
int g_last_must;

// The procedure fills the high half and the entry the low half: procedure 2 with entry 5 gives
// 0x200000005.
uint64_t pair_key(int32_t p, uint32_t d) { return ((uint64_t)(uint32_t)p << 32) | d; }

// Null for index values that name no entry or an entry that is not a variable, so the chain walks
// here also end at such an entry.
HilVariable* var_of(uint32_t d) {
  HilDict* x = hilDict(d);
  return (x && x->DictKind == DICT_KIND_VARIABLE) ? hilVar(d) : nullptr;
}
// CharLength heads the chain of children for other types. For a character variable it is not a
// child index and must not be followed.
uint32_t first_child(HilVariable* v) { return (v && v->h.DictType != DT_FORTRAN_CHARACTER) ? v->CharLength : 0; }

// Chains of the dictionary are followed at most this far (a damaged chain
// must not hang the build).
constexpr int kChainLimit = 1 << 20;

// Makes the record but does not link it; the caller fills in what else it needs and calls
// LinkReference itself.
uint32_t regular(uint32_t var, uint32_t text, uint32_t flags) {
  uint32_t id = SsaNewRecord(flags);
  uint32_t* r = SsaRec(id);
  r[ssaw::VAR] = var;
  r[ssaw::TEXT] = text;
  r[ssaw::BLOCK] = SsaCurNode;
  return id;
}

using Maker = void (*)(uint32_t member, uint32_t text, uint32_t entry, uint32_t flags);

// Adds one alias of reference r and counts it in r's ARITY. A must-alias becomes a REGULAR record
// tied to r through LHS; otherwise an ALIAS record is made, whose words sit at other positions, so
// the A_ names have to be used for it.
uint32_t one_alias_ref(uint32_t d, uint32_t t, uint32_t r, uint32_t f, uint32_t range) {
  SsaRec(r)[ssaw::ARITY] += 1;
  uint32_t id;
  if (g_last_must) {
    id = regular(d, t, f | SSA_MUST_ALIAS);
    SsaRec(id)[ssaw::LHS] = r;
    SsaRec(id)[ssaw::RANGE] = range;
  } else {
    id = SsaNewRecord(f | SSA_ALIAS | SSA_PRES);
    uint32_t* a = SsaRec(id);
    a[ssaw::A_VAR] = d;
    a[ssaw::A_ORGREF] = r;
    a[ssaw::A_RANGE] = range;
  }
  LinkReference(id);
  return id;
}
void one_alias_maker(uint32_t m, uint32_t t, uint32_t r, uint32_t f) { one_alias_ref(m, t, r, f, 0); }

// The maker for COMMON members at a call: it ties each member to the block's record k, whose ARITY
// counts them.
void make_member_ref(uint32_t m, uint32_t t, uint32_t k, uint32_t f) {
  uint32_t id = regular(m, t, f | SSA_COMMON_PARA);
  SsaRec(id)[ssaw::LHS] = k;
  SsaRec(k)[ssaw::ARITY] += 1;
  LinkReference(id);
}

// One reference (through the maker) per counted member of a COMMON block
// whose storage overlaps a range; the pieces no member covers come back.
std::vector<std::pair<uint32_t, uint32_t>> member_refs(std::vector<std::pair<uint32_t, uint32_t>> ranges,
                                                       uint32_t first, uint32_t entry, uint32_t t, uint32_t f,
                                                       Maker maker) {
  // Sweeps ranges and members together, so both must be in ascending order. Range 0..19 against
  // members at 4..7 and 8..11 makes two references and returns 0..3 and 12..19.
  std::vector<std::pair<uint32_t, uint32_t>> out;
  // Members neither referenced nor defined are passed over, so their bytes end up among the
  // uncovered pieces.
  auto counted = [](uint32_t m) {
    HilVariable* v = var_of(m);
    return v && (v->Flags & (HV_IsReferenced | HV_IsDefined));
  };
  auto next_member = [&](uint32_t m) {
    HilVariable* v = var_of(m);
    uint32_t n = v ? v->Next : 0;
    for (int g = 0; n && !counted(n) && g < kChainLimit; ++g) n = var_of(n) ? var_of(n)->Next : 0;
    return n;
  };
  uint32_t m = first;
  if (m && !counted(m)) m = next_member(m);
  size_t i = 0;
  if (ranges.empty()) return out;
  uint32_t lo = ranges[0].first, hi = ranges[0].second;
  auto take_next = [&]() {
    if (++i >= ranges.size()) return false;
    lo = ranges[i].first;
    hi = ranges[i].second;
    return true;
  };
  for (int guard = 0; guard < kChainLimit; ++guard) {
    if (!m) {
      out.push_back({lo, hi});
      while (take_next()) out.push_back({lo, hi});
      return out;
    }
    HilVariable* mv = var_of(m);
    uint32_t mlo = mv->Offset, mhi = mv->Offset + mv->h.DictSize - 1;
    // The size test comes first because mhi has no meaning for a member of size 0.
    if (mv->h.DictSize == 0 || lo > mhi) {
      m = next_member(m);
      continue;
    }
    // The range ends before this member begins, so it is uncovered; the member stays for the next
    // range.
    if (hi < mlo) {
      out.push_back({lo, hi});
      if (!take_next()) return out;
      continue;
    }
    if (lo < mlo) {
      out.push_back({lo, mlo - 1});
      lo = mlo;
    }
    maker(m, t, entry, f);
    // The member has its reference already, so later ranges that end inside it are dropped. For
    // member 0..7 and ranges 0..1, 4..5 and 6..9, the second is dropped and the third is cut to
    // 8..9 for the next member.
    if (hi < mhi) {
      bool more = false;
      while (take_next())
        if (hi > mhi) {
          more = true;
          break;
        }
      if (!more) return out;
      if (lo <= mhi) lo = mhi + 1;
      m = next_member(m);
      continue;
    }
    m = next_member(m);
    if (hi == mhi) {
      if (!take_next()) return out;
    } else {
      lo = mhi + 1;
    }
  }
  return out;
}

uint32_t range_list(const std::vector<std::pair<uint32_t, uint32_t>>& pieces) {
  uint32_t head = 0;
  // Built from the back, because each range must be given the number of its successor. The list
  // keeps the order of the pieces, and no pieces give 0.
  for (size_t k = pieces.size(); k-- > 0;) head = SsaNewRange(pieces[k].first, pieces[k].second, nullptr, head);
  return head;
}

}  // namespace

void SsaResetInvisible() {
  // All three are emptied together, since the maps point into the deque.
  g_inv.clear();
  g_inv_by_pair.clear();
  g_inv_by_id.clear();
}

void SsaBuildCommTable() {
  g_comm.clear();
  uint32_t d = (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex - 1;
  for (uint32_t i = 1; i <= d; ++i) {
    HilVariable* v = var_of(i);
    if (!v || v->h.DictType != DT_COMMON || (v->Flags & HV_IsInactive)) continue;
    uint32_t count = 0;
    // This counts the whole chain, including members that member_refs would pass over.
    for (uint32_t m = first_child(v); m && count < (uint32_t)kChainLimit; m = var_of(m) ? var_of(m)->Next : 0) ++count;
    g_comm.push_back(i);
    g_comm.push_back(count);
  }
}
uint32_t SsaCommCount() { return (uint32_t)g_comm.size() / 2; }

// The pointer leads into g_comm and is good only until the table is built again.
const uint32_t* CommonEntry(uint32_t dict) {
  uint32_t lo = 0, hi = SsaCommCount();
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    if (g_comm[2 * mid] == dict) return &g_comm[2 * mid];
    if (g_comm[2 * mid] < dict) lo = mid + 1;
    else hi = mid;
  }
  return nullptr;
}

uint32_t SsaInvisibleVarId(int32_t proc, uint32_t dict) {
  auto it = g_inv_by_pair.find(pair_key(proc, dict));
  return it == g_inv_by_pair.end() ? 0 : it->second->id;
}
// Takes the next free variable id: with SsaVarCount at 101 the new id is 101 and the count becomes
// 102. It does not look for an existing pair; a repeated one would get a second id that hides the
// first in lookups, so callers ask SsaInvisibleVarId first.
uint32_t NewInvisibleVar(int32_t proc, uint32_t dict) {
  uint32_t id = SsaVarCount;
  SsaVarCount = id + 1;
  SsaGrowVars(SsaVarCount);
  g_inv.push_back(invIdxT{proc, dict, id, nullptr, nullptr});
  invIdxT* x = &g_inv.back();
  auto pk = pair_key(proc, dict);
  if (auto it = g_inv_by_pair.find(pk); it != g_inv_by_pair.end()) x->nextByDict = it->second;
  g_inv_by_pair[pk] = x;
  g_inv_by_id[id] = x;
  return id;
}
invIdxT* SsaFindInvisibleVar(uint32_t id) {
  auto it = g_inv_by_id.find(id);
  return it == g_inv_by_id.end() ? nullptr : it->second;
}

uint32_t AliasRefs(uint32_t t, uint32_t v, uint32_t r, uint32_t f, int level) {
  AliasID q{(int32_t)v, SsaProcId1, 0, 0};
  int n = init_alias_info(t, &q, level);
  if (n <= 0) return 0;
  if (!r) {
    internal_check_report(kUnit, __LINE__, "%s", "ssaEntry != NULL");
    return 0;
  }
  // Read before the loop makes records, so it is the id of the first one the loop creates.
  SsaRec(r)[ssaw::ALIASPARAM] = SsaNextId();
  for (int k = 0; k < n; ++k) {
    int must = 0, value = 0;
    AliasID* p = next_alias(&must, &value);
    if (!p) {
      internal_check_report(kUnit, __LINE__, "%s", "count and what is in alias list are not consistent");
      continue;
    }
    g_last_must = must;
    // An answer for the current procedure names its own dictionary; any
    // other procedure's variable is an invisible variable.
    if (p->proc_id != 0 && p->proc_id != SsaProcId1) {
      uint32_t d = SsaInvisibleVarId(p->proc_id, (uint32_t)p->dict_id);
      if (!d) d = NewInvisibleVar(p->proc_id, (uint32_t)p->dict_id);
      // Range ends are inclusive: offset 8 with extent 4 gives 8..11.
      uint32_t range = SsaNewRange(p->offset, p->offset + p->extent - 1, nullptr, 0);
      one_alias_ref(d, t, r, f, range);
      continue;
    }
    if (p->dict_id <= 0) continue;
    uint32_t x = (uint32_t)p->dict_id;
    // These low entries are not looked up as variables. Each gets a regular record marked
    // SSA_SMUSH_ALIAS and tied to r.
    if (x <= 17) {
      uint32_t s = regular(x, t, f | SSA_SMUSH_ALIAS);
      SsaRec(s)[ssaw::LHS] = r;
      SsaRec(r)[ssaw::ARITY] += 1;
      LinkReference(s);
      continue;
    }
    HilVariable* xv = var_of(x);
    if (!xv) continue;
    // Such a variable is referenced as a whole, without a range; only a COMMON block is broken
    // down into members below.
    if (xv->CLASS == CLASS_DUMMY_ARG || xv->h.DictType != DT_COMMON) {
      one_alias_ref(x, t, r, f, 0);
      continue;
    }
    const uint32_t* c = CommonEntry(x);
    if (!c) {
      fprintf(stderr, " Serious bug in IPA/SSA interface. \n");
      continue;
    }
    // The uncovered pieces are discarded: bytes of the block without a counted member add no
    // reference.
    member_refs({{p->offset, p->offset + p->extent - 1}}, first_child(xv), r, t, f, one_alias_maker);
  }
  return SsaRec(r)[ssaw::ARITY];
}

void DerefRefs(uint32_t ptr, uint32_t f, int, int last_def, uint32_t e) {
  // Counts one level for the pointer itself plus one per indirection passed on the way to the base
  // variable; subscripts are passed without counting. Two nested indirections over a variable give
  // 3.
  int levels = 1;
  uint32_t b = ptr;
  for (int g = 0; g < kChainLimit; ++g) {
    HilText* x = hilText(b);
    if (!x) break;
    uint32_t op = x->OpCode;
    if ((op == OP_L_INDIRECT || op == OP_R_INDIRECT) && hilTxOpnds(x)[1]) {
      ++levels;
      b = hilTxOpnds(x)[1];
    } else if ((op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT) && hilTxOpnds(x)[1]) {
      b = hilTxOpnds(x)[1];
    } else {
      break;
    }
  }
  HilText* bx = hilText(b);
  uint32_t op = bx ? bx->OpCode : 0;
  if (!bx || (op != OP_L_VAL && op != OP_R_VAL && op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT)) {
    internal_check_report("ssatext", __LINE__, "%s", "OP_[LR]_VAL or OP_[LR]_SUBSCRIPT text item is expected.");
    if (!bx) return;
  }
  uint32_t var = hilTxOpnds(bx)[0];
  // The base variable is recorded with no flags, because it is only read to reach the target, even
  // when the target is defined.
  uint32_t k = regular(var, b, 0);
  LinkReference(k);
  if (HilVariable* v = var_of(var); v && v->h.DictType == DT_DERIVED_TYPE) BuildComponentRefs(b, var, f, e);
  // With 3 levels, levels 1 and 2 are built with the given flags, and last_def adds SSA_DEF to
  // level 3 alone: the pointers on the way are read, the final target is written.
  for (int l = 1; l < levels; ++l) AliasRefs(ptr, var, k, f | SSA_INDIRECT, l);
  AliasRefs(ptr, var, k, f | SSA_INDIRECT | (last_def ? SSA_DEF : 0), levels);
}

void BuildComponentRefs(uint32_t t, uint32_t v, uint32_t f, uint32_t e) {
  HilVariable* vv = var_of(v);
  if (!vv) return;
  // With an entry e, the new record goes to the front of e's RHS chain: it takes the old head as
  // its own RHS and becomes the head.
  auto make = [&](uint32_t x) {
    uint32_t id = regular(x, t, f);
    if (e) {
      uint32_t* r = SsaRec(id);
      r[ssaw::LHS] = e;
      r[ssaw::RHS] = w_rhs(SsaRec(e));
      w_rhs(SsaRec(e)) = id;
    }
    LinkReference(id);
  };
  HilVariable* owner = var_of(vv->Owner);
  // When v is itself a component, the related variables are its siblings lying wholly inside its
  // bytes. If v covers 8 up to 16, one at 12 of size 4 is taken and one at 12 of size 8 is not. A
  // size of 0 counts as unbounded, and 64-bit ends keep the sums from wrapping.
  if (owner && owner->h.DictType == DT_DERIVED_TYPE) {
    uint64_t vlo = vv->Offset, vhi = vv->h.DictSize ? (uint64_t)vv->Offset + vv->h.DictSize : UINT64_MAX;
    int g = 0;
    for (uint32_t x = first_child(owner); x && g < kChainLimit; x = var_of(x) ? var_of(x)->Next : 0, ++g) {
      HilVariable* xv = var_of(x);
      if (x == v || !xv) continue;
      uint64_t xhi = xv->h.DictSize ? (uint64_t)xv->Offset + xv->h.DictSize : UINT64_MAX;
      if (xv->Offset >= vlo && xhi <= vhi) make(x);
    }
    return;
  }
  int g = 0;
  for (uint32_t x = first_child(vv); x && g < kChainLimit; x = var_of(x) ? var_of(x)->Next : 0, ++g) make(x);
}

void BuildCommonRefs(uint32_t t, int mode) {
  uint32_t g = SSA_IPA | SSA_PRES | (mode ? SSA_DEF : 0);
  for (uint32_t i = 0; i < SsaCommCount(); ++i) {
    uint32_t block = g_comm[2 * i];
    uint32_t k = regular(block, t, g | SSA_COMMON_BLOCK);
    // The first member's record is made next, so its id can be stored before it exists.
    SsaRec(k)[ssaw::RHS] = SsaNextId();
    LinkReference(k);
    int guard = 0;
    for (uint32_t m = first_child(var_of(block)); m && guard < kChainLimit; m = var_of(m) ? var_of(m)->Next : 0, ++guard) {
      uint32_t id = regular(m, t, g | SSA_COMMON_PARA);
      SsaRec(id)[ssaw::LHS] = k;
      SsaRec(k)[ssaw::ARITY] += 1;
      LinkReference(id);
    }
    // Without members the stored id would belong to some unrelated later record, so it is cleared.
    if (!SsaRec(k)[ssaw::ARITY]) SsaRec(k)[ssaw::RHS] = 0;
  }
}

namespace {
bool structure_of_unit(uint32_t d) {
  HilVariable* v = d && d <= SsaDictCount ? var_of(d) : nullptr;
  return v && v->h.DictType == DT_DERIVED_TYPE && v->CLASS != CLASS_TAG;
}

// References at call t of structure d and of every component within it.
void structure_refs(uint32_t d, uint32_t t, uint32_t flags, int depth) {
  LinkReference(regular(d, t, flags));
  HilVariable* v = var_of(d);
  // The depth limit ends the recursion if the component chains ever lead back to themselves; the
  // entry has its own reference by then.
  if (!v || v->h.DictType != DT_DERIVED_TYPE || depth > 64) return;
  int guard = 0;
  for (uint32_t m = first_child(v); m && guard < kChainLimit; m = var_of(m) ? var_of(m)->Next : 0, ++guard)
    structure_refs(m, t, flags, depth + 1);
}
}  // namespace

void BuildModUseRefs(uint32_t t, SsaModUseEntry* list, int mode) {
  uint32_t g = SSA_IPA | SSA_PRES | (mode ? SSA_DEF : 0);
  // kSsaAllVars is a marker and not a readable entry, so it must end the loop before any field is
  // read. Such a list makes no references here, as an empty one does.
  for (SsaModUseEntry* e = list; e && e != kSsaAllVars; e = e->next) {
    // Kind 0 names a variable directly, without a block record or ranges.
    if (e->kind == 0) {
      LinkReference(regular(e->dict, t, g));
      continue;
    }
    if (e->proc != 0) {
      if (e->proc != SsaProcId1 && e->proc != SsaProcId2) {
        fprintf(stderr, " Serious bug in IPA/SSA interface for Globals. \n");
        continue;
      }
      const uint32_t* c = CommonEntry(e->dict);
      if (!c && structure_of_unit(e->dict)) {
        // A structure of a host that an internal procedure reaches: the
        // summary names it as it names a block, and the call touches it
        // and each of its components.
        structure_refs(e->dict, t, g, 0);
        continue;
      }
      if (!c) {
        fprintf(stderr, " Serious bug in IPA/SSA interface. \n");
        continue;
      }
      uint32_t k = regular(c[0], t, g | SSA_COMMON_BLOCK);
      SsaRec(k)[ssaw::RHS] = SsaNextId();
      LinkReference(k);
      if (e->ranges) {
        std::vector<std::pair<uint32_t, uint32_t>> rs;
        for (uint32_t r = e->ranges; r && rs.size() < (size_t)kChainLimit; r = SsaRange(r)->next)
          rs.push_back({SsaRange(r)->lower, SsaRange(r)->upper});
        // Members that overlap the listed ranges get records under k, and the bytes none of them
        // covers stay on k as its own range list. An entry without ranges makes the block record
        // alone.
        SsaRec(k)[ssaw::RANGE] = range_list(member_refs(rs, first_child(var_of(c[0])), k, t, g, make_member_ref));
      }
      if (!SsaRec(k)[ssaw::ARITY]) SsaRec(k)[ssaw::RHS] = 0;
      continue;
    }
    // Procedure 0 marks an entry treated as an invisible variable. It is looked up first so that
    // repeated calls share one id, and its range list is attached unchanged.
    uint32_t d = SsaInvisibleVarId(0, e->dict);
    if (!d) d = NewInvisibleVar(0, e->dict);
    uint32_t k = regular(d, t, g | SSA_COMMON_BLOCK);
    SsaRec(k)[ssaw::RANGE] = e->ranges;
    LinkReference(k);
  }
}

void BuildHostRefs(uint32_t t) {
  HilText* call = hilText(t);
  if (!call) return;
  uint32_t callee = hilTxOpnds(call)[0];
  HilVariable* cv = var_of(callee);
  // References are made only for a callee of class CLASS_STATIC; the variables wanted are those
  // whose owner is also the callee's owner.
  if (!cv || cv->CLASS != CLASS_STATIC) return;
  uint32_t d = SsaDictCount;
  for (uint32_t i = 1; i <= d; ++i) {
    if (i == callee) continue;
    HilVariable* v = var_of(i);
    if (!v) continue;
    // A component of a host's structure is owned by the structure: it is
    // the host's too, and the callee may change it as it may the whole.
    uint32_t owner = v->Owner;
    // Climbs from a component through its enclosing structures until it meets the callee's owner.
    // It stops at an owner that is no structure variable, and the test below then rejects the
    // entry.
    for (int guard = 0; owner && owner != cv->Owner && guard < kChainLimit; ++guard) {
      HilVariable* o = var_of(owner);
      if (!o || o->h.DictType != DT_DERIVED_TYPE || o->CLASS == CLASS_TAG) break;
      owner = o->Owner;
    }
    if (owner != cv->Owner) continue;
    // The members of an equivalence group stand in for it; the group entry gets no record.
    if (v->h.DictType == DT_EQUIVALENCE) {
      int guard = 0;
      for (uint32_t m = first_child(v); m && guard < kChainLimit; m = var_of(m) ? var_of(m)->Next : 0, ++guard) {
        LinkReference(regular(m, t, SSA_PRES));
        LinkReference(regular(m, t, SSA_DEF));
      }
    } else {
      LinkReference(regular(i, t, SSA_PRES));
      LinkReference(regular(i, t, SSA_DEF | SSA_PRES));
    }
  }
}

void SetCallSiteIpaInfo(uint32_t t) {
  // Without interprocedural information: no flag tables, every variable
  // used and modified.
  SsaCallSite = SsaCallSiteInfo{nullptr, nullptr, kSsaAllVars, kSsaAllVars};
  // The hook runs after the defaults are set, so whatever it leaves alone stays at all variables
  // and nothing carries over from the previous call.
  if (SsaCallSiteHook) SsaCallSiteHook(t);
}
