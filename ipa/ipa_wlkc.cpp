// The compile-time IPA walk of a HIL unit: the unit's HIL goes into the IPA
// file, and one pass over its statements and expressions records each
// procedure (node and entry points), each call (edge and arguments, with
// the reasons that forbid inlining it), the symbols it touches (ESDs) and
// its use and modification lists.  Also the compile-time hook the optimizer
// driver calls, and the link-time reading of a procedure's HIL.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "hil/hilfile.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "ipa/ipatab.h"
#include "ipa/ipawalk.h"
#include "ipa/ipacoll.h"
#include "opt/astidrvr.h"
#include "opt/opthooks.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// One entry for each procedure still open in the walk, kept as a stack with the innermost last.
// For an internal procedure scope is the host's node, otherwise its own, and last_call is the tail
// of the node's chain of call edges.
struct Owner {
  IpaRef node;
  uint32_t proc;
  IpaRef scope;
  IpaRef last_call;
  uint32_t stmts, loops, branches, calls, iocalls, extra;
};

// Remembers at which statement a branch construct ends and how much it added to path_sum, so that
// visit can take the same amount off again.
struct PathEntry {
  uint32_t end;
  uint32_t cases;
};

// The walk state of one ipa_wlk.
struct WalkState {
  std::vector<Owner> owners;
  // iref and imod take variables that matter beyond the procedure: externals, dummies and
  // variables of the host. sref and smod take static locals. add_to keeps each free of duplicates.
  std::vector<uint32_t> iref, imod, sref, smod;
  // Call edges whose BLOCK_SIZE is filled in only when a procedure ends.
  std::vector<IpaRef> pending;
  std::vector<PathEntry> path;
  uint32_t path_sum = 0;
  int32_t nesting = 0;
  IpaRef node;
  // Cleared at ENTER and set by AddCGEdgeIO. If it is still zero at END, the node is marked as a
  // leaf.
  int call_flag = 0;
  // Nonzero only while the operand of an allocate, deallocate or nullify is handled, where a
  // reference through a pointer also modifies the pointer.
  int def_context = 0;
  HilProcDesc* io_desc = nullptr;
  // Position of the I/O argument being walked, used to look up its intent flags; -1 outside such a
  // call.
  int32_t io_pos = -1;
  // The statement behind the last outermost END, from which walk_unit starts again; zero ends the
  // walk.
  uint32_t restart = 0;
};
WalkState W;
// The block counter runs through the whole compilation.
uint32_t block_counter = 0;

// ---------------------------------------------------------------- HIL access

HilVariable* var(uint32_t d) {
  // Gives null for literals and other entries, so the helpers below can be called with any
  // dictionary index.
  HilDict* e = hilDict(d);
  return e && e->DictKind == DICT_KIND_VARIABLE ? reinterpret_cast<HilVariable*>(e) : nullptr;
}
HilDesc* desc_of(uint32_t d) {
  HilVariable* v = var(d);
  return v ? hilDesc(v->Descriptor) : nullptr;
}
// The kind is tested before the cast, so a null result covers both a missing descriptor and one of
// another kind.
HilProcDesc* proc_desc(uint32_t d) {
  HilDesc* x = desc_of(d);
  return x && x->DESC_KIND == DESC_KIND_PROCEDURE ? reinterpret_cast<HilProcDesc*>(x) : nullptr;
}
HilArrayDesc* array_desc(uint32_t d) {
  HilDesc* x = desc_of(d);
  return x && x->DESC_KIND == DESC_KIND_ARRAY ? reinterpret_cast<HilArrayDesc*>(x) : nullptr;
}
// Needs a text that exists, for there is no null test here. opcode, in contrast, answers OP_NOOP
// for a missing text.
uint32_t opnd(uint32_t t, int i) { return hilTxOpnds(hilText(t))[i]; }
uint32_t opcode(uint32_t t) {
  HilText* x = hilText(t);
  return x ? x->OpCode : (uint32_t)OP_NOOP;
}
const char* var_name(uint32_t d) {
  HilVariable* v = var(d);
  const char* n = v ? hilName(v->Name) : nullptr;
  return n ? n : "";
}
bool is_literal(uint32_t d) {
  HilDict* e = hilDict(d);
  return e && e->DictKind == DICT_KIND_LITERAL;
}
uint32_t dict_class(uint32_t d) {
  HilVariable* v = var(d);
  return v ? v->CLASS : (uint32_t)CLASS_LAST;
}
bool trace_on() { return hil_opt_bit(hilComP, hilopt::astitrace_ipa); }

Owner* cur_owner() { return W.owners.empty() ? nullptr : &W.owners.back(); }

uint8_t* rec(int type, IpaRef r) { return IpaRecord(IpaTable(ipa_cur_anchor, type), r); }
// Flags are only ever added to a node, and an absent node is ignored.
void node_flag(IpaRef n, uint32_t bits) {
  if (!n.none()) ipa_or32(rec(CG_NODE_TABLE, n), cgn::FLAGS, bits);
}

// Keeps the order of first insertion, which AddModRefList later reverses, and makes the size of
// the set the number of distinct variables.
void add_to(std::vector<uint32_t>& set, uint32_t d) {
  for (uint32_t x : set)
    if (x == d) return;
  set.push_back(d);
}

// ---------------------------------------------------------------- records

// The scope of v: the current owner's node when v belongs to the current
// procedure, else the owner's scope (the host's node).
IpaRef scope_of(uint32_t v) {
  Owner* o = cur_owner();
  // Without an open procedure the scope is an absent reference.
  if (!o) return IpaRef{};
  HilVariable* x = var(v);
  if (x && x->Owner == o->proc) return o->node;
  return o->scope;
}

// Allocates the descriptor and returns its reference in *out, but puts the shape flags on the ESD
// e. The caller stores the reference in the ESD.
void new_array_desc(IpaRef e, uint32_t v, IpaRef* out) {
  HilArrayDesc* d = array_desc(v);
  uint32_t r = d ? (uint32_t)(d->Rank > 0 ? d->Rank : 0) : 0;
  uint32_t flags = 0;
  if (d) {
    if (d->Flags & HD_IS_EXPLICIT_SHAPE) flags |= EXPLICIT_SHAPE_ARRAY;
    if (d->Flags & HD_IS_ASSUMED_SHAPE) flags |= ESD_ASSUMED_SHAPE;
    if (d->Flags & HD_IS_ASSUMED_SIZE) flags |= ESD_ASSUMED_SIZE;
    if (d->Flags & HD_IS_DEFERRED_SHAPE) flags |= ESD_DEFERRED_SHAPE;
  }
  // The cap keeps the descriptor inside one chunk, and check_records refuses any rank above the
  // same limit.
  if (r > (IPA_CHUNK_SIZE - 12) / 8) r = (IPA_CHUNK_SIZE - 12) / 8;
  uint8_t* p;
  *out = IpaNewSized(IPA_DESC_TABLE, DescSize(r), &p);
  ipa_put32(p, dsc::RANK, r);
  if (d && r > 0) {
    HilBoundItem* b = hilBoundItems(d);
    ipa_put32(p, dsc::LEN, b[r - 1].Multiplier);
    for (uint32_t i = 0; i < r; ++i) {
      int k1 = 0, k2 = 0;
      int32_t lo = b[i].LowerBound ? GetIntVal(HilTextId(b[i].LowerBound), &k1) : 0;
      int32_t hi = b[i].UpperBound ? GetIntVal(HilTextId(b[i].UpperBound), &k2) : 0;
      // A bound that is missing or not constant is stored as 0 and marks the whole array. For
      // bounds 1:10 and 1:N the pairs are 1,10 and 1,0, and the flag tells that the last 0 is not
      // a real bound.
      if (!k1 || !k2) flags |= UNKNOW_ARRAY_BOUND;
      ipa_put32(p, dsc::BOUNDS + 8 * i, k1 ? (uint32_t)lo : 0);
      ipa_put32(p, dsc::BOUNDS + 8 * i + 4, k2 ? (uint32_t)hi : 0);
    }
  }
  ipa_or32(rec(ESD_TABLE, e), esd::FLAGS, flags);
}

