// Designators: names resolved through the symbol table, substrings,
// components, subscripted references and the constant subscript checks.
#include <gtest/gtest.h>

#include <string>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/expr/analyze.h"
#include "sema/expr/evaluate.h"
#include "sema/expr/nameref.h"
#include "sema/expr/query.h"
#include "sema_testkit.h"

namespace {

// Builds designator trees from names and literal texts, with type and entity words of 0, and lets
// SemExpAnalyze resolve them against entities entered beforehand. The analyzer works in place and
// may even change the kind of a node, so the tests keep their node ids and read kind, type, entity
// and operands back from the cells.
class ExprDesignator : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);
  }
  // A token whose name id is the text's.
  int32_t ntok(const char* text, int code = IDENTIFIER_TK) { return named_token(text, code); }
  NodeId nm(const char* text) { return NodeId(test_node(AST_NAME, {0, 0, ntok(text)})); }
  NodeId lit(int32_t kind, const char* text) {
    int code = kind == AST_CHAR_LITERAL ? CHAR_LITERAL_CONSTANT_TK : IDENTIFIER_TK;
    return NodeId(test_node(kind, {0, 0, test_token(text, code), 0}));
  }
  // A span node from a token to a closing parenthesis.
  static int64_t span(int32_t from) { return test_node(AST_SPAN, {from, test_token(")", IDENTIFIER_TK)}); }
  NodeId num(const char* text) { return lit(AST_INT_LITERAL, text); }
  // A triplet has no type or entity word: its lower bound sits directly after the kind. An omitted
  // bound or stride is passed as NO_NODE.
  NodeId triplet(NodeId lo, NodeId hi, NodeId stride = NO_NODE) {
    return NodeId(test_node(AST_SUBSCRIPT_TRIPLET, {lo.word(), hi.word(), stride.word(), span(test_token(":", 0))}));
  }
  NodeId sref(const char* text, std::initializer_list<int64_t> items) {
    // The name node has to exist first, because the span starts at its token, which is read back
    // from cell 3.
    NodeId n = nm(text);
    return NodeId(test_node(AST_SUBSCRIPTED_REF, {0, 0, n.word(), test_list(items), span(ast_cell(n.index() + 3))}));
  }
  NodeId substring(NodeId parent, NodeId range) {
    // The parent lands in cell 3 and the range in cell 4, the cells the exchange tests read after
    // analysis.
    return NodeId(test_node(AST_SUBSTRING, {0, 0, parent.word(), range.word(), span(test_token("(", 0))}));
  }
  NodeId component(NodeId parent, NodeId part) {
    return NodeId(test_node(AST_DATA_REF, {0, 0, parent.word(), part.word(), 0}));
  }
  NodeId binary(int32_t op, NodeId l, NodeId r) {
    // The operator is a node of its own, and the node kind in op selects the operation; the token
    // text stays "+" in all cases.
    uint32_t o = test_node(op, {0, 0, test_token("+", IDENTIFIER_TK)});
    return NodeId(test_node(AST_BINARY_OP, {0, 0, o, l.word(), r.word()}));
  }
  // The cast zero-extends the cell, so a word with its top bit set does not turn negative in the
  // 64-bit comparison.
  static int64_t tkr_of(NodeId n) { return static_cast<uint32_t>(ast_cell(n.index() + 1)); }
  static int32_t kind_of_node(NodeId n) { return ast_cell(n.index()); }
  static EntityId sym(NodeId n) { return EntityId(ast_cell(n.index() + 2)); }
  EntityId character(const char* text, int32_t length, std::initializer_list<int32_t> extents = {}) {
    EntityId v = variable(text, 0x501, extents);
    // A length of -1 stands for one that is not known at compile time.
    sym_word(v, var_f::constant_length) = length;
    return v;
  }
  // A derived type with the components, in order.
  EntityId derived_type(const char* text, std::initializer_list<EntityId> components) {
    EntityId t = insert_entity(name(text), DERIVED_TYPE_KIND, 48);
    EntityId last;
    int32_t n = 0, size = 0;
    for (EntityId c : components) {
      EntityId cell = insert_entity(0, LIST_KIND, 28);
      set_sym_ent(cell, list_f::symbol_reference, c);
      add_sym_bits(c, var_f::variable_attrs, IS_COMPONENT);
      // The first cell hangs on the type itself, each later one on the cell before it.
      if (last) set_sym_ent(last, list_f::next, cell);
      else set_sym_ent(t, dtype_f::component_list, cell);
      last = cell;
      ++n;
      size += sym_word(c, var_f::size);
    }
    set_sym_half(t, dtype_f::num_components, n);
    sym_word(t, dtype_f::size) = size;
    return t;
  }
  EntityId component_variable(const char* text, int32_t tk, int32_t size) {
    EntityId c = insert_entity_nocheck(name(text), VARIABLE_KIND, 104);
    // Undoes the binding made by the insertion, so that the component is reached through its
    // type's list and does not hide an ordinary variable of the same name.
    pop_name_binding(name(text));
    sym_word(c, var_f::type_kind) = tk;
    sym_word(c, var_f::size) = size;
    return c;
  }
  static void clear_messages() {
    // Ending the file's messages empties the log; both files are then opened again for the
    // messages of the next check.
    end_file_messages();
    control_message(CTL_OPEN_FILE, NO_POS, "t.f90", 0);
    control_message(CTL_OPEN_FILE, NO_POS, "t.inc", 1);
  }
  static std::vector<int> numbers() {
    std::vector<int> out;
    for (const LoggedText& m : messages()) out.push_back(m.number);
    return out;
  }
};

