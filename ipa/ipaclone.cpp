// The cloner: a procedure called with integer constants gets a copy of
// its own for that call, in which the constants are assigned to their
// formals right after the entry and put into the array bounds that
// depend on them; the call is redirected to the copy, and the copies are
// compiled after the backward walk.  The source procedure always keeps
// its own code: it has external linkage.
#include <cstdio>
#include <string>
#include <vector>

#include "hil/hilcopy.h"
#include "hil/hildict.h"
#include "hil/hilfor.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "ipa/callgr.h"
#include "ipa/ipainl.h"
#include "ipa/ipasum.h"
#include "support/trace.h"

namespace {
// The clone and its name made for a MUST_BE_CLONED edge, by edge index.
struct EdgeClone {
  HILCOM* unit = nullptr;
  std::string name;
};
std::vector<EdgeClone> edge_clone;

IPA_LINK_PARAMS* P() { return ipa.options; }
bool dump_ipa(HILCOM* u) { return u && hil_opt_bit(u, hilopt::astidump_ipa); }

HilVariable* var(uint32_t d) {
  HilDict* h = hilDict(d);
  return h && h->DictKind == DICT_KIND_VARIABLE ? hilVar(d) : nullptr;
}

// The clone's name: the procedure's name, a separator that no Fortran
// name holds, and the graph index of the cloned call (SUB at edge 7 is
// "sub.7", which no user's SUB7 or SUB_7 meets).
std::string clone_name(const char* name, int32_t edge) { return std::string(name) + "." + std::to_string(edge); }

struct EntryConst {
  uint32_t formal = 0;
  int32_t value = 0;
};
std::vector<EntryConst> entry_consts;
uint32_t entry_stmt = 0;

int assign_at_entry(HilStmtId sid) {
  if (sid.raw() != entry_stmt) return 0;
  // The last constant is inserted first, so that they follow in order.
  for (auto it = entry_consts.rbegin(); it != entry_consts.rend(); ++it) {
    HilVariable* v = var(it->formal);
    if (!v) continue;
    uint32_t type = v->h.DictType;
    uint32_t w = (uint32_t)it->value;
    uint32_t size = v->h.DictSize > 4 || v->h.DictSize == 0 ? 4 : v->h.DictSize;
    HilDictId lit = hilFindOrCreateLiteral(type, size, HilNameId(), &w);
    HilTextId lhs = hilCreateText(0, OP_L_VAL);
    hilTxOpnds(hilText(lhs.raw()))[0] = it->formal;
    hilText(lhs.raw())->TxResultType = (uint8_t)type;
    HilTextId rhs = hilCreateText(0, OP_R_VAL);
    hilTxOpnds(hilText(rhs.raw()))[0] = lit.raw();
    hilText(rhs.raw())->TxResultType = (uint8_t)type;
    HilTextId asg = hilCreateTextV(OP_ASSIGN, type, lhs.raw(), rhs.raw());
    hilText(asg.raw())->TxResultRank = 0;
    InsertAfterCurrStmt(hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, asg));
  }
  return 1;
}

// A bound that reads formal f becomes its constant.  Dummy arrays only:
// an automatic array's storage is made from its bounds at the entry.
void FixCloneBounds(uint32_t f, int32_t value) {
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t i = 1; i < next; ++i) {
    HilVariable* v = var((uint32_t)i);
    if (!v || (v->Flags & HV_IsInactive) || !v->Descriptor || v->CLASS != CLASS_DUMMY_ARG) continue;
    if (v->h.DictType == DT_FORTRAN_CHARACTER) continue;
    HilDesc* d = hilDesc(v->Descriptor);
    if (!d || d->DESC_KIND != DESC_KIND_ARRAY) continue;
    auto* ad = reinterpret_cast<HilArrayDesc*>(d);
    bool changed = false;
    for (int k = 0; k < ad->Rank; ++k) {
      HilBoundItem& b = hilBoundItems(ad)[k];
      auto reads_f = [f](uint32_t t) {
        HilText* x = hilText(t);
        return x && x->OpCode == OP_R_VAL && hilTxOpnds(x)[0] == f;
      };
      bool lo_f = b.LowerBound && reads_f(b.LowerBound), hi_f = b.UpperBound && reads_f(b.UpperBound);
      if (!lo_f && !hi_f) continue;
      if (lo_f) hilBoundItems(ad)[k].LowerBound = hilCreateIntImm(value).raw();
      if (hi_f) hilBoundItems(ad)[k].UpperBound = hilCreateIntImm(value).raw();
      HilBoundItem& nb = hilBoundItems(reinterpret_cast<HilArrayDesc*>(hilDesc(v->Descriptor)))[k];
      int k1 = 0, k2 = 0;
      int32_t lo = GetIntVal(HilTextId(nb.LowerBound), &k1), hi = GetIntVal(HilTextId(nb.UpperBound), &k2);
      if (k1 && k2) {
        int64_t ext = (int64_t)hi - lo + 1;
        if (ext < 0) ext = 0;
        if (ext <= INT32_MAX) nb.Extent = hilCreateIntImm((int32_t)ext).raw();
      }
      changed = true;
    }
    if (changed) hilSetArrayLayout(HilDictId((uint32_t)i));
  }
}

