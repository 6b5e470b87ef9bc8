// I/O data items: one run-time item call per element of an I/O list, DO
// loops for implied DO lists, the values of constructors in output lists,
// the tables that describe derived types and namelist groups to the
// run-time library, and the byte length of an output list (IOLENGTH=).
#include <cstring>
#include <string>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genio.h"
#include "hilgen/genunit.h"
#include "hil/hilutil.h"
#include "hil/scutil.h"
#include "sema/entity.h"
#include "sema/expr/assign.h"
#include "sema/expr/query.h"
#include "sema/spec/spec.h"
#include "sema/symtab.h"

namespace {

// Translates the items of I/O lists into run-time item calls, and builds the tables that describe
// derived types and namelist groups. IoListToHil sends each item through item_to_hil, which picks
// a builder by node kind; implied DO lists and constructors call back into it or into the value
// builders, and the leaves end in item_call. The routine called depends on the direction and
// format kind in io_state, so the control specifiers must have been handled first. ItemByteCount
// is shared with the IOLENGTH= computation, which adds up sizes instead of making item calls and
// does not use io_state.
constexpr uint32_t CLS_ARRAY = 0x80000000u, CLS_NONCONTIG = 0x40000000u;
// These values index class_names and go to the run time in the low byte of the class word, so
// their order must match both.
enum { C_INT, C_LOG, C_CHAR, C_BYTE, C_REAL, C_CMPLX, C_DT };

// Class and element size of a front-end type_kind.
void fe_class(int32_t tk, uint32_t* cls, int32_t* size) {
  // Splits a type_kind such as 0x304 into type 3 and kind 4. For COMPLEX the size is that of one
  // part, 4 here, and callers that need the whole element double it. CHARACTER, BYTE and derived
  // types report 1.
  int t = tk >> 8, k = tk & 0xff;
  switch (t) {
    case 1: *cls = C_INT; *size = k; break;
    case 2: *cls = C_REAL; *size = k; break;
    case 3: *cls = C_CMPLX; *size = k; break;
    case 4: *cls = C_LOG; *size = k; break;
    case 5: *cls = C_CHAR; *size = 1; break;
    case 6: *cls = C_BYTE; *size = 1; break;
    case 7: *cls = C_DT; *size = 1; break;
    default: *cls = C_INT; *size = 4; break;
  }
}

// Class and element size of a HIL type, for table entries.
void dt_class(uint32_t dt, uint32_t* cls, int32_t* size) {
  // Matches fe_class in its results: a COMPLEX type has its full size halved to give the size of
  // one part. A type not listed gets size 0.
  switch (dt) {
    case DT_BYTE_INTEGER: case DT_SHORT_INTEGER: case DT_LONG_INTEGER: case DT_EXTENDED_INTEGER:
    case DT_UNSIGNED_BYTE_INTEGER: case DT_UNSIGNED_SHORT_INTEGER: case DT_UNSIGNED_LONG_INTEGER:
    case DT_UNSIGNED_EXTENDED_INTEGER:
      *cls = C_INT; *size = static_cast<int32_t>(hilTypeSize[dt]); break;
    case DT_SHORT_FLOAT: case DT_LONG_FLOAT: case DT_EXTENDED_FLOAT:
      *cls = C_REAL; *size = static_cast<int32_t>(hilTypeSize[dt]); break;
    case DT_SHORT_COMPLEX: case DT_LONG_COMPLEX: case DT_EXTENDED_COMPLEX:
      *cls = C_CMPLX; *size = static_cast<int32_t>(hilTypeSize[dt]) / 2; break;
    case DT_BYTE_LOGICAL: case DT_SHORT_LOGICAL: case DT_LONG_LOGICAL: case DT_EXTENDED_LOGICAL:
      *cls = C_LOG; *size = static_cast<int32_t>(hilTypeSize[dt]); break;
    case DT_FORTRAN_CHARACTER: *cls = C_CHAR; *size = 1; break;
    case DT_FORTRAN_BYTE: *cls = C_BYTE; *size = 1; break;
    case DT_DERIVED_TYPE: *cls = C_DT; *size = 1; break;
    default: *cls = C_INT; *size = 0; break;
  }
}

const char* const class_names[] = {"Int", "Log", "Char", "Byte", "Real", "Cmplx", "DT"};

// The item routine and its argument count.
std::string item_routine(uint32_t cls, int* nargs) {
  // Puts the name together from direction, format kind and class, and sets the argument count to
  // match. A list-directed WRITE of a scalar REAL is _qvfWriteLDReal with 4 arguments; a formatted
  // READ of an array is _qvfReadFmtArray with 6.
  bool read = io_state.direction == 0;
  std::string n = read ? "_qvfRead" : "_qvfWrite";
  // Either bit selects the array routine, so a noncontiguous item goes there whatever its class.
  bool array = cls & (CLS_ARRAY | CLS_NONCONTIG);
  uint32_t c = cls & 0xff;
  const char* kind = io_state.fmt_kind == 1 ? "LD" : io_state.fmt_kind == 3 ? "Fmt" : "Ufmt";
  n += kind;
  if (array) {
    *nargs = 6;
    return n + "Array";
  }
  if (c == C_DT) {
    *nargs = 4;
    return n + "DT";
  }
  // List-directed scalar routines have the class in their name and need no class argument. The
  // other scalar routines take it as a fifth argument.
  if (io_state.fmt_kind == 1) {
    *nargs = 4;
    return n + class_names[c < 7 ? c : 0];
  }
  *nargs = 5;
  return n;
}

// Builds one item call in the argument order handle, address, byte count, element size or type
// table, class, character length. The last two are passed only to the routines that take them.
HilStmtId item_call(uint32_t cls, HilTextId addr, HilTextId bytes, HilTextId elem, HilTextId len) {
  int nargs = 4;
  std::string name = item_routine(cls, &nargs);
  HilDictId r = IoRuntimeRoutine(name.c_str(), static_cast<uint32_t>(nargs), io_state.direction == 0 ? nargs : nargs + 3);
  HilTextId cls_imm = NewIntImmediate(static_cast<int32_t>(cls));
  NoteDefinedVars(addr);
  if (bytes) NoteDefinedVars(bytes);
  HilTextId c = hilCreateText(static_cast<uint32_t>(nargs), OP_CALL);
  tx_set(c, OPX_VAR, r);
  tx_set(c, OPX_FIRST, HandleRVal());
  tx_set(c, OPX_FIRST + 1, addr);
  // An unknown byte count is an empty argument, for Code Augmentation.
  tx_set(c, OPX_FIRST + 2, bytes);
  tx_set(c, OPX_FIRST + 3, elem);
  if (nargs >= 5) tx_set(c, OPX_FIRST + 4, cls_imm);
  // A null length means the item is not a CHARACTER array and is passed as 0.
  if (nargs >= 6) tx_set(c, OPX_FIRST + 5, len ? len : NewIntImmediate(0));
  tx_set_type(c, DT_LONG_INTEGER, 0);
  // The call overwrites the return code of the item before it. No test is made between items; the
  // branches come after the end call.
  return IoEval(IoResultAssign(c, 0));
}

// Gives a second use of a reference its own tree instead of sharing nodes between two parents.
HilTextId copy_ref(HilTextId t) { return hilCopyTextTree(t); }

StmtList item_to_hil(int32_t node);

// ---- derived-type tables -----------------------------------------------

HilTextId char_literal_ref(const std::string& text) {
  HilDictId lit = hilFindOrCreateLiteral(DT_FORTRAN_CHARACTER, static_cast<uint32_t>(text.size()), HilNameId(),
                                         text.data());
  HilTextId r = NewLVal(lit);
  tx_set_type(r, DT_FORTRAN_CHARACTER, 0);
  return r;
}

// Declared ahead because table_entry and dt_table call each other for nested types.
HilTextId dt_table(HilDictId tag, bool in_namelist, int depth);

// The six words of one member of a table.
void table_entry(IoBlock& b, int32_t at, HilDictId m, const std::string& name, bool namelist_member, bool in_namelist,
                 int depth) {
  // The six words are the class, the element size or nested table, the byte size or a reference to
  // the data, the name's address, the name's length, and the offset or address. A namelist member
  // is a variable with an address, while a component has an offset within its type.
  HilVariable* v = hil_var(m);
  uint32_t cls;
  int32_t size;
  dt_class(v->h.DictType, &cls, &size);
  bool array = v->h.DictRank > 0;
  HilTextId ref = NewLVal(m);
  tx_set_type(ref, v->h.DictType, v->h.DictRank);
  // An array in a namelist group is described by its descriptor, even when it is contiguous, and
  // so is an array component of a type reached from one. Elsewhere the descriptor is used only if
  // the data may be noncontiguous.
  bool noncontig = namelist_member ? array : (array && in_namelist) || ScMayBeNonContiguous(ref);
  if (namelist_member) {
    cls = array ? cls | CLS_NONCONTIG : cls;
  } else {
    if (array) cls |= CLS_ARRAY;
    if (noncontig) cls |= CLS_NONCONTIG;
  }
  StoreIoElement(b, at, NewIntImmediate(static_cast<int32_t>(cls)));
  HilTextId second{};
  if ((cls & 0xff) == C_DT) {
    HilDictId t{};
    // The tag of the member's type: the variable's TYPEDEF descriptor, or
    // the Typedef of its array descriptor.
    uint32_t td = v->Descriptor;
    if (HilDesc* d = hilDesc(td); d && d->DESC_KIND == DESC_KIND_ARRAY) td = reinterpret_cast<HilArrayDesc*>(d)->Typedef;
    // The descriptor does not lead back to its tag, so the dictionary is searched for the TAG
    // variable with the same descriptor. A zero td skips the search and leaves t null.
    for (uint32_t g = 1; td && g < static_cast<uint32_t>(hilComP->Tables[HIL_TABLE_DI].NextIndex); ++g) {
      HilVariable* x = hilVar(g);
      if (x && x->h.DictKind == DICT_KIND_VARIABLE && x->CLASS == CLASS_TAG && x->Descriptor == td) {
        t = HilDictId(g);
        break;
      }
    }
    // The depth limit ends the recursion for a type that refers to itself through a pointer
    // component. Below that level, or with no tag found, the word is 0 instead of a table address.
    second = t && depth < 20 ? dt_table(t, in_namelist || namelist_member, depth + 1) : NewIntImmediate(0);
  } else {
    second = NewIntImmediate(size);
  }
  StoreIoElement(b, at + 1, second);
  HilTextId third{};
  // The reference keeps its rank here, so the descriptor can be supplied in this word. Contiguous
  // data needs no more than its size in bytes.
  if (noncontig) {
    third = copy_ref(ref);
  } else {
    third = NewIntImmediate(static_cast<int32_t>(v->h.DictSize));
  }
  StoreIoElement(b, at + 2, third);
  StoreIoElement(b, at + 3, char_literal_ref(name));
  // The length is passed beside the name's address, so the run time does not have to look for an
  // end mark.
  StoreIoElement(b, at + 4, NewIntImmediate(static_cast<int32_t>(name.size())));
  HilTextId last{};
  if (namelist_member) {
    // The member's address: a scalar reference, so that only the third
    // element of an array member is given the array's descriptor.
    last = copy_ref(ref);
    tx_set_type(last, v->h.DictType, 0);
  } else {
    // Added to the address of the item, this offset locates the component.
    last = NewIntImmediate(static_cast<int32_t>(v->Offset));
  }
  StoreIoElement(b, at + 5, last);
}

HilTextId dt_table(HilDictId tag, bool in_namelist, int depth) {
  // The block starts with the component count and the size of the type, followed by six words per
  // component. Two components need 6 * 2 + 2 = 14 elements, with the first at 3 to 8 and the
  // second at 9 to 14.
  HilCountDesc* d = reinterpret_cast<HilCountDesc*>(hilDesc(hil_var(tag)->Descriptor));
  int32_t n = d ? d->Count : 0;
  IoBlock b = IoBlockDesc("__qrlDTITEM", 6 * n + 2);
  StoreIoElement(b, 1, NewIntImmediate(n));
  StoreIoElement(b, 2, NewIntImmediate(static_cast<int32_t>(hil_var(tag)->h.DictSize)));
  for (int32_t i = 0; i < n; ++i) {
    uint32_t m = hilTail(reinterpret_cast<HilCountDesc*>(hilDesc(hil_var(tag)->Descriptor)))[i];
    if (!m) continue;
    const char* full = hilName(hilVar(m)->Name);
    // A component's name may be qualified, and the part after the first percent sign is the one
    // kept: T%X gives X. A name without the sign is used whole.
    const char* pct = full ? strchr(full, '%') : nullptr;
    std::string name = pct ? pct + 1 : (full ? full : "");
    table_entry(b, 3 + 6 * i, HilDictId(m), name, false, in_namelist, depth);
  }
  return b.chain;
}

HilDictId tag_of_type_node(int32_t node) {
  // Returns a null id for a node that is not of derived type; derived_item then passes 0 in place
  // of a table.
  EntityId t = SemExpDerivedType(NodeId::from_word(node));
  if (!t || entity_kind(t) != DERIVED_TYPE_KIND) return HilDictId();
  // The type must be generated before its hil_dict word is read on the next line.
  gen_derived_type(t, EntityId(0));
  return HilDictId(static_cast<uint32_t>(sym_word(t, dtype_f::hil_dict)));
}

StmtList derived_item(int32_t node) {
  // Passes a whole derived-type item in one call, with the component table in the argument where
  // other items have their element size.
  HilDictId tag = tag_of_type_node(node);
  HilTextId addr = ExprAstToHilRef(node);
  bool array = ast_rank(node) > 0;
  // The table is built by every statement that uses it, so no path reads
  // a table that another statement set up.
  HilTextId table = tag ? dt_table(tag, false, 0) : NewIntImmediate(0);
  uint32_t cls = C_DT;
  HilTextId bytes{};
  // The byte count is given only when it can be worked out without evaluating the item again.
  // Noncontiguous data leaves it empty, and so does a reference that contains a call, since SIZE
  // of a copy would run the call a second time.
  if (ScMayBeNonContiguous(addr)) {
    cls |= CLS_NONCONTIG;
  } else if (!HasCall(addr)) {
    HilTextId st{};
    int32_t s = ScGetExprDataSize(addr, DT_DERIVED_TYPE, &st);
    // Takes a constant size if there is one, then a size expression, and otherwise leaves the
    // count unknown.
    HilTextId one = s > 0 ? NewIntImmediate(s) : st ? st : HilTextId();
    // For an array the size of one element is multiplied by SIZE of a copied reference, as addr
    // itself is already the address argument.
    bytes = array && one ? NewMul(one, NewSizeCall(copy_ref(addr))) : one;
    if (array) cls |= CLS_ARRAY;
  } else if (array) {
    cls |= CLS_ARRAY;
  }
  StmtList out;
  out = StmtListAppend(out, item_call(cls, addr, bytes, table, NewIntImmediate(0)));
  return out;
}

// ---- plain items ----------------------------------------------------------

StmtList ref_item(int32_t node) {
  // Builds the call for a variable or expression that is not of derived type, in either direction.
  uint32_t cls;
  int32_t size;
  fe_class(ast_type_kind(node), &cls, &size);
  HilTextId addr = ExprAstToHilRef(node);
  bool is_char = (cls & 0xff) == C_CHAR;
  // The tree's rank is checked as well as the node's, so an item that becomes an array only in
  // translation still counts as one.
  bool array = ast_rank(node) > 0 || tx_rank(addr) > 0;
  HilTextId bytes{}, len{};
  if (ScMayBeNonContiguous(addr)) {
    cls |= CLS_NONCONTIG;
  } else if ((is_char || array) && HasCall(addr)) {
    // A byte count would build the reference again and so repeat the call; it is left empty. Other
    // scalars go on to ItemByteCount even with a call, because their size is a constant.
    if (array) cls |= CLS_ARRAY;
  } else {
    // ItemByteCount also sets the array bit in cls, so this branch does not set it.
    bytes = ItemByteCount(node, &cls);
  }
  // An array routine needs the length of one element as well as the total. When the reference
  // contains a call, 0 is passed rather than evaluating it again for LEN.
  if (is_char && array) len = HasCall(addr) ? NewIntImmediate(0) : ItemCharLength(node);
  StmtList out;
  return StmtListAppend(out, item_call(cls, addr, bytes, NewIntImmediate(size), len));
}

// A CHARACTER value of a structure constructor, assigned to a temporary
// of its component's length (so a shorter value is padded as the
// component would be).
StmtList char_component_item(int32_t node, int32_t tk, int32_t len) {
  HilDictId t = hilCreateTemp(DT_FORTRAN_CHARACTER, 0, static_cast<uint32_t>(len), CLASS_AUTO, "__qrlio");
  uint32_t cl = NewIntImmediate(len).raw();
  // The temporary needs its length recorded here as well as its size, as CHARACTER assignment pads
  // or cuts the value to it. With len 5 the value 'AB' is written as five characters, three of
  // them blanks.
  hil_var(t)->CharLength = cl;
  HilTextId lhs = NewLVal(t);
  tx_set_type(lhs, DT_FORTRAN_CHARACTER, 0);
  HilTextId value = ExprAstToHilFlags(node, tk);
  HilTextId store = hilCreateText(0, OP_ASSIGN);
  tx_set(store, 0, lhs);
  tx_set(store, 1, value);
  tx_set_type(store, DT_FORTRAN_CHARACTER, 0);
  HilTextId ref = NewLVal(t);
  tx_set_type(ref, DT_FORTRAN_CHARACTER, 0);
  // The comma runs the store first and then yields the temporary's address, so the temporary is
  // filled when the argument is evaluated.
  HilTextId addr = NewComma(store, ref);
  StmtList out;
  return StmtListAppend(out, item_call(C_CHAR, addr, NewIntImmediate(len), NewIntImmediate(1), HilTextId()));
}

// A value of an output constructor, written from a temporary; tk is the
// type of the element or component it stands for (0: its own).
StmtList value_item(int32_t node, int32_t tk = 0) {
  uint32_t cls;
  int32_t size;
  // With no type given the value keeps its own. Otherwise it is converted first: an INTEGER value
  // for a REAL*8 component has tk 0x208 and is written as an 8-byte REAL.
  if (!tk) tk = ast_type_kind(node);
  fe_class(tk, &cls, &size);
  // Item routines take addresses, so a computed value is first placed in a temporary.
  HilTextId addr = WrapLTemp(ExprAstToHilFlags(node, tk));
  HilTextId bytes{};
  if (ScMayBeNonContiguous(addr)) {
    cls |= CLS_NONCONTIG;
  } else if (ast_rank(node) > 0) {
    cls |= CLS_ARRAY;
    // The count uses the size of a whole HIL element, so a COMPLEX value counts both parts even
    // though size holds one. The bound check keeps an unlisted type from indexing past
    // hilTypeSize.
    uint32_t dt = tx_type(addr);
    bytes = NewMul(NewIntImmediate(static_cast<int32_t>(dt < DT_LAST ? hilTypeSize[dt] : 0)),
                   NewSizeCall(copy_ref(addr)));
  } else if ((cls & 0xff) == C_CHAR) {
    int32_t l = SemExpGetLen(NodeId::from_word(node));
    // An unknown length leaves the count empty, to be filled in later.
    bytes = l >= 0 ? NewIntImmediate(l) : HilTextId();
  } else {
    uint32_t dt = tx_type(addr);
    bytes = NewIntImmediate(static_cast<int32_t>(dt < DT_LAST ? hilTypeSize[dt] : size));
  }
  HilTextId len = (cls & 0xff) == C_CHAR && ast_rank(node) > 0 ? ItemCharLength(node) : HilTextId();
  StmtList out;
  return StmtListAppend(out, item_call(cls, addr, bytes, NewIntImmediate(size), len));
}

// Builds a DO loop whose body is the item calls for the inner list, so the items are transferred
// again on each trip. A nested implied DO comes back here through item_to_hil and becomes an inner
// loop.
StmtList implied_do(int32_t node) {
  int32_t var = ast_f(node, AF_implied_do_ast_name);
  int32_t tk = ast_type_kind(var);
  // The loop is created before its body because the exit statement at the end of the body must
  // name it.
  HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
  HilTextId index = ExprAstToHilRef(var);
  // The bounds and the step are converted to the type of the index variable, so the loop works in
  // one type throughout. A missing step is 1.
  HilTextId init = ExprAstToHilFlags(ast_f(node, AF_implied_do_ast_start_expr), tk);
  HilTextId fin = ExprAstToHilFlags(ast_f(node, AF_implied_do_ast_end_expr), tk);
  int32_t step_node = ast_f(node, AF_implied_do_ast_step_expr);
  HilTextId step = step_node ? ExprAstToHilFlags(step_node, tk) : NewIntImmediate(1);
  StmtList body;
  ast_list_walk(ast_f(node, AF_implied_do_ast_object_or_value_list),
                [&](int32_t item) { body = StmtListConcat(body, item_to_hil(item)); });
  HilStmtId exit = hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, loop);
  // The exit closes the body, so body.first is set even when the list has no items.
  body = StmtListAppend(body, exit);
  auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
  l->IndexVar = index.raw();
  l->InitialVal = init.raw();
  l->FinalVal = fin.raw();
  l->StepVal = step.raw();
  l->BodyStmts = body.first.raw();
  StmtList out;
  return StmtListAppend(out, loop);
}

