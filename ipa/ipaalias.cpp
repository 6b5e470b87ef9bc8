// The flow-insensitive interprocedural alias analysis: the storage
// aliases of COMMON and EQUIVALENCE members and the reference aliases of
// argument binding over the whole call graph (the global reference alias
// set), and, when some procedure assigns pointers, which variables each
// procedure's pointers may point to on entry (Entry) and after a call
// (PGen), iterated over the call graph until nothing changes.
//
// Every statement of a procedure is looked at, the statement lists of
// loops, entries and branches included.  An operator the counts do not
// know is reported and ends the analysis without results (the compiler
// goes on).  The results are dumped with -qastidump(ipaalias) and kept
// for the back end: the global reference alias set becomes the Analyzer's
// current alias set, and each procedure's Entry set and each call's PGen
// set stand in the Analyzer's pointer analysis for "anything" at the
// procedure's entry and at its calls, where the program lets the
// analysis vouch for them (see entry_usable).
#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "ipa/ipasum.h"
#include "ipa/ipawalk.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/anaset.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {
struct AliasStmt {
  AliasID* lhs;
  AliasID* rhs;
  int32_t lc, rc;
};

struct Insens {
  int32_t lifetime = 0;
  AliasSet* global = nullptr;
  std::vector<AliasSet*> igen, entry, pgen;
  std::vector<std::vector<AliasStmt>> stmts;
  int32_t proc = 0;
  bool failed = false;
  // Kept for the back end.
  bool sets_ready = false;             // Entry and PGen computed
  bool program_ok = false;             // nothing in the program escapes the sets
  std::vector<int32_t> own_dicts;      // per node: its unit's dictionary entries
  std::set<std::pair<int32_t, int32_t>> formals;  // (node, dict) of every dummy
  std::set<std::pair<int32_t, int32_t>> components;  // (node, dict) of structure components
  std::vector<AliasSet*> csgen;        // per edge, made when first asked
};
Insens* I = nullptr;

bool safety(uint32_t f) { return (f & (IS_SUPERSAFE_NODE | IS_SAFE_NODE | IS_UNSAFE_NODE)) != 0; }

// The link step's translation between dictionaries and external symbols,
// for the alias identifiers (installed while the analysis runs).
int32_t hook_dict_to_esd(int32_t proc, int32_t dict) {
  if (proc <= 0 || (size_t)proc >= ipa.cg.nodes.size()) return 0;
  return DictToEsdIndex(&ipa.cg.nodes[(size_t)proc], dict);
}
int32_t hook_esd_to_dict(int32_t proc, int32_t global) {
  if (proc <= 0 || (size_t)proc >= ipa.cg.nodes.size()) return 0;
  return EsdToDictIndex(&ipa.cg.nodes[(size_t)proc], global);
}
void hook_esd_entry(int32_t esd, int32_t* global, uint32_t* offset, uint32_t* size) {
  if (esd <= 0 || (size_t)esd >= ipa.cg.esds.size()) return;
  const CG_ESD& s = ipa.cg.esds[(size_t)esd];
  *global = (s.flags & ESD_VAR_IN_COMMON) ? s.global : 0;
  *offset = ipa_get32(s.record, esd::OFFSET);
  *size = ipa_get32(s.record, esd::BYTES);
}
AliasIpaHooks base_hooks() {
  AliasIpaHooks h{};
  h.DictToEsdIndex = hook_dict_to_esd;
  h.EsdToDictIndex = hook_esd_to_dict;
  h.EsdEntry = hook_esd_entry;
  return h;
}
AliasIpaHooks link_hooks = base_hooks();

HilText* tx(uint32_t t) { return t ? hilText(t) : nullptr; }

void count_error(const char* routine, uint32_t op) {
  printf("op code = %d\n", (int)op);
  printf("\n\n*** Alias Analysis Error ***** %s():\n wrong op code \n\n\n", routine);
  listing_printf("\n\n*** Alias Analysis Error ***** %s():\n wrong op code \n\n\n", routine);
  I->failed = true;
}

