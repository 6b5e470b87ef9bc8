// Pointer gen/kill sets over the segment graph, and the pointer-target
// query behind the alias query's levels above 0.
//
// Every segment node gets a gen list (pointer -> target pairs) and a kill
// list (pointers whose old targets die).  A query walks back from the
// reference's segment node along the in-edges, path by path: a path ends at
// a node that kills the pointer; a path that reaches the procedure's entry,
// or a call of a user procedure, finds the pair ALL -> ALL there, and the
// answer becomes ALL (the pointer may point to anything).
//
// Inside the interprocedural step, when that analysis vouches for the
// procedure, its Entry set stands at the entry and each call's PGen set at
// the call instead: they hold what the whole program's pointer statements
// may have pointed the procedure's own pointers, its pointer dummies and
// the COMMON and module pointers to.  A pointer they cannot speak for (a
// component, another procedure's variable) still finds ALL there.
#include <algorithm>
#include <cstdio>
#include <unordered_map>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/analias.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

struct PGen {
  AliasID* src;
  AliasID* tgt;
  PGen* next;
};
struct PKill {
  AliasID* id;
  PKill* next;
};
struct PNInfo {
  PGen* gen;
  PKill* kill;
  uint32_t flag;  // bit 0 reached by the ordering walk
  int32_t popped;
  int32_t next, prev;
  int32_t query;  // the last query that processed the node
  int32_t query_crossed;  // the same, for paths that crossed a call
};
constexpr uint32_t PN_REACHED = 0x1;
constexpr uint32_t PE_BACK = 0x2;
// Passes of the iteration before a build gives up (its queries: ALL).
constexpr int kMaxPasses = 200;

struct TextPos {
  int32_t cfg = 0;  // CFG node of the statement holding the text; 0 unknown
  int32_t pos = 0;  // the statement's place in the node
};

struct LocalMalloc {
  int32_t proc;
  uint32_t text;
  int32_t id;
  LocalMalloc* next;
};

struct State {
  int32_t lifetime = 0;
  const HILCOM* unit = nullptr;
  SEGinfo* seg = nullptr;
  PNInfo* info = nullptr;
  uint32_t* einfo = nullptr;
  int32_t first = 0;
  int32_t ids = 0;
  bool over = false;  // a limit was passed: every query answers ALL
  int32_t proc = -1;
  int32_t pointer_ops = 0;
  AliasID* all = nullptr;
  PGen* all_pair = nullptr;
  LocalMalloc* mallocs = nullptr;
  int32_t malloc_counter = -1;
  std::vector<TextPos> text_pos;       // by text index
  std::vector<int32_t> text_node;      // text index -> segment text node
  std::vector<int32_t> chain_in;       // CFG node -> the segment node its facts come from
  std::vector<std::vector<int32_t>> cfg_texts;  // CFG node -> its segment text nodes, in order
  std::unordered_map<int64_t, AliasID*> made;
  // Interprocedural gen sets: the Entry set of the procedure (null: not
  // used), and the sets that hold at each segment node.
  AliasSet* entry = nullptr;
  std::vector<std::vector<AliasSet*>> gensets;
};
State S;

int32_t g_query = 0;
std::vector<AliasID> g_answers;
size_t g_next = 0;
AliasID g_record;

bool is_all(const AliasID* a) { return a && a->dict_id == AID_ALL && a->proc_id != 0; }

bool alias_id_match(const AliasID* a, const AliasID* b) {
  if (!a || !b) return false;
  if (is_all(a) || is_all(b)) return true;
  if (a->dict_id != b->dict_id || a->proc_id != b->proc_id) return false;
  if (a->proc_id != 0) return true;
  return (int64_t)a->offset <= (int64_t)b->offset + b->extent && (int64_t)b->offset <= (int64_t)a->offset + a->extent;
}

HilVariable* var_of(int32_t dict) {
  if (!hilComP || dict <= 0 || dict >= hilComP->Tables[HIL_TABLE_DI].NextIndex) return nullptr;
  return hilVar((uint32_t)dict);
}