// i = 1 / x = i + 2.5d0: the names typed by the implicit rules.
TEST_F(ExprDesignator, NamesTypedImplicitly) {
  // Nothing declares i, so the first analysis has to create the variable, and its first letter
  // makes it INTEGER(4).
  NodeId i = nm("i");
  EXPECT_EQ(SemExpAnalyze(i, 0), 1);
  EXPECT_EQ(tkr_of(i), tkr(TYPE_INTEGER, 4));
  EntityId v = sym(i);
  ASSERT_TRUE(v);
  EXPECT_EQ(entity_kind(v), VARIABLE_KIND);
  EXPECT_TRUE(entity_attrs(v) & MUST_BE_VARIABLE);
  NodeId real = lit(AST_REAL_LITERAL, "2.5d0");
  // A second node for the same name must find the entity made above instead of creating another.
  NodeId again = nm("i");
  NodeId sum = binary(AST_PLUS_OP, again, real);
  EXPECT_EQ(SemExpAnalyze(sum, 0), 1);
  EXPECT_EQ(sym(again), v);
  // The operation becomes REAL(8), but the operand node keeps its own INTEGER(4) type.
  EXPECT_EQ(tkr_of(again), tkr(TYPE_INTEGER, 4));
  EXPECT_EQ(tkr_of(real), tkr(TYPE_REAL, 8));
  EXPECT_EQ(tkr_of(sum), tkr(TYPE_REAL, 8));
  EXPECT_TRUE(messages().empty());
}

// y = x(1:2) + 1: one message for the scalar, none for the operation.
TEST_F(ExprDesignator, ScalarSubscripted) {
  // x is not declared either; it becomes a scalar, and the failed operand makes the whole sum
  // return 0.
  NodeId sum = binary(AST_PLUS_OP, sref("x", {triplet(num("1"), num("2")).word()}), num("1"));
  EXPECT_EQ(SemExpAnalyze(sum, 0), 0);
  EXPECT_EQ(only_message(), "6087 Scalar variables must not be subscripted.");
}