StmtList constructor_values(int32_t list);
// Handles one value by its own type. It serves components that value_item cannot be given a
// component type for, such as arrays.
StmtList constructor_values_one(int32_t v) {
  int32_t k = ast_kind(v);
  if (k == AST_IMPLIED_DO) return implied_do(v);
  if (k == AST_ARRAY_CONSTRUCTOR) return constructor_values(ast_f(v, 3));
  if ((ast_type_kind(v) >> 8) == 7) return derived_item(v);
  return value_item(v);
}

// Flattens a constructor into one run of calls in element order, nested constructors included, so
// no temporary array has to be built for the whole.
StmtList constructor_values(int32_t list) {
  StmtList out;
  ast_list_walk(list, [&](int32_t v) {
    int32_t k = ast_kind(v);
    if (k == AST_IMPLIED_DO)
      out = StmtListConcat(out, implied_do(v));
    else if (k == AST_ARRAY_CONSTRUCTOR)
      out = StmtListConcat(out, constructor_values(ast_f(v, 3)));
    else if ((ast_type_kind(v) >> 8) == 7)
      out = StmtListConcat(out, derived_item(v));
    else
      out = StmtListConcat(out, value_item(v));
  });
  return out;
}

StmtList item_to_hil_here(int32_t node);

// An item, after the statements its values need (a pointer function's
// temporary): in an implied DO they run on each trip.
StmtList item_to_hil(int32_t node) {
  // Statements already pending belong to the surrounding code. They are set aside so that the
  // second take returns this item's alone, and are put back before returning.
  StmtList outer = TakePendingStmts();
  StmtList l = item_to_hil_here(node);
  StmtList pre = TakePendingStmts();
  PutPendingStmts(outer);
  return StmtListConcat(pre, l);
}

