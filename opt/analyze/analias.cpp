// The alias query: level 0 from the front-end storage associations (or,
// once the interprocedural alias analysis completed it, from the global
// reference-alias set); deeper levels from the pointer gen/kill sets.
#include "opt/analyze/analias.h"

#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/analyze.h"
#include "support/trace.h"

namespace {

struct AliasListNode {
  int32_t dict_id, value, kind;
};

std::vector<AliasListNode>& answers() {
  static std::vector<AliasListNode> list = [] {
    std::vector<AliasListNode> v;
    v.reserve(50);
    return v;
  }();
  return list;
}
size_t g_read = 0;
int g_mode = 1;
int32_t g_query_proc = -1;
bool g_all = false;  // the single "all variables" answer
AliasID g_result;

HilVariable* var_of(int32_t dict) {
  if (!hilComP || dict <= 0 || dict >= hilComP->Tables[HIL_TABLE_DI].NextIndex) return nullptr;
  HilVariable* v = hilVar((uint32_t)dict);
  return v && v->h.DictKind == DICT_KIND_VARIABLE ? v : nullptr;
}

// The list the level-0 machinery fills: the query's answers, or a list of
// storage aliases that the pointer-target walk asks for.
std::vector<AliasListNode>* g_fill = nullptr;

void add_answer(int32_t dict, int32_t value, int32_t kind) {
  std::vector<AliasListNode>& list = g_fill ? *g_fill : answers();
  for (AliasListNode& a : list)
    if (a.dict_id == dict) {
      // A must answer stays must only when every path says so.
      if (a.kind != kind) a.kind = MAY_ALIAS;
      return;
    }
  list.push_back({dict, value, kind});
}

int answer_all() {
  answers().clear();
  g_read = 0;
  g_all = true;
  g_mode = 1;
  answers().push_back({AID_ALL, -1, MAY_ALIAS});
  return 1;
}

bool is_program_unit(HilVariable* v) {
  HilDesc* d = hilDesc(v->Descriptor);
  if (!v->Descriptor || !d || d->DESC_KIND != DESC_KIND_PROCEDURE) return false;
  uint32_t f = reinterpret_cast<HilProcDesc*>(d)->Flags;
  return (f & (HP_IS_MAIN | HP_IS_FUNCTION | HP_IS_SUBROUTINE | HP_IS_ENTRY)) != 0;
}

// Members of v's front-end alias set that share v's storage.  Members at
// the same offset are aliases as their storage association makes them; members
// whose bytes overlap v's at another offset (a scalar EQUIVALENCEd into
// the middle of an array, substrings) are may aliases too.
bool count_fe_alias_set(uint32_t v, uint32_t set, int depth) {
  HilAlias* a = hilAlias(set);
  if (!a) return true;
  if (depth > 16) return true;
  HilVariable* x = hilVar(v);
  uint32_t* m = hilAliasMembers(a);
  if (a->ALIAS_KIND == ALIAS_KIND_CLASS) {
    for (uint32_t i = 0; i < a->NbrOfMembers; ++i)
      if (m[i] && !count_fe_alias_set(v, m[i], depth + 1)) return false;
    return true;
  }
  if (a->ALIAS_KIND != ALIAS_KIND_SET) {
    alias_analysis_error("count_fe_alias_set", "Unknown Alias Kind");
    return false;
  }
  for (uint32_t i = 0; i < a->NbrOfMembers; ++i) {
    HilVariable* y = var_of((int32_t)m[i]);
    if (!y || m[i] == v || y->Owner != x->Owner) continue;
    bool same = y->Offset == x->Offset;
    if (!same) {
      bool unknown = !x->h.DictSize || !y->h.DictSize;
      int64_t xe = (int64_t)x->Offset + x->h.DictSize, ye = (int64_t)y->Offset + y->h.DictSize;
      if (!unknown && ((int64_t)y->Offset >= xe || (int64_t)x->Offset >= ye)) continue;
    }
    bool must = same && x->h.DictRank <= 0 && y->h.DictRank <= 0 && x->h.DictSize == y->h.DictSize;
    add_answer((int32_t)m[i], -1, must ? MUST_ALIAS : MAY_ALIAS);
  }
  return true;
}

void front_end_answers(const AliasID* r) {
  HilVariable* v = var_of(r->dict_id);
  if (!v || v->h.DictType == DT_COMMON || v->h.DictType == DT_EQUIVALENCE || is_program_unit(v)) return;
  HilVariable* owner = var_of((int32_t)v->Owner);
  if (!owner || (owner->h.DictType != DT_COMMON && owner->h.DictType != DT_EQUIVALENCE) || !v->AliasSet) return;
  if (!count_fe_alias_set((uint32_t)r->dict_id, v->AliasSet, 0) && !g_fill) answer_all();
}

// The partners of procedure p in range `range` of reference x; globals
// become the overlapping COMMON members of p.
void partners_of(RangeNode* range, const AliasID* x, int32_t p, bool members) {
  for (RefNode* n = range->list; n; n = find_next_ref_alias(n, x)) {
    AliasID* y = ref_alias_partner(n, x);
    if (y->proc_id == p) add_answer(y->dict_id, n->value, n->kind);
    else if (members && y->proc_id == 0 && y->dict_id > 0)
      for (DictListNode* m = common_members_in_range(y->dict_id, p, y->offset, y->extent); m; m = m->next)
        add_answer(m->dict_id, n->value, n->kind);
  }
}

void range_answers(AliasSet* s, const AliasID* x, int32_t p) {
  if (x->proc_id != 0) {
    if (RangeNode* r = find_alias_range(s, x)) partners_of(r, x, p, false);
    return;
  }
  DictHeaderNode* d = find_dict_header_node(s, x->dict_id);
  if (!d) return;
  for (ProcHeaderNode* h = d->list; h; h = h->next) {
    if (h->proc_id != 0 || h->alias_type != REF_ALIAS) continue;
    for (RangeNode* r = h->ranges; r; r = r->next) {
      if ((int64_t)r->offset + r->extent < (int64_t)x->offset) continue;
      if ((int64_t)r->offset >= (int64_t)x->offset + x->extent - 1) break;
      AliasID piece{x->dict_id, 0, r->offset, r->extent};
      partners_of(r, &piece, p, false);
    }
  }
}

void ipa_answers(AliasID* r) {
  auto* s = static_cast<AliasSet*>(AnState.CurAliasSet);
  if (!s) return;
  AliasID* q = make_dict_alias_id(r->proc_id, r->dict_id);
  int32_t p = r->proc_id;
  if (!to_global_alias_id(r)) {
    if (RangeNode* range = find_alias_range(s, q)) partners_of(range, q, p, true);
    return;
  }
  range_answers(s, q, p);
  range_answers(s, r, p);
}

}  // namespace

