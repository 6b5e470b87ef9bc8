// Procedure references on symbol tables and argument lists built by hand:
// association and its messages, the argument limit, recursion, the checks
// of an actual against its dummy, generic resolution, MAX and MIN, %VAL,
// dummy procedures and the checks deferred to the end of the unit.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "lexer/token.h"
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/intrin/intrinsic.h"
#include "sema/stmt/procref.h"
#include "sema_testkit.h"

namespace {

// Runs the procedure-reference code on syntax nodes, symbols and argument lists made in memory,
// with no source parsed. A typical test links dummies into a procedure or generic, puts actuals in
// a list and calls resolve_procedure_ref. It then reads the returned flag, the symbol stored in
// field 2 of the name node and the numbers of the logged messages. Messages and symbols outlive a
// single call, so tests that loop over rows call TearDown and SetUp by hand before building a row.
// Symbol type words hold the type above the kind: 0x104 is INTEGER(4), 0x204 is REAL(4).
class ProcRef : public SemaTest {
 protected:
  void SetUp() override {
    SemaTest::SetUp();
    get_value_table_space(4);  // offset 0 stays unused
    column_ = 1;
  }
  // The reset comes first, while the symbols and nodes of the base fixture still exist. It also
  // keeps checks deferred by one test from reaching the next.
  void TearDown() override {
    procref_reset_unit();
    SemaTest::TearDown();
  }

  static NodeId N(uint32_t n) { return NodeId(n); }
  // Tokens on line 1, each in a column of its own.
  int32_t tk(const char* text, int code = IDENTIFIER_TK) {
    // The column advances on each call, so two tokens never share a position within a test and a
    // message can be traced to the node it points at.
    int32_t t = test_token(text, code, 1, column_++);
    // Identifiers also need their name entered in the token record; tokens of other codes carry
    // none.
    if (code == IDENTIFIER_TK) token_record(TokenId::from_word(t)).name = name(text);
    return t;
  }

  // The value lives in the literal entity. The token text is "1" whatever v is, so tests must not
  // read the value from the source text.
  NodeId int_lit(int32_t v, int kind = 4) {
    return N(test_node(AST_INT_LITERAL, {tkr(TYPE_INTEGER, kind), int_literal_entity(v, kind).v, tk("1"), 0}));
  }
  NodeId real_lit(double v, int kind = 4) {
    return N(test_node(AST_REAL_LITERAL, {tkr(TYPE_REAL, kind), real_literal_entity(v, kind).v, tk("1.0"), 0}));
  }
  NodeId char_lit(const char* text) {
    return N(test_node(AST_CHAR_LITERAL, {tkr(TYPE_CHARACTER, 1), char_literal_entity(text).v,
                                          tk(quoted(text).c_str(), CHAR_LITERAL_CONSTANT_TK), 0}));
  }
  // The type, kind and rank in the node are copied from the variable when the node is made.
  // Changing those words of the variable afterwards does not change the node.
  NodeId name_ref(EntityId v) {
    int32_t t = sym_word(v, var_f::type_kind);
    return N(test_node(AST_NAME, {tkr(type_of(t), kind_of(t), sym_half(v, var_f::rank)), v.v, tk(entity_name_text(v))}));
  }
  // Names a procedure as an actual argument: the symbol is already set, while the type word stays
  // 0, even for a function.
  NodeId proc_ref(EntityId p) { return N(test_node(AST_NAME, {0, p.v, tk(entity_name_text(p))})); }
  // The name node of a reference (not yet resolved).
  NodeId ref_name(const char* text) { return N(test_node(AST_NAME, {0, 0, tk(text)})); }
  // The keyword is a NAME node without a symbol. The KEYWORD node holds that name first and the
  // actual second.
  NodeId keyword(const char* text, NodeId actual) {
    NodeId n = N(test_node(AST_NAME, {0, 0, tk(text)}));
    return N(test_node(AST_KEYWORD, {n.word(), actual.word(), 0}));
  }
  NodeId val_arg(NodeId e) { return N(test_node(AST_VAL_ARG, {e.word(), 0, 0})); }
  static ListId args(std::initializer_list<NodeId> nodes) {
    ListId l = new_list_head();
    for (NodeId n : nodes) list_append(l, n);
    return l;
  }