StmtList item_to_hil_here(int32_t node) {
  // A CHARACTER output item in parentheses is written as the value inside:
  // the item is only read, and the value of an assumed length has no
  // length to make a temporary of at compile time.
  while (io_state.direction == 1 && ast_kind(node) == AST_PARENTHESIZED_EXPR && (ast_type_kind(node) >> 8) == 5)
    node = ast_f(node, AF_parenthesized_expr_ast_expr);
  // Read after the parentheses are removed, so the tests below see the inner expression.
  int32_t k = ast_kind(node);
  if (k == AST_IMPLIED_DO) return implied_do(node);
  // A constructor is a value, so it is expanded only for output.
  if (k == AST_ARRAY_CONSTRUCTOR && io_state.direction == 1) return constructor_values(ast_f(node, 3));
  if (k == AST_STRUCTURE_CONSTRUCTOR && io_state.direction == 1) {
    // The values with their components: each of its component's type, a
    // CHARACTER value of its component's length.
    EntityId type = SemExpDerivedType(NodeId::from_word(node));
    EntityId comp = type && entity_kind(type) == DERIVED_TYPE_KIND ? sym_ent(type, dtype_f::component_list) : EntityId(0);
    StmtList out;
    ast_list_walk(ast_f(node, AF_structure_constructor_ast_expr_list), [&](int32_t v) {
      // The component list is followed in step with the values, one link per value. If the type is
      // unknown or the list ends, q is null and the value is written by its own type.
      EntityId q = comp ? sym_ent(comp, list_f::symbol_reference) : EntityId(0);
      if (comp) comp = sym_ent(comp, list_f::next);
      int32_t tk = q ? sym_word(q, var_f::type_kind) : 0;
      // Only a scalar CHARACTER component of known positive size takes the padded temporary. The
      // size serves as its length, at one byte per character.
      if (q && (tk >> 8) == 5 && sym_half(q, var_f::rank) == 0 && sym_word(q, var_f::size) > 0)
        out = StmtListConcat(out, char_component_item(v, tk, sym_word(q, var_f::size)));
      else if (ast_kind(v) == AST_STRUCTURE_CONSTRUCTOR || (ast_type_kind(v) >> 8) == 7)
        out = StmtListConcat(out, item_to_hil(v));
      else if (q && sym_half(q, var_f::rank) == 0 && (tk >> 8) != 7)
        out = StmtListConcat(out, value_item(v, tk));
      else
        out = StmtListConcat(out, constructor_values_one(v));
    });
    return out;
  }
  // Reached in both directions for any item that is not a loop or an expanded constructor. Derived
  // types need a component table and so do not go through ref_item.
  if ((ast_type_kind(node) >> 8) == 7) return derived_item(node);
  return ref_item(node);
}