AliasID* new_AliasID(int32_t proc, int32_t dict) {
  if (dict == 0 || S.over) return nullptr;
  // Identifiers never change once made: one per (procedure, variable) and
  // build, so that the passes of the iteration make no new ones.
  int64_t key = ((int64_t)proc << 32) ^ (uint32_t)dict;
  auto it = S.made.find(key);
  if (it != S.made.end()) return it->second;
  if (S.ids > MAX_ALIASES) {
    S.over = true;
    return nullptr;
  }
  AliasID id{dict, proc, 0, 0};
  if (dict > 0) {
    HilVariable* v = var_of(dict);
    if (!v) {
      listing_printf("ERROR: new_AliasID DiP: %x dict_id: %d\n", 0u, dict);
      return nullptr;
    }
    if (v->h.DictKind != DICT_KIND_VARIABLE) {
      listing_printf("ERROR: new_AliasID Non-variable type n");
      return nullptr;
    }
    id.offset = v->Offset;
    id.extent = v->h.DictSize;
  }
  ++S.ids;
  if (S.ids > MAX_ALIASES) S.over = true;
  auto* p = static_cast<AliasID*>(QRL_CALLOC(sizeof(AliasID), S.lifetime, "AliasID"));
  *p = id;
  S.made.emplace(key, p);
  return p;
}

// get_var: the variable of a reference and its depth of dereference.
int32_t get_var(uint32_t t, int mode, int32_t* dict) {
  *dict = 0;
  HilText* x = hilText(t);
  if (!t || !x) {
    listing_printf("ERROR: get_var text not handled  txt: %d \n", (int)t);
    return -1;
  }
  uint32_t* o = hilTxOpnds(x);
  switch (x->OpCode) {
    case OP_R_VAL: *dict = (int32_t)o[0]; return mode == 1 ? 1 : 0;
    case OP_L_VAL: *dict = (int32_t)o[0]; return 0;
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
      if (o[1]) return get_var(o[1], mode, dict);
      *dict = (int32_t)o[0];
      return 0;
    case OP_L_INDIRECT:
    case OP_R_INDIRECT: {
      if (!o[1]) {
        *dict = (int32_t)o[0];
        return 1;
      }
      int32_t r = get_var(o[1], mode, dict);
      return r < 0 ? r : r + 1;
    }
    default:
      listing_printf("ERROR: get_var text not handled  txt: %d \n", (int)t);
      return -1;
  }
}

// Sorted insertion into a gen list; whether it was added.
bool insert_gen(PGen** list, AliasID* s, AliasID* t) {
  if (!s || !t) return false;
  if (*list && is_all((*list)->src)) return false;
  if (is_all(s)) {
    auto* p = static_cast<PGen*>(QRL_CALLOC(sizeof(PGen), S.lifetime, "PGenList"));
    p->src = s;
    p->tgt = t;
    *list = p;
    return true;
  }
  for (PGen* p = *list; p; p = p->next)
    if (alias_id_match(p->src, s) && alias_id_match(p->tgt, t)) return false;
  PGen** at = list;
  while (*at && ((*at)->src->dict_id < s->dict_id ||
                 ((*at)->src->dict_id == s->dict_id && (*at)->tgt->dict_id <= t->dict_id)))
    at = &(*at)->next;
  auto* p = static_cast<PGen*>(QRL_CALLOC(sizeof(PGen), S.lifetime, "PGenList"));
  p->src = s;
  p->tgt = t;
  p->next = *at;
  *at = p;
  return true;
}

bool insert_kill(PKill** list, AliasID* id) {
  if (!id) return false;
  if (*list && is_all((*list)->id)) return false;
  for (PKill* k = *list; k; k = k->next)
    if (alias_id_match(k->id, id)) return false;
  auto* c = static_cast<PKill*>(QRL_CALLOC(sizeof(PKill), S.lifetime, "PKillList"));
  c->id = id;
  if (is_all(id)) {
    *list = c;
    return true;
  }
  PKill** at = list;
  while (*at && (*at)->id->dict_id < id->dict_id) at = &(*at)->next;
  c->next = *at;
  *at = c;
  return true;
}

// Sorted insertion into an answer list (by value); false when the answer
// is ALL.
void insert_answer(std::vector<AliasID>& list, const AliasID& id) {
  for (const AliasID& a : list)
    if (alias_id_match(&a, &id) && a.dict_id == id.dict_id) return;
  auto at = std::find_if(list.begin(), list.end(), [&](const AliasID& a) { return a.dict_id > id.dict_id; });
  list.insert(at, id);
}