// With search set, an ESD already made for v in this scope is reused; with 0 a new one is always
// made. The name, descriptor and type name live in other tables and are tied in by reference.
IpaRef NewEsd(uint32_t v, int search, IpaRef* out) {
  IpaRef scope = scope_of(v);
  IpaRef r;
  if (search && FindEsdRecord(scope, v, &r)) {
    if (out) *out = r;
    return r;
  }
  uint8_t* e;
  r = IpaNewSized(ESD_TABLE, ESD_SIZE, &e);
  ipa_putref(e, esd::PROC, scope);
  ipa_put32(e, esd::IX, v);
  HilDict* d = hilDict(v);
  IpaRef name = IpaNewName(var_name(v));
  // The name was allocated in between, so the record is addressed afresh through its reference.
  e = rec(ESD_TABLE, r);
  ipa_putref(e, esd::NAME, name);
  if (d) {
    e[esd::TYPE] = d->DictType;
    ipa_put32(e, esd::BYTES, d->DictSize);
  }
  if (HilVariable* x = var(v)) ipa_put32(e, esd::OFFSET, x->Offset);
  // The value field can hold one thing only: the descriptor for an array, or else the type's name
  // for a scalar of derived type.
  if (d && d->DictRank > 0) {
    IpaRef dr;
    new_array_desc(r, v, &dr);
    e = rec(ESD_TABLE, r);
    ipa_putref(e, esd::VALUE, dr);
    ipa_or32(e, esd::FLAGS, ESD_ARRAY);
  } else if (d && d->DictType == DT_DERIVED_TYPE) {
    HilDesc* td = desc_of(v);
    // The type's name is reached through its first component, whose owner carries it, so an empty
    // component list leaves no name to record.
    if (td && td->DESC_KIND == DESC_KIND_TYPEDEF && reinterpret_cast<HilCountDesc*>(td)->Count > 0) {
      uint32_t first = hilTail(reinterpret_cast<HilCountDesc*>(td))[0];
      HilVariable* c = var(first);
      IpaRef tn = IpaNewName(c ? var_name(c->Owner) : "");
      e = rec(ESD_TABLE, r);
      ipa_putref(e, esd::VALUE, tn);
      ipa_or32(e, esd::FLAGS, ESD_STRUCT_NAME);
    }
  }
  if (out) *out = r;
  return r;
}

// For a component this makes the ESD of the outermost aggregate and those of all its members
// together, so that every member has its BASE set. Other variables, and members of an equivalence,
// go straight to NewEsd.
IpaRef GetEsd(uint32_t v, int search, IpaRef* out = nullptr) {
  HilVariable* x = var(v);
  if (x && (x->Flags & HV_IsComponent)) {
    IpaRef r;
    // The lookup happens whatever search says. Without it, asking for the same member twice would
    // build the aggregate's ESDs twice.
    if (FindEsdRecord(scope_of(v), v, &r)) {
      if (out) *out = r;
      return r;
    }
    uint32_t agg = v;
    // Climbs from nested components to the aggregate that is not itself a component. The limit of
    // 64 ends the climb should the owner links form a loop.
    for (int guard = 0; guard < 64; ++guard) {
      HilVariable* a = var(agg);
      if (!a || !(a->Flags & HV_IsComponent) || !a->Owner) break;
      agg = a->Owner;
    }
    HilVariable* a = var(agg);
    if (agg != v && a && a->h.DictType != DT_EQUIVALENCE) {
      IpaRef block = NewEsd(agg, 0, nullptr);
      ipa_or32(rec(ESD_TABLE, block), esd::FLAGS, ESD_COMMON_NAME);
      IpaRef result{};
      uint32_t m = a->CharLength;  // the aggregate's first member
      for (int guard = 0; m && guard < 100000; ++guard) {
        IpaRef mr = NewEsd(m, 0, nullptr);
        uint8_t* e = rec(ESD_TABLE, mr);
        ipa_or32(e, esd::FLAGS, ESD_VAR_IN_COMMON);
        ipa_putref(e, esd::BASE, block);
        if (m == v) result = mr;
        HilVariable* mv = var(m);
        m = mv ? mv->Next : 0;
      }
      // The loop covers direct members only, so a component nested deeper gets its ESD here.
      if (result.none()) result = NewEsd(v, 0, nullptr);
      if (out) *out = result;
      return result;
    }
  }
  return NewEsd(v, search, out);
}

// Pushes the procedure on the owner stack. An internal procedure is linked to its host, and the
// host is marked as failing the routine test because it contains another routine.
void new_owner(uint32_t p, IpaRef node) {
  Owner o{};
  o.node = node;
  o.proc = p;
  o.scope = node;
  HilProcDesc* d = proc_desc(p);
  if (d && (d->Flags & HP_IS_INTERNAL) && !W.owners.empty()) {
    // This refers into the vector, so the new owner may be pushed only after the last use of host:
    // growing the vector can move its elements.
    Owner& host = W.owners.back();
    o.scope = host.node;
    node_flag(node, IS_EMBEDDED_ROUTINE);
    node_flag(host.node, CONTAINS_EMBEDDED | FAILED_RTN_TEST);
    listing_printf(
        "NewOwner:FAILED_RTN_TEST set.  This routine cannot be inlined because it has embedded routines\n");
    IpaRef host_proc = ipa_getref(rec(CG_NODE_TABLE, host.node), cgn::PROC);
    ipa_putref(rec(CG_NODE_TABLE, node), cgn::HOST_PROC, host_proc);
  }
  W.owners.push_back(o);
}

// The entry record of a procedure descriptor; `search` looks the dummies'
// ESDs up first (alternate entries).
IpaRef new_entry(uint32_t s, uint32_t p, IpaRef entry_esd, int search) {
  HilProcDesc* d = proc_desc(p);
  uint32_t n = d ? d->NumArgs : 0;
  // Keeps the entry record inside one chunk; check_records applies the same limit.
  if (n > (IPA_CHUNK_SIZE - 20) / 4) n = (IPA_CHUNK_SIZE - 20) / 4;
  uint8_t* e;
  IpaRef r = IpaNewSized(PROC_ENTRY_TABLE, ProcEntrySize(n), &e);
  ipa_putref(e, pe::ESD, entry_esd);
  ipa_put32(e, pe::STMT, s);
  ipa_put32(e, pe::PARM_CNT, n);
  for (uint32_t i = 0; i < n; ++i) {
    HilProcArg a = hilArgList(d)[i];
    IpaRef pr = GetEsd(a.Argument, search);
    uint8_t* pe_ = rec(ESD_TABLE, pr);
    ipa_or32(pe_, esd::FLAGS, ESD_PARM);
    // Only the first entry marks dummies passed by value. An alternate entry searches and so
    // shares the ESDs that exist.
    if (!search && (a.Flags & HA_PASS_BY_VALUE)) ipa_or32(pe_, esd::FLAGS, ESD_PASS_BY_VALUE);
    // GetEsd has allocated in the meantime, so the entry is addressed again for each slot.
    ipa_putref(rec(PROC_ENTRY_TABLE, r), pe::PARMS + 4 * i, pr);
  }
  return r;
}

IpaRef AddNode(uint32_t s, uint32_t p) {
  uint8_t* n;
  IpaRef node = IpaNewSized(CG_NODE_TABLE, CG_NODE_SIZE, &n);
  // The unit must already be in the file, since the writer sets this offset. All procedures of a
  // unit share it, and ReadProcHil seeks to it later.
  ipa_put32(n, cgn::HIL_OFF, ipa_hil_off);
  // The owner is pushed before any ESD is made, because scope_of asks the top of the stack. An
  // internal procedure's own ESD thereby lands under its host's node.
  new_owner(p, node);
  IpaRef pe_ = GetEsd(p, 1);
  ipa_or32(rec(ESD_TABLE, pe_), esd::FLAGS, ESD_PROC_ENTRY);
  ipa_putref(rec(CG_NODE_TABLE, node), cgn::PROC, pe_);
  if (hil_opt_word_at(hilComP, hilopt::alias_std.offset) == 0) node_flag(node, XALIAS);
  if (strcmp(var_name(p), "main") == 0) node_flag(node, IS_MAIN_PROCEDURE);
  ipa_add32(rec(CG_NODE_TABLE, node), cgn::ENTRY_CNT, 1);
  IpaRef entry = new_entry(s, p, pe_, 0);
  ipa_putref(rec(CG_NODE_TABLE, node), cgn::FIRST_ENTRY, entry);
  if (trace_on()) listing_printf("AddNode:  di_index of node added is %d\n", p);
  return node;
}

// Appends an alternate entry to the end of the node's chain and marks the node as having several.
IpaRef AddEntryPoint(uint32_t s, uint32_t e, IpaRef node) {
  uint8_t* n = rec(CG_NODE_TABLE, node);
  IpaRef last = ipa_getref(n, cgn::FIRST_ENTRY);
  uint32_t count = ipa_get32(n, cgn::ENTRY_CNT);
  // The first entry is already in hand, so a node with three entries needs two steps to reach the
  // last one.
  for (uint32_t i = 1; i < count && !last.none(); ++i) {
    IpaRef next = ipa_getref(rec(PROC_ENTRY_TABLE, last), pe::NEXT);
    if (next.none()) break;
    last = next;
  }
  IpaRef ee = GetEsd(e, 1);
  ipa_or32(rec(ESD_TABLE, ee), esd::FLAGS, ESD_PROC_ENTRY);
  node_flag(node, HAS_MULTIPLE_ENTRY);
  ipa_add32(rec(CG_NODE_TABLE, node), cgn::ENTRY_CNT, 1);
  // Searching lets dummies that also occur in an earlier entry share one ESD, so a flag set on
  // such a dummy holds for both entries.
  IpaRef r = new_entry(s, e, ee, 1);
  if (!last.none()) ipa_putref(rec(PROC_ENTRY_TABLE, last), pe::NEXT, r);
  return r;
}