TEST_F(ExprDesignator, SubscriptCountAndBounds) {
  variable("a", 0x204, {2, 3});
  // One subscript for two dimensions is an error in context 0, whereas context 17 accepts it
  // further down.
  EXPECT_EQ(SemExpAnalyze(sref("a", {num("1").word()}), 0), 0);
  EXPECT_EQ(only_message(),
            "6088 Reference to array a has 1 subscripts which is unequal to the declared number of dimensions of 2.");
}

TEST_F(ExprDesignator, ConstantSubscriptOutOfBoundsStaysValid) {
  variable("a", 0x204, {10});
  // An element out of bounds is reported, but the reference still gets its type and rank 0, so
  // analysis can go on.
  NodeId r = sref("a", {num("11").word()});
  EXPECT_EQ(SemExpAnalyze(r, 0), 1);
  EXPECT_EQ(only_message(), "6020 Subscript 11 is not within array a declared bounds of 1:10.");
  EXPECT_EQ(tkr_of(r), tkr(TYPE_REAL, 4, 0));
}

// Sections: the last element of a strided section, a single element, an
// empty section, a zero stride.
TEST_F(ExprDesignator, SectionBounds) {
  variable("a", 0x204, {10});
  // With a stride, the last element reached counts and not the written bound: 1:11:3 ends at 1, 4,
  // 7, 10 and passes, while 1:13:3 reaches 13 and is refused. In the last row 1 + 2 * 1000000000 =
  // 2000000001 is the final value; one more step would exceed 32 bits, so the computation must not
  // wrap.
  struct Row {
    const char *lo, *hi, *stride;
    bool zerosize;
    int32_t valid;
    const char* message;
  } rows[] = {
      {"1", "11", "3", true, 1, ""},
      {"1", "13", "3", true, 0, "6089 Final value of 13 is not within array a declared bounds of 1:10."},
      {"3", "3", nullptr, false, 1, ""},
      {"1", "11", nullptr, true, 1, "6020 Subscript 11 is not within array a declared bounds of 1:10."},
      {"0", "5", "2", true, 1, "6020 Subscript 0 is not within array a declared bounds of 1:10."},
      {"5", "1", nullptr, true, 1, ""},
      {"5", "1", nullptr, false, 1,
       "6541 Upper bound is less than lower bound. Please specify the -qzerosize option to compile programs with "
       "zero-sized arrays."},
      {"1", "2147483647", "1000000000", true, 0,
       "6089 Final value of 2000000001 is not within array a declared bounds of 1:10."},
  };
  for (const Row& row : rows) {
    // Each row starts from an empty tree and symbol table. The intrinsic types have to be back
    // before a is declared again, and the log is cleared so that only_message sees one row.
    ast_test_reset();
    init_symbol_table();
    create_intrinsic_type_entities();
    variable("a", 0x204, {10});
    clear_messages();
    file_options.zerosize.value = row.zerosize;
    NodeId r = sref("a", {triplet(num(row.lo), num(row.hi), row.stride ? num(row.stride) : NO_NODE).word()});
    EXPECT_EQ(SemExpAnalyze(r, 0), row.valid) << row.lo << ":" << row.hi;
    EXPECT_EQ(only_message(), row.message) << row.lo << ":" << row.hi;
    // A refused section is not expected to have a usable type, so the rank is compared for valid
    // rows alone.
    if (row.valid) {
      EXPECT_EQ(tkr_of(r), tkr(TYPE_REAL, 4, 1));
    }
  }
}

TEST_F(ExprDesignator, SubscriptKinds) {
  variable("a", 0x204, {4, 5});
  variable("v", 0x104, {3});
  variable("m", 0x104, {2, 2});
  // The rank 1 subscript v supplies the one dimension of the result and the scalar 2 removes the
  // other. A rank 2 subscript such as m fits neither form.
  NodeId vector = sref("a", {nm("v").word(), num("2").word()});
  EXPECT_EQ(SemExpAnalyze(vector, 0), 1);
  EXPECT_EQ(tkr_of(vector), tkr(TYPE_REAL, 4, 1));
  EXPECT_EQ(SemExpAnalyze(sref("a", {nm("m").word(), num("2").word()}), 0), 0);
  EXPECT_EQ(only_message(), "6090 Not a scalar subscript or vector subscript.");
}