bool user_call(uint32_t t) {
  HilText* x = hilText(t);
  if (!x || x->OpCode != OP_CALL) return false;
  HilVariable* fn = hilVar(hilTxOpnds(x)[0]);
  if (!fn) return true;
  HilDesc* d = hilDesc(fn->Descriptor);
  if (!fn->Descriptor || !d || d->DESC_KIND != DESC_KIND_PROCEDURE) return true;
  uint32_t flags = reinterpret_cast<HilProcDesc*>(d)->Flags;
  return !(flags & (HP_IS_IO_ROUTINE | HP_IS_PROFILER_ROUTINE | HP_IS_BUILTIN));
}

template <class F>
void each_text(uint32_t root, F f) {
  std::vector<uint32_t> stack{root};
  while (!stack.empty()) {
    uint32_t x = stack.back();
    stack.pop_back();
    if (!x || !hilText(x)) continue;
    f(x);
    uint32_t n = hilTxNumOpnds(HilTextId(x));
    for (uint32_t i = n; i-- > 0;)
      if (hilTxOpndKind(HilTextId(x), (int32_t)i) == DATA_TYPE_TX_INDEX) stack.push_back(hilTxOpnds(hilText(x))[i]);
  }
}

// Calls of user procedures in a text: without interprocedural gen sets
// each makes the node's gen list ALL -> ALL.
bool call_effects(int32_t node, uint32_t text) {
  bool changed = false;
  each_text(text, [&](uint32_t x) {
    if (!user_call(x)) return;
    AliasSet* set = nullptr;
    if (S.entry && AliasIpa && AliasIpa->FindCallEdgeOfText && AliasIpa->IpaPGenSet) {
      int32_t e = AliasIpa->FindCallEdgeOfText(S.proc, x);
      set = e ? AliasIpa->IpaPGenSet(e) : nullptr;
    }
    if (!set) {
      changed |= insert_gen(&S.info[node].gen, S.all, S.all);
      return;
    }
    std::vector<AliasSet*>& list = S.gensets[(size_t)node];
    if (std::find(list.begin(), list.end(), set) != list.end()) return;
    list.insert(list.begin(), set);
    changed = true;
  });
  return changed;
}

// ---------------------------------------------------------------------------
// Targets.

struct Answer {
  std::vector<AliasID> ids;
  bool all = false;
};

void add_with_storage(Answer& out, const AliasID& t) {
  insert_answer(out.ids, t);
  // Another procedure's variable has no storage associations here.
  if (t.dict_id <= 0 || t.proc_id != S.proc) return;
  std::vector<AliasID> aliases;
  if (!alias_storage_aliases(&t, aliases)) {
    out.all = true;
    return;
  }
  for (const AliasID& a : aliases) insert_answer(out.ids, a);
}

// A COMMON member or a module's variable of this procedure: storage that
// the SSA form defines at a call when the callee's summary names it.
bool global_member(const AliasID& t) {
  if (t.proc_id != S.proc || t.dict_id <= 0) return false;
  HilVariable* v = var_of(t.dict_id);
  HilVariable* owner = v && v->Owner ? var_of((int32_t)v->Owner) : nullptr;
  return owner && owner->h.DictKind == DICT_KIND_VARIABLE && owner->h.DictType == DT_COMMON;
}

void add_target(Answer& out, const AliasID& t, bool crossed) {
  if (S.entry && crossed && !global_member(t)) {
    out.all = true;
    return;
  }
  add_with_storage(out, t);
}

// Whether the interprocedural gen sets speak for pointer x: a whole
// variable of this procedure (its own, a dummy, or a COMMON or module
// variable, which they name in its global form), not a component.
bool ipa_covered(const AliasID& x) {
  if (x.proc_id != S.proc || x.dict_id <= 0) return false;
  HilVariable* v = var_of(x.dict_id);
  if (!v || v->h.DictKind != DICT_KIND_VARIABLE || v->h.DictType == DT_DERIVED_TYPE) return false;
  if (!(v->Flags & HV_IsComponent)) return true;
  // A member of a COMMON block or of a module's data, not of a structure.
  HilVariable* owner = v->Owner ? var_of((int32_t)v->Owner) : nullptr;
  return owner && owner->h.DictKind == DICT_KIND_VARIABLE && owner->h.DictType == DT_COMMON;
}

// The dummies with TARGET of the unit: storage of another procedure that a
// pointer reaches may be bound to them.
void add_target_dummies(Answer& out) {
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next && !out.all; ++i) {
    HilDict* d = hilDict((uint32_t)i);
    if (!d || d->DictKind != DICT_KIND_VARIABLE) continue;
    HilVariable* v = hilVar((uint32_t)i);
    if (v->CLASS == CLASS_DUMMY_ARG && (v->Flags & HV_IsTarget)) add_with_storage(out, AliasID{i, S.proc, v->Offset, v->h.DictSize});
  }
}