// Records that the call must not be inlined and writes the reason to the listing. Both numbers are
// always passed; a format that uses only one ignores the other.
void inline_off(uint8_t* edge, const char* fmt, uint32_t a, uint32_t b = 0) {
  ipa_or32(edge, cge::FLAGS, HAS_INLINE_OFF);
  listing_printf(fmt, a, b);
}
// Looks the edge up again at each use, so no pointer to it is held while other records are
// allocated. It relies on a local called er.
#define EDGE() rec(CG_EDGE_TABLE, er)

bool is_unsigned_or_logical(uint32_t t) {
  // Both range tests rely on the type codes of each family being consecutive.
  return (t >= DT_UNSIGNED_BYTE_INTEGER && t <= DT_UNSIGNED_LONG_INTEGER) || (t >= DT_BYTE_LOGICAL && t <= DT_LONG_LOGICAL);
}

// The raw value of a literal argument.
void arg_literal_value(IpaRef ar, uint32_t value_text) {
  // Fills the slot only for unsigned, logical and real literals. Signed integers are covered by
  // the CONST field that the caller sets.
  if (opcode(value_text) != OP_R_VAL) return;
  uint32_t d = opnd(value_text, 0);
  if (!is_literal(d)) return;
  auto* l = reinterpret_cast<HilLiteral*>(hilDict(d));
  const uint8_t* b = hilLitValue(l);
  uint8_t* a = rec(ARG_TABLE, ar);
  uint32_t t = l->h.DictType;
  if (is_unsigned_or_logical(t)) {
    uint32_t n = l->h.DictSize, v = 0;
    // Two bytes are combined with the low one first, so 0x34 0x12 gives 0x1234.
    if (n == 1) v = b[0];
    else if (n == 2) v = uint32_t(b[0] | b[1] << 8);
    else if (n >= 4) memcpy(&v, b, 4);
    ipa_put32(a, arg::UVALUE, v);
  } else if (t == DT_SHORT_FLOAT) {
    float f;
    memcpy(&f, b, 4);
    // A single-precision value is widened, so RVALUE always holds a double whatever the literal's
    // type.
    ipa_putdouble(a, arg::RVALUE, f);
  } else if (t == DT_LONG_FLOAT) {
    double x;
    memcpy(&x, b, 8);
    ipa_putdouble(a, arg::RVALUE, x);
  }
}

// Records one call: the edge with its position, its destination ESD and its place in the caller's
// chain, then one argument record for each actual. Each obstacle to inlining sets the same flag
// and lists its own reason, and the record is completed all the same.
IpaRef AddCGEdgeIO(uint32_t caller, uint32_t callee, uint32_t t, uint32_t s) {
  W.call_flag = 1;
  uint8_t* e;
  IpaRef er = IpaNewSized(CG_EDGE_TABLE, CG_EDGE_SIZE, &e);
  ipa_put32(e, cge::C_ST, s);
  ipa_put32(e, cge::C_TX, t);
  // Position and weight are taken at the moment of the call: path_sum adds up the cases of the
  // branches open here, and nesting counts the open loops.
  ipa_put32(e, cge::PATH, W.path_sum);
  ipa_put32(e, cge::NESTING, (uint32_t)W.nesting);
  IpaRef dest = GetEsd(callee, 1);
  ipa_or32(rec(ESD_TABLE, dest), esd::FLAGS, ESD_PROC_ENTRY);
  ipa_putref(EDGE(), cge::DEST, dest);
  HilVariable* ce = var(callee);
  HilVariable* cr = var(caller);
  bool internal_call = false;
  // A dummy is tested first, because it may have an owner as well and would otherwise pass for an
  // internal routine.
  if (ce && ce->CLASS == CLASS_DUMMY_ARG) {
    ipa_or32(EDGE(), cge::FLAGS, CALLED_IS_PROC_PARM);
    inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call due to procedure parameter\n", t);
  } else if (ce && ce->Owner) {
    internal_call = true;
    ipa_or32(EDGE(), cge::FLAGS, CALLED_IS_INTERNAL);
    inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call to an internal routine\n", t);
  }
  if (cr && cr->Owner && cr->CLASS != CLASS_DUMMY_ARG)
    inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call from an internal routine\n", t);
  Owner* o = cur_owner();
  if (o) {
    ipa_putref(EDGE(), cge::SOURCE, ipa_getref(rec(CG_NODE_TABLE, o->node), cgn::PROC));
    // Edges are chained in the order of the calls: the first hangs on the node, each later one on
    // its predecessor.
    if (!o->last_call.none())
      ipa_putref(rec(CG_EDGE_TABLE, o->last_call), cge::NEXT, er);
    else
      ipa_putref(rec(CG_NODE_TABLE, o->node), cgn::FIRST_CALL, er);
    o->last_call = er;
  }
  // Operand 3 of a call is the number of arguments, and the arguments start at operand 4.
  uint32_t n = opnd(t, 3);
  if (hilText(t)->TxResultRank > 0)
    inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call with rank > 0\n", t);
  // The argument records of a call lie together in one chunk, which holds
  // 128 of them.  A call with more keeps its first 128, is never inlined,
  // and the walk goes on.
  uint32_t kept = n;
  if (ARG_SIZE * n > IPA_CHUNK_SIZE) {
    kept = IPA_CHUNK_SIZE / ARG_SIZE;
    inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call with %d arguments, more than fit one ARG_IO segment\n",
               t, n);
  }
  IPA_TABLE_ANCHOR* at = IpaTable(ipa_cur_anchor, ARG_TABLE);
  // Room for all arguments is secured up front, since a reader finds them from FIRST_ARG and the
  // count alone. With 32-byte records five arguments need 160 bytes, so 96 free bytes lead to a
  // new chunk. Nothing in the loop below allocates other argument records.
  if (kept > 0 && (at->chunk_count == 0 || at->free_bytes < (int32_t)(ARG_SIZE * kept))) IpaNewChunk(at, ARG_TABLE);
  ipa_put32(EDGE(), cge::ARG_CNT, kept);
  for (uint32_t i = 0; i < kept; ++i) {
    uint32_t ai = opnd(t, 4 + (int)i);
    uint8_t* a;
    IpaRef ar = IpaNewSized(ARG_TABLE, ARG_SIZE, &a);
    if (i == 0) ipa_putref(EDGE(), cge::FIRST_ARG, ar);
    HilText* atx = hilText(ai);
    // The record stays in place with no flags, so the count and the positions of the other
    // arguments still agree.
    if (!atx) continue;
    a[arg::TYPE] = atx->TxResultType;
    uint32_t x = ai;
    uint32_t aflags = 0;
    // The substring is peeled off and the string below it is examined. The flag also keeps the
    // array and scalar marks further down from being set.
    if (opcode(x) == OP_L_SUBSTRING) {
      x = opnd(x, 0);
      aflags |= IS_L_SUBSTRING;
    }
    uint32_t op = opcode(x);
    // Everything that is not a variable reference is handled here as a value, either an expression
    // or a temporary that wraps one.
    if (op != OP_L_VAL && op != OP_L_SUBSCRIPT && op != OP_L_INDIRECT) {
      uint32_t value = op == OP_L_TEMP ? opnd(x, 0) : x;
      int known = 0;
      int32_t c = value ? GetIntVal(HilTextId(value), &known) : 0;
      a = rec(ARG_TABLE, ar);
      HilText* xt = hilText(x);
      HilDict* lit = opcode(value) == OP_R_VAL ? hilDict(opnd(value, 0)) : nullptr;
      // A real literal counts as a constant only if its own type is that of the argument, because
      // no conversion is applied to the stored value.
      bool real_literal = lit && lit->DictKind == DICT_KIND_LITERAL && (lit->DictType == DT_SHORT_FLOAT || lit->DictType == DT_LONG_FLOAT) &&
                          lit->DictType == atx->TxResultType;
      if (known) {
        ipa_put32(a, arg::CONST, (uint32_t)c);
        aflags |= IS_CONST;
      } else if (real_literal) {
        // A real literal is a constant actual too; its value is in its slot.
        aflags |= IS_CONST;
      } else {
        // When the value is unknown, the field holds the rank of the expression instead; IS_CONST
        // tells the two apart.
        ipa_put32(a, arg::CONST, (uint32_t)(int32_t)(xt ? xt->TxResultRank : 0));
      }
      // The field carries the result type in the offset half. HAS_ESD stays clear, so
      // check_records does not follow it as a reference.
      ipa_putref(a, arg::ESD, IpaRef{0, uint16_t(atx->TxResultType)});
      ipa_or32(a, arg::FLAGS, aflags);
      arg_literal_value(ar, value);
      if (xt && xt->TxResultRank > 0)
        inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call siteexpression whose rank>0\n", t);
      // A character value keeps the call open to inlining only when it is a plain literal.
      if (atx->TxResultType == DT_FORTRAN_CHARACTER) {
        if (opcode(value) != OP_R_VAL)
          inline_off(EDGE(),
                     "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call site L_TEMP whose OPND_1 is not a R_VAL\n", t);
        else if (!is_literal(opnd(value, 0)))
          inline_off(EDGE(),
                     "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call site CHAR expr whose OPND_1 is an R_VAL but "
                     "not a DI_LITERAL>0\n",
                     t);
      }
      continue;
    }
    uint32_t v = opnd(x, 0);
    if (op == OP_L_INDIRECT) inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is OP_L_INDIRECT\n", ai);
    HilDict* vd = hilDict(v);
    HilVariable* vv = var(v);
    if (vd && (vd->DictType == DT_POINTER || vd->DictType == DT_DERIVED_TYPE))
      inline_off(EDGE(),
                 "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a actual with type DT_POINTER || DT_DERIVED_TYPE\n", ai);
    else if (vv && vv->HostRTD && hilDict(vv->HostRTD) && hilDict(vv->HostRTD)->DictType == DT_POINTER)
      inline_off(EDGE(), "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is an actual pointr array\n", ai);
    IpaRef ae = GetEsd(v, 1);
    aflags |= HAS_ESD;
    // An array is marked by how it is passed, as an element or whole, and one reached through an
    // indirection gets neither mark. A variable of rank zero is marked scalar.
    if (!(aflags & IS_L_SUBSTRING)) {
      if (vd && vd->DictRank > 0)
        aflags |= op == OP_L_SUBSCRIPT ? (uint32_t)IS_ARRAY_LSUB : op == OP_L_VAL ? (uint32_t)IS_ARRAY_LVAL : 0u;
      else
        aflags |= IS_SCALAR_LVAL;
    }
    uint32_t cls = dict_class(v);
    if (cls == CLASS_DUMMY_ARG) aflags |= IS_PARM;
    // An automatic variable counts as global when an internal routine is called, since that
    // routine can reach its host's variables directly.
    if (cls == CLASS_EXT_DEF || cls == CLASS_EXT_MDEF || cls == CLASS_EXT_REF || (cls == CLASS_AUTO && internal_call))
      aflags |= IS_GLOBAL;
    // The actual is itself a procedure, so its ESD and the edge are marked too; a nonzero function
    // code means an intrinsic.
    if (HilProcDesc* pd = proc_desc(v)) {
      aflags |= IS_PROC_ENTRY;
      if (pd->FunctionCode) aflags |= IS_INTRINSIC_ENTRY;
      ipa_or32(rec(ESD_TABLE, ae), esd::FLAGS, ESD_PROC_ENTRY);
      ipa_or32(EDGE(), cge::FLAGS, ACTUAL_IS_PROC_ENTRY);
    }
    if (op == OP_L_SUBSCRIPT) {
      uint32_t k = opnd(x, 3);
      for (uint32_t j = 0; j < k; ++j) {
        uint32_t sub = opnd(x, 4 + (int)j);
        if (opcode(sub) == OP_SECTION) {
          aflags |= IS_ARRAY_SECTION;
          inline_off(EDGE(),
                     "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call with actual T.%d which is passed as an "
                     "OP_SECTION\n",
                     t, sub);
          // One such subscript is enough, so the search ends and the reason is listed once.
          break;
        }
        HilText* st = hilText(sub);
        if (st && st->TxResultRank > 0) {
          inline_off(EDGE(),
                     "AddCGEdgeIO: HAS_INLINE_OFF is set. T.%d is a call with actual T.%d whose subscript is of rank "
                     ">0\n",
                     t, sub);
          break;
        }
      }
    }
    a = rec(ARG_TABLE, ar);
    ipa_putref(a, arg::ESD, ae);
    ipa_or32(a, arg::FLAGS, aflags);
  }
  // The block size is not known yet; end_procedure fills it in.
  W.pending.push_back(er);
  if (trace_on()) listing_printf("AddEdge:  di_indexies of edge is  (src) %d  (dest ) %d\n", caller, callee);
  return er;
}
#undef EDGE

