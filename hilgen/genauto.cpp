// Automatic objects of an entry: before the first executable statement the
// variable lengths and the variable bounds of an entry's objects are
// evaluated once and its local automatic objects are allocated, in an order
// that respects what each bound uses of another object's length or shape.
#include <cstdio>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "hilgen/genunit.h"
#include "sema/entity.h"
#include "sema/intrin/inttable.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"
#include "support/trace.h"

namespace {

// NF_LEN and NF_SHAPE say which property of an object a node stands for; a dependency with neither
// bit is a use of the plain value. The sort in process compares just these two bits. NF_VALUE is
// set on each new node and NF_AVAIL once a node has been sorted, and both are read back by the
// trace output.
constexpr uint8_t NF_LEN = 1, NF_SHAPE = 2, NF_VALUE = 4, NF_AVAIL = 8;

// Either a property that an entry sets up for an object, or one use of such a property inside a
// bound. A node made for a use keeps its own deps empty, so the graph is two levels deep, and a
// use is tied to its provider by comparing entity and flags, not by pointer.
struct Node {
  EntityId e;
  uint8_t flags = 0;
  std::vector<Node*> deps;
};

// The nodes of one call; a deque keeps their addresses while it grows.
std::deque<Node> store;

// Per unit: the original length expression of each variable-length object
// and its one length variable, and the pointer shadow of each scalar object,
// so that every entry sets its lengths up from the original expressions and
// a scalar gets one shadow.
struct ObjectState {
  // HIL text of the length as it stood before the length variable replaced it in CharLength; 0
  // means not saved yet.
  uint32_t original_length = 0;
  uint32_t length_var = 0;
  // Stays 0 until an entry first allocates the scalar; the same number is then also stored in the
  // object's hil_dict.
  uint32_t pointer = 0;
};
// Keyed by entity number. References into an unordered_map survive later insertions, which is what
// lets the functions below hold an ObjectState while other objects are added.
std::unordered_map<int32_t, ObjectState> objects;

bool tracing() { return is_debug_keyword("auto", file_options.fe_debug_list.value); }

// The node lives in store, so its pointer is good until the next store.clear(); genauto_entry
// clears at its start and at its end, and no node may be kept beyond that.
Node* new_node(EntityId e, uint8_t flags) {
  store.emplace_back();
  Node* n = &store.back();
  n->e = e;
  n->flags = flags | NF_VALUE;
  return n;
}

// The recursion ends after one step because dependency nodes have no deps of their own. An array A
// whose bound uses N prints as A(12).shape.value[N(7).value[]], the numbers being the entity
// numbers.
void print_node(const Node* n) {
  listing_printf("%s(%d)", entity_name_text(n->e), n->e.v);
  if (n->flags & NF_LEN) listing_printf(".len");
  if (n->flags & NF_SHAPE) listing_printf(".shape");
  if (n->flags & NF_VALUE) listing_printf(".value");
  if (n->flags & NF_AVAIL) listing_printf(".avail");
  listing_printf("[");
  for (size_t i = 0; i < n->deps.size(); ++i) {
    if (i) listing_printf(", ");
    print_node(n->deps[i]);
  }
  listing_printf("]");
}

void print_list(const std::vector<Node*>& l) {
  for (const Node* n : l) {
    listing_printf("autoobj ");
    print_node(n);
    listing_printf("\n");
  }
}

// Gives the table name of the intrinsic a reference calls, or an empty string when there is no
// symbol, the symbol is no procedure or it has no intrinsic id. A user's own function that happens
// to be called LEN, having no such id, is thus treated by deps like an ordinary function.
const char* intrinsic_of(int32_t fref) {
  EntityId p = ast_symref(fref);
  if (!p) return "";
  int k = entity_kind(p);
  if (k != FUNCTION_KIND && k != EXTERNAL_KIND && k != SUBROUTINE_KIND) return "";
  int32_t id = sym_word(p, proc_f::intrin_id);
  if (!id) return "";
  const intrinsic_row& r = intrinsic_row_entry(intrinsic_row_of(id));
  return r.name >= 0 ? intrinsic_name_table[r.name] : "";
}

// Walks the expression x and appends to d one new node for each use of a variable, so a variable
// used twice appears twice. wl and ws say whether the enclosing inquiry needs the length or the
// shape of what is found; with both false the value itself is needed.
void deps(int32_t x, std::vector<Node*>& d, bool wl, bool ws) {
  if (!x) return;
  int32_t k = ast_kind(x);
  // These four kinds are kept away from ast_symref; the cases below read operands from their low
  // cells, for instance cell 1 of a triplet.
  bool has_symbol = k != AST_SUBSCRIPT_TRIPLET && k != AST_KEYWORD && k != AST_VAL_ARG && k != AST_REF_ARG;
  if (has_symbol) {
    EntityId s = ast_symref(x);
    // A constant depends on nothing, so the walk stops here. The substring exception goes on,
    // since a substring of a constant can still have variables in its bounds.
    if (s && entity_kind(s) == LITERAL_KIND && !(k == AST_SUBSTRING && ast_type_kind(x) == 1281)) return;
  }
  auto each = [&](int32_t list, bool l, bool s) { ast_list_walk(list, [&](int32_t e) { deps(e, d, l, s); }); };
  switch (k) {
    case AST_NAME: {
      EntityId s = ast_symref(x);
      if (s && entity_kind(s) == VARIABLE_KIND)
        d.push_back(new_node(s, static_cast<uint8_t>((wl ? NF_LEN : 0) | (ws ? NF_SHAPE : 0))));
      break;
    }
    case AST_PARENTHESIZED_EXPR: deps(ast_f(x, 3), d, wl, ws); break;
    case AST_UNARY_OP: deps(ast_f(x, AF_operation_ast_left_expr), d, wl, ws); break;
    case AST_BINARY_OP:
      deps(ast_f(x, AF_operation_ast_left_expr), d, wl, ws);
      deps(ast_f(x, AF_operation_ast_right_expr), d, wl, ws);
      break;
    case AST_COMPLEX_LITERAL: deps(ast_f(x, 3), d, wl, ws); deps(ast_f(x, 4), d, wl, ws); break;
    case AST_SUBSTRING: deps(ast_f(x, 3), d, wl, ws); deps(ast_f(x, 4), d, wl, ws); break;
    case AST_SUBSCRIPT_TRIPLET: deps(ast_f(x, 1), d, wl, ws); deps(ast_f(x, 2), d, wl, ws); deps(ast_f(x, 3), d, wl, ws); break;
    case AST_DATA_REF: deps(ast_f(x, 3), d, wl, ws); deps(ast_f(x, 4), d, wl, ws); break;
    case AST_SUBSCRIPTED_REF: deps(ast_f(x, 3), d, wl, ws); each(ast_f(x, 4), wl, ws); break;
    case AST_STRUCTURE_CONSTRUCTOR: deps(ast_f(x, 3), d, wl, ws); each(ast_f(x, 4), wl, ws); break;
    case AST_ARRAY_CONSTRUCTOR: each(ast_f(x, 3), wl, ws); break;
    case AST_IMPLIED_DO:
      deps(ast_f(x, AF_implied_do_ast_name), d, wl, ws);
      each(ast_f(x, AF_implied_do_ast_object_or_value_list), wl, ws);
      deps(ast_f(x, AF_implied_do_ast_start_expr), d, wl, ws);
      deps(ast_f(x, AF_implied_do_ast_end_expr), d, wl, ws);
      deps(ast_f(x, AF_implied_do_ast_step_expr), d, wl, ws);
      break;
    case AST_KEYWORD: deps(ast_f(x, 2), d, wl, ws); break;
    case AST_VAL_ARG:
    case AST_REF_ARG: deps(ast_f(x, 1), d, wl, ws); break;
    // An inquiry function changes what is needed from its argument: LEN(S) needs the length of S
    // and SIZE(A) the shape of A, but the value of neither. The flags passed down are therefore
    // set afresh here and not inherited from the caller.
    case AST_FUNCTION_REF: {
      std::string n = intrinsic_of(x);
      for (char& c : n) c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
      std::vector<int32_t> args;
      ast_list_walk(ast_f(x, 4), [&](int32_t a) { args.push_back(a); });
      if (n == "len") {
        if (!args.empty()) deps(args[0], d, true, false);
      } else if (n == "shape") {
        if (!args.empty()) deps(args[0], d, false, true);
      } else if (n == "size" || n == "lbound" || n == "ubound") {
        if (!args.empty()) deps(args[0], d, false, true);
        // The second argument is needed by value: SIZE(A, K) gives A with NF_SHAPE and K with
        // neither property bit.
        if (args.size() > 1) deps(args[1], d, false, false);
      } else {
        // Other functions are taken to read the values of their arguments, even when the call
        // itself stands inside LEN or SIZE.
        for (int32_t a : args) deps(a, d, false, false);
      }
      break;
    }
    default: break;
  }
}

// Entities that come from a module have negative numbers; purge also accepts a variable whose
// owner is a MODULE.
bool from_module(EntityId e) { return e.v < 0; }

// Removes the dependencies that are available when E is entered; false
// when the object needs a dummy argument that E does not have.
bool purge(Node* n, EntityId e, const std::vector<EntityId>& objects_of_list) {
  bool entry = entity_kind(e) == ENTRY_KIND;
  // An ENTRY takes the level of the procedure that owns it, because the host test below compares
  // the levels of owning scopes.
  int level = entry ? entity_level(entity_owner(e)) : entity_level(e);
  // The index moves on only when nothing was erased, since erase shifts the next dependency into
  // slot i.
  for (size_t i = 0; i < n->deps.size();) {
    Node* d = n->deps[i];
    EntityId x = d->e;
    EntityId owner = entity_owner(x);
    uint32_t attrs = sym_bits(x, var_f::variable_attrs);
    bool remove = false;
    if (from_module(x) || (owner && entity_kind(owner) == MODULE_KIND)) {
      remove = true;
    } else if (owner && entity_level(owner) < level) {
      remove = true;  // a host variable
    } else if (attrs & (IN_COMMON | SAVE_OBJECT | STATIC_CLASS)) {
      remove = true;  // COMMON and SAVE data are there before the entry
    } else if ((d->flags & NF_LEN) && (attrs & ASSUMED_SIZE_STRING) && (attrs & RESULT_OBJECT) &&
               sym_ent(e, proc_f::result) == x) {
      remove = true;  // the length of an assumed-length result comes with the call
    } else if (attrs & IS_DUMMY) {
      bool found = false;
      // The search covers the dummies of this entry alone. With SUBROUTINE S(N), ENTRY T(M) and a
      // local A(N), N is not found at T, so A is left out there while S still sets it up.
      // Alternate returns have no variable behind them and are passed over.
      for (EntityId c = sym_ent(e, proc_f::arg_list); c && !found; c = sym_ent(c, list_f::next)) {
        EntityId dv = sym_ent(c, list_f::symbol_reference);
        if (!dv || (sym_bits(dv, dummy_f::dummy_arg_attrs) & ALT_RETURN)) continue;
        found = sym_ent(dv, dummy_f::dummy_arg) == x;
      }
      if (!found) return false;
      // A dummy's value is there; its length or shape is ordered only when
      // the entry sets it up itself.
      bool own = false;
      for (EntityId o : objects_of_list) own = own || o == x;
      // A bound that uses dummy N by value loses the dependency here. One that uses LEN(C) keeps
      // it if C is on this entry's list, so that the length of C is set first, and loses it if C
      // is not, as for CHARACTER*(*) C.
      remove = !(d->flags & (NF_LEN | NF_SHAPE)) || !own;
    }
    if (remove) {
      if (tracing()) {
        listing_printf("purge:");
        print_node(d);
      }
      n->deps.erase(n->deps.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  return true;
}

// Moves nodes from k to p so that each one follows what it depends on. Each round takes the first
// ready node and starts again from the front: with k holding B.shape, which needs A.len, and then
// A.len, p becomes A.len, B.shape. Nodes in a cycle, or waiting for something nobody provides,
// stay in k for the caller to judge.
void process(std::vector<Node*>& k, std::vector<Node*>& p) {
  for (;;) {
    Node* ready = nullptr;
    size_t at = 0;
    for (size_t i = 0; i < k.size() && !ready; ++i) {
      bool all = true;
      for (Node* d : k[i]->deps) {
        bool matched = false;
        // Both property bits must agree, so a sorted A.len does not satisfy a need for A.shape. A
        // plain value use finds no match, because the nodes in p carry either NF_LEN or NF_SHAPE.
        for (Node* q : p)
          matched = matched || (q->e == d->e && (q->flags & NF_LEN) == (d->flags & NF_LEN) &&
                                (q->flags & NF_SHAPE) == (d->flags & NF_SHAPE));
        if (!matched) {
          all = false;
          break;
        }
      }
      if (all) {
        ready = k[i];
        at = i;
      }
    }
    if (!ready) return;
    if (tracing()) {
      listing_printf("====> genauto: process ");
      print_node(ready);
      listing_printf("\n");
    }
    ready->flags |= NF_AVAIL;
    k.erase(k.begin() + static_cast<long>(at));
    p.push_back(ready);
  }
}

// The procedure whose frame holds an entry's objects.
EntityId frame_of(EntityId e) { return entity_kind(e) == ENTRY_KIND ? entity_owner(e) : e; }

// Makes the object's integer length variable on first request and returns the same one afterwards.
// It belongs to the procedure that holds the frame, not to the entry, so that the entries of a
// unit can share it.
HilDictId len_var(EntityId x, EntityId e) {
  ObjectState& o = objects[x.v];
  if (o.length_var) return HilDictId(o.length_var);
  EntityId f = frame_of(e);
  HilDictId v = hilCreateProcVar(HilNameId());
  hilRenameVar(v, (std::string("len") + entity_name_text(x)).c_str());
  hil_var(v)->h.DictType = DT_LONG_INTEGER;
  hil_var(v)->h.DictRank = 0;
  hil_var(v)->h.DictSize = 4;
  hil_var(v)->CLASS = CLASS_AUTO;
  hil_var(v)->Owner = static_cast<uint32_t>(get_hil_dict(f));
  link_scope_child(v, f);
  o.length_var = v.raw();
  return v;
}

// A constant bound becomes an immediate. A bound without an expression counts as 1, Fortran's
// default lower bound, so A(N) gives 1 and N.
HilTextId bound(EntityId dim, bool upper) {
  uint32_t attrs = sym_bits(dim, dim_f::attrs);
  if (upper ? (attrs & UPPER_IS_CONSTANT) : (attrs & LOWER_IS_CONSTANT))
    return NewIntImmediate(sym_word(dim, upper ? dim_f::constant_upper_bound : dim_f::constant_lower_bound));
  int32_t x = sym_word(dim, upper ? dim_f::expr_upper_bound : dim_f::expr_lower_bound);
  return x ? ExprAstToHilFlags(x, 260) : NewIntImmediate(1);
}

// Builds the operand of the ALLOCATE: the object's data variable reached through its pointer
// shadow, as a plain indirection for a scalar or as a subscript with one section per dimension for
// an array.
HilTextId alloc_target(EntityId x, EntityId e) {
  EntityId f = frame_of(e);
  int rank = sym_half(x, var_f::rank);
  HilDictId p{};
  if (rank) {
    // This call has to come before the read of hil_dict, which is where the array's pointer
    // variable is fetched from.
    gen_allocatable_shadow(x, f, gen_default_class());
    p = HilDictId(static_cast<uint32_t>(sym_word(x, var_f::hil_dict)));
  } else {
    ObjectState& o = objects[x.v];
    // By a second entry hil_dict already names the pointer, so without this test a shadow of the
    // shadow would be made.
    if (!o.pointer) {
      o.pointer = gen_pointer_shadow(HilDictId(static_cast<uint32_t>(sym_word(x, var_f::hil_dict))), f,
                                     gen_default_class()).raw();
      sym_word(x, var_f::hil_dict) = static_cast<int32_t>(o.pointer);
    }
    p = HilDictId(o.pointer);
  }
  HilDictId data(hil_var(p)->ShadowVar);
  if (!data) fatal_error((std::string("automatic object without storage: ") + entity_name_text(x)).c_str());
  hil_var(p)->Flags |= HV_IsReferenced;
  hil_var(data)->Flags |= HV_IsReferenced;
  uint32_t type = hil_var(data)->h.DictType;
  int32_t drank = hil_var(data)->h.DictRank;
  HilTextId ptr = NewTextAt(0, OP_R_VAL, 0);
  tx_set(ptr, OPX_VAR, p);
  tx_set_type(ptr, type, drank);
  if (!rank) {
    HilTextId t = NewTextAt(0, OP_R_INDIRECT, 0);
    tx_set(t, OPX_VAR, data);
    tx_set(t, OPX_PTR, ptr);
    tx_set_type(t, type, drank);
    return t;
  }
  HilTextId t = NewTextAt(static_cast<uint32_t>(rank), OP_R_SUBSCRIPT, 0);
  tx_set(t, OPX_VAR, data);
  tx_set(t, OPX_PTR, ptr);
  tx_set_type(t, type, drank);
  // Fortran's dimensions go into the operands in reverse: for A(N,M) the section 1:N lands in
  // OPX_FIRST + 1 and 1:M in OPX_FIRST + 0.
  int i = rank - 1;
  for (EntityId dim = sym_ent(x, var_f::dimension_list); dim && i >= 0; dim = sym_ent(dim, dim_f::next), --i) {
    HilTextId s = hilCreateText(0, OP_SECTION);
    HilTextId lb = bound(dim, false), ub = bound(dim, true), one = NewIntImmediate(1);
    tx_set(s, OPX_SEC_EXTENT, 0u);
    tx_set(s, OPX_SEC_START, lb);
    tx_set(s, OPX_SEC_END, ub);
    tx_set(s, OPX_SEC_STEP, one);
    tx_set_type(s, DT_NULL, 1);
    tx_set(t, OPX_FIRST + i, s);
  }
  return t;
}

HilStmtId statements(const std::vector<Node*>& p, EntityId e) {
  StmtList r;
  int k = 0;
  auto allocate = [&](EntityId x) {
    HilTextId t = alloc_target(x, e);
    ++k;
    r = StmtListAppend(r, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, NewAllocate(t, HilTextId())));
  };
  for (Node* n : p) {
    EntityId x = n->e;
    uint32_t attrs = sym_bits(x, var_f::variable_attrs);
    bool plain = (attrs & AUTOMATIC_OBJECT) && !(attrs & POINTER_OBJECT) && !sym_word(x, var_f::function) &&
                 !sym_word(x, var_f::int_pointer);
    if (n->flags & NF_LEN) {
      HilDictId v = len_var(x, e);
      HilDictId d(static_cast<uint32_t>(sym_word(x, var_f::hil_dict)));
      // Once a scalar has been given its shadow, hil_dict names the pointer, while CharLength is
      // kept on the data variable behind it.
      if (d && hil_var(d)->h.DictType == DT_POINTER && hil_var(d)->ShadowVar) d = HilDictId(hil_var(d)->ShadowVar);
      if (!d) continue;
      ObjectState& o = objects[x.v];
      // Saved the first time through, because CharLength is overwritten below. A later entry would
      // otherwise find the length variable there and compute it from itself.
      if (!o.original_length) o.original_length = hil_var(d)->CharLength;
      HilTextId ops[2] = {o.original_length ? hilCopyTextTree(HilTextId(o.original_length)) : NewIntImmediate(0),
                          NewIntImmediate(0)};
      // The maximum with 0 turns a negative length into an empty string: CHARACTER(N-5) entered
      // with N = 3 gives -2 and is stored as 0.
      HilTextId len = NewIntrinsicCall(IF_F_MAX0, 2, ops);
      r = StmtListAppend(r, hilCreateEvalStmt(SRC_KIND_F_ASSIGNMENT, NewAssign(NewLVal(v), len)));
      uint32_t rv = NewRVal(v).raw();
      hil_var(d)->CharLength = rv;
      // A scalar has no shape node, so it is allocated as soon as its length is set. An array
      // waits for its NF_SHAPE node, which depends on this one.
      if (sym_half(x, var_f::rank) == 0 && plain) allocate(x);
    } else if (n->flags & NF_SHAPE) {
      if (plain && !(attrs & ALLOCATABLE_ARRAY)) allocate(x);
    }
  }
  // Allocated scalars are counted here as well as arrays, so the flag is set for either.
  if (k > 0) {
    HilVariable* pv = hil_var(static_cast<uint32_t>(get_hil_dict(e)));
    HilDesc* d = pv ? hilDesc(pv->Descriptor) : nullptr;
    if (d && d->DESC_KIND == DESC_KIND_PROCEDURE) reinterpret_cast<HilProcDesc*>(d)->Flags |= HP_HAS_AUTO_ARRAY;
  }
  return r.first;
}

}  // namespace

// The map holds entity numbers and HIL handles of one unit, so it has to be emptied before another
// unit reuses those numbers.
void genauto_reset_unit() { objects.clear(); }

// Returns the first of the statements that set up the objects of list at entry e. Nodes are made
// per object, purged of what is already there on entry, sorted, and turned into statements in the
// sorted order.
HilStmtId genauto_entry(EntityId e, int32_t list) {
  store.clear();
  bool trace = tracing();
  std::vector<Node*> k, p;
  std::vector<EntityId> in_list, ignored;
  for (EntityId c(list); c; c = sym_ent(c, list_f::next)) in_list.push_back(sym_ent(c, list_f::symbol_reference));
  for (EntityId x : in_list) {
    if (!x) continue;
    Node* nl = nullptr;
    Node* ns = nullptr;
    if (sym_word(x, var_f::expr_length)) {
      nl = new_node(x, NF_LEN);
      deps(sym_word(x, var_f::expr_length), nl->deps, false, false);
      if (trace) print_node(nl);
      if (!purge(nl, e, in_list)) {
        if (trace) {
          listing_printf("ignore:");
          print_node(nl);
          listing_printf("\n");
        }
        ignored.push_back(x);
        continue;
      }
    }
    if (sym_half(x, var_f::rank)) {
      ns = new_node(x, NF_SHAPE);
      for (EntityId dim = sym_ent(x, var_f::dimension_list); dim; dim = sym_ent(dim, dim_f::next)) {
        deps(sym_word(dim, dim_f::expr_lower_bound), ns->deps, false, false);
        deps(sym_word(dim, dim_f::expr_upper_bound), ns->deps, false, false);
      }
      if (trace) print_node(ns);
      if (!purge(ns, e, in_list)) {
        if (trace) {
          listing_printf("ignore:");
          print_node(ns);
          listing_printf("\n");
        }
        // The length node has not been put into k yet, so an object whose shape cannot be set up
        // loses its length node too.
        ignored.push_back(x);
        continue;
      }
    }
    if (nl) k.push_back(nl);
    if (ns) {
      // An array's own length must be set before it is allocated. The dependency is added after
      // purge, which therefore cannot remove it.
      if (nl) ns->deps.push_back(new_node(x, NF_LEN));
      k.push_back(ns);
    }
  }
  if (trace) {
    listing_printf("\n=====> automatic object list -- entry %s(%d)\n", entity_name_text(e), e.v);
    print_list(k);
  }
  process(k, p);
  if (trace) {
    listing_printf("\n=====> after topsort:\n");
    print_list(p);
  }
  // An object that needs one this entry cannot set up is left out of it
  // as well; any other object left unsorted would have no storage: stop
  // and name it.
  for (bool more = true; more;) {
    // One removal can make another necessary, so the scan restarts: if A is ignored, B uses LEN(A)
    // and C uses SIZE(B), the first pass drops B and the next one C.
    more = false;
    for (size_t i = 0; i < k.size(); ++i) {
      bool needs_ignored = false;
      for (Node* d : k[i]->deps)
        for (EntityId x : ignored) needs_ignored = needs_ignored || d->e == x;
      if (!needs_ignored) continue;
      if (trace) {
        listing_printf("ignore:");
        print_node(k[i]);
        listing_printf("\n");
      }
      ignored.push_back(k[i]->e);
      k.erase(k.begin() + static_cast<long>(i));
      more = true;
      break;
    }
  }
  for (Node* n : k) {
    // A leftover that is not allocated here, such as a pointer or an ALLOCATABLE array, passes
    // without an error and simply gets no statement from its node.
    uint32_t attrs = sym_bits(n->e, var_f::variable_attrs);
    if ((attrs & AUTOMATIC_OBJECT) && !(attrs & (POINTER_OBJECT | ALLOCATABLE_ARRAY)))
      fatal_error((std::string("automatic object ") + entity_name_text(n->e) +
                   " depends on a value that is not available at entry " + entity_name_text(e))
                      .c_str());
  }
  HilStmtId r = statements(p, e);
  store.clear();
  return r;
}