// add_ipa_aliases: the targets of x that the interprocedural sets of a
// node give.  A global target becomes the overlapping members of this
// procedure's COMMON block; another procedure's variable stays its own
// (the SSA form names it apart), unless it is that procedure's dummy,
// which stands for whatever its callers passed: ALL.
void add_ipa_aliases(const AliasID& x, const std::vector<AliasSet*>& sets, Answer& out, bool crossed, bool at_entry) {
  AliasID g = x;
  if (to_global_alias_id(&g))
    listing_printf("add_ipa_aliases local: %d converted to global: %d proc_id: %d \n", x.dict_id, g.dict_id, g.proc_id);
  else
    g = AliasID{x.dict_id, x.proc_id, 0, 0};
  bool foreign = false;
  int facts = 0;
  for (AliasSet* set : sets)
    for (DerefNode* d = find_deref_list(set, &g); d && !out.all; d = next_deref_node(d)) {
      ++facts;
      if (!d->target) {
        listing_printf("ERROR: add_ipa_aliases ref NULL\n");
        continue;
      }
      AliasID t = *d->target;
      // ALLVAR_ entries of a procedure (a global's index may be as small).
      if (t.proc_id != 0 && t.dict_id >= AID_ALL && t.dict_id <= 17) {
        out.all = true;
        return;
      }
      if (t.dict_id <= 0) {
        // An allocation site: nothing of the SSA form names it.
        if (crossed) {
          out.all = true;
          return;
        }
        insert_answer(out.ids, t);
        continue;
      }
      if (t.proc_id == 0) {
        foreign = true;
        int32_t local = AliasIpa && AliasIpa->EsdToDictIndex ? AliasIpa->EsdToDictIndex(S.proc, t.dict_id) : 0;
        HilVariable* b = local ? var_of(local) : nullptr;
        if (local && (!b || b->h.DictType != DT_COMMON)) {
          out.all = true;
          return;
        }
        DictListNode* members = local ? common_members_in_range(t.dict_id, S.proc, t.offset, t.extent) : nullptr;
        // Storage this procedure does not name: nothing of it touches it,
        // but a callee may, and then nothing would show the change.
        if (!members && crossed) {
          out.all = true;
          return;
        }
        for (DictListNode* m = members; m; m = m->next) {
          HilVariable* mv = var_of(m->dict_id);
          add_with_storage(out, AliasID{m->dict_id, S.proc, mv ? mv->Offset : 0, mv ? mv->h.DictSize : 0});
        }
        continue;
      }
      if (t.proc_id == S.proc) {
        HilVariable* tv = var_of(t.dict_id);
        add_target(out, AliasID{t.dict_id, S.proc, tv ? tv->Offset : 0, tv ? tv->h.DictSize : 0}, crossed);
        if (out.all) return;
        continue;
      }
      // Another procedure's variable is defined at no call of the SSA
      // form; its dummy stands for whatever its callers passed.
      if (crossed || (AliasIpa && AliasIpa->IsFormal && AliasIpa->IsFormal(t.proc_id, t.dict_id))) {
        out.all = true;
        return;
      }
      insert_answer(out.ids, t);
      foreign = true;
    }
  if (foreign && !out.all) add_target_dummies(out);
  // A pointer dummy of which the Entry set knows nothing got its pointer
  // from a caller the analysis could not follow.
  if (at_entry && !facts && !out.all)
    if (HilVariable* v = var_of(x.dict_id); v && v->CLASS == CLASS_DUMMY_ARG) out.all = true;
}