// The variable of a pointer statement's side and its dereference count.
// A right side that is a function's pointer result (the call, converted
// to the pointer's type or not) names no variable: *result is set and
// the target is whatever that result points to, which is not known here.
uint32_t count_indirect(uint32_t t, bool rhs, int32_t* count, bool* result = nullptr) {
  for (int guard = 0; guard < 10000; ++guard) {
    HilText* x = tx(t);
    if (!x) break;
    uint32_t op = x->OpCode;
    uint32_t* o = hilTxOpnds(x);
    if (rhs && result && op == OP_CONV) {
      t = o[0];
      continue;
    }
    if (rhs && result && op == OP_CALL) {
      *result = true;
      return 0;
    }
    switch (op) {
      case OP_L_VAL: return o[0];
      case OP_R_VAL:
        if (rhs) *count += 1;
        return o[0];
      case OP_L_SUBSCRIPT:
      case OP_R_SUBSCRIPT:
        if (!o[1]) return o[0];
        t = o[1];
        continue;
      case OP_L_INDIRECT:
      case OP_R_INDIRECT:
        *count += 1;
        if (!o[1]) return o[0];
        t = o[1];
        continue;
      case OP_L_SUBSTRING:
      case OP_R_SUBSTRING:
        // A substring lies in the string it is cut from (p => t(1:5)).
        t = o[0];
        continue;
      default: count_error(rhs ? "count_rhs_indirect" : "count_lhs_indirect", op); return 0;
    }
  }
  return 0;
}

void pointer_root(uint32_t t) {
  HilText* x = tx(t);
  if (!x || I->failed) return;
  size_t n = (size_t)I->proc;
  if (x->OpCode == OP_PTR_ASSIGN) {
    int32_t lc = 0, rc = 0;
    bool result = false;
    uint32_t l = count_indirect(hilTxOpnds(x)[0], false, &lc);
    uint32_t r = count_indirect(hilTxOpnds(x)[1], true, &rc, &result);
    if (I->failed || !l || (!r && !result)) return;
    AliasID* a = make_alias_id(I->proc, (int32_t)l);
    AliasID* b = result ? make_plain_alias_id(I->proc, AID_ALL) : make_alias_id(I->proc, (int32_t)r);
    if (lc > 0 || rc > 0)
      I->stmts[n].push_back({a, b, lc, rc});
    else
      add_deref_alias(I->igen[n], a, b, DIRECT_DEREF, -1, I->proc);
    return;
  }
  if (x->OpCode == OP_ALLOCATE) {
    // The objects are the leaves of a tree of OP_COMMA items (the list
    // is built leftwards: the last object is the right operand of the
    // root), taken in source order.
    std::vector<uint32_t> objs, todo{hilTxOpnds(x)[0]};
    while (!todo.empty() && objs.size() < 100000) {
      uint32_t o = todo.back();
      todo.pop_back();
      HilText* c = tx(o);
      if (c && c->OpCode == OP_COMMA) {
        todo.push_back(hilTxOpnds(c)[1]);
        todo.push_back(hilTxOpnds(c)[0]);
      } else if (o) {
        objs.push_back(o);
      }
    }
    for (uint32_t obj : objs) {
      int32_t k = 0;
      uint32_t v = count_indirect(obj, false, &k);
      if (I->failed || !v) return;
      k -= 1;
      AliasID* a = make_alias_id(I->proc, (int32_t)v);
      AliasID* site = make_plain_alias_id(I->proc, get_malloc_alias_id(I->proc, obj));
      if (k <= 0)
        add_deref_alias(I->igen[n], a, site, DIRECT_DEREF, -1, I->proc);
      else
        I->stmts[n].push_back({a, site, k, 0});
    }
  }
}

int pointer_stmt(HilStmtId sid) {
  HilStmt* s = hilStmt(sid.raw());
  if (!s) return 0;
  if (s->STMT_KIND == STMT_KIND_EVAL) {
    pointer_root(reinterpret_cast<HilEvalStmt*>(s)->EvalExpr);
  } else if (s->STMT_KIND == STMT_KIND_LOOP) {
    auto* l = reinterpret_cast<HilLoopStmt*>(s);
    for (uint32_t t : {l->InitialVal, l->FinalVal, l->StepVal, l->InitialExpr, l->WhileExpr, l->IncrExpr, l->UntilExpr})
      pointer_root(t);
  }
  return 0;
}