// Turns a set into a linked list on the current node. The kind is 0 for iref, 1 for imod, 2 for
// sref and 3 for smod, and selects the count and first-item fields below. An empty set stores a
// zero count and an absent first item.
void AddModRefList(const std::vector<uint32_t>& set, int kind) {
  Owner* o = cur_owner();
  if (!o) return;
  IpaRef first{}, prev{};
  // The set is read from the back and each record goes to the end of the list, so the set a, b, c
  // becomes the list c, b, a. The decrement inside the test lets an unsigned index stop at zero.
  for (size_t i = set.size(); i-- > 0;) {
    uint8_t* m;
    IpaRef r = IpaNewSized(MOD_REF_TABLE, MOD_REF_SIZE, &m);
    // The first two kinds store a reference to an ESD, the static ones the plain dictionary index.
    if (kind <= 1)
      ipa_putref(rec(MOD_REF_TABLE, r), mr::ITEM, GetEsd(set[i], 1));
    else
      ipa_put32(m, mr::ITEM, set[i]);
    if (prev.none())
      first = r;
    else
      ipa_putref(rec(MOD_REF_TABLE, prev), mr::NEXT, r);
    prev = r;
  }
  static const uint32_t count_at[] = {cgn::IREF_CNT, cgn::IMOD_CNT, cgn::SREF_CNT, cgn::SMOD_CNT};
  static const uint32_t first_at[] = {cgn::IREF, cgn::IMOD, cgn::SREF, cgn::SMOD};
  uint8_t* n = rec(CG_NODE_TABLE, o->node);
  ipa_put32(n, count_at[kind], (uint32_t)set.size());
  ipa_putref(n, first_at[kind], first);
}

// ---------------------------------------------------------------- walk

void new_sets() {
  W.iref.clear();
  W.imod.clear();
  W.sref.clear();
  W.smod.clear();
}

void SetPendingBlockSize() {
  // All edges queued since the last END get the same number. block_counter is not reset for each
  // procedure, so this is a running total.
  for (IpaRef r : W.pending) ipa_put32(rec(CG_EDGE_TABLE, r), cge::BLOCK_SIZE, block_counter);
  W.pending.clear();
}

// True for an automatic or static variable that the current internal procedure uses but does not
// own.
bool host_variable(uint32_t v) {
  Owner* o = cur_owner();
  HilVariable* x = var(v);
  if (!o || !x || !x->Owner) return false;
  if (!(ipa_get32(rec(CG_NODE_TABLE, o->node), cgn::FLAGS) & IS_EMBEDDED_ROUTINE)) return false;
  if (x->Owner == o->proc) return false;
  return x->CLASS == CLASS_AUTO || x->CLASS == CLASS_STATIC;
}

// The dummy argument whose storage a component lies in (through nested
// structures), or 0.
uint32_t dummy_of_component(uint32_t v) {
  uint32_t agg = v;
  for (int guard = 0; guard < 64; ++guard) {
    HilVariable* a = var(agg);
    if (!a || !(a->Flags & HV_IsComponent) || !a->Owner) break;
    agg = a->Owner;
  }
  HilVariable* a = var(agg);
  // The outermost aggregate must be a dummy other than v itself, so a plain dummy gives 0. That
  // ends the recursion in AddUseElm and AddModElm.
  return agg != v && a && a->CLASS == CLASS_DUMMY_ARG && !(a->Flags & HV_IsComponent) ? agg : 0;
}

void AddModElm(uint32_t v, uint32_t);

// The flag bits tell where the use stands: 0x1 loop control, 0x2 a controlling expression, 0x4 an
// argument of a call, 0x8 a subscript. On a dummy they become ESD flags, and when several are set
// the lowest in that order wins.
void AddUseElm(uint32_t op, uint32_t v, uint32_t flags) {
  HilVariable* x = var(v);
  if (!x) return;  // literals and other entries
  // A component of a dummy structure is part of the formal: reading it
  // reads the formal.  Passed on to another procedure it may be changed
  // there too (that formal's summary is bound to the component, not to
  // this procedure's formal).
  if (uint32_t d = dummy_of_component(v)) {
    AddUseElm(OP_R_VAL, d, 0);
    if ((flags & 0x4) && op == OP_L_VAL) AddModElm(d, 0);
  }
  if (!x->Owner && (x->Flags & HV_IsCompilerTemp)) return;
  // A variable handed over by reference is not yet a use here. The call edge records it, and what
  // the callee does with it decides.
  bool passed = (flags & 0x4) && op == OP_L_VAL;
  if (x->CLASS == CLASS_STATIC && x->Owner && !passed) add_to(W.sref, v);
  if (host_variable(v)) {
    if (trace_on()) listing_printf("AddUseElm:The di index of element set is %d\n", v);
    add_to(W.iref, v);
    // The ESD is made now, under the host's scope that scope_of picks for a variable not owned by
    // this procedure.
    GetEsd(v, 1);
    return;
  }
  uint32_t c = x->CLASS;
  if (c == CLASS_EXT_DEF || c == CLASS_EXT_MDEF || c == CLASS_EXT_REF || c == CLASS_DUMMY_ARG) {
    if (passed) return;
    add_to(W.iref, v);
    if (trace_on()) listing_printf("AddUseElm:The di index of element used is %d\n", v);
    IpaRef e = GetEsd(v, 1);
    if (c == CLASS_DUMMY_ARG) {
      uint32_t bit = (flags & 0x1)   ? (uint32_t)ESD_PARM_LOOP_CNTL
                     : (flags & 0x2) ? (uint32_t)ESD_PARM_CNTL_DEPEND
                     : (flags & 0x8) ? (uint32_t)ESD_PARM_IN_SUBSCRPT
                                     : 0u;
      if (bit) ipa_or32(rec(ESD_TABLE, e), esd::FLAGS, bit);
    }
    return;
  }
  // A local is invisible outside, so it enters no interprocedural list; it only needs an ESD when
  // it is an actual argument.
  if ((c == CLASS_AUTO || c == CLASS_STATIC) && passed) GetEsd(v, 1);
}