bool walk_has(HilTextId t, bool (*test)(uint32_t op)) {
  // Searches an expression tree with its own stack instead of recursion, so depth does not matter,
  // and stops at the first opcode that passes the test. A null tree has no match.
  if (!t) return false;
  std::vector<uint32_t> stack{t.raw()};
  while (!stack.empty()) {
    HilTextId x(stack.back());
    stack.pop_back();
    if (!x || !hilText(x.raw())) continue;
    if (test(tx_opcode(x))) return true;
    uint32_t n = hilTxNumOpnds(x);
    // Only nonzero operands that are text nodes are followed. The number in another kind of
    // operand indexes a different table and would be misread as a node.
    for (uint32_t i = 0; i < n; ++i)
      if (hilTxOpndKind(x, static_cast<int32_t>(i)) == DATA_TYPE_TX_INDEX && tx_op(x, static_cast<int>(i)))
        stack.push_back(tx_op(x, static_cast<int>(i)));
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------

bool HasCall(HilTextId item) {
  // Intrinsic calls count too, so callers that would copy a reference avoid evaluating either sort
  // of call twice.
  return walk_has(item, [](uint32_t op) { return op == OP_CALL || op == OP_INTRINSIC; });
}
bool HasProcedureCall(HilTextId item) {
  return walk_has(item, [](uint32_t op) { return op == OP_CALL; });
}
bool HasSection(HilTextId item) {
  return walk_has(item, [](uint32_t op) { return op == OP_SECTION; });
}

HilTextId NewLenCall(HilTextId item) { return NewIntrinsicCall(IF_F_LEN, 1, &item); }
HilTextId NewSizeCall(HilTextId item) { return NewIntrinsicCall(IF_F_SIZE, 1, &item); }
// The result is INTEGER*4, which matches the byte counts and block elements it is used for.
HilTextId NewMul(HilTextId a, HilTextId b) { return hilCreateBinary(OP_MUL, DT_LONG_INTEGER, a, b); }
HilTextId NewAdd(HilTextId a, HilTextId b) { return hilCreateBinary(OP_ADD, DT_LONG_INTEGER, a, b); }

HilTextId ItemCharLength(int32_t node) {
  int32_t len = SemExpGetLen(NodeId::from_word(node));
  if (len >= 0) return NewIntImmediate(len);
  // LEN is applied to a newly built reference, so a caller that holds its own tree for the node
  // does not share it. For an array this is the length of one element.
  return NewLenCall(ExprAstToHilRef(node));
}

// Returns the total bytes of an item, as a constant when the front end knows enough and otherwise
// as an expression. It changes nothing in cls but the array bit, which is added to what the caller
// has there, so cls must be initialized first.
HilTextId ItemByteCount(int32_t node, uint32_t* cls) {
  bool is_char = (ast_type_kind(node) >> 8) == 5;
  NodeId n = NodeId::from_word(node);
  if (ast_rank(node) > 0) {
    *cls |= CLS_ARRAY;
    int32_t count = SemExpGetExtent(n, 0);
    // A negative count means the extent is not known at compile time, and the SIZE path below is
    // taken.
    if (count >= 0) {
      if (is_char) {
        int32_t len = SemExpGetLen(n);
        // With 10 elements of length 5 this is the constant 50. If only the count is known, LEN is
        // multiplied in at run time.
        if (len >= 0) return NewIntImmediate(count * len);
        return NewMul(NewIntImmediate(count), NewLenCall(ExprAstToHilRef(node)));
      }
      uint32_t c;
      int32_t size;
      fe_class(ast_type_kind(node), &c, &size);
      // The size from fe_class covers one part of a COMPLEX value. Ten elements of COMPLEX kind 8
      // therefore take 10 * 2 * 8 = 160 bytes.
      int32_t elem = (c & 0xff) == C_CMPLX ? 2 * size : size;
      int32_t bs = SemExpGetByteSize(n);
      // For a named array the front end's byte size replaces the one derived from the kind.
      if (bs > 0 && ast_kind(node) == AST_NAME) elem = bs;
      return NewIntImmediate(count * elem);
    }
    HilTextId one{};
    if (is_char) {
      one = ItemCharLength(node);
    } else {
      uint32_t c;
      int32_t size;
      fe_class(ast_type_kind(node), &c, &size);
      one = NewIntImmediate((c & 0xff) == C_CMPLX ? 2 * size : size);
    }
    // The element count comes from SIZE at run time, on a reference built here and not taken from
    // the caller.
    return NewMul(one, NewSizeCall(ExprAstToHilRef(node)));
  }
  if (is_char) return ItemCharLength(node);
  // The designated variable's element size counts its padding.
  EntityId d = ast_kind(node) == AST_NAME ? ast_symref(node) : EntityId(0);
  if (d && entity_kind(d) == VARIABLE_KIND) return NewIntImmediate(element_size(d));
  int32_t bs = SemExpGetByteSize(n);
  // A negative size means the front end has none for the expression, so it is derived from the
  // kind, doubled for COMPLEX.
  if (bs < 0) {
    uint32_t c;
    int32_t size;
    fe_class(ast_type_kind(node), &c, &size);
    bs = (c & 0xff) == C_CMPLX ? 2 * size : size;
  }
  return NewIntImmediate(bs);
}

StmtList IoListToHil(int32_t list) {
  StmtList out;
  // Calls are joined in list order, which is the order in which the run time must see the items.
  ast_list_walk(list, [&](int32_t item) { out = StmtListConcat(out, item_to_hil(item)); });
  return out;
}

HilTextId NamelistTable(HilDictId group) {
  HilVariable* g = hil_var(group);
  HilCountDesc* d = g ? reinterpret_cast<HilCountDesc*>(hilDesc(g->Descriptor)) : nullptr;
  int32_t n = d ? d->Count : 0;
  std::string gname = g ? hilName(g->Name) : "";
  // Five header words come before six per member. Two members need 6 * 2 + 5 = 17 elements, the
  // first at 6 to 11 and the second at 12 to 17. A group without a descriptor gives a table with
  // no members.
  IoBlock b = IoBlockDesc("__qrlNL_ARGS", 6 * n + 5);
  StoreIoElement(b, 1, NewIntImmediate(1));
  StoreIoElement(b, 2, NewIntImmediate(0));
  StoreIoElement(b, 3, char_literal_ref(gname));
  StoreIoElement(b, 4, NewIntImmediate(static_cast<int32_t>(gname.size())));
  StoreIoElement(b, 5, NewIntImmediate(n));
  for (int32_t i = 0; i < n; ++i) {
    uint32_t m = hilTail(reinterpret_cast<HilCountDesc*>(hilDesc(hil_var(group)->Descriptor)))[i];
    if (!m) continue;
    const char* name = hilName(hilVar(m)->Name);
    // Members are variables and not components, hence the first flag. The second passes down to
    // nested types, so that array components there are described by descriptor as well.
    table_entry(b, 6 + 6 * i, HilDictId(m), name ? name : "", true, true, 0);
  }
  return b.chain;
}

// Returns the statements that must run before the length is used, and sets length to the sum of
// the item sizes, or to null for an empty list. For a REAL*4 scalar X and the loop (A(I), I=1,5)
// over REAL*4 elements the sum is 4 + 20 = 24.
StmtList IolengthToHil(int32_t list, HilTextId* length) {
  StmtList out;
  HilTextId sum{};
  ast_list_walk(list, [&](int32_t item) {
    HilTextId part{};
    if (ast_kind(item) == AST_IMPLIED_DO) {
      HilDictId t = hilCreateTemp(DT_LONG_INTEGER, 0, 4, CLASS_AUTO, "__qrlio");
      // The subtotal is cleared before the loop, so it starts from 0 each time the statement runs
      // and stays 0 for a loop with no trips.
      out = StmtListAppend(out, IoEval(NewAssign(NewLVal(t), NewIntImmediate(0))));
      HilStmtId loop = hilCreateLoopStmt(SRC_KIND_F_DO);
      int32_t var = ast_f(item, AF_implied_do_ast_name);
      int32_t tk = ast_type_kind(var);
      HilTextId inner{};
      ast_list_walk(ast_f(item, AF_implied_do_ast_object_or_value_list), [&](int32_t x) {
        // The class bits are not needed for a length and are thrown away; the variable exists to
        // satisfy ItemByteCount.
        uint32_t c = 0;
        HilTextId b = ItemByteCount(x, &c);
        inner = inner ? NewAdd(inner, b) : b;
      });
      StmtList body;
      // Adds the size of one trip's items inside the loop, so a size that depends on the index is
      // evaluated anew on each trip.
      body = StmtListAppend(body, IoEval(NewAssign(NewLVal(t), NewAdd(NewRVal(t), inner ? inner : NewIntImmediate(0)))));
      body = StmtListAppend(body, hilCreateExitStmt(SRC_KIND_F_ENDDO, EXIT_KIND_NEXT_ITER, loop));
      int32_t step_node = ast_f(item, AF_implied_do_ast_step_expr);
      HilTextId index = ExprAstToHilRef(var);
      HilTextId init = ExprAstToHilFlags(ast_f(item, AF_implied_do_ast_start_expr), tk);
      HilTextId fin = ExprAstToHilFlags(ast_f(item, AF_implied_do_ast_end_expr), tk);
      HilTextId step = step_node ? ExprAstToHilFlags(step_node, tk) : NewIntImmediate(1);
      auto* l = reinterpret_cast<HilLoopStmt*>(hilStmt(loop.raw()));
      l->IndexVar = index.raw();
      l->InitialVal = init.raw();
      l->FinalVal = fin.raw();
      l->StepVal = step.raw();
      l->BodyStmts = body.first.raw();
      out = StmtListAppend(out, loop);
      // The subtotal is read where the sum is used, which is after the loop as long as the caller
      // places the returned statements first.
      part = NewRVal(t);
    } else if (ast_kind(item) == AST_ARRAY_CONSTRUCTOR) {
      ast_list_walk(ast_f(item, 3), [&](int32_t x) {
        uint32_t c = 0;
        HilTextId b = ItemByteCount(x, &c);
        // The values of a constructor are added one by one, as they would be written one after
        // another.
        part = part ? NewAdd(part, b) : b;
      });
    } else {
      uint32_t c = 0;
      part = ItemByteCount(item, &c);
    }
    // The first part becomes the sum itself, which avoids adding to a constant 0. An empty
    // constructor has no part and adds nothing.
    if (part) sum = sum ? NewAdd(sum, part) : part;
  });
  *length = sum;
  return out;
}