TEST_F(ExprDesignator, AssumedSizeArrays) {
  variable("a", 0x204, {10}, ASSUMED_SIZE_ARRAY);
  // The second argument names the context: 9 admits the whole array, 0 does not.
  EXPECT_EQ(SemExpAnalyze(nm("a"), 9), 1);  // a whole array as an actual argument
  EXPECT_TRUE(messages().empty());
  EXPECT_EQ(SemExpAnalyze(nm("a"), 0), 0);
  EXPECT_EQ(only_message(), "6092 Assumed size array 'a' must not be referenced here as a whole array.");
  // The size of the last dimension is unknown, so a section without an upper bound cannot be
  // completed.
  EXPECT_EQ(SemExpAnalyze(sref("a", {triplet(num("1"), NO_NODE).word()}), 0), 0);
  // The log still holds 6092 from the call before, hence the look at the last entry.
  EXPECT_EQ(messages().back().number, 6091);
}

TEST_F(ExprDesignator, EquivalenceObjectsTakeFewerSubscripts) {
  variable("a", 0x204, {2, 3, 4});
  // At this language level the short subscript list draws message 7163, but the reference remains
  // valid.
  file_options.langlvl.value = 258;
  NodeId two = sref("a", {num("1").word(), num("1").word()});
  EXPECT_EQ(SemExpAnalyze(two, 17), 1);
  EXPECT_EQ(numbers(), std::vector<int>{7163});
  // The array has 2 * 3 * 4 = 24 elements, so 99 would lie outside it by any count; the result is
  // valid all the same.
  NodeId linear = sref("a", {num("99").word()});
  EXPECT_EQ(SemExpAnalyze(linear, 17), 1);  // a linear subscript: not bounds-checked
  EXPECT_EQ(numbers(), (std::vector<int>{7163, 7163}));
}

TEST_F(ExprDesignator, Integer8SubscriptChecked) {
  variable("a", 0x204, {10});
  variable("n", 0x108, {}, IS_CONSTANT | INITIALIZED);
  ValueId v = get_value_table_space(8);
  // An INTEGER(8) value takes two words with the high one first, so 0 and 12 together make 12.
  // Reading the first word alone would give 0 and a different message.
  set_value_word(v, 0, 0);
  set_value_word(v, 4, 12);
  // The constant is entered before its value exists, so the literal is attached afterwards through
  // a lookup of the name.
  sym_word(EntityId(lookup_entity(name("n"))), var_f::constant_value) = create_literal(0, 0x108, v, 8).v;
  EXPECT_EQ(SemExpAnalyze(sref("a", {nm("n").word()}), 0), 1);
  EXPECT_EQ(only_message(), "6020 Subscript 12 is not within array a declared bounds of 1:10.");
}

// c = 'abcde'(2:6): the message depends on zerosize and the language level.
TEST_F(ExprDesignator, SubstringOfLiteral) {
  // The literal has five characters, so the end 6 is one too far. The substring is refused in all
  // three rows; the options change which messages are logged, and level 258 adds 7125 to 6056.
  struct Row {
    bool zerosize;
    int32_t langlvl;
    std::vector<int> numbers;
  } rows[] = {{true, 516, {6051}}, {false, 516, {6056}}, {false, 258, {6056, 7125}}};
  for (const Row& row : rows) {
    // These trees contain no names, so the symbol table can stay as it is.
    ast_test_reset();
    clear_messages();
    file_options.zerosize.value = row.zerosize;
    file_options.langlvl.value = row.langlvl;
    NodeId s = substring(lit(AST_CHAR_LITERAL, "'abcde'"), triplet(num("2"), num("6")));
    EXPECT_EQ(SemExpAnalyze(s, 0), 0);
    EXPECT_EQ(numbers(), row.numbers) << row.zerosize << " " << row.langlvl;
  }
}