// A clone's DATA statements for global storage go: the source
// procedure's object sets it.
int drop_global_data(HilStmtId sid) {
  auto* d = reinterpret_cast<HilDataStmt*>(hilStmt(sid.raw()));
  if (d->h.STMT_KIND != STMT_KIND_DATA) return 0;
  HilInit* obj = d->ObjectList ? hilInitEntry(d->ObjectList) : nullptr;
  if (obj && obj->INIT_KIND == INIT_KIND_OBJECT && IpaIsGlobalMember(obj->a)) DeleteCurrStmt();
  return 0;
}

// The clone of the current unit for edge e; the clone is current after.
HILCOM* MakeClone(HILCOM* unit, CG_EDGE_INFO& e, CG_NODE_INFO& node, std::string* name) {
  HILCOM* clone = hilCopyComArea(unit);
  hilComP = clone;
  HilStmt* es = hilStmt(node.entry_stmt);
  uint32_t proc = es && es->STMT_KIND == STMT_KIND_ENTER ? reinterpret_cast<HilEnterStmt*>(es)->Name : 0;
  HilVariable* pv = var(proc);
  const char* old = pv ? hilName(pv->Name) : nullptr;
  *name = clone_name(old ? old : IpaNodeName(node), e.edge);
  if (pv) var(proc)->Name = hilCreateName(name->c_str()).raw();
  entry_consts.clear();
  CallGraph& g = ipa.cg;
  for (const auto& [formal, value] : IntegerConstantActuals(e)) {
    EntryConst c{formal, value};
    HilVariable* fv = var(c.formal);
    if (!fv || fv->CLASS != CLASS_DUMMY_ARG || fv->h.DictRank != 0) continue;
    entry_consts.push_back(c);
  }
  entry_stmt = node.entry_stmt;
  uint32_t head = hilComP->FirstStmt;
  StmtWalk(&head, HilStmtId(), drop_global_data, nullptr);
  hilComP->FirstStmt = head;
  IpaCopyReferencesStatics(1, (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex);
  head = hilComP->FirstStmt;
  StmtWalk(&head, HilStmtId(), assign_at_entry, nullptr);
  for (const EntryConst& c : entry_consts)
    for (int32_t k = 0; k < e.arg_cnt; ++k) {
      const CG_ARG& a = g.args[(size_t)(e.first_arg + k)];
      if (a.parm_esd && ipa_get32(g.esds[(size_t)a.parm_esd].record, esd::IX) == c.formal &&
          (g.esds[(size_t)a.parm_esd].flags & ESD_PARM_ARRAY_BND)) {
        FixCloneBounds(c.formal, c.value);
        break;
      }
    }
  return clone;
}

// The call item of the caller calls a new dictionary entry named after
// the clone.
void RetargetCall(uint32_t call_tx, const std::string& name) {
  HilText* t = hilText(call_tx);
  if (!t || t->OpCode != OP_CALL) return;
  uint32_t d = hilTxOpnds(t)[0];
  uint32_t n = hilCopyEntry(d, hilComP, HIL_TABLE_DI);
  if (!n) return;
  hilVar(n)->Name = hilCreateName(name.c_str()).raw();
  hilTxOpnds(hilText(call_tx))[0] = n;
}

void print_unit(FILE* out, HILCOM* u) {
  HILCOM* saved = hilComP;
  hilComP = u;
  HilforFlags f = hilfor_unit_flags(u);
  fflush(out);
  put_program_unit(out, f.dump, f.dump_arg, 0, f.unused);
  fflush(out);
  hilComP = saved;
}
}  // namespace