// Counterpart of AddUseElm for definitions: static locals go to smod, and externals, dummies and
// host variables to imod. A static variable of the host goes to both.
void AddModElm(uint32_t v, uint32_t) {
  HilVariable* x = var(v);
  if (!x) return;
  // Changing a component of a dummy structure changes the dummy, so both are recorded.
  if (uint32_t d = dummy_of_component(v)) AddModElm(d, 0);
  if (!x->Owner && (x->Flags & HV_IsCompilerTemp)) return;
  if (x->CLASS == CLASS_STATIC && x->Owner) add_to(W.smod, v);
  uint32_t c = x->CLASS;
  if (host_variable(v) || c == CLASS_EXT_DEF || c == CLASS_EXT_MDEF || c == CLASS_EXT_REF || c == CLASS_DUMMY_ARG) {
    if (trace_on()) listing_printf("AddModElm:The di index of element set is %d\n", v);
    add_to(W.imod, v);
    GetEsd(v, 1);
  }
}

void TextTraverse(uint32_t t, uint32_t s, uint32_t flags);

bool dummy_array(uint32_t v) {
  HilVariable* x = var(v);
  return x && x->Descriptor && x->CLASS == CLASS_DUMMY_ARG && array_desc(v);
}

// Marks the innermost open procedure and lists the reason. The walk itself continues, so the use
// and modification lists are still completed.
void failed_rtn(const char* fmt, uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  if (Owner* o = cur_owner()) node_flag(o->node, FAILED_RTN_TEST);
  listing_printf(fmt, a, b, c);
}

void BuildUses(uint32_t t, uint32_t op, uint32_t s, uint32_t flags) {
  switch (op) {
    case OP_IMMEDIATE: return;
    case OP_L_VAL:
    case OP_R_VAL: {
      uint32_t v = opnd(t, 0);
      // Naming a dummy array without subscripts is a use of the whole array and fails the routine,
      // except when it is passed on by reference in a call.
      if (dummy_array(v)) {
        if (op == OP_R_VAL)
          failed_rtn("BuildUses:FAILED_RTN_TEST Set.  T.%d is a OP_R_VAL which is an array section use\n", t);
        else if (!(flags & 0x4))
          failed_rtn("BuildUses:FAILED_RTN_TEST Set.  T.%d is a OP_L_VAL which is an array section use\n", t);
      }
      AddUseElm(op, v, flags);
      return;
    }
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT: {
      uint32_t v = opnd(t, 0), k = opnd(t, 3);
      // Subscripts are reads in their own right. The added 0x8 marks dummies in them, unless a
      // loop or control bit inherited from outside takes precedence.
      for (uint32_t j = 0; j < k; ++j) TextTraverse(opnd(t, 4 + (int)j), s, flags | 0x8);
      Owner* o = cur_owner();
      // Skipped once the flag is set, since another section would add nothing but a further
      // message.
      if (o && !(ipa_get32(rec(CG_NODE_TABLE, o->node), cgn::FLAGS) & FAILED_RTN_TEST)) {
        for (uint32_t j = 0; j < k; ++j) {
          uint32_t sub = opnd(t, 4 + (int)j);
          if (opcode(sub) == OP_SECTION && dict_class(v) == CLASS_DUMMY_ARG) {
            failed_rtn("BuildUses:FAILED_RTN_TEST Set.  T.%d is a OP_L/R_SUBSCRIPT which uses an array section T.%d "
                       "of a dummy arg D.%d\n",
                       t, sub, v);
            break;
          }
        }
      }
      [[fallthrough]];
    }
    case OP_L_INDIRECT:
    case OP_R_INDIRECT:
      // Subscripted and indirect references share this part: the address text in operand 1 is
      // walked first, then the variable itself is recorded.
      if (opnd(t, 1)) TextTraverse(opnd(t, 1), s, flags);
      AddUseElm(op, opnd(t, 0), flags);
      return;
    default: printf("Wrong opCode"); return;
  }
}

// Records what an assignment target defines. The base variable is a modification, while its
// subscripts, address and substring limits are only read and go through TextTraverse.
void BuildDefsFromLHS(uint32_t t, uint32_t parent, uint32_t s, uint32_t flags) {
  if (!t) return;
  uint32_t op = opcode(t);
  switch (op) {
    case OP_L_VAL: {
      uint32_t v = opnd(t, 0);
      AddModElm(v, flags);
      if (dummy_array(v) && !(flags & 0x4))
        failed_rtn("BuildDefsFromLHS:FAILED_RTN_TEST Set.  T.%d is a OP_L_VAL which is an array section use\n", t);
      return;
    }
    case OP_IMMEDIATE:
    case OP_R_VAL: return;
    case OP_L_SUBSCRIPT: {
      uint32_t k = opnd(t, 3);
      for (uint32_t j = 0; j < k; ++j) TextTraverse(opnd(t, 4 + (int)j), s, flags);
      [[fallthrough]];
    }
    case OP_L_INDIRECT:
      if (opnd(t, 1)) TextTraverse(opnd(t, 1), s, flags);
      AddModElm(opnd(t, 0), flags);
      return;
    case OP_R_SUBSCRIPT:
    case OP_R_INDIRECT:
      // Outside an allocate, deallocate or nullify these forms define nothing. Within one, the
      // pointer variable in operand 1 is what changes.
      if (W.def_context && opnd(t, 1) && opcode(opnd(t, 1)) == OP_R_VAL) AddModElm(opnd(opnd(t, 1), 0), flags);
      return;
    case OP_L_SUBSTRING:
      BuildDefsFromLHS(opnd(t, 0), t, s, flags);
      TextTraverse(opnd(t, 1), s, flags);
      TextTraverse(opnd(t, 2), s, flags);
      return;
    // A comma joins several targets, as in an allocation of more than one object, and each is
    // treated as defined.
    case OP_COMMA:
      BuildDefsFromLHS(opnd(t, 0), t, s, flags);
      BuildDefsFromLHS(opnd(t, 1), t, s, flags);
      return;
    default:
      (void)parent;
      printf("\nBuildDefsFromLHS: Illegal TxOpCode %d value in T.%d of S.%d\n", op, t, s);
      return;
  }
}

void walk_call(uint32_t t, uint32_t s, uint32_t flags) {
  uint32_t callee = opnd(t, 0);
  HilProcDesc* d = proc_desc(callee);
  bool io = d && (d->Flags & HP_IS_IO_ROUTINE);
  // An intrinsic subroutine (RANDOM_NUMBER, MVBITS, SYSTEM_CLOCK, ...) is
  // the run-time library's: no procedure of the program, so no call edge.
  bool builtin = d && ((d->Flags & HP_IS_BUILTIN) || d->FunctionCode);
  Owner* o = cur_owner();
  // The edge comes before the arguments are walked. AddUseElm passes over arguments given by
  // reference on the ground that an edge holds them.
  if (opcode(t) == OP_CALL && !io && !builtin && o) AddCGEdgeIO(o->proc, callee, t, s);
  o = cur_owner();
  if (o) {
    if (io)
      o->iocalls += 1;
    else
      o->calls += 1;
  }
  uint32_t n = opnd(t, 3);
  if (!io && (opcode(t) == OP_INTRINSIC || builtin)) {
    // An intrinsic reads its arguments, and an intrinsic subroutine may
    // define them: no edge passes them on, so the lists hold them here.
    for (uint32_t i = 0; i < n; ++i) {
      uint32_t a = opnd(t, 4 + (int)i);
      uint32_t op = opcode(a);
      // Only an intrinsic called as a subroutine may define its arguments; an intrinsic used as a
      // function just reads them.
      if (opcode(t) == OP_CALL && (op == OP_L_VAL || op == OP_L_SUBSCRIPT || op == OP_L_SUBSTRING || op == OP_L_INDIRECT))
        BuildDefsFromLHS(a, t, s, 0);
      // With flags of zero the argument does not count as passed on, so AddUseElm enters it in the
      // lists as an ordinary read.
      TextTraverse(a, s, 0);
    }
    return;
  }
  if (!io) {
    for (uint32_t i = 0; i < n; ++i) TextTraverse(opnd(t, 4 + (int)i), s, 0x4);
    return;
  }
  W.io_desc = d;
  uint32_t f = flags;
  for (uint32_t i = 0; i < n; ++i) {
    // Set again for every argument, because an I/O call nested in the previous one would have
    // cleared it on its way out.
    W.io_desc = d;
    W.io_pos = (int32_t)i;
    // Bit 0x10 makes TextTraverse consult the intent of this argument position.
    f |= 0x10;
    TextTraverse(opnd(t, 4 + (int)i), s, f);
  }
  W.io_desc = nullptr;
  W.io_pos = -1;
}