TEST_F(ExprDesignator, SubstringBounds) {
  character("c", 5);
  // With a parent length of 5, 2:6 ends too late and 0:2 starts too early. 3:2 is an empty
  // substring, which zerosize decides on: refused with 6054 without it, accepted silently with it.
  struct Row {
    const char *lo, *hi;
    bool zerosize;
    int32_t valid;
    int message;
  } rows[] = {
      {"2", "6", false, 0, 6056}, {"2", "6", true, 0, 6051}, {"3", "2", false, 0, 6054},
      {"3", "2", true, 1, 0},     {"0", "2", false, 0, 6052}, {"1", "5", false, 1, 0},
  };
  for (const Row& row : rows) {
    clear_messages();
    file_options.zerosize.value = row.zerosize;
    NodeId s = substring(nm("c"), triplet(num(row.lo), num(row.hi)));
    EXPECT_EQ(SemExpAnalyze(s, 0), row.valid) << row.lo << ":" << row.hi;
    std::vector<int> want;
    // A 0 in the table means that nothing may be logged, so the expected list stays empty.
    if (row.message) want.push_back(row.message);
    EXPECT_EQ(numbers(), want) << row.lo << ":" << row.hi;
  }
  // Without an end, a length that is not known leaves only the start to
  // check.
  EntityId u = character("u", -1);
  (void)u;
  file_options.zerosize.value = 0;
  clear_messages();
  EXPECT_EQ(SemExpAnalyze(substring(nm("u"), triplet(num("2"), NO_NODE)), 0), 1);
  EXPECT_TRUE(messages().empty());
  // Bounds that are not constant are not checked.
  variable("k", 0x104);
  file_options.zerosize.value = 0;
  // The end 9 is constant and beyond the length 5, but the start k is a variable, so the pair
  // passes unchecked.
  NodeId s = substring(nm("c"), triplet(nm("k"), num("9")));
  clear_messages();
  EXPECT_EQ(SemExpAnalyze(s, 0), 1);
  EXPECT_EQ(tkr_of(s), tkr(TYPE_CHARACTER, 1));
}

// A subscripted scalar CHARACTER variable is a substring; a BYTE one has
// length 1; two items are refused.
TEST_F(ExprDesignator, SubscriptedScalarCharacter) {
  character("c", 5);
  // The tree says subscripted reference, as it would for an array. Since c is a scalar, the
  // analyzer turns this very node into a substring of length 3 - 2 + 1 = 2.
  NodeId r = sref("c", {triplet(num("2"), num("3")).word()});
  EXPECT_EQ(SemExpAnalyze(r, 0), 1);
  EXPECT_EQ(kind_of_node(r), AST_SUBSTRING);
  EXPECT_EQ(tkr_of(r), tkr(TYPE_CHARACTER, 1));
  EXPECT_EQ(SemExpGetLen(r), 2);
  EXPECT_EQ(SemExpAnalyze(sref("c", {triplet(num("1"), num("2")).word(), num("1").word()}), 0), 0);
  EXPECT_EQ(only_message(), "6102 Substring must not have a stride.");
  variable("b", 0x601);
  clear_messages();
  file_options.zerosize.value = 0;
  // The end 2 exceeds the length 1 of a BYTE variable, which leads to the ordinary substring
  // message.
  EXPECT_EQ(SemExpAnalyze(sref("b", {triplet(num("1"), num("2")).word()}), 0), 0);
  EXPECT_EQ(only_message(), "6056 Substring end bound must be less than or equal to the length of the parent string.");
}