  // A dummy argument: its VARIABLE and the DUMMY_VARIABLE that stands for it.
  EntityId dummy(const char* text, int32_t type_kind, std::initializer_list<int32_t> extents = {},
                 uint32_t dattrs = 0, uint32_t vattrs = 0) {
    // Two entities share the name. Attributes of the argument, such as OPTIONAL_ARG or INOUT, go
    // in dattrs and land on the DUMMY_VARIABLE; attributes of the object, such as
    // ASSUMED_SHAPE_ARRAY, go in vattrs and land on the VARIABLE.
    EntityId v = variable(text, type_kind, extents, vattrs | IS_DUMMY);
    EntityId d = insert_entity_nocheck(name(text), DUMMY_VARIABLE_KIND, 36);
    set_sym_ent(d, dummy_f::dummy_arg, v);
    sym_word(d, dummy_f::dummy_arg_attrs) = static_cast<int32_t>(dattrs);
    return d;
  }
  // An alternate return has no VARIABLE behind it: dummy_arg is not set, and the ALT_RETURN bit
  // alone marks the entry.
  EntityId alt_return() {
    EntityId d = insert_entity_nocheck(name("*"), DUMMY_VARIABLE_KIND, 36);
    sym_word(d, dummy_f::dummy_arg_attrs) = static_cast<int32_t>(ALT_RETURN);
    return d;
  }
  // Dummies hang off the procedure as a chain of LIST entities in the order given, which is the
  // order positional actuals are matched in. num_args has to agree with the length of that chain,
  // so both come from the same initializer list.
  EntityId procedure(const char* text, int kind, uint32_t attrs, std::initializer_list<EntityId> dummies) {
    EntityId p = insert_entity_nocheck(name(text), kind, 112);
    sym_word(p, proc_f::procedure_attrs) = static_cast<int32_t>(attrs);
    EntityId prev;
    for (EntityId d : dummies) {
      EntityId c = insert_entity(0, LIST_KIND, 28);
      set_sym_ent(c, list_f::symbol_reference, d);
      // prev starts out null, so the first cell becomes the head of the chain and later ones are
      // linked behind their predecessor.
      if (prev) set_sym_ent(prev, list_f::next, c);
      else set_sym_ent(p, proc_f::arg_list, c);
      prev = c;
    }
    set_sym_half(p, proc_f::num_args, static_cast<int32_t>(dummies.size()));
    return p;
  }
  // The function and its result variable point at each other, and the result type is held by the
  // variable. Its name gets a "_result" suffix to keep it apart from the function's own.
  EntityId function(const char* text, uint32_t attrs, int32_t result_type, std::initializer_list<EntityId> dummies) {
    EntityId f = procedure(text, FUNCTION_KIND, attrs, dummies);
    EntityId r = variable((std::string(text) + "_result").c_str(), result_type);
    set_sym_ent(f, proc_f::result, r);
    set_sym_ent(r, var_f::function, f);
    return f;
  }
  // Same chain of LIST cells as for dummies, with the tail recorded as well. With no specifics the
  // head is never set and the tail is null.
  EntityId generic(const char* text, std::initializer_list<EntityId> specifics) {
    EntityId g = insert_entity_nocheck(name(text), GENERIC_PROCEDURE_KIND, 52);
    EntityId prev;
    for (EntityId s : specifics) {
      EntityId c = insert_entity(0, LIST_KIND, 28);
      set_sym_ent(c, list_f::symbol_reference, s);
      if (prev) set_sym_ent(prev, list_f::next, c);
      else set_sym_ent(g, generic_f::specific_list, c);
      prev = c;
    }
    set_sym_ent(g, generic_f::specific_list_tail, prev);
    return g;
  }
  // The intrinsic generic of a name.
  EntityId intrinsic(const char* text) {
    // Two steps: the name is looked up to get an intrinsic number, and entering that number yields
    // the symbol. This must be repeated after a SetUp, since symbols from before it are gone.
    int32_t id = lookup_intrinsic(name(text), NO_NODE);
    return enter_intrinsic(id, name(text), NO_ENTITY);
  }