void TextTraverse(uint32_t t, uint32_t s, uint32_t flags) {
  // Absent operands are common, so callers pass them without a test.
  if (!t || !hilText(t)) return;
  if (trace_on()) PrtTextEntry(t, 0);
  uint32_t op = opcode(t);
  switch (op) {
    case OP_NOOP: return;
    case OP_IMMEDIATE:
    case OP_L_VAL:
    case OP_R_VAL:
    case OP_L_SUBSCRIPT:
    case OP_R_SUBSCRIPT:
    case OP_L_INDIRECT:
    case OP_R_INDIRECT:
      if ((flags & 0x10) && W.io_desc) {
        uint16_t af = 0;
        // The intents decide what is recorded: OUT defines, IN reads, and both do both. A position
        // beyond the declared arguments has no flags and so records nothing.
        if (W.io_pos >= 0 && (uint32_t)W.io_pos < W.io_desc->NumArgs) af = hilArgList(W.io_desc)[W.io_pos].Flags;
        if (af & HA_INTENT_OUT) BuildDefsFromLHS(t, 0, s, flags);
        if (!(af & HA_INTENT_IN)) return;
      }
      BuildUses(t, op, s, flags);
      return;
    case OP_L_TEMP: case OP_R_TEMP: case OP_ABS: case OP_NEG: case OP_ROUND: case OP_INV: case OP_NOT:
    case OP_CONV: case OP_PAREN:
      TextTraverse(opnd(t, 0), s, flags);
      return;
    case OP_L_SUBSTRING: case OP_R_SUBSTRING: case OP_CEXPR:
      for (int i = 0; i < 3; ++i) TextTraverse(opnd(t, i), s, flags);
      return;
    case OP_PTR_ASSIGN:
      if (Owner* o = cur_owner()) node_flag(o->node, HAS_POINTER_ASSIGN);
      [[fallthrough]];
    case OP_ASSIGN:
      // The right side is walked first, as its value is used before the target changes.
      TextTraverse(opnd(t, 1), s, flags);
      BuildDefsFromLHS(opnd(t, 0), t, s, flags);
      return;
    case OP_ALLOCATE:
    case OP_DEALLOCATE:
      // A plain variable in operand 1 is one the statement itself sets, so it is recorded as
      // modified in addition to the object.
      if (opnd(t, 1) && opcode(opnd(t, 1)) == OP_R_VAL) AddModElm(opnd(opnd(t, 1), 0), flags);
      [[fallthrough]];
    case OP_NULLIFY:
      // Switched on for this one target only; left on, later reads through pointers would be taken
      // for definitions.
      W.def_context = 1;
      if (Owner* o = cur_owner()) node_flag(o->node, HAS_POINTER_ASSIGN);
      BuildDefsFromLHS(opnd(t, 0), t, s, flags);
      W.def_context = 0;
      return;
    case OP_CALL:
    case OP_INTRINSIC: walk_call(t, s, flags); return;
    case OP_ADD: case OP_DIV: case OP_EXP: case OP_MAX: case OP_MIN: case OP_MOD: case OP_MUL: case OP_REM:
    case OP_SUB: case OP_ASL: case OP_ASR: case OP_LSL: case OP_LSR: case OP_AND: case OP_XOR: case OP_OR:
    case OP_EQ: case OP_NE: case OP_LT: case OP_GT: case OP_LE: case OP_GE: case OP_CAND: case OP_COR:
    case OP_COMMA: case OP_CONCAT:
      TextTraverse(opnd(t, 0), s, flags);
      TextTraverse(opnd(t, 1), s, flags);
      return;
    case OP_SECTION:
      for (int i : {1, 0, 2, 3}) TextTraverse(opnd(t, i), s, flags);
      return;
    case OP_IMPLIED_DO:
      for (int i = 1; i <= 4; ++i) TextTraverse(opnd(t, i), s, flags);
      return;
    case OP_CONSTRUCTOR: {
      // The element count is in operand 2 and the elements follow from operand 3.
      uint32_t n = opnd(t, 2);
      for (uint32_t i = 0; i < n; ++i) TextTraverse(opnd(t, 3 + (int)i), s, flags);
      return;
    }
    case OP_PALI: printf("\nOP_PALI of T.%i is for C only", (int)t); return;
    case OP_SAVE_STACK_STATUS:
    case OP_GET_STACK_STORAGE:
    case OP_RESTORE_STACK_STATUS: printf("\nOP code should not exist at this pahase."); return;
    default: printf("\nTextTraverse: Unknown OpCode %d in T.%d of S.%d\n", op, t, s); return;
  }
}

// Marks the dummies that a declaration's text uses (kind 1 character
// length, kind 2 array bound) on the node's parameter ESDs.
void mark_text(uint32_t t, int kind) {
  Owner* o = cur_owner();
  if (!o || !t) return;
  // TxPreorderNext takes no argument, so the position of the traversal is held elsewhere. The
  // dummies are therefore gathered first and handled once it has finished.
  std::vector<uint32_t> dummies;
  uint32_t slot = t;
  for (HilTextId x = TxPreorderFirst(&slot); x; x = TxPreorderNext()) {
    if (opcode(x.raw()) == OP_R_VAL && dict_class(opnd(x.raw(), 0)) == CLASS_DUMMY_ARG)
      dummies.push_back(opnd(x.raw(), 0));
  }
  // Looks through the parameters of all entries of the current procedure. A dummy that belongs to
  // another procedure matches none of them and is passed over.
  for (uint32_t v : dummies) {
    uint8_t* n = rec(CG_NODE_TABLE, o->node);
    IpaRef e = ipa_getref(n, cgn::FIRST_ENTRY);
    uint32_t count = ipa_get32(n, cgn::ENTRY_CNT);
    for (uint32_t i = 0; i < count && !e.none(); ++i) {
      uint8_t* en = rec(PROC_ENTRY_TABLE, e);
      uint32_t p = ipa_get32(en, pe::PARM_CNT);
      for (uint32_t j = 0; j < p; ++j) {
        IpaRef pr = ipa_getref(en, pe::PARMS + 4 * j);
        uint8_t* pe_ = rec(ESD_TABLE, pr);
        if (ipa_get32(pe_, esd::IX) == v) {
          ipa_or32(pe_, esd::FLAGS, kind == 1 ? ESD_PARM_IS_CHARLENG : ESD_PARM_ARRAY_BND);
          // The declaration reads the dummy on entry, so it also counts as a use.
          AddUseElm(OP_R_VAL, v, 0);
        }
      }
      e = ipa_getref(rec(PROC_ENTRY_TABLE, e), pe::NEXT);
    }
  }
}

// Completes the node of the innermost procedure: declarations first, then the lists, then the
// counters. The order matters, since mark_text can still add to iref and must come before the
// lists are written.
void end_procedure(uint32_t s) {
  Owner* o = cur_owner();
  if (!o) return;
  if (W.owners.size() > 1) {
    // Statements, loops and branches of an internal procedure count towards its host as well, but
    // calls and I/O calls do not.
    Owner& host = W.owners[W.owners.size() - 2];
    host.stmts += o->stmts;
    host.loops += o->loops;
    host.branches += o->branches;
    host.extra += o->extra;
  }
  ipa_put32(rec(CG_NODE_TABLE, o->node), cgn::LAST_ST, s);
  // Scans the whole dictionary of the unit, not just this procedure's part; mark_text sorts out
  // which dummies concern it.
  int32_t next = hilComP->Tables[HIL_TABLE_DI].NextIndex;
  for (int32_t d = 1; d < next; ++d) {
    HilVariable* x = var((uint32_t)d);
    if (!x) continue;
    if (x->h.DictType == DT_FORTRAN_CHARACTER && x->CharLength) mark_text(x->CharLength, 1);
    if (HilArrayDesc* ad = array_desc((uint32_t)d)) {
      HilBoundItem* b = hilBoundItems(ad);
      for (int i = 0; i < ad->Rank; ++i) {
        for (uint32_t bt : {b[i].LowerBound, b[i].UpperBound}) {
          int known = 0;
          if (bt) GetIntVal(HilTextId(bt), &known);
          // Only a bound that is not constant can depend on a dummy.
          if (bt && !known) mark_text(bt, 2);
        }
      }
    }
  }
  AddModRefList(W.iref, 0);
  AddModRefList(W.imod, 1);
  AddModRefList(W.sref, 2);
  AddModRefList(W.smod, 3);
  o = cur_owner();
  uint8_t* n = rec(CG_NODE_TABLE, o->node);
  if (!W.call_flag) ipa_or32(n, cgn::FLAGS, IS_LEAF_NODE);
  ipa_put32(n, cgn::STMTS, o->stmts);
  // A loop weighs as much as three branches, so two loops and four branches give 10.
  ipa_put32(n, cgn::COMPLEX, 3 * o->loops + o->branches);
  ipa_put32(n, cgn::CALL_CNT, o->calls);
  ipa_put32(n, cgn::IOCALL_CNT, o->iocalls);
  SetPendingBlockSize();
  // From here on o points to a removed entry and must not be used.
  W.owners.pop_back();
  auto* x = reinterpret_cast<HilExitStmt*>(hilStmt(s));
  auto* start = x ? reinterpret_cast<HilEnterStmt*>(hilStmt(x->StartStmt)) : nullptr;
  // After the last of the internal procedures the sets are cleared, so that their entries do not
  // turn up in what the host collects afterwards.
  if (start && start->h.STMT_KIND == STMT_KIND_ENTER && !start->SiblingProc &&
      (start->h.SRC_KIND == SRC_KIND_F_INTERNAL_SUBROUTINE || start->h.SRC_KIND == SRC_KIND_F_INTERNAL_FUNCTION))
    new_sets();
}