TEST_F(ExprDesignator, ComponentsAndTheSubstringExchange) {
  EntityId ca = component_variable("a", 0x104, 4);
  EntityId cc = component_variable("c", 0x501, 4);
  sym_word(cc, var_f::constant_length) = 4;
  EntityId t = derived_type("t", {ca, cc});
  EntityId w = variable("w", 0x700);
  // The code 0x700 tells no more than that w is of a derived type; this link says which one.
  set_sym_ent(w, var_f::type, t);
  NodeId ref = component(nm("w"), nm("a"));
  EXPECT_EQ(SemExpAnalyze(ref, 0), 1);
  EXPECT_EQ(tkr_of(ref), tkr(TYPE_INTEGER, 4));
  // The reference carries the component's entity and not that of w.
  EXPECT_EQ(sym(ref), ca);

  // w%c(2:3): the substring applies to the whole component reference.
  NodeId sub = sref("c", {triplet(num("2"), num("3")).word()});
  NodeId whole = component(nm("w"), sub);
  EXPECT_EQ(SemExpAnalyze(whole, 0), 1);
  EXPECT_EQ(kind_of_node(whole), AST_SUBSTRING);
  EXPECT_EQ(tkr_of(whole), tkr(TYPE_CHARACTER, 1));
  // The two nodes trade roles in place: the outer one becomes the substring, and the node that
  // held the range becomes the component reference under it. Ids taken before the analysis stay
  // usable, but their kinds do not.
  NodeId inner = NodeId::from_word(ast_cell(whole.index() + 3));
  EXPECT_EQ(inner, sub);
  EXPECT_EQ(kind_of_node(inner), AST_DATA_REF);
  EXPECT_EQ(kind_of_node(NodeId::from_word(ast_cell(inner.index() + 4))), AST_NAME);
  EXPECT_EQ(kind_of_node(NodeId::from_word(ast_cell(whole.index() + 4))), AST_SUBSCRIPT_TRIPLET);
  EXPECT_EQ(SemExpGetLen(whole), 2);
  EXPECT_TRUE(messages().empty());

  EXPECT_EQ(SemExpAnalyze(component(nm("w"), nm("z")), 0), 0);
  EXPECT_EQ(only_message(), "6106 'z' is not a derived type component.");

  // arr%c(1:2) over an array of structures: the substring and the component
  // reference under it keep the rank of the array, and both are CHARACTER.
  EntityId arr = variable("arr", 0x700, {3});
  set_sym_ent(arr, var_f::type, t);
  NodeId over = component(nm("arr"), sref("c", {triplet(num("1"), num("2")).word()}));
  EXPECT_EQ(SemExpAnalyze(over, 0), 1);
  EXPECT_EQ(kind_of_node(over), AST_SUBSTRING);
  EXPECT_EQ(tkr_of(over), tkr(TYPE_CHARACTER, 1, 1));
  EXPECT_EQ(tkr_of(NodeId::from_word(ast_cell(over.index() + 3))), tkr(TYPE_CHARACTER, 1, 1));
  // The extent is the 3 of arr and not the substring length, which is 2 here.
  EXPECT_EQ(SemExpGetExtent(over, 0), 3);
}

TEST_F(ExprDesignator, PartsOfNonzeroRank) {
  EntityId cp = component_variable("p", 0x104, 4);
  // This assignment overwrites the whole attribute word, so it must come before derived_type,
  // which adds IS_COMPONENT to it.
  sym_word(cp, var_f::variable_attrs) = static_cast<int32_t>(POINTER_OBJECT);
  EntityId cv = component_variable("v", 0x104, 12);
  // A rank without bounds is enough, because the parts are refused on their ranks.
  set_sym_half(cv, var_f::rank, 1);
  EntityId t = derived_type("t", {cp, cv});
  EntityId arr = variable("arr", 0x700, {3});
  set_sym_ent(arr, var_f::type, t);
  EXPECT_EQ(SemExpAnalyze(component(nm("arr"), nm("p")), 0), 0);
  EXPECT_EQ(only_message(), "6110 POINTER part must not follow a part with nonzero rank.");
  clear_messages();
  EXPECT_EQ(SemExpAnalyze(component(nm("arr"), nm("v")), 0), 0);
  EXPECT_EQ(only_message(), "6111 Must not have more than one part with nonzero rank.");
}