// Storage aliases: members of one COMMON block or EQUIVALENCE group that
// start at the same byte.
void add_static_alias_set(int32_t proc) {
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    HilDict* d = hilDict((uint32_t)i);
    if (!d || d->DictKind != DICT_KIND_VARIABLE || d->DictType == DT_COMMON || d->DictType == DT_EQUIVALENCE) continue;
    HilVariable* v = hilVar((uint32_t)i);
    HilDict* o = v->Owner ? hilDict(v->Owner) : nullptr;
    if (!o || (o->DictType != DT_COMMON && o->DictType != DT_EQUIVALENCE) || v->AliasSet == 0) continue;
    int guard = 0;
    for (uint32_t m = hilVar(v->Owner)->CharLength; m && guard < 1000000; ++guard) {
      HilVariable* mv = hilVar(m);
      if (!mv) break;
      if (m != (uint32_t)i && mv->Offset == v->Offset && mv->Owner == v->Owner)
        add_ref_alias(I->global, make_alias_id(proc, i), make_alias_id(proc, (int32_t)m), -1,
                      (d->DictRank > 0 || mv->h.DictRank > 0) ? MAY_ALIAS : MUST_ALIAS);
      m = mv->Next;
    }
  }
}

void note_formals(int32_t proc) {
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  I->own_dicts[(size_t)proc] = next - 1;
  for (int32_t i = 1; i < next; ++i) {
    HilDict* d = hilDict((uint32_t)i);
    if (!d || d->DictKind != DICT_KIND_VARIABLE) continue;
    HilVariable* v = hilVar((uint32_t)i);
    if (v->CLASS == CLASS_DUMMY_ARG) I->formals.insert({proc, i});
    HilDict* o = v->Owner ? hilDict(v->Owner) : nullptr;
    if (o && o->DictKind == DICT_KIND_VARIABLE && o->DictType == DT_DERIVED_TYPE) I->components.insert({proc, i});
  }
}

void collect(int mode) {
  CallGraph& g = ipa.cg;
  for (CG_NODE_INFO* n = g.first; n && !I->failed; n = n->next) {
    if (safety(n->flags) || (n->flags & IS_BLOCK_DATA)) continue;
    HILCOM* saved = hilComP;
    HILCOM* unit = SethilComP(n);
    if (!unit) {
      listing_printf("ipa error: internal check failed: SethilComP(proc)\n");
      hilComP = saved;
      I->failed = true;
      return;
    }
    I->proc = n->node;
    add_static_alias_set(n->node);
    note_formals(n->node);
    if (mode == 2) {
      uint32_t head = n->entry_stmt;
      uint32_t last = ipa_get32(n->record, cgn::LAST_ST);
      StmtWalk(&head, HilStmtId(last), pointer_stmt, nullptr);
    }
    hilRelease(unit);
    hilComP = saved;
  }
}

RefCallGraph ref_graph() {
  CallGraph& g = ipa.cg;
  RefCallGraph r;
  for (CG_NODE_INFO* n = g.first; n; n = n->next) r.node_order.push_back(n->node);
  for (size_t e = 1; e < g.edges.size(); ++e) {
    const CG_EDGE_INFO& x = g.edges[e];
    RefCgEdge re{x.source, x.dest, (int32_t)e, x.flags, {}};
    for (int32_t i = 0; i < x.arg_cnt; ++i) {
      const CG_ARG& a = g.args[(size_t)(x.first_arg + i)];
      RefCgArg ra{};
      ra.flags = a.flags & (ARG_HAS_ESD | ARG_IS_GLOBAL | ARG_IS_PARM);
      if (a.arg_esd) {
        ra.actual_proc = g.esds[(size_t)a.arg_esd].proc;
        ra.actual_dict = (int32_t)ipa_get32(g.esds[(size_t)a.arg_esd].record, esd::IX);
      } else {
        ra.flags &= ~ARG_HAS_ESD;
      }
      if (a.parm_esd) {
        ra.dummy_proc = g.esds[(size_t)a.parm_esd].proc;
        ra.dummy_dict = (int32_t)ipa_get32(g.esds[(size_t)a.parm_esd].record, esd::IX);
      }
      re.args.push_back(ra);
    }
    r.edges.push_back(std::move(re));
  }
  return r;
}

int solve(AliasSet* g, AliasSet* in, AliasStmt s, int depth);

struct SolveCtx {
  AliasSet* g;
  AliasSet* in;
  AliasStmt s;
  int depth;
  int added;
};
int solve_visit(const AliasID* t, void* w1, void*, void*, void*) {
  auto* c = static_cast<SolveCtx*>(w1);
  AliasStmt x = c->s;
  if (x.lc > 0) {
    x.lhs = copy_alias_id(t);
    x.lc -= 1;
  } else {
    x.rhs = copy_alias_id(t);
    x.rc -= 1;
  }
  c->added |= solve(c->g, c->in, x, c->depth + 1);
  return 0;
}