void cloner(CG_NODE_INFO* node) {
  if (!node || !hilComP) return;
  CallGraph& g = ipa.cg;
  if (edge_clone.size() < g.edges.size()) edge_clone.resize(g.edges.size());
  HILCOM* unit = hilComP;
  const char* caller_name = IpaNodeName(*node);
  bool rep = P() && (P()->astidump_iparep == 1 || P()->astidump_iparepsrc == 1) && ipa.report;
  // First the node as caller.
  if (dump_ipa(unit)) listing_printf("Backward walk:cloner: Node %s \n", caller_name);
  if (rep) {
    fflush(ipa.report);
    fprintf(ipa.report, "Backward walk: cloner: Node %s \n", caller_name);
  }
  for (int32_t ei : node->out) {
    CG_EDGE_INFO& e = g.edges[(size_t)ei];
    if (skip_edge(e)) continue;
    const char* callee_name = IpaNodeName(g.nodes[(size_t)e.dest]);
    uint32_t tx = IpaEdgeCallText(e);
    if ((e.flags & MUST_BE_CLONED) && edge_clone[(size_t)ei].unit) {
      RetargetCall(tx, edge_clone[(size_t)ei].name);
      if (dump_ipa(unit)) listing_printf("Backward walk:cloner: %s.%d CLONED in %s \n", callee_name, (int)tx, caller_name);
      if (P() && P()->astidump_iparepsrc == 1 && ipa.report) {
        fprintf(ipa.report, "Backward walk:cloner: %s.%d CLONED in %s \n", callee_name, (int)tx, caller_name);
        print_unit(ipa.report, unit);
      }
      HILCOM* c = edge_clone[(size_t)ei].unit;
      c->UnitFlags = (uint8_t)((c->UnitFlags | HIL_CLONE) & ~HIL_INACTIVE);
    } else if (dump_ipa(unit)) {
      listing_printf("Backward walk:cloner: %s.%d NOT CLONED in %s \n", callee_name, (int)tx, caller_name);
    }
  }
  hilComP = unit;

  // Then the node as callee.  Several entries, internal procedures
  // and recursive calls are never cloned.
  if (!IpaInlineEligible(*node) || !IpaUnitOfItsOwn(*node) || (node->flags & (HAS_MULTIPLE_ENTRY | IS_EMBEDDED_ROUTINE | IS_MAIN_PROCEDURE)))
    return;
  bool first = true;
  for (int32_t ei : node->in) {
    CG_EDGE_INFO& e = g.edges[(size_t)ei];
    if (skip_edge(e) || !e.record || (e.flags & (uint32_t(IS_BACK_EDGE) | uint32_t(CALLED_IS_PROC_PARM))))
      continue;
    // A call that takes the procedure's body needs no clone.
    if (e.flags & MUST_BE_INLINED) continue;
    if ((int32_t)ipa_get32(e.record, cge::UC) != 1 && (int32_t)ipa_get32(e.record, cge::AC) != 1) continue;
    CG_NODE_INFO& caller = g.nodes[(size_t)e.source];
    if (!IpaInlineEligible(caller) || (e.flags & CALLS_ALTERNATE_ENTRY)) continue;
    hilComP = unit;
    if (first) {
      // The clones and the procedure share its statics.
      if (!IpaCommonizeNodeStatics(*node)) return;
      first = false;
    }
    e.flags |= MUST_BE_CLONED;
    std::string name;
    HILCOM* clone = MakeClone(unit, e, *node, &name);
    ipa_clones.push_back({clone, node});
    if (dump_ipa(clone)) listing_printf("Node cloned at EDGE %s -> %d \n", IpaNodeName(caller), (int)e.edge);
    if (P() && P()->astidump_iparepsrc == 1 && ipa.report) print_unit(ipa.report, clone);
    edge_clone[(size_t)ei] = {clone, name};
  }
  hilComP = unit;
}

void IpaCloneFree() { edge_clone.clear(); }