  // The numbers of the messages logged.
  static std::vector<int> numbers() {
    std::vector<int> out;
    for (const LoggedText& m : messages()) out.push_back(m.number);
    return out;
  }
  // Gives the first message with the number, or an empty string when none was logged, so a missing
  // message shows up as a text mismatch.
  static std::string text_of(int number) {
    for (const LoggedText& m : messages())
      if (m.number == number) return m.text;
    return "";
  }
  // Searches the message lists of all files and returns a pointer into the table itself, because
  // the position test needs the line and column fields. Null means the number was not logged.
  static const LOGGED_MSG* record_of(int number) {
    for (int f = 0; f < msg_files_count; ++f)
      for (int i = 0; i < msg_files[f].count; ++i)
        if (msg_files[f].msgs[i].number == number) return &msg_files[f].msgs[i];
    return nullptr;
  }
  uint32_t column_ = 1;
};

// ---- association -----------------------------------------------------------------

// S(A, B) with B optional, with an interface body.
TEST_F(ProcRef, AssociationMessages) {
  struct Row {
    const char* what;
    std::vector<int> expected;
  };
  // The expected numbers are in logging order. For s(z=1) the missing a is reported first (5418),
  // then the keyword that matches no dummy (5413). s(1) passes because b is optional, and s(b=2,
  // a=1) because keywords may come in any order.
  const Row rows[] = {
      {"s(1, 2, 3)", {5419}},
      {"s(1, 2, b=3)", {5417}},
      {"s(z=1)", {5418, 5413}},
      {"s(a=1, 2)", {5412}},
      {"s(1)", {}},
      {"s(b=2, a=1)", {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    EntityId a = dummy("a", 0x104), b = dummy("b", 0x104, {}, OPTIONAL_ARG);
    EntityId s = procedure("s", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {a, b});
    // The list is picked by comparing the row's text, so a new row also needs a branch below;
    // without one it would run with an unset list.
    ListId list;
    std::string w = row.what;
    if (w == "s(1, 2, 3)") list = args({int_lit(1), int_lit(2), int_lit(3)});
    if (w == "s(1, 2, b=3)") list = args({int_lit(1), int_lit(2), keyword("b", int_lit(3))});
    if (w == "s(z=1)") list = args({keyword("z", int_lit(1))});
    if (w == "s(a=1, 2)") list = args({keyword("a", int_lit(1)), int_lit(2)});
    if (w == "s(1)") list = args({int_lit(1)});
    if (w == "s(b=2, a=1)") list = args({keyword("b", int_lit(2)), keyword("a", int_lit(1))});
    NodeId n = ref_name("s");
    int32_t ok = resolve_procedure_ref(n, list, s);
    EXPECT_EQ(numbers(), row.expected);
    EXPECT_EQ(ok, row.expected.empty() ? 1 : 0);
    // After a failed association the name node must still have no symbol, so later code cannot
    // take it for a resolved reference.
    EXPECT_EQ(EntityId(field(n, 2)), row.expected.empty() ? s : NO_ENTITY);
  }
}

TEST_F(ProcRef, AssociationTexts) {
  EntityId a = dummy("a", 0x104), b = dummy("b", 0x104, {}, OPTIONAL_ARG);
  EntityId s = procedure("s", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {a, b});
  // The second positional actual already fills b, so the keyword b=3 is the duplicate that 5417
  // names.
  resolve_procedure_ref(ref_name("s"), args({int_lit(1), int_lit(2), keyword("b", int_lit(3))}), s);
  resolve_procedure_ref(ref_name("s"), args({keyword("z", int_lit(1))}), s);
  EXPECT_EQ(text_of(5417), "Dummy argument 'b' was already specified.");
  EXPECT_EQ(text_of(5418), "Dummy argument 'a' must be specified.");
}

TEST_F(ProcRef, TooManyPositionalSpansTheExcessOnly) {
  EntityId a = dummy("a", 0x104), b = dummy("b", 0x104, {}, OPTIONAL_ARG);
  EntityId s = procedure("s", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {a, b});
  // Made before the call and in this order, the literals get columns 1, 2 and 3. With two dummies,
  // only the third is in excess.
  NodeId one = int_lit(1), two = int_lit(2), three = int_lit(3);
  resolve_procedure_ref(ref_name("s"), args({one, two, three}), s);
  const LOGGED_MSG* m = record_of(5419);
  ASSERT_NE(m, nullptr);
  // The low byte of the token's start position is its column. The message has to begin there, at
  // column 3, and not at the start of the argument list.
  uint32_t col = token_record(get_field(three, FLD_literal_ast_token)).pos.start & 0xff;
  EXPECT_EQ(m->column, col);
  EXPECT_EQ(m->line, m->line2);
}

TEST_F(ProcRef, KeywordsNeedAnExplicitInterface) {
  // An external procedure without an interface has no known dummy names, so there is nothing to
  // match a keyword against. The reference fails and stays unresolved.
  EntityId s = procedure("s", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
  NodeId n = ref_name("s");
  EXPECT_EQ(resolve_procedure_ref(n, args({keyword("a", int_lit(1))}), s), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5411});
  EXPECT_EQ(EntityId(field(n, 2)), NO_ENTITY);
}

TEST_F(ProcRef, AlternateReturnDummyCannotBeLeftOut) {
  // The second dummy is an alternate return and not optional, so a single actual leaves it without
  // a label.
  EntityId s = procedure("s", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {dummy("a", 0x104), alt_return()});
  resolve_procedure_ref(ref_name("s"), args({int_lit(1)}), s);
  EXPECT_EQ(numbers(), std::vector<int>{5443});
}

TEST_F(ProcRef, ArrangeByDummyPosition) {
  EntityId f = function("f", INTERFACE_PROCEDURE, 0x204, {dummy("x", 0x104), dummy("y", 0x104, {}, OPTIONAL_ARG),
                                                           dummy("z", 0x104, {}, OPTIONAL_ARG)});
  NodeId one = int_lit(1), three = int_lit(3);
  NodeId n = ref_name("f");
  ListId list = args({one, keyword("z", three)});
  ASSERT_EQ(resolve_procedure_ref(n, list, f), 1);
  NodeId ref = N(test_node(AST_FUNCTION_REF, {0, 0, n.word(), list.word(), 0}));
  ASSERT_EQ(arrange_map_slots(ref), 3);
  // Filled with 9 so that the 0 expected for the absent y proves the slot was written. The array
  // needs as many slots as arrange_map_slots reports, here one per dummy.
  int32_t map[3] = {9, 9, 9};
  arrange_actual_args(ref, map);
  EXPECT_EQ(map[0], one.word());
  EXPECT_EQ(map[1], 0);
  // The slot holds the actual itself, not the KEYWORD node that wrapped it in the list.
  EXPECT_EQ(map[2], three.word());
}

// ---- the limit, implicit interfaces, recursion -------------------------------------------

TEST_F(ProcRef, ArgumentLimit) {
  // The two counts sit on either side of the limit: 256 is still accepted. At 257 the call returns
  // 0 although the symbol is stored, so a zero result does not imply an unresolved name.
  for (int count : {256, 257}) {
    SCOPED_TRACE(count);
    TearDown();
    SetUp();
    EntityId s = procedure("s", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
    ListId list = new_list_head();
    for (int i = 0; i < count; ++i) list_append(list, int_lit(i));
    NodeId n = ref_name("s");
    int32_t ok = resolve_procedure_ref(n, list, s);
    if (count == 256) {
      EXPECT_EQ(ok, 1);
      EXPECT_TRUE(messages().empty());
    } else {
      EXPECT_EQ(ok, 0);
      EXPECT_EQ(only_message(), "5407 Number of actual arguments exceeds compiler limit of 256.");
      EXPECT_EQ(EntityId(field(n, 2)), s);  // still resolved
    }
  }
}

TEST_F(ProcRef, ImplicitInterfaceActuals) {
  EntityId s = procedure("s", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
  // A label among the actuals is accepted without an interface, and it marks the called procedure
  // itself as having an alternate return.
  NodeId label = N(test_node(AST_LABEL, {tk("10", LABEL_TK), 0, 0}));
  EXPECT_EQ(resolve_procedure_ref(ref_name("s"), args({int_lit(1), label}), s), 1);
  EXPECT_TRUE(sym_bits(s, proc_f::procedure_attrs) & HAS_ALT_RETURN);
}

TEST_F(ProcRef, RecursionNeedsTheAttribute) {
  for (int recur : {0, 1}) {
    SCOPED_TRACE(recur);
    TearDown();
    SetUp();
    file_options.recur.value = recur;
    EntityId r = procedure("r", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
    sym_word(r, proc_f::scope_head) = r.v;  // a scope of its own
    EntityId saved = current_scope();
    // The reference counts as recursive because r is the current scope while r is being called.
    // The old scope is put back before the symbol table is torn down.
    set_current_scope(r);
    resolve_procedure_ref(ref_name("r"), args({}), r);
    set_current_scope(saved);
    EXPECT_EQ(numbers(), recur ? std::vector<int>{} : std::vector<int>{5611});
    // The attribute is set in both cases. The option only decides whether 5611 is logged.
    EXPECT_TRUE(sym_bits(r, proc_f::procedure_attrs) & RECURSIVE_PROCEDURE);
  }
}

// ---- actual against dummy --------------------------------------------------------------

TEST_F(ProcRef, DataObjectPairs) {
  struct Row {
    const char* what;
    std::vector<int> expected;
  };
  // Character lengths are checked in one direction: an actual of 12 fits a dummy of 10, one of 5
  // does not. A scalar passed to an assumed-shape dummy breaks three rules at once, and the three
  // messages come in this order.
  const Row rows[] = {
      {"integer(2) for integer(4)", {5423}},
      {"character*5 for character*10", {5425}},
      {"character*12 for character*10", {}},
      {"constant for intent(out)", {5430}},
      {"scalar for assumed shape", {5429, 5431, 5451}},
      {"scalar variable for array", {5429}},
      {"array for scalar", {5432}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TearDown();
    SetUp();
    std::string w = row.what;
    EntityId d;
    NodeId a = NO_NODE;
    if (w == "integer(2) for integer(4)") {
      d = dummy("d", 0x104);
      a = int_lit(1, 2);
    } else if (w == "character*5 for character*10" || w == "character*12 for character*10") {
      d = dummy("d", 0x501);
      sym_word(sym_ent(d, dummy_f::dummy_arg), var_f::constant_length) = 10;
      EntityId c = variable("c", 0x501);
      // Index 10 is the first character after "character*", so '5' selects length 5 and the '1' of
      // "12" selects length 12.
      sym_word(c, var_f::constant_length) = w[10] == '5' ? 5 : 12;
      a = name_ref(c);
    } else if (w == "constant for intent(out)") {
      d = dummy("d", 0x104, {}, OUT);
      a = int_lit(1);
    } else if (w == "scalar for assumed shape") {
      d = dummy("d", 0x204, {0}, 0, ASSUMED_SHAPE_ARRAY);
      a = name_ref(variable("x", 0x204));
    } else if (w == "scalar variable for array") {
      d = dummy("d", 0x204, {3});
      a = name_ref(variable("x", 0x204));
    } else {
      // The last branch takes whatever the earlier ones did not match, so a new row needs its own
      // branch before this one.
      d = dummy("d", 0x204);
      a = name_ref(variable("x", 0x204, {3}));
    }
    // The last argument is 0 for an ordinary procedure; the test for intrinsic dummies passes 1.
    EXPECT_EQ(check_dummy_actual(d, a, 0), row.expected.empty() ? 1 : 0);
    EXPECT_EQ(numbers(), row.expected);
  }
}

TEST_F(ProcRef, LengthMessageInserts) {
  EntityId d = dummy("d", 0x501);
  sym_word(sym_ent(d, dummy_f::dummy_arg), var_f::constant_length) = 10;
  EntityId c = variable("c", 0x501);
  sym_word(c, var_f::constant_length) = 5;
  check_dummy_actual(d, name_ref(c), 0);
  // The actual's length is inserted first and the dummy's second.
  EXPECT_EQ(only_message(),
            "5425 Actual argument character length of 5 must not be shorter than the dummy argument length of 10.");
}

TEST_F(ProcRef, IntrinsicDummyLeavesTheKindToCheckArgs) {
  EntityId d = dummy("d", 0x104);
  // The same pair, INTEGER(2) for INTEGER(4), gives 5423 when the last argument is 0. With 1 the
  // kind difference passes here without a message.
  EXPECT_EQ(check_dummy_actual(d, int_lit(1, 2), 1), 1);
  EXPECT_TRUE(messages().empty());
}

TEST_F(ProcRef, TypelessActualTakesTheDefaultKind) {
  default_real_kind = 8;
  NodeId boz = N(test_node(AST_HEX_LITERAL, {tkr(TYPE_TYPELESS, 0), 0, tk("z'1'"), 0}));
  // 512 is 0x200, REAL with no kind given, so the kind has to come from the default, set to 8
  // above.
  EXPECT_NE(check_arg_type_extension(boz, 512), 0);
  // The node itself is retyped. In a node's type word the kind sits above the type, so REAL(8)
  // reads 0x802 here but 0x208 in a symbol.
  EXPECT_EQ(ast_cell(boz.index() + 1) & 0xffff, 0x802);
}

// ---- generic resolution, MAX and MIN -----------------------------------------------------

TEST_F(ProcRef, GenericChoosesBySpecificTypes) {
  EntityId gr = procedure("gr", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {dummy("x", 0x204)});
  EntityId gi = procedure("gi", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {dummy("i", 0x104)});
  EntityId g = generic("g", {gr, gi});
  NodeId n1 = ref_name("g"), n2 = ref_name("g"), n3 = ref_name("g");
  EXPECT_EQ(resolve_procedure_ref(n1, args({real_lit(1.0)}), g), 1);
  EXPECT_EQ(EntityId(field(n1, 2)), gr);
  EXPECT_EQ(resolve_procedure_ref(n2, args({int_lit(1)}), g), 1);
  EXPECT_EQ(EntityId(field(n2, 2)), gi);
  EXPECT_TRUE(messages().empty());
  // A REAL(8) actual fits neither REAL(4) nor INTEGER(4). There is no conversion to the nearest
  // specific: the reference fails and keeps no symbol.
  EXPECT_EQ(resolve_procedure_ref(n3, args({real_lit(1.0, 8)}), g), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5446});
  EXPECT_EQ(EntityId(field(n3, 2)), NO_ENTITY);
}

TEST_F(ProcRef, TwoUserMatchesAreAmbiguous) {
  // The kind byte of 0x200 is 0, so this dummy takes a REAL(4) actual as the 0x204 one below does.
  // With two user specifics matching, neither is preferred and the result is null.
  EntityId p = procedure("p1", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {dummy("x", 0x200)});
  EntityId q = procedure("p2", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {dummy("y", 0x204)});
  EntityId g = generic("h", {p, q});
  EXPECT_EQ(resolve_generic_ref(ref_name("h"), args({real_lit(1.0)}), g, NO_ENTITY), NO_ENTITY);
}

TEST_F(ProcRef, MaxWithoutCommonTypeFails) {
  EntityId g = intrinsic("max");
  ASSERT_EQ(entity_kind(g), GENERIC_INTRINSIC_KIND);
  NodeId n = ref_name("max");
  // INTEGER and REAL actuals are not converted to a common type, so no specific fits and the usual
  // generic failure 5446 is logged.
  EXPECT_EQ(resolve_procedure_ref(n, args({int_lit(1), real_lit(2.0)}), g), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5446});
}

TEST_F(ProcRef, MaxKeywordsLeaveTheList) {
  EntityId g = intrinsic("max");
  NodeId x = real_lit(1.0), y = real_lit(2.0);
  ListId list = args({keyword("a2", x), keyword("a1", y)});
  NodeId n = ref_name("max");
  EXPECT_EQ(resolve_procedure_ref(n, list, g), 1);
  EXPECT_TRUE(messages().empty());
  EntityId s(field(n, 2));
  ASSERT_TRUE(s);
  EXPECT_EQ(first_dummy_type_kind(s), 0x204);
  // The KEYWORD nodes are replaced by their actuals in place. The written order stays: x, given as
  // a2, is still first.
  EXPECT_EQ(list_element(list, 0), x);
  EXPECT_EQ(list_element(list, 1), y);
}

TEST_F(ProcRef, MaxKeywordForms) {
  struct Row {
    std::vector<const char*> keywords;  // nullptr: positional
    bool ok;
  };
  // A keyword must be "a" and a number without leading zeros, and must name a position not yet
  // filled: after one positional actual, a1 is taken. At least two actuals are required.
  const Row rows[] = {
      {{nullptr, nullptr, "a3"}, true}, {{nullptr, "a1"}, false},         {{nullptr, nullptr, "b"}, false},
      {{nullptr, nullptr, "a03"}, false}, {{nullptr}, false},             {{"a1", "a1"}, false},
  };
  for (const Row& row : rows) {
    TearDown();
    SetUp();
    EntityId g = intrinsic("max");
    ListId list = new_list_head();
    for (const char* k : row.keywords) list_append(list, k ? keyword(k, real_lit(1.0)) : real_lit(1.0));
    EntityId first = sym_ent(g, generic_f::specific_list);
    EXPECT_EQ(resolve_max_min_ref(list, first, NO_ENTITY, ref_name("max")) != NO_ENTITY, row.ok)
        << row.keywords.size() << (row.keywords.back() ? row.keywords.back() : "-");
  }
}

TEST_F(ProcRef, MaxRaisesTheIntegerKindUnderIntarg) {
  file_options.qvf77_intarg.value = 1;
  EntityId g = intrinsic("max");
  NodeId small = int_lit(1, 2);
  ListId list = args({small, int_lit(1, 4)});
  EntityId first = sym_ent(g, generic_f::specific_list);
  // INTEGER(2) and INTEGER(4) resolve to the specific of the larger kind, 0x104. The raised kind
  // is reported as 5510, which does not stop the resolution.
  EntityId s = resolve_max_min_ref(list, first, NO_ENTITY, ref_name("max"));
  ASSERT_TRUE(s);
  EXPECT_EQ(first_dummy_type_kind(s), 0x104);
  EXPECT_EQ(numbers(), std::vector<int>{5510});
}

// ---- %VAL --------------------------------------------------------------------------------

TEST_F(ProcRef, ValOfAnArray) {
  EntityId s = procedure("f", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
  NodeId v = name_ref(variable("v", 0x204, {3}));
  EXPECT_EQ(resolve_procedure_ref(ref_name("f"), args({val_arg(v)}), s), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5593});
}

TEST_F(ProcRef, ValOfOneCharacterPassesItsCode) {
  EntityId s = procedure("f", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
  NodeId c = char_lit("A");
  EXPECT_EQ(resolve_procedure_ref(ref_name("f"), args({val_arg(c)}), s), 1);
  EntityId lit(field(c, 2));
  ASSERT_TRUE(lit);
  // The literal node now refers to an INTEGER(4) literal holding 65, the code of 'A'. The change
  // is made in the node the caller passed, so c shows it.
  EXPECT_EQ(sym_word(lit, lit_f::type_kind), 0x104);
  EXPECT_EQ(literal_int_value(lit), 65);
}

TEST_F(ProcRef, ValOfIntentInoutDummy) {
  // The name of a dummy stands for its variable; the dummy's attributes are
  // found through the name.
  EntityId x = variable("x", 0x104, {}, IS_DUMMY);
  EntityId d = insert_entity_nocheck(name("x"), DUMMY_VARIABLE_KIND, 36);
  set_sym_ent(d, dummy_f::dummy_arg, x);
  sym_word(d, dummy_f::dummy_arg_attrs) = static_cast<int32_t>(INOUT);
  // The node refers to x, the VARIABLE, while INOUT is set on d. The two entities are built by
  // hand because dummy() hands back only the DUMMY_VARIABLE.
  NodeId e = N(test_node(AST_NAME, {tkr(TYPE_INTEGER, 4), x.v, tk("x")}));
  EXPECT_EQ(check_val_arg(val_arg(e), 0), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5592});
}

// ---- dummy procedures and deferred checks ---------------------------------------------------

TEST_F(ProcRef, SubroutineForDummyFunction) {
  EntityId p = procedure("p", SUBROUTINE_KIND, EXTERNAL_PROCEDURE | DEFINED_PROCEDURE, {});
  EntityId q = function("q", INTERFACE_PROCEDURE, 0x204, {});
  // Here the first argument is the procedure passed and the second the dummy procedure it stands
  // for. A subroutine cannot stand for a function.
  EXPECT_EQ(check_dummy_procedure(p, q, proc_ref(p)), 0);
  EXPECT_EQ(numbers(), std::vector<int>{5436});
}

TEST_F(ProcRef, AlternateReturnInOneProcedureOnly) {
  EntityId f = procedure("f", SUBROUTINE_KIND, DEFINED_PROCEDURE, {dummy("x", 0x204), alt_return()});
  EntityId g = procedure("g", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {dummy("a", 0x204), dummy("b", 0x204)});
  // The result is 1 although 5440 is logged, so this mismatch does not reject the actual. Both
  // procedures have two arguments; only the nature of the second differs.
  EXPECT_EQ(check_dummy_procedure(f, g, proc_ref(f)), 1);
  EXPECT_EQ(only_message(),
            "5440 This actual argument does not match dummy procedure g: argument 2 is an alternate return in one "
            "procedure but not in the other.");
}

TEST_F(ProcRef, DifferentIntentsDiffer) {
  EntityId f = procedure("f", SUBROUTINE_KIND, DEFINED_PROCEDURE, {dummy("x", 0x204, {}, IN)});
  EntityId g = procedure("g", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {dummy("a", 0x204, {}, INOUT)});
  // Unlike the alternate-return mismatch, differing intents reject the actual. The differing names
  // x and a play no part: the test above pairs the same names without a complaint about argument
  // 1.
  EXPECT_EQ(check_dummy_procedure(f, g, proc_ref(f)), 0);
  EXPECT_EQ(only_message(),
            "5439 This actual argument does not match dummy procedure g: characteristics of argument x differ from "
            "those of argument a.");
}

TEST_F(ProcRef, PossibleDummyProcedureIsCheckedAtTheEnd) {
  EntityId x = dummy("x", 0x204);
  EntityId q = procedure("q", SUBROUTINE_KIND, INTERNAL_PROCEDURE | DEFINED_PROCEDURE, {x});
  // Assigns the whole attribute word, so IMPLICIT_OBJECT replaces the bits set by dummy(). An
  // implicitly typed dummy may still turn out to be a procedure.
  sym_word(sym_ent(x, dummy_f::dummy_arg), var_f::variable_attrs) = static_cast<int32_t>(IMPLICIT_OBJECT);
  mark_possible_dummy_procedures(q);
  ASSERT_TRUE(sym_bits(x, dummy_f::dummy_arg_attrs) & MAY_BE_PROCEDURE);
  // INTEGER(2) for a REAL(4) dummy would normally fail at once. Because x may be a procedure, the
  // pair is put aside and the call succeeds without a message until check_deferred_args runs.
  EXPECT_EQ(resolve_procedure_ref(ref_name("q"), args({int_lit(1, 2)}), q), 1);
  EXPECT_TRUE(messages().empty());
  check_deferred_args();
  EXPECT_EQ(numbers(), std::vector<int>{5423});
  check_deferred_args();  // the list is empty now
  EXPECT_EQ(numbers(), std::vector<int>{5423});
}

TEST_F(ProcRef, InterfaceDummiesAreNeverPossibleProcedures) {
  EntityId x = dummy("x", 0x204);
  EntityId q = procedure("q", SUBROUTINE_KIND, INTERFACE_PROCEDURE, {x});
  mark_possible_dummy_procedures(q);
  EXPECT_FALSE(sym_bits(x, dummy_f::dummy_arg_attrs) & MAY_BE_PROCEDURE);
}

// ---- actual-argument list checks --------------------------------------------------------------

TEST_F(ProcRef, ItemsThatMustNotBeActuals) {
  EntityId s = procedure("s", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
  EntityId internal = procedure("inner", SUBROUTINE_KIND, INTERNAL_PROCEDURE, {});
  NodeId span = N(test_node(AST_SPAN, {tk(":"), tk(":")}));
  // A subscript triplet with no bounds, a bare ":", and an internal procedure are both refused
  // with the same number, even though s has no interface to check against.
  NodeId triplet = N(test_node(AST_SUBSCRIPT_TRIPLET, {0, 0, 0, span.word()}));
  EXPECT_EQ(resolve_procedure_ref(ref_name("s"), args({proc_ref(internal)}), s), 0);
  EXPECT_EQ(resolve_procedure_ref(ref_name("s"), args({triplet}), s), 0);
  EXPECT_EQ(numbers(), (std::vector<int>{5414, 5414}));
}

TEST_F(ProcRef, ExternalWithoutAttributeIsStillAccepted) {
  EntityId s = procedure("s", SUBROUTINE_KIND, EXTERNAL_PROCEDURE, {});
  EntityId e = procedure("e", SUBROUTINE_KIND, 0, {});
  // The call succeeds although 5415 is logged, so callers have to go by the returned flag and not
  // by the presence of messages.
  EXPECT_EQ(resolve_procedure_ref(ref_name("s"), args({proc_ref(e)}), s), 1);
  EXPECT_EQ(numbers(), std::vector<int>{5415});
}


TEST_F(ProcRef, IntrinsicGenericMergesIntoTheUserGeneric) {
  EntityId t = insert_entity(name("t"), DERIVED_TYPE_KIND, 48);
  EntityId x = dummy("x", DERIVED_TYPE_CODE);
  // The user's specific takes a TYPE(t) argument, so a REAL actual cannot match it and the search
  // has to go on to the intrinsic abs.
  set_sym_ent(sym_ent(x, dummy_f::dummy_arg), var_f::type, t);
  EntityId mine = function("myabs", INTERFACE_PROCEDURE, 0x204, {x});
  EntityId g = generic("abs", {mine});
  NodeId n = ref_name("abs");
  EXPECT_EQ(resolve_procedure_ref(n, args({real_lit(-1.0)}), g), 1);
  EntityId s(field(n, 2));
  ASSERT_TRUE(s);
  EXPECT_NE(s, mine);
  EXPECT_TRUE(sym_bits(s, proc_f::procedure_attrs) & INTRINSIC_PROCEDURE);
  EXPECT_EQ(first_dummy_type_kind(s), 0x204);
  // The user generic now carries a link to the intrinsic, and the user's own specific is still at
  // the head of the list.
  EXPECT_NE(sym_word(g, generic_f::specific_index), 0);
  EXPECT_EQ(EntityId(sym_word(sym_ent(g, generic_f::specific_list), list_f::symbol_reference)), mine);
}

TEST_F(ProcRef, TypelessActualsChooseTheDefaultSpecific) {
  EntityId g = intrinsic("abs");
  NodeId boz = N(test_node(AST_HEX_LITERAL, {tkr(TYPE_TYPELESS, 0), 0, tk("z'ff'"), 0}));
  NodeId n = ref_name("abs");
  EXPECT_EQ(resolve_procedure_ref(n, args({boz}), g), 1);
  // A typeless actual has no type to choose a specific by, so the generic's default specific is
  // taken.
  EXPECT_EQ(EntityId(field(n, 2)), GenSym2DefaultSpecSym(g));
}


}  // namespace