int solve(AliasSet* g, AliasSet* in, AliasStmt s, int depth) {
  if (depth > 64) return 0;
  if (s.lc > 0 || s.rc > 0) {
    SolveCtx c{g, in, s, depth, 0};
    for_each_alias(in, g, s.lc > 0 ? s.lhs : s.rhs, solve_visit, &c, nullptr, nullptr, nullptr);
    return c.added;
  }
  return add_deref_alias(g, s.lhs, s.rhs, DIRECT_DEREF, -1, I->proc) ? 1 : 0;
}

bool pointer_esd(int32_t e) { return e > 0 && ipa.cg.esds[(size_t)e].record[esd::TYPE] == DT_POINTER; }

// What the callee's PGen says of a pointer formal becomes the actual's.
void bind_back(AliasSet* into, const CG_EDGE_INFO& e) {
  CallGraph& g = ipa.cg;
  for (int32_t i = 0; i < e.arg_cnt; ++i) {
    const CG_ARG& a = g.args[(size_t)(e.first_arg + i)];
    if (!pointer_esd(a.arg_esd) || !pointer_esd(a.parm_esd)) continue;
    if ((g.esds[(size_t)a.arg_esd].flags | g.esds[(size_t)a.parm_esd].flags) & ESD_PASS_BY_VALUE) continue;
    AliasID* f = make_alias_id(e.dest, (int32_t)ipa_get32(g.esds[(size_t)a.parm_esd].record, esd::IX));
    AliasID* x = make_alias_id(e.source, (int32_t)ipa_get32(g.esds[(size_t)a.arg_esd].record, esd::IX));
    for (DerefNode* d = find_deref_list(I->pgen[(size_t)e.dest], f); d; d = next_deref_node(d))
      if (d->target && d->target->proc_id == e.dest) add_deref_alias(into, x, d->target, DIRECT_DEREF, e.edge, e.source);
  }
}

// What the caller's pointer actuals point to, their formals point to.
void bind_down(AliasSet* into, AliasSet* in, const CG_EDGE_INFO& e) {
  CallGraph& g = ipa.cg;
  for (int32_t i = 0; i < e.arg_cnt; ++i) {
    const CG_ARG& a = g.args[(size_t)(e.first_arg + i)];
    if (!pointer_esd(a.parm_esd)) continue;
    AliasID* f = make_alias_id(e.dest, (int32_t)ipa_get32(g.esds[(size_t)a.parm_esd].record, esd::IX));
    bool whole = (a.flags & HAS_ESD) && pointer_esd(a.arg_esd) &&
                 !I->components.count({e.source, (int32_t)ipa_get32(g.esds[(size_t)a.arg_esd].record, esd::IX)});
    if (!whole) {
      // A pointer that is no whole variable (a component, which structure
      // assignment changes unseen; a function result) is passed: the
      // formal may point to anything.
      AliasID* any = make_plain_alias_id(e.dest, AID_ALL);
      add_deref_alias(into, f, any, DIRECT_DEREF, e.edge, e.dest);
      continue;
    }
    AliasID* x = make_alias_id(e.source, (int32_t)ipa_get32(g.esds[(size_t)a.arg_esd].record, esd::IX));
    for (DerefNode* d = find_deref_list(in, x); d; d = next_deref_node(d))
      if (d->target) add_deref_alias(into, f, d->target, DIRECT_DEREF, e.edge, e.dest);
  }
}