// DATA of a scalar in COMMON with a literal value.
void data_stmt(HilDataStmt* d) {
  HilInit* obj = hilInitEntry(d->ObjectList);
  HilInit* val = hilInitEntry(d->ValueList);
  // A statement whose first object or first value has another form is left without an entry, and
  // the same holds for each test below.
  if (!obj || !val || obj->INIT_KIND != INIT_KIND_OBJECT || obj->b != 0) return;
  if (val->INIT_KIND != INIT_KIND_VALUE && val->INIT_KIND != INIT_KIND_REP_VALUE) return;
  uint32_t v = obj->a;
  HilVariable* x = var(v);
  if (!x || x->h.DictRank != 0 || !(x->Flags & HV_IsComponent)) return;
  HilDict* owner = hilDict(x->Owner);
  if (!owner || owner->DictType != DT_COMMON) return;
  uint32_t vt = val->a;
  if (opcode(vt) != OP_R_VAL || !is_literal(opnd(vt, 0))) return;
  uint32_t t = x->h.DictType;
  bool ok = (t >= DT_BYTE_INTEGER && t <= DT_LONG_INTEGER) || (t >= DT_UNSIGNED_BYTE_INTEGER && t <= DT_UNSIGNED_LONG_INTEGER) ||
            (t >= DT_BYTE_LOGICAL && t <= DT_LONG_LOGICAL) || t == DT_SHORT_FLOAT || t == DT_LONG_FLOAT;
  if (!ok || !cur_owner()) return;
  // An initial value counts as a modification, so the variable is not taken for one that nobody
  // sets.
  add_to(W.imod, v);
  // v's ESD first: it makes the block's ESD and its members', which the
  // search then finds.
  IpaRef er = GetEsd(v, 1);
  IpaRef block = NewEsd(x->Owner, 1, nullptr);
  ipa_or32(rec(ESD_TABLE, block), esd::FLAGS, ESD_COMMON_NAME);
  uint8_t* e = rec(ESD_TABLE, er);
  ipa_putref(e, esd::BASE, block);
  ipa_put32(e, esd::OFFSET, x->Offset);
  // ESD_SCALAR_INIT tells readers that the value field holds the literal itself and not a
  // reference.
  ipa_or32(e, esd::FLAGS, ESD_SCALAR_INIT | ESD_VAR_IN_COMMON);
  auto* l = reinterpret_cast<HilLiteral*>(hilDict(opnd(vt, 0)));
  const uint8_t* b = hilLitValue(l);
  // The literal's own type decides how its bytes are read, not the variable's.
  switch (l->h.DictType) {
    // Signed types are extended with their sign and unsigned ones with zeros: the byte 0xFF
    // becomes -1 here and 255 below.
    case DT_BYTE_INTEGER: ipa_put32(e, esd::VALUE, (uint32_t)(int32_t)(int8_t)b[0]); break;
    case DT_SHORT_INTEGER: ipa_put32(e, esd::VALUE, (uint32_t)(int32_t)(int16_t)(b[0] | b[1] << 8)); break;
    case DT_UNSIGNED_BYTE_INTEGER:
    case DT_BYTE_LOGICAL: ipa_put32(e, esd::VALUE, b[0]); break;
    case DT_UNSIGNED_SHORT_INTEGER:
    case DT_SHORT_LOGICAL: ipa_put32(e, esd::VALUE, uint32_t(b[0] | b[1] << 8)); break;
    case DT_LONG_INTEGER:
    case DT_UNSIGNED_LONG_INTEGER:
    case DT_LONG_LOGICAL: {
      uint32_t w;
      memcpy(&w, b, 4);
      ipa_put32(e, esd::VALUE, w);
      break;
    }
    case DT_SHORT_FLOAT: {
      float f;
      memcpy(&f, b, 4);
      ipa_putdouble(e, esd::VALUE, f);
      break;
    }
    case DT_LONG_FLOAT: {
      double x8;
      memcpy(&x8, b, 8);
      ipa_putdouble(e, esd::VALUE, x8);
      break;
    }
    default: INTERNAL_CHECK_REPORT("unexpected data type"); break;
  }
}

// Called for each statement by StmtWalk. Returns 1 when no procedure is open after an EXIT, having
// stored where to resume, and 0 otherwise.
int visit(HilStmtId sid) {
  uint32_t s = sid.raw();
  HilStmt* st = hilStmt(s);
  if (!st) return 0;
  W.io_desc = nullptr;
  W.io_pos = -1;
  if (trace_on()) PrtStmtEntry(s, 0);
  // No statement carries a block-leader mark here: the counter counts.
  block_counter += 1;
  // The construct ends here, so its share comes off again. Within a three-case branch a call gets
  // a path of 3, and within a two-case branch nested in it 5.
  if (!W.path.empty() && W.path.back().end == s) {
    W.path_sum -= W.path.back().cases;
    W.path.pop_back();
  }
  Owner* o = cur_owner();
  switch (st->STMT_KIND) {
    case STMT_KIND_ENTER: {
      auto* e = reinterpret_cast<HilEnterStmt*>(st);
      W.call_flag = 0;
      uint32_t p = e->Name;
      HilProcDesc* d = proc_desc(p);
      if (!d) INTERNAL_CHECK_REPORT("Descriptor for function variable is undefined\n");
      bool entry = d && (d->Flags & HP_IS_ENTRY) &&
                   !((d->Flags & HP_IS_MAIN) && (d->Flags & HP_IS_SUBROUTINE) && (d->Flags & HP_IS_FUNCTION));
      // An alternate entry joins the open procedure's node. Without an open procedure it gets a
      // node of its own like any other.
      if (entry && o) {
        AddEntryPoint(s, p, o->node);
      } else {
        IpaRef node = AddNode(s, p);
        W.node = node;
        // A procedure without internal ones starts with empty sets here; for a host, end_procedure
        // clears them after the last internal one.
        if (!e->ChildProc) new_sets();
        if (d && (d->Flags & HP_IS_BLOCK_DATA)) {
          node_flag(node, IS_BLOCK_DATA);
          ipa_cur_anchor->block_data_cnt += 1;
        }
        if (hil_opt_bit(hilComP, hilopt::useprofile)) node_flag(node, USES_PROFILE);
      }
      // The owner is fetched again because AddNode has pushed a new one.
      if ((o = cur_owner())) o->stmts += 1;
      break;
    }
    case STMT_KIND_DATA:
      data_stmt(reinterpret_cast<HilDataStmt*>(st));
      break;
    case STMT_KIND_EVAL:
      if (o) o->stmts += 1;
      TextTraverse(reinterpret_cast<HilEvalStmt*>(st)->EvalExpr, s, 0);
      break;
    case STMT_KIND_EXIT: {
      auto* x = reinterpret_cast<HilExitStmt*>(st);
      if (o) o->stmts += 1;
      // An end of iteration with nothing after it closes the loop body, which undoes the increment
      // made at the loop statement.
      if (x->EXIT_KIND == EXIT_KIND_NEXT_ITER && !st->StNext) W.nesting -= 1;
      if (x->EndExpr && x->EXIT_KIND != EXIT_KIND_LEAVE_FLOW && x->EXIT_KIND != EXIT_KIND_CONTINUE_FLOW)
        TextTraverse(x->EndExpr, s, 0);
      if (x->EXIT_KIND == EXIT_KIND_END) end_procedure(s);
      // The outermost procedure is closed, so the walk is stopped and the next one starts from the
      // following statement.
      if (W.owners.empty()) {
        W.restart = st->StNext;
        return 1;
      }
      break;
    }
    case STMT_KIND_FLOW: {
      auto* f = reinterpret_cast<HilFlowStmt*>(st);
      if (o) {
        o->stmts += 1;
        o->branches += 1;
      }
      // The construct lasts until the statement after it, where the test at the top of visit
      // removes the entry.
      W.path.push_back({st->StNext, f->NbrOfCases});
      W.path_sum += f->NbrOfCases;
      TextTraverse(f->FlowExpr, s, 0x2);
      break;
    }
    case STMT_KIND_LABEL:
      if (o) o->stmts += 1;
      break;
    case STMT_KIND_LOOP: {
      auto* l = reinterpret_cast<HilLoopStmt*>(st);
      if (o) {
        o->stmts += 1;
        o->loops += 1;
      }
      W.nesting += 1;
      if (l->IndexVar) {
        // The index variable is both read and set by the loop, so it goes into both kinds of list.
        TextTraverse(l->IndexVar, s, 0);
        if (opcode(l->IndexVar) == OP_L_VAL) AddModElm(opnd(l->IndexVar, 0), 0);
      }
      for (uint32_t x : {l->InitialVal, l->FinalVal, l->StepVal, l->InitialExpr}) TextTraverse(x, s, 0x1);
      // Both bits are passed, but AddUseElm tests 0x1 first, so dummies in these expressions are
      // marked as loop control.
      for (uint32_t x : {l->WhileExpr, l->IncrExpr, l->UntilExpr}) TextTraverse(x, s, 0x3);
      break;
    }
    default: break;
  }
  return 0;
}