// The targets of x that reach node s along the paths of the graph.
//
// With the interprocedural sets, the walk notes whether its path crossed
// a call between the fact and the query (the facts a call itself makes
// count as crossed).  A callee may change what a pointer reaches through
// the pointer, and the SSA form defines at a call only the COMMON and
// module storage the callee's summary names: a target that is neither,
// reached across a call, makes the answer ALL, as a call did before.
void collected_targets(const AliasID& x, int32_t s, Answer& out) {
  ++g_query;
  std::vector<std::pair<int32_t, bool>> work{{s, false}};
  S.info[s].query = g_query;
  while (!work.empty() && !out.all) {
    auto [k, crossed] = work.back();
    work.pop_back();
    bool killed = false;
    bool call_node = S.entry && k != 1 && !S.gensets[(size_t)k].empty();
    for (PGen* p = S.info[k].gen; p; p = p->next) {
      if (is_all(p->tgt) && (is_all(p->src) || alias_id_match(p->src, &x))) {
        out.all = true;
        return;
      }
      if (alias_id_match(p->src, &x)) add_target(out, *p->tgt, crossed);
      if (out.all) return;
    }
    if (S.entry && !S.gensets[(size_t)k].empty()) {
      if (!ipa_covered(x)) {
        out.all = true;
        return;
      }
      add_ipa_aliases(x, S.gensets[(size_t)k], out, crossed || call_node, k == 1);
      if (out.all) return;
    }
    for (PKill* c = S.info[k].kill; c; c = c->next)
      if (alias_id_match(c->id, &x)) killed = true;
    if (killed) continue;
    bool next_crossed = crossed || call_node;
    for (int32_t e = S.seg->nodes[k].firstIn; e; e = S.seg->edges[e].nextIn) {
      int32_t f = S.seg->edges[e].from;
      if (f <= 0) continue;
      int32_t& mark = next_crossed ? S.info[f].query_crossed : S.info[f].query;
      if (mark == g_query) continue;
      mark = g_query;
      work.push_back({f, next_crossed});
    }
  }
}

void depth1_targets(const AliasID& x, int32_t s, Answer& out) {
  collected_targets(x, s, out);
  if (out.all || x.dict_id <= 0 || x.proc_id != S.proc) return;
  std::vector<AliasID> aliases;
  if (!alias_storage_aliases(&x, aliases)) {
    out.all = true;
    return;
  }
  for (const AliasID& a : aliases) {
    insert_answer(out.ids, a);
    if (a.dict_id > 0) collected_targets(a, s, out);
    if (out.all) return;
  }
}

void pointer_targets(const AliasID& x, int32_t s, int n, Answer& out) {
  depth1_targets(x, s, out);
  for (int level = 1; level < n && !out.all; ++level) {
    Answer next;
    for (const AliasID& a : out.ids) {
      depth1_targets(a, s, next);
      if (next.all) break;
    }
    out = next;
  }
}

// ---------------------------------------------------------------------------
// Gen and kill.

int32_t malloc_site(uint32_t text) {
  for (LocalMalloc* m = S.mallocs; m; m = m->next)
    if (m->proc == S.proc && m->text == text) return m->id;
  auto* m = static_cast<LocalMalloc*>(QRL_CALLOC(sizeof(LocalMalloc), S.lifetime, "MallocListEntry"));
  m->proc = S.proc;
  m->text = text;
  m->id = S.malloc_counter--;
  m->next = S.mallocs;
  S.mallocs = m;
  return m->id;
}

// The elements of an allocation list (a chain of OP_COMMA), with whether
// the operand was a list and the element's position in it.
void list_elements(uint32_t t, std::vector<uint32_t>& out) {
  HilText* x = hilText(t);
  if (x && x->OpCode == OP_COMMA) {
    list_elements(hilTxOpnds(x)[0], out);
    list_elements(hilTxOpnds(hilText(t))[1], out);
    return;
  }
  out.push_back(t);
}