int AliasTransfer(CG_NODE_INFO* n) {
  CallGraph& g = ipa.cg;
  size_t k = (size_t)n->node;
  I->proc = n->node;
  int changed = 0;
  std::vector<const CG_EDGE_INFO*> outs;
  for (int32_t ei : n->out)
    if (!skip_edge(g.edges[(size_t)ei])) outs.push_back(&g.edges[(size_t)ei]);
  AliasSet* csgen_sum = new_alias_set(I->lifetime);
  AliasSet* pgen_sum = new_alias_set(I->lifetime);
  for (const CG_EDGE_INFO* e : outs) {
    AliasSet* cs = new_alias_set(I->lifetime);
    propagate_deref_aliases(cs, I->pgen[(size_t)e->dest], e->edge, e->dest);
    // The facts of COMMON and module pointers, and of the callee's SAVEd
    // pointers, hold after the call too, whatever their targets.
    copy_deref_aliases(cs, I->pgen[(size_t)e->dest], "CSGen", "PGen", n->node);
    bind_back(cs, *e);
    copy_deref_aliases(csgen_sum, cs, "CSGenSum", "CSGen", n->node);
    copy_deref_aliases(pgen_sum, cs, "PGenSum", "CSGen", n->node);
  }
  AliasSet* in = new_alias_set(I->lifetime);
  copy_deref_aliases(in, I->entry[k], "IGenIn", "Entry", n->node);
  copy_deref_aliases(in, csgen_sum, "IGenIn", "CSGenSum", n->node);
  AliasSet* igen = new_alias_set(I->lifetime);
  copy_deref_aliases(igen, I->igen[k], "IGen", "immediate_igen", n->node);
  for (int round = 0; round < 1000; ++round) {
    int added = 0;
    for (const AliasStmt& s : I->stmts[k]) added |= solve(igen, in, s, 0);
    if (!added) break;
  }
  for (const CG_EDGE_INFO* e : outs) {
    AliasSet* cs = new_alias_set(I->lifetime);
    copy_deref_aliases(cs, I->entry[k], "CSIn", "Entry", n->node);
    copy_deref_aliases(cs, igen, "CSIn", "IGen", n->node);
    copy_deref_aliases(cs, csgen_sum, "CSIn", "CSGenSum", n->node);
    bind_down(cs, cs, *e);
    if (copy_deref_aliases(I->entry[(size_t)e->dest], cs, "Entry[called_proc]", "CSIn", e->dest)) changed = 1;
  }
  if (!outs.empty() && copy_deref_aliases(I->pgen[k], pgen_sum, "PGen", "PGenSum", n->node)) changed = 1;
  if (copy_deref_aliases(I->pgen[k], igen, "PGen", "IGen", n->node)) changed = 1;
  return changed;
}

void IterateAliasSets() {
  CallGraph& g = ipa.cg;
  for (int pass = 0; pass < 1000; ++pass) {
    int changed = 0;
    if (pass % 2 == 0) {
      for (CG_NODE_INFO* n = g.first; n; n = n->next)
        if (!safety(n->flags) && !(n->flags & IS_BLOCK_DATA)) changed |= AliasTransfer(n);
    } else {
      for (CG_NODE_INFO* n = g.last; n; n = n->prev)
        if (!safety(n->flags) && !(n->flags & IS_BLOCK_DATA)) changed |= AliasTransfer(n);
    }
    if (!changed && pass > 0) break;
  }
}

void dump_results(bool sets) {
  CallGraph& g = ipa.cg;
  listing_printf("\n\nFINAL RESULTS OF INSENS:\n\n");
  listing_printf("  Global Reference Alias Set:\n");
  {
    // The set by procedure, each with its dictionary's names.
    std::vector<AliasDumpProc> procs;
    HILCOM* saved = hilComP;
    for (CG_NODE_INFO* n = g.first; n; n = n->next) {
      bool own = !safety(n->flags) && !(n->flags & IS_BLOCK_DATA);
      HILCOM* unit = own ? SethilComP(n) : nullptr;
      if (own && !unit) listing_printf("ipa error: internal check failed: SethilComP(proc)\n");
      procs.push_back({n->node, (uint8_t)(unit ? 0 : 1), unit});
    }
    hilComP = saved;
    dump_alias_sets_by_proc(I->global, procs);
    for (const AliasDumpProc& p : procs)
      if (p.unit) hilRelease(p.unit);
    hilComP = saved;
  }
  if (sets)
    for (CG_NODE_INFO* n = g.first; n; n = n->next) {
      if (safety(n->flags)) continue;
      listing_printf("For Proc # %d:\n", n->node);
      listing_printf("  Entry Set [%x]:\n", (unsigned)(2 * n->node - 1));
      dump_alias_set(I->entry[(size_t)n->node], n->node);
      listing_printf("  PGen Set [%x]:\n", (unsigned)(2 * n->node));
      dump_alias_set(I->pgen[(size_t)n->node], n->node);
    }
  listing_printf("  exiting dump_results\n");
}

// ---------------------------------------------------------------------------
// What the back end's Analyzer asks.

bool unit_mates(const CG_NODE_INFO& a, const CG_NODE_INFO& b) {
  return a.anchor == b.anchor && a.record && b.record &&
         ipa_get32(a.record, cgn::HIL_OFF) == ipa_get32(b.record, cgn::HIL_OFF);
}