bool alias_storage_aliases(const AliasID* x, std::vector<AliasID>& out) {
  std::vector<AliasListNode> list;
  g_fill = &list;
  AliasID r = *x;
  if (!AliasIpaRefComplete) front_end_answers(&r);
  else ipa_answers(&r);
  g_fill = nullptr;
  if (AliasUnitFailed()) return false;
  for (const AliasListNode& a : list) {
    AliasID id{a.dict_id, x->proc_id, 0, 0};
    if (HilVariable* v = var_of(a.dict_id)) {
      id.offset = v->Offset;
      id.extent = v->h.DictSize;
    }
    out.push_back(id);
  }
  return true;
}

int init_alias_info(uint32_t text, AliasID* r, int level) {
  g_all = false;
  if (!r) {
    listing_printf("init_alias_info called with NULL AliasID ref ptr ID\n");
    alias_analysis_error("init_alias_info", "");
    g_query_proc = -1;
    return answer_all();
  }
  if (r->dict_id == 0) {
    listing_printf("init_alias_info called with NULL dict ID\n");
    alias_analysis_error("init_alias_info", "");
    g_query_proc = r->proc_id;
    return answer_all();
  }
  g_query_proc = r->proc_id;
  if (HilVariable* v = var_of(r->dict_id)) {
    r->offset = v->Offset;
    r->extent = v->h.DictSize;
  }
  if (AliasUnitFailed()) return answer_all();
  if (level != 0) {
    g_mode = 2;
    int n = palias_query(text, r, level);
    if (AliasUnitFailed()) return answer_all();
    return n;
  }
  g_mode = 1;
  answers().clear();
  g_read = 0;
  if (!AliasIpaRefComplete) front_end_answers(r);
  else ipa_answers(r);
  if (AliasUnitFailed()) return answer_all();
  return (int)answers().size();
}

AliasID* next_alias(int* must, int* value) {
  if (g_mode == 2) {
    if (must) *must = 0;
    AliasID* a = palias_next(value);
    if (a) return a;
    alias_analysis_error("get_next_alias", "No more aliases are on the list");
    answer_all();
  }
  if (g_read >= answers().size()) {
    listing_printf("next_index = %d, list_size=%d\n", (int)g_read, (int)answers().size());
    alias_analysis_error("get_next_alias", "No more aliases are on the list");
    answer_all();
  }
  const AliasListNode& a = answers()[g_read];
  // Past the end of an "all variables" answer the same answer repeats.
  if (!g_all || g_read + 1 < answers().size()) ++g_read;
  if (must) *must = a.kind == MUST_ALIAS;
  if (value) *value = a.value;
  g_result.dict_id = a.dict_id;
  g_result.proc_id = g_query_proc;
  g_result.offset = g_result.extent = 0;
  if (HilVariable* v = var_of(a.dict_id)) {
    g_result.offset = v->Offset;
    g_result.extent = v->h.DictSize;
  }
  return &g_result;
}