bool compute_gen(int32_t node, uint32_t text) {
  HilText* x = hilText(text);
  if (!x) return false;
  uint32_t* o = hilTxOpnds(x);
  switch (x->OpCode) {
    case OP_PTR_ASSIGN: {
      int32_t l = 0, r = 0;
      get_var(o[0], 0, &l);
      int32_t d = get_var(o[1], 1, &r);
      AliasID* L = new_AliasID(S.proc, l);
      AliasID* R = new_AliasID(S.proc, r);
      if (!L || !R) return false;
      bool changed = false;
      if (R->dict_id <= 0) {
        listing_printf("ERROR: compute_gen ");
        listing_printf("rgen_var->index: %d txt: %d ldict_id: %d rdict_id: %d\n", R->dict_id, (int)text, l, r);
      }
      if (d == 0) {
        changed = insert_gen(&S.info[node].gen, L, R);
      } else if (d < 0) {
        listing_printf("ERROR: compute_gen unknown ret2: %d txt: %d\n", d, (int)text);
        // What the right side reaches is not known.
        changed = insert_gen(&S.info[node].gen, L, S.all);
      } else {
        Answer a;
        pointer_targets(*R, node, d, a);
        if (a.all) changed = insert_gen(&S.info[node].gen, L, S.all);
        for (const AliasID& t : a.ids) {
          if (a.all) break;
          AliasID* T = new_AliasID(t.proc_id, t.dict_id);
          if (!T) break;
          changed |= insert_gen(&S.info[node].gen, L, T);
        }
      }
      changed |= call_effects(node, o[1]);
      return changed;
    }
    case OP_ALLOCATE: {
      std::vector<uint32_t> elems;
      list_elements(o[0], elems);
      bool changed = false;
      for (size_t i = 0; i < elems.size(); ++i) {
        int32_t p = 0;
        get_var(elems[i], 0, &p);
        if (p <= 0) {
          int which = elems.size() == 1 ? 3 : i + 1 == elems.size() ? 2 : 1;
          listing_printf("ERROR: compute_gen %d ldict_id: %d \n", which, p);
          continue;
        }
        AliasID* P = new_AliasID(S.proc, p);
        AliasID* site = new_AliasID(S.proc, malloc_site(elems[i]));
        if (!P || !site) return changed;
        changed |= insert_gen(&S.info[node].gen, P, site);
      }
      return changed;
    }
    case OP_DEALLOCATE:
    case OP_NULLIFY: return false;
    default: return call_effects(node, text);
  }
}

void compute_kill(int32_t node, uint32_t text) {
  HilText* x = hilText(text);
  if (!x) return;
  uint32_t* o = hilTxOpnds(x);
  switch (x->OpCode) {
    case OP_PTR_ASSIGN: {
      int32_t l = 0;
      if (get_var(o[0], 0, &l) == 0) insert_kill(&S.info[node].kill, new_AliasID(S.proc, l));
      break;
    }
    case OP_ALLOCATE:
    case OP_DEALLOCATE:
    case OP_NULLIFY: {
      std::vector<uint32_t> elems;
      list_elements(o[0], elems);
      for (size_t i = 0; i < elems.size(); ++i) {
        int32_t p = 0;
        int32_t r = get_var(elems[i], 0, &p);
        if (p <= 0) {
          int which = elems.size() == 1 ? 3 : i + 1 == elems.size() ? 2 : 1;
          listing_printf("ERROR: compute_kill %d dict_id: %d \n", which, p);
          continue;
        }
        // A list element through its pointer (depth 1), or a single
        // operand naming the pointer itself (depth 0 or 1).
        if (r == 1 || (elems.size() == 1 && r == 0)) insert_kill(&S.info[node].kill, new_AliasID(S.proc, p));
      }
      break;
    }
    default: break;
  }
}

// ---------------------------------------------------------------------------
// Where a text lies.

void note_texts(int32_t cfg, int32_t pos, uint32_t root) {
  each_text(root, [&](uint32_t t) {
    if (t < S.text_pos.size()) S.text_pos[t] = {cfg, pos};
  });
}

void map_statement(int32_t cfg, int32_t pos, uint32_t s) {
  HilStmt* h = hilStmt(s);
  if (!h) return;
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: note_texts(cfg, pos, AnSt<HilEvalStmt>(s)->EvalExpr); break;
    case STMT_KIND_FLOW: note_texts(cfg, pos, AnSt<HilFlowStmt>(s)->FlowExpr); break;
    case STMT_KIND_IO: {
      auto* io = AnSt<HilIOStmt>(s);
      uint32_t size = io->SizeOfIOList, start = io->StartOfItemList;
      for (uint32_t k = 0; k + 1 < size && k < start; k += 2) {
        uint32_t kw = hilTail(AnSt<HilIOStmt>(s))[k] & 0xFF;
        if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX)
          note_texts(cfg, pos, hilTail(AnSt<HilIOStmt>(s))[k + 1]);
      }
      for (uint32_t k = start; k < size; ++k) note_texts(cfg, pos, hilTail(AnSt<HilIOStmt>(s))[k]);
      break;
    }
    case STMT_KIND_LOOP:
      for (int k = 1; k < 8; ++k) note_texts(cfg, pos, (&AnSt<HilLoopStmt>(s)->IndexVar)[k]);
      break;
    default: break;
  }
}