// Whether the Entry set of a node, and the PGen sets of its calls, may
// stand for "anything": the node's unit is one procedure with one entry,
// holds no internal procedure (host association is outside the sets) and
// no inlined call (the inlined statements name the callee's variables
// anew), and the node is the main program or has callers in the graph.
bool entry_usable(int32_t proc) {
  CallGraph& g = ipa.cg;
  if (!I || !I->sets_ready || !I->program_ok || proc <= 0 || (size_t)proc >= g.nodes.size()) return false;
  const CG_NODE_INFO& n = g.nodes[(size_t)proc];
  if (!n.record || safety(n.flags) || (n.flags & ((uint32_t)IS_EMBEDDED_ROUTINE | (uint32_t)IS_BLOCK_DATA | (uint32_t)HAS_INLINED_CALLS))) return false;
  uint32_t last = ipa_get32(n.record, cgn::LAST_ST);
  for (size_t i = 1; i < g.nodes.size(); ++i) {
    const CG_NODE_INFO& m = g.nodes[i];
    if ((int32_t)i == proc || !unit_mates(n, m)) continue;
    if (m.flags & IS_EMBEDDED_ROUTINE) return false;
    if (m.entry_stmt >= n.entry_stmt && m.entry_stmt <= last) return false;  // an ENTRY of it
  }
  for (int32_t e : n.out)
    if (g.edges[(size_t)e].flags & (IS_INLINED_EDGE | MUST_BE_INLINED)) return false;
  if (n.flags & IS_MAIN_PROCEDURE) return true;
  for (int32_t e : n.in)
    if (!skip_edge(g.edges[(size_t)e])) return true;
  return false;
}

int32_t hook_proc_of_range(uint32_t first, uint32_t) {
  if (!ipa.current) return 0;
  for (int32_t k : ipa_unit_nodes)
    if ((size_t)k < ipa.cg.nodes.size() && ipa.cg.nodes[(size_t)k].entry_stmt == first) return k;
  return 0;
}

int32_t hook_find_call_edge(int32_t proc, uint32_t text) {
  if (proc <= 0 || (size_t)proc >= ipa.cg.nodes.size()) return 0;
  return FindCallEdgeOfText(&ipa.cg.nodes[(size_t)proc], text);
}

AliasSet* hook_entry_set(int32_t proc) { return entry_usable(proc) ? I->entry[(size_t)proc] : nullptr; }

// The callee's PGen seen through the edge: what it leaves behind, with
// what it points its pointer formals to given to the actuals.  None for a
// callee outside the program's HIL, and for a call whose pointer formals
// do not all get whole pointer variables.
AliasSet* hook_pgen_set(int32_t edge) {
  CallGraph& g = ipa.cg;
  if (!I || !I->sets_ready || edge <= 0 || (size_t)edge >= g.edges.size()) return nullptr;
  const CG_EDGE_INFO& e = g.edges[(size_t)edge];
  if (skip_edge(e) || (e.flags & ((uint32_t)CALLED_IS_PROC_PARM | (uint32_t)IS_INLINED_EDGE | (uint32_t)MUST_BE_INLINED))) return nullptr;
  if (e.dest <= 0 || (size_t)e.dest >= g.nodes.size()) return nullptr;
  const CG_NODE_INFO& callee = g.nodes[(size_t)e.dest];
  if (safety(callee.flags) || (callee.flags & ((uint32_t)IS_EMBEDDED_ROUTINE | (uint32_t)IS_BLOCK_DATA))) return nullptr;
  for (int32_t i = 0; i < e.arg_cnt; ++i) {
    const CG_ARG& a = g.args[(size_t)(e.first_arg + i)];
    if (pointer_esd(a.parm_esd) && (!(a.flags & HAS_ESD) || !pointer_esd(a.arg_esd))) return nullptr;
  }
  if (I->csgen.size() < g.edges.size()) I->csgen.resize(g.edges.size(), nullptr);
  AliasSet*& cs = I->csgen[(size_t)edge];
  if (!cs) {
    int32_t saved = I->proc;
    int32_t saved_lt = AliasIdLifetime;
    I->proc = e.source;
    AliasIdLifetime = I->lifetime;
    cs = new_alias_set(I->lifetime);
    copy_deref_aliases(cs, I->pgen[(size_t)e.dest], "CSGen", "PGen", e.source);
    bind_back(cs, e);
    AliasIdLifetime = saved_lt;
    I->proc = saved;
  }
  return cs;
}

int hook_is_formal(int32_t proc, int32_t dict) { return I && I->formals.count({proc, dict}) ? 1 : 0; }

int32_t hook_own_dicts(int32_t proc) {
  return I && proc > 0 && (size_t)proc < I->own_dicts.size() ? I->own_dicts[(size_t)proc] : 0;
}