// call s(1) / x = s(2) + 1: the subroutine is named once.
TEST_F(ExprDesignator, SubroutineNameInAnExpression) {
  // Enters s the way a CALL statement would, so that the later expression meets a name already
  // known as a subroutine.
  EntityId s = reference_subroutine(name("s"), NO_NODE);
  ASSERT_TRUE(s);
  EXPECT_EQ(entity_kind(s), SUBROUTINE_KIND);
  EXPECT_EQ(sym_bits(s, proc_f::procedure_attrs) & EXTERNAL_PROCEDURE, EXTERNAL_PROCEDURE);
  NodeId sum = binary(AST_PLUS_OP, sref("s", {num("2").word()}), num("1"));
  EXPECT_EQ(SemExpAnalyze(sum, 0), 0);
  EXPECT_EQ(only_message(), "5110 Subroutine name 's' must not be specified here.");
}

TEST_F(ExprDesignator, UntypedAndAmbiguousNames) {
  // Under IMPLICIT NONE for the letter u a new name gets the error type.
  EntityId map = sym_ent(current_scope(), scope_f::implicit_maps);
  ASSERT_TRUE(map);
  // The map has one entry per letter, and 'u' - 'a' = 20 selects the one for u. Other letters keep
  // their implicit types.
  set_sym_ent(map, imap_f::impl_types + ('u' - 'a'), error_symbol());
  EXPECT_EQ(SemExpAnalyze(nm("u"), 0), 0);
  EXPECT_EQ(only_message(), "5082 Name 'u' was not given a type and type kind.");
  EntityId e = insert_entity(name("amb"), ERROR_KIND, 32);
  // Words 6 and 7 of an ERROR entity hold the names of the two modules, in the order in which the
  // message prints them.
  sym_word(e, 6) = name("m1");
  sym_word(e, 7) = name("m2");
  clear_messages();
  EXPECT_EQ(SemExpAnalyze(sref("amb", {num("1").word()}), 0), 0);
  EXPECT_EQ(only_message(),
            "5372 Name 'amb' must not be referenced because multiple definitions were given for the name by module "
            "'m1' and module 'm2'.");
}

TEST_F(ExprDesignator, DataValueForms) {
  variable("a", 0x104, {3});
  // The element is in bounds and of a proper type; context 13 alone makes it an error.
  EXPECT_EQ(SemExpAnalyze(sref("a", {num("1").word()}), 13), 0);
  EXPECT_EQ(only_message(), "6076 Data value must not be an array reference.");
}

// integer, parameter :: k = 3 / integer a(3) / a = (/ (k, k = 1, 3) /)
TEST_F(ExprDesignator, ImpliedDoVariableNamedLikeAParameter) {
  variable("k", 0x104, {}, IS_CONSTANT | INITIALIZED);
  // The loop variable and the item in the list are separate nodes for the same name, yet one
  // message is expected for both.
  uint32_t var = nm("k").word();
  NodeId ido = NodeId(test_node(AST_IMPLIED_DO, {0, 0, test_list({nm("k").word()}), var, num("1").word(), num("3").word(),
                                                 0, span(test_token("(", 0))}));
  NodeId c = NodeId(test_node(AST_ARRAY_CONSTRUCTOR, {0, 0, test_list({ido.word()}), span(test_token("(/", 0))}));
  SemExpAnalyze(c, 5);
  EXPECT_EQ(only_message(),
            "6126 Implied do variable 'k' must not be the name of a parameter in the same scoping unit as this "
            "statement.");
  // The lookup must lead to the constant again even though the analysis reported an error, or
  // later uses of k would meet the statement entity.
  EXPECT_EQ(entity_kind(lookup_entity(name("k"))), VARIABLE_KIND);
  EXPECT_TRUE(sym_bits(lookup_entity(name("k")), var_f::variable_attrs) & IS_CONSTANT);  // the parameter is back
}

}  // namespace