// The facts that enter each CFG node: its merge node, or the chain end of
// its nearest dominator that has texts or a merge node.
void map_chains(DIRECTED_GRAPH* g, TREE_NODE* root, const int32_t* p) {
  size_t max = (size_t)g->max_nodes + 1;
  std::vector<int32_t> merge(max, 0);
  for (int32_t k = 3; k <= S.seg->numNodes; ++k)
    if (S.seg->nodes[k].flag & SEG_MERGE) merge[(size_t)S.seg->nodes[k].blockOrText] = k;
  S.chain_in.assign(max, 1);
  S.cfg_texts.assign(max, {});
  if (!root) return;
  std::vector<int32_t> ends{1};
  auto node_of = [](TREE_NODE* t) { return reinterpret_cast<DOM_TREE_NODE*>(t)->Node; };
  auto has = [&](int32_t n) { return merge[(size_t)n] || p[n + 1] > p[n]; };
  TreeWalkPrePost(
      root,
      [&](TREE_NODE* t) {
        int32_t n = node_of(t);
        int32_t end = merge[(size_t)n] ? merge[(size_t)n] : ends.back();
        S.chain_in[(size_t)n] = end;
        for (int32_t k = p[n]; k < p[n + 1]; ++k) {
          uint32_t x = (uint32_t)p[k];
          int32_t node = x < S.text_node.size() ? S.text_node[x] : 0;
          if (node) {
            S.cfg_texts[(size_t)n].push_back(node);
            end = node;
          }
        }
        if (has(n)) ends.push_back(end);
      },
      [&](TREE_NODE* t) {
        if (has(node_of(t)) && ends.size() > 1) ends.pop_back();
      });
}

// The segment node whose facts hold at a text; 0 when the text is not
// known.
int32_t node_of_text(uint32_t text) {
  if (text >= S.text_pos.size() || !S.text_pos[text].cfg) return 0;
  const TextPos& at = S.text_pos[text];
  int32_t best = S.chain_in[(size_t)at.cfg];
  for (int32_t k : S.cfg_texts[(size_t)at.cfg]) {
    uint32_t t = (uint32_t)S.seg->nodes[k].blockOrText;
    if (t < S.text_pos.size() && S.text_pos[t].pos <= at.pos) best = k;
  }
  return best;
}

}  // namespace

SEGinfo* palias_segment_graph() { return S.unit == hilComP ? S.seg : nullptr; }