bool inlining_on() {
  IPA_LINK_PARAMS* o = ipa.options;
  return o && (o->ipa_userinline > 0 || o->ipa_autoinline > 0);
}

int32_t hook_inlined_edge(int32_t proc, int32_t k) {
  CallGraph& g = ipa.cg;
  if (!inlining_on() || proc <= 0 || (size_t)proc >= g.nodes.size()) return 0;
  for (int32_t e : g.nodes[(size_t)proc].out) {
    const CG_EDGE_INFO& x = g.edges[(size_t)e];
    if (!(x.flags & MUST_BE_INLINED)) continue;
    if (!x.DiTransTable) {
      listing_printf("ipa error: internal check failed: edge->DiTransTable != NULL\n");
      continue;
    }
    if (k-- == 0) return e;
  }
  return 0;
}

int32_t hook_edge_callee(int32_t edge) {
  return edge > 0 && (size_t)edge < ipa.cg.edges.size() ? ipa.cg.edges[(size_t)edge].dest : 0;
}

int32_t hook_ditrans(int32_t edge, int32_t dict, int direction) {
  if (edge <= 0 || (size_t)edge >= ipa.cg.edges.size()) return 0;
  const CG_EDGE_INFO& e = ipa.cg.edges[(size_t)edge];
  if (!(e.flags & MUST_BE_INLINED)) {
    listing_printf("ipa error: internal check failed: TestFlag(edge->flags, MUST_BE_INLINED)\n");
    return 0;
  }
  return DiTransLookup(e.DiTransTable, dict, direction);
}

void init(int mode) {
  CallGraph& g = ipa.cg;
  size_t edges = g.edges.size() > 0 ? g.edges.size() - 1 : 0;
  I->lifetime = qrlCreateLifetime((int32_t)(3 * edges + 2 * (g.nodes.size() - 1) + 64), __FILE__, __LINE__);
  I->global = new_alias_set(I->lifetime);
  clear_malloc_alias_list();
  I->own_dicts.assign(g.nodes.size(), 0);
  if (mode == 2) {
    I->igen.assign(g.nodes.size(), nullptr);
    I->entry.assign(g.nodes.size(), nullptr);
    I->pgen.assign(g.nodes.size(), nullptr);
    I->stmts.assign(g.nodes.size(), {});
    for (size_t i = 0; i < g.nodes.size(); ++i) {
      I->igen[i] = new_alias_set(I->lifetime);
      I->entry[i] = new_alias_set(I->lifetime);
      I->pgen[i] = new_alias_set(I->lifetime);
    }
  }
}
}  // namespace

void insens() {
  fflush(stdout);
  IPA_LINK_PARAMS* o = ipa.options;
  listing_printf("\n\nENTERED insens\n");
  listing_printf("  Ipa Invoked: %d, Ipa level: %d\n", o ? o->ipa : 0, o ? o->ipa_level : 0);
  if (!o || o->ipa_level == 0) return;
  CallGraph& g = ipa.cg;
  int consensus = 1;
  bool pointers = false;
  for (CG_NODE_INFO* n = g.first; n; n = n->next) {
    listing_printf("For proc %d, Flags=%x, XALIAS FLAG = %x\n", n->node, n->flags, 32);
    if (consensus && !(n->flags & XALIAS)) {
      listing_printf("Setting all_xalias to false due to proc %d\n", n->node);
      consensus = 0;
    }
    pointers |= (n->flags & HAS_POINTER_ASSIGN) != 0;
  }
  listing_printf("  xalias_consensus:%d\n", consensus);
  if (pointers || consensus) {
    IpaAliasFree();
    I = new Insens;
    AliasIpaHooks* saved = AliasIpa;
    AliasIpa = &link_hooks;
    int mode = pointers ? 2 : 1;
    init(mode);
    int32_t saved_lt = AliasIdLifetime;
    AliasIdLifetime = I->lifetime;
    collect(mode);
    if (!I->failed && consensus) ref_alias_fixpoint(I->global, ref_graph());
    if (!I->failed && mode == 2) IterateAliasSets();
    if (!I->failed && o->astidump_ipaalias) dump_results(mode == 2);
    AliasIdLifetime = saved_lt;
    if (I->failed) {
      AliasIpa = saved;
      IpaAliasFree();
    } else {
      // The back end reads them: the global set answers the alias query
      // once its closure is done, and the Entry and PGen sets stand in for
      // "anything" where nothing of the program escapes them (no call
      // through a dummy procedure, no unsafe library procedure).
      link_hooks.ProcOfRange = hook_proc_of_range;
      link_hooks.FindCallEdgeOfText = hook_find_call_edge;
      link_hooks.IpaEntrySet = hook_entry_set;
      link_hooks.IpaPGenSet = hook_pgen_set;
      link_hooks.IsFormal = hook_is_formal;
      link_hooks.OwnDictCount = hook_own_dicts;
      link_hooks.InlinedEdge = hook_inlined_edge;
      link_hooks.EdgeCallee = hook_edge_callee;
      link_hooks.DiTransLookup = hook_ditrans;
      I->sets_ready = mode == 2;
      I->program_ok = true;
      for (size_t e = 1; e < g.edges.size(); ++e) {
        const CG_EDGE_INFO& x = g.edges[e];
        if (x.flags & CALLED_IS_PROC_PARM) I->program_ok = false;
        if (!skip_edge(x) && x.dest > 0 && (size_t)x.dest < g.nodes.size() && (g.nodes[(size_t)x.dest].flags & IS_UNSAFE_NODE))
          I->program_ok = false;
      }
      AnState.CurAliasSet = I->global;
      AliasIpaRefComplete = consensus ? 1 : 0;
    }
  }
  listing_printf(" \nEXITTING insens\n\n\n ");
}