void walk_unit() {
  // Everything starts afresh for each unit except block_counter, which lies outside this state.
  W = WalkState{};
  W.restart = hilComP->FirstStmt;
  // The walk resumes after each outermost END; a unit whose statements do
  // not close their procedure still ends (the walk never visits a
  // statement twice).
  uint32_t last_restart = 0;
  while (W.restart != 0 && W.restart != last_restart) {
    last_restart = W.restart;
    uint32_t head = W.restart;
    W.restart = 0;
    StmtWalk(&head, HilStmtId(), visit, nullptr);
  }
  // Procedures left open by a unit without END exits get their lists.
  while (!W.owners.empty()) W.owners.pop_back();
  W.pending.clear();
}

// Holds the last unit ReadProcHil read, so that a host and its internal procedures, which share
// one unit, need not read it again.
struct ReadCache {
  uint32_t key = 0;
  HILCOM* unit = nullptr;
};
ReadCache read_cache;

}  // namespace

// Handles unit i of count. Unit 0 starts the file, later ones are appended, and the last also
// writes the tables. The unit is written before it is walked, because AddNode stores the offset
// that writing sets. Nonzero means failure.
int ipa_wlk(HILCOM* unit, FILE* file, int i, int count, ASTI_PARAMS* params) {
  IPA_FILE_ANCHOR* a = ipa_cur_anchor;
  if (params) {
    snprintf(a->filename, sizeof a->filename, "%s", params->ipa_file_name ? params->ipa_file_name : "");
    snprintf(a->srcname, sizeof a->srcname, "%s", params->source_name ? params->source_name : "");
  }
  const char* title;
  int rc;
  if (i == 0) {
    rc = IpaWriteFirstHil(unit, file, a->filename);
    title = "ipa_wlk point 1";
  } else {
    rc = IpaAppendHil(unit, file, a->filename);
    title = "ipa_wlk point 2";
  }
  if (rc) return rc;
  HILCOM* saved = hilComP;
  hilComP = unit;
  walk_unit();
  if (hil_opt_bit(unit, hilopt::astidump_ipa)) ipa_dump_file(a, title);
  hilComP = saved;
  // The tables gather the records of all units and stand behind the last one in the file, so they
  // can be written only now.
  if (i + 1 == count) rc = IpaWriteTables(file, a->filename, a);
  return rc;
}

int ipa_walk_unit(HILCOM* unit, ASTI_PARAMS* params, int position, int count, FILE* file) {
  return ipa_wlk(unit, file, position, count, params);
}

// Hands back its first argument, so collect_units returns its result through it unchanged.
int ipa_unit_hook(int first, int, int, int) { return first; }

namespace {

// The interprocedural collection of a compile step: every unit of the
// batch into one IPA file, under the collection's own anchor and lifetime.
int collect_units(ASTI_PARAMS* params, HILCOM** units, int32_t count) {
  ipa_unit_hook(0, 0, 0, count);
  // Has to precede the anchor, whose storage is taken from this lifetime and released with it in
  // one step at the end.
  ipa_lifetime = qrlCreateLifetime(1024, __FILE__, __LINE__);
  ipa_cur_anchor = NewIpaFileAnchor();
  std::string tmp;
  // Cleared so that a nonzero value after a failed open is known to come from the open.
  errno = 0;
  FILE* f = params->ipa_file_name ? IpaOpenOutput(params->ipa_file_name, &tmp) : nullptr;
  int result = 0;
  // A file system that cannot take the file (read-only, full, failing) is
  // the user's to mend: it is said so, naming the file, not reported as an
  // error of the compiler.
  auto io_failure = [&](const char* what, int err) {
    // Pending normal output goes out first, so that the message appears after it.
    fflush(stdout);
    fprintf(stderr, "Unable to %s the IPA file '%s': %s\n", what, params->ipa_file_name, strerror(err ? err : EIO));
  };
  auto internal = [](const char* text) { internal_check_report("astidrvr", __LINE__, "%s", text); };
  if (!f && params->ipa_file_name && errno != 0) {
    io_failure("create", errno);
    result = kIpaFileFailed;
  } else if (!f) {
    // Without a file there is nothing the walk could write into: the
    // collection is skipped and the compilation fails.
    internal("astidrvr: can not open ipa file");
    result = 1;
  } else {
    bool io_failed = false;
    for (int32_t i = 0; i < count && !io_failed; ++i) {
      hilComP = units[i];
      errno = 0;
      int rc = ipa_walk_unit(units[i], params, i, count, f);
      // The stream's error flag separates a failed write, which is the file system's doing, from a
      // failure inside the walk. The first ends the loop, while after the second the remaining
      // units are still processed.
      if (rc && ferror(f)) {
        io_failure("write", errno);
        io_failed = true;
        rc = kIpaFileFailed;
      } else if (rc) {
        internal("Non-zero return code from ipa_collection \n");
      }
      if (rc) result = rc;
    }
    // A file that could not be written whole does not replace the old one.
    errno = 0;
    // Called after failures too, since it closes the stream and removes the temporary file. Its
    // own failure is reported only if nothing went wrong earlier.
    if (IpaCloseOutput(f, params->ipa_file_name, tmp, result == 0) != 0 && result == 0) {
      io_failure("write", errno);
      result = kIpaFileFailed;
    }
  }
  qrlfreeLifetime(ipa_lifetime, 0, __FILE__, __LINE__);
  // The anchor went with the lifetime, so no pointer to it may remain.
  ipa_cur_anchor = nullptr;
  ipa_lifetime = 0;
  return ipa_unit_hook(result, 1, 0, count);
}

}  // namespace

void IpaRegisterOptServices() { OptRegisterIpaServices(OptIpaServices{collect_units, up_map_uses}); }

// Only forgets the unit and does not release it. It is needed whenever the remembered unit is
// about to go away, as ReadProcHil would otherwise hand out its address again.
void ipa_read_cache_clear() { read_cache = ReadCache{}; }

// Reads the unit that holds the node's procedure and stores it in *out. Returns 0 on success and
// nonzero when the file cannot be opened, positioned or read; *out and the cache then stay
// unchanged.
int ReadProcHil(const uint8_t* node_record, uint32_t node_key, uint32_t host_key, const char* path, int mode,
                HILCOM** out) {
  uint32_t flags = ipa_get32(node_record, cgn::FLAGS);
  // Only mode 2 looks in the cache. The unit is stored under the host's key, so a host matches by
  // its own key and an internal procedure by its host's. Both then get the same unit.
  if (mode == 2 && read_cache.unit) {
    if (((flags & CONTAINS_EMBEDDED) && read_cache.key == node_key) ||
        ((flags & IS_EMBEDDED_ROUTINE) && read_cache.key == host_key)) {
      *out = read_cache.unit;
      return 0;
    }
  }
  FILE* f = fopen(path, "rb");
  if (!f) return 1;
  int rc = 1;
  HILCOM* unit = nullptr;
  // Reading a unit does not make it the current one: callers keep theirs
  // (one that saved the current unit after this call and restored it after
  // releasing the unit read would have left a released unit current).
  HILCOM* current = hilComP;
  if (fseek(f, (long)ipa_get32(node_record, cgn::HIL_OFF), SEEK_SET) == 0) rc = hilGetStream(f, 0, &unit);
  hilComP = current;
  fclose(f);
  if (rc) return rc;
  *out = unit;
  read_cache.key = host_key;
  read_cache.unit = unit;
  return 0;
}