void palias_build() {
  S.ids = 0;
  S.over = false;
  S.malloc_counter = -1;
  S.mallocs = nullptr;
  S.made.clear();
  S.proc = AliasCurrentProc();
  S.entry = nullptr;
  S.gensets.clear();
  S.unit = hilComP;
  S.seg = nullptr;
  S.pointer_ops = AnPointerOpCount;
  if (S.lifetime) qrlfreeLifetime(S.lifetime, 0, __FILE__, __LINE__);
  S.lifetime = qrlCreateLifetime(16000, __FILE__, __LINE__);
  DIRECTED_GRAPH* g = CurCfg;
  if (!g || !AnSegList || !hilComP) return;
  TREE_NODE* root = CfgNodeInUse(g, CfgEntry(g)) ? CfgNode(g, CfgEntry(g))->domNode : nullptr;
  S.seg = build_segment_graph(g, root, AnSegList, S.lifetime);
  if (!S.seg) {
    S.over = true;
    return;
  }
  int32_t n = S.seg->numNodes;
  S.info = static_cast<PNInfo*>(QRL_CALLOC((uint32_t)(sizeof(PNInfo) * (size_t)(n + 1)), S.lifetime, "PALIAS_N_INFO"));
  S.einfo = static_cast<uint32_t*>(QRL_CALLOC((uint32_t)(sizeof(uint32_t) * (size_t)(S.seg->numEdges + 1)), S.lifetime, "PALIAS_E_INFO"));
  // Where each text lies.
  size_t texts = (size_t)hilComP->Tables[HIL_TABLE_TX].NextIndex + 1;
  S.text_pos.assign(texts, {});
  S.text_node.assign(texts, 0);
  for (int32_t c = 1; c <= g->max_nodes; ++c) {
    if (!CfgNodeInUse(g, c)) continue;
    for (int32_t i = 0; i < CfgNode(g, c)->nstmts; ++i) map_statement(c, i, CfgNode(g, c)->stmts[i]);
  }
  for (int32_t k = 3; k <= n; ++k)
    if (!(S.seg->nodes[k].flag & SEG_MERGE) && (size_t)S.seg->nodes[k].blockOrText < texts)
      S.text_node[(size_t)S.seg->nodes[k].blockOrText] = k;
  map_chains(g, root, AnSegList);
  // Order: depth-first from node 1 for the reached nodes and back edges,
  // then a topological order of the graph without back edges.
  {
    std::vector<std::pair<int32_t, int32_t>> stack{{1, S.seg->nodes[1].firstOut}};
    std::vector<char> finished((size_t)n + 1, 0);
    S.info[1].flag |= PN_REACHED;
    while (!stack.empty()) {
      auto& [v, e] = stack.back();
      if (!e) {
        finished[(size_t)v] = 1;
        stack.pop_back();
        continue;
      }
      int32_t edge = e;
      e = S.seg->edges[edge].nextOut;
      int32_t t = S.seg->edges[edge].to;
      if (S.info[t].flag & PN_REACHED) {
        if (!finished[(size_t)t]) S.einfo[edge] |= PE_BACK;
        continue;
      }
      S.info[t].flag |= PN_REACHED;
      stack.push_back({t, S.seg->nodes[t].firstOut});
    }
    for (int32_t v = 1; v <= n; ++v) {
      if (!(S.info[v].flag & PN_REACHED)) continue;
      int32_t count = 0;
      for (int32_t e = S.seg->nodes[v].firstIn; e; e = S.seg->edges[e].nextIn)
        if ((S.info[S.seg->edges[e].from].flag & PN_REACHED) && !(S.einfo[e] & PE_BACK)) ++count;
      S.info[v].popped = count;
    }
    int32_t last = 0;
    std::vector<std::pair<int32_t, int32_t>> walk;
    auto append = [&](int32_t v) {
      if (last) S.info[last].next = v;
      else S.first = v;
      S.info[v].prev = last;
      last = v;
      walk.push_back({v, S.seg->nodes[v].firstOut});
    };
    S.first = 0;
    append(1);
    while (!walk.empty()) {
      auto& [v, e] = walk.back();
      if (!e) {
        walk.pop_back();
        continue;
      }
      int32_t edge = e;
      e = S.seg->edges[edge].nextOut;
      if (S.einfo[edge] & PE_BACK) continue;
      int32_t t = S.seg->edges[edge].to;
      if (--S.info[t].popped == 0) append(t);
    }
  }
  // Entry facts.
  S.all = new_AliasID(S.proc, AID_ALL);
  if (!S.all) {
    S.over = true;
    return;
  }
  insert_gen(&S.info[1].gen, S.all, S.all);
  S.all_pair = S.info[1].gen;
  S.gensets.assign((size_t)n + 1, {});
  if (S.proc > 0 && AliasIpa && AliasIpa->IpaEntrySet) S.entry = AliasIpa->IpaEntrySet(S.proc);
  if (S.entry) {
    // The Entry set in place of ALL -> ALL.
    S.info[1].gen = nullptr;
    S.gensets[1].push_back(S.entry);
  }
  // Iterate to the fixed point over the processing order.
  for (int v = S.first; v; v = S.info[v].next)
    if (!(S.seg->nodes[v].flag & SEG_MERGE) && v >= 3) compute_kill(v, (uint32_t)S.seg->nodes[v].blockOrText);
  bool changed = true;
  for (int pass = 0; changed && !S.over; ++pass) {
    if (pass >= kMaxPasses) {
      S.over = true;
      break;
    }
    changed = false;
    for (int v = S.first; v && !S.over; v = S.info[v].next)
      if (!(S.seg->nodes[v].flag & SEG_MERGE) && v >= 3)
        changed |= compute_gen(v, (uint32_t)S.seg->nodes[v].blockOrText);
  }
}

int palias_query(uint32_t text, const AliasID* r, int level) {
  g_answers.clear();
  g_next = 0;
  AliasID all{AID_ALL, S.proc, 0, 0};
  bool usable = S.unit == hilComP && S.seg && !S.over && (S.pointer_ops > 0 || S.entry);
  int32_t s = usable ? node_of_text(text) : 0;
  if (!s || !r) {
    g_answers.push_back(all);
    return 1;
  }
  Answer a;
  pointer_targets(*r, s, level < 1 ? 1 : level, a);
  if (a.all || S.over) {
    g_answers.assign(1, all);
    return 1;
  }
  g_answers = a.ids;
  return (int)g_answers.size();
}

AliasID* palias_next(int* value) {
  if (value) *value = 0;
  if (g_next >= g_answers.size()) return nullptr;
  g_record = g_answers[g_next++];
  return &g_record;
}