HILCOM* SethilComP(CG_NODE_INFO* n) {
  if (!n || !n->record || !n->anchor) return nullptr;
  HILCOM* unit = nullptr;
  if (ReadProcHil(n->record, 0, 0, n->anchor->filename, 0, &unit) != 0 || !unit) return nullptr;
  hilComP = unit;
  return unit;
}

void IpaAliasFree() {
  if (AliasIpa == &link_hooks) AliasIpa = nullptr;
  link_hooks = base_hooks();
  AliasIpaRefComplete = 0;
  AliasSetCurrentRange(0, 0);  // no procedure of the step is current
  if (!I) return;
  if (AnState.CurAliasSet == I->global) AnState.CurAliasSet = nullptr;
  if (I->lifetime) qrlfreeLifetime(I->lifetime, 0, __FILE__, __LINE__);
  delete I;
  I = nullptr;
}

HilAliasId alias_set_of(const std::vector<uint32_t>& members, uint32_t kind) {
  HilAliasId a = hilCreateAlias(kind, (uint32_t)members.size());
  uint32_t* m = hilAliasMembers(hilAlias(a.raw()));
  for (size_t k = 0; k < members.size(); ++k) m[k] = members[k];
  return a;
}

// v's alias entry becomes a class: what it held before, then `other`.
void extend_alias_entry(uint32_t v, uint32_t other) {
  std::vector<uint32_t> members;
  HilVariable* hv = hilVar(v);
  if (!hv) return;
  if (HilAlias* a = hv->AliasSet ? hilAlias(hv->AliasSet) : nullptr) {
    if (a->ALIAS_KIND == ALIAS_KIND_CLASS) {
      uint32_t* m = hilAliasMembers(a);
      members.assign(m, m + a->NbrOfMembers);
    } else {
      members.push_back(hv->AliasSet);
    }
  }
  members.push_back(other);
  HilAliasId c = alias_set_of(members, ALIAS_KIND_CLASS);
  hilVar(v)->AliasSet = c.raw();
}

// The procedure lists hold the unit's own (internal) procedures; without
// one, or without a COMMON member, there is nothing to link, and no member
// is given a class that would only make it look overlaid (the loop
// transformations read any alias class as an overlap).
void AdjustAliasSets(const std::vector<uint32_t>& commons, const std::vector<uint32_t>& procs) {
  std::vector<uint32_t> members;
  for (uint32_t c : commons) {
    HilVariable* b = hilVar(c);
    if (!b || b->h.DictType != DT_COMMON) continue;
    int guard = 0;
    for (uint32_t m = b ? b->CharLength : 0; m && guard < 1000000; ++guard) {
      HilVariable* mv = hilVar(m);
      if (!mv) break;
      members.push_back(m);
      m = mv->Next;
    }
  }
  if (members.empty() || procs.empty()) return;
  uint32_t M = alias_set_of(members, ALIAS_KIND_SET).raw();
  uint32_t P = alias_set_of(procs, ALIAS_KIND_SET).raw();
  for (uint32_t m : members) extend_alias_entry(m, P);
  for (uint32_t p : procs) extend_alias_entry(p, M);
}
