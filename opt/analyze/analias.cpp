// The alias query: level 0 from the front-end storage associations (or,
// once the interprocedural alias analysis completed it, from the global
// reference-alias set); deeper levels from the pointer gen/kill sets.
#include "opt/analyze/analias.h"

#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/analyze.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {

struct AliasListNode {
  int32_t dict_id, value, kind;
  int32_t proc;  // the answer's procedure: the query's, or a callee's not moved back
  bool callee;   // named in the callee's numbering: moved back through the edge stack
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
// The inlined call edges a reference crossed on its way into its callee,
// oldest first; read, not consumed, by every answer of the query.
std::vector<int32_t>& edge_stack() {
  static std::vector<int32_t> stack = [] {
    std::vector<int32_t> v;
    v.reserve(5);
    return v;
  }();
  return stack;
}
bool g_moved = false;
int32_t g_callee = -1;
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

// Answers in the callee's numbering while a moved reference is answered.
bool g_in_callee = false;

void add_answer(int32_t dict, int32_t value, int32_t kind) {
  std::vector<AliasListNode>& list = g_fill ? *g_fill : answers();
  for (AliasListNode& a : list)
    if (a.dict_id == dict && a.callee == g_in_callee) {
      // A must answer stays must only when every path says so.
      if (a.kind != kind) a.kind = MAY_ALIAS;
      return;
    }
  list.push_back({dict, value, kind, g_in_callee ? g_callee : g_query_proc, g_in_callee});
}

int answer_all() {
  answers().clear();
  g_read = 0;
  g_all = true;
  g_mode = 1;
  answers().push_back({AID_ALL, -1, MAY_ALIAS, g_query_proc, false});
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

bool inlining_on() { return AliasIpa && AliasIpa->InlinedEdge && AliasIpa->OwnDictCount; }

// A reference to an entry that inlining brought into the procedure is
// moved into the callee it came from, edge by edge, while its dictionary
// index lies beyond the procedure's own entries.
bool convert_to_callee(AliasID* r, int depth) {
  int32_t own = AliasIpa->OwnDictCount(r->proc_id);
  if (own <= 0 || r->dict_id <= own || depth > 32) return false;
  if (depth == 0) {
    HilVariable* v = var_of(r->dict_id);
    if (v && (v->Flags & HV_IsCompilerTemp)) return false;
  }
  for (int32_t k = 0;; ++k) {
    int32_t e = AliasIpa->InlinedEdge(r->proc_id, k);
    if (!e) return false;
    int32_t d = AliasIpa->DiTransLookup ? AliasIpa->DiTransLookup(e, r->dict_id, 1) : 0;
    if (d <= 0) continue;
    r->dict_id = d;
    r->proc_id = AliasIpa->EdgeCallee(e);
    edge_stack().push_back(e);
    int32_t callee_own = AliasIpa->OwnDictCount(r->proc_id);
    if (callee_own > 0 && d > callee_own && !convert_to_callee(r, depth + 1)) {
      INTERNAL_CHECK_REPORT("%s", "convert_to_callee(ref)");
      return false;
    }
    return true;
  }
}

// The interprocedural answers: what argument binding over the call graph
// joined to the reference, from the global reference-alias set.
void ipa_answers(AliasID* r) {
  auto* s = static_cast<AliasSet*>(AnState.CurAliasSet);
  if (!s) return;
  g_moved = false;
  if (inlining_on()) {
    edge_stack().clear();
    AliasID moved = *r;
    if (convert_to_callee(&moved, 0)) {
      g_moved = true;
      *r = moved;
    } else {
      edge_stack().clear();
    }
  }
  g_callee = r->proc_id;
  AliasID* q = g_moved ? copy_alias_id(r) : make_dict_alias_id(r->proc_id, r->dict_id);
  int32_t p = r->proc_id;
  g_in_callee = g_moved;
  if (!to_global_alias_id(r)) {
    if (RangeNode* range = find_alias_range(s, q)) partners_of(range, q, p, !g_moved);
  } else {
    range_answers(s, q, p);
    range_answers(s, r, p);
  }
  g_in_callee = false;
}

// Level 0: the storage associations of the unit (COMMON and EQUIVALENCE,
// members overlapping at any offset), and, once the interprocedural
// reference aliases are complete, what argument binding adds.  The
// interprocedural set holds the storage associations only of members at
// the same offset, so it adds to the unit's answers and never replaces
// them.
void level0_answers(AliasID* r) {
  AliasID fe = *r;
  front_end_answers(&fe);
  if (AliasIpaRefComplete && r->proc_id > 0 && !AliasUnitFailed()) ipa_answers(r);
}

// An answer in the callee's numbering, moved back up the edges a
// reference crossed, newest first; an entry with no counterpart in a
// caller stays the callee's variable.
AliasID moved_back(const AliasListNode& a, const std::vector<int32_t>& edges, int32_t query_proc) {
  AliasID id{a.dict_id, a.proc, 0, 0};
  for (size_t k = edges.size(); k-- > 0;) {
    int32_t d = AliasIpa->DiTransLookup ? AliasIpa->DiTransLookup(edges[k], id.dict_id, 2) : 0;
    if (d <= 0) {
      // Not in the caller: the rest of the way it cannot be named.
      if (k + 1 < edges.size()) id.proc_id = AliasIpa->EdgeCallee(edges[k]);
      return id;
    }
    id.dict_id = d;
    id.proc_id = query_proc;
  }
  return id;
}

}  // namespace

bool alias_storage_aliases(const AliasID* x, std::vector<AliasID>& out) {
  std::vector<AliasListNode> list;
  g_fill = &list;
  AliasID r = *x;
  // The pointer-target walk asks in the middle of a query: the query's
  // procedure and edge stack stay as they are.
  int32_t saved_proc = g_query_proc, saved_callee = g_callee;
  bool saved_moved = g_moved;
  std::vector<int32_t> saved_edges = edge_stack();
  g_query_proc = x->proc_id;
  level0_answers(&r);
  std::vector<int32_t> edges = edge_stack();
  bool moved = g_moved;
  g_fill = nullptr;
  g_query_proc = saved_proc;
  g_callee = saved_callee;
  g_moved = saved_moved;
  edge_stack() = saved_edges;
  if (AliasUnitFailed()) return false;
  for (const AliasListNode& a : list) {
    AliasID id{a.dict_id, a.proc, 0, 0};
    if (a.callee && moved) id = moved_back(a, edges, x->proc_id);
    if (id.proc_id == x->proc_id)
      if (HilVariable* v = var_of(id.dict_id)) {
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
  if (inlining_on()) edge_stack().clear();
  g_moved = false;
  level0_answers(r);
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
  if (a.callee && g_moved) g_result = moved_back(a, edge_stack(), g_query_proc);
  g_result.offset = g_result.extent = 0;
  if (g_result.proc_id == g_query_proc)
    if (HilVariable* v = var_of(g_result.dict_id)) {
      g_result.offset = v->Offset;
      g_result.extent = v->h.DictSize;
    }
  return &g_result;
}
