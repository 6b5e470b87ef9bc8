// Generic interfaces: the rules for the specifics of defined operators and
// defined assignment, the ambiguity test between specifics, and the
// resolution of MODULE PROCEDURE names, on procedures built by hand.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "parser/spans.h"
#include "sema/semdrv.h"
#include "sema/spec/spec.h"
#include "sema/spec/storage.h"
#include "sema_testkit.h"

namespace {

// One dummy argument for proc(). The attributes hold the intent and OPTIONAL bits and rank 0 is a
// scalar, so {"x", INT4, IN, 2} is an INTEGER(4) INTENT(IN) array of rank 2.
struct Arg {
  const char* name;
  int32_t type_kind;  // 0: a dummy procedure
  uint32_t attrs = 0;
  int rank = 0;
};

// BYTE1 and INT1 have different codes but do not tell two specifics apart, while BYTE1 and INT4
// do.
constexpr int32_t INT4 = 0x104, INT1 = 0x101, REAL4 = 0x204, LOG4 = 0x404, BYTE1 = 0x601;

class Generics : public SemaTest {
 protected:
  // Dummies with DERIVED_TYPE_CODE all refer to this one type, so two of them never differ by
  // type.
  EntityId derived;
  void SetUp() override {
    // The base fixture is set up first and torn down last, so the resets and insertions of this
    // class run while its state exists.
    SemaTest::SetUp();
    spc_reset_unit();
    setup_module(0);
    derived = insert_entity(name("t"), DERIVED_TYPE_KIND, DERIVED_TYPE_BYTES);
  }
  void TearDown() override {
    spc_reset_unit();
    SemaTest::TearDown();
  }
  // A module procedure with its dummies in order (a function has a result).
  EntityId proc(int kind, const char* n, std::vector<Arg> args) {
    EntityId p = insert_entity(name(n), kind, 112);
    // Each procedure starts as a module procedure; a test that needs another kind clears the bit
    // afterwards.
    add_sym_bits(p, proc_f::procedure_attrs, MODULE_PROCEDURE);
    EntityId last;
    for (const Arg& a : args) {
      // A data argument takes two entities of the same name: the dummy, which carries the
      // attributes, and a variable, which carries type and rank. The dummy points to the variable;
      // a dummy procedure has none.
      EntityId d = insert_entity_nocheck(name(a.name), a.type_kind ? DUMMY_VARIABLE_KIND : DUMMY_PROCEDURE_KIND, 36);
      sym_word(d, dummy_f::dummy_arg_attrs) = static_cast<int32_t>(a.attrs);
      if (a.type_kind) {
        EntityId v = insert_entity_nocheck(name(a.name), VARIABLE_KIND, 104);
        sym_word(v, var_f::type_kind) = a.type_kind;
        set_sym_half(v, var_f::rank, a.rank);
        if (a.type_kind == DERIVED_TYPE_CODE) set_sym_ent(v, var_f::type, derived);
        set_sym_ent(d, dummy_f::dummy_arg, v);
      }
      EntityId cell = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
      set_sym_ent(cell, list_f::symbol_reference, d);
      // The first cell becomes the head of the list and later ones are appended, so the list keeps
      // the order of args, on which the comparison by position depends.
      if (last) set_sym_ent(last, list_f::next, cell);
      else set_sym_ent(p, proc_f::arg_list, cell);
      last = cell;
    }
    // The count is stored apart from the list, so the two must be kept in step.
    set_sym_half(p, proc_f::num_args, static_cast<int32_t>(args.size()));
    // The result is a variable under the name of the function itself, marked RESULT_OBJECT; its
    // type is not set here.
    if (kind == FUNCTION_KIND) {
      EntityId r = insert_entity_nocheck(name(n), VARIABLE_KIND, 104);
      add_sym_bits(r, var_f::variable_attrs, RESULT_OBJECT);
      set_sym_ent(p, proc_f::result, r);
    }
    return p;
  }
  static int32_t nm(const char* text) { return name_node(text).word(); }
  // A generic specification node of the kind whose symref is a new generic.
  static int32_t spec(int kind, const char* text, int generic_kind) {
    // The generic entity goes into cell 2 of the node, where the tests pick it up again. A generic
    // procedure takes a larger entity than an operator or an assignment.
    EntityId g = insert_entity_nocheck(name(text), generic_kind, generic_kind == GENERIC_PROCEDURE_KIND ? 52 : 32);
    int32_t t = test_token(text, IDENTIFIER_TK);
    lex_tokens[t].name = name(text);
    return static_cast<int32_t>(test_node(kind, {0, g.v, t}));
  }
  static std::vector<std::string> logged() {
    std::vector<std::string> out;
    for (const LoggedText& m : messages()) out.push_back(std::to_string(m.number) + " " + m.text);
    return out;
  }
};

TEST_F(Generics, OperatorSpecifics) {
  // A specific conflicts when the intrinsic operator already covers its operands. INTEGER arrays
  // of rank 1 and 2 do not conform, so + may be defined for them; a scalar conforms with any
  // array, so ranks 0 and 2 conflict. A name such as .ab. has no intrinsic meaning and cannot
  // conflict.
  struct Row {
    int op;
    const char* text;
    int kind;
    std::vector<Arg> args;
    // Accepted and message are separate outcomes: a fault in intent or OPTIONAL is reported, yet
    // the specific is kept.
    int accepted;
    std::string message;
  } rows[] = {
      {AST_PLUS_OP, "+", FUNCTION_KIND, {{"x", INT4, IN}}, 0,
       "4260 Function f conflicts with intrinsic operator, in definition of OPERATOR(+)."},
      {AST_PLUS_OP, "+", FUNCTION_KIND, {{"x", DERIVED_TYPE_CODE, IN}}, 1, ""},
      {AST_NOT_OP, ".not.", FUNCTION_KIND, {{"x", LOG4, IN}, {"y", LOG4, IN}}, 0,
       "4263 Specific procedure f must have one dummy argument for OPERATOR(.not.)."},
      {AST_STAR_OP, "*", FUNCTION_KIND, {{"x", REAL4, IN}}, 0,
       "4264 Specific procedure f must have two dummy arguments for OPERATOR(*)."},
      {AST_DEFINED_OP, ".ab.", FUNCTION_KIND, {{"x", INT4, IN}}, 1, ""},
      {AST_DEFINED_OP, ".ab.", FUNCTION_KIND, {{"x", INT4, IN}, {"y", INT4, IN}}, 1, ""},
      {AST_PLUS_OP, "+", FUNCTION_KIND, {{"x", INT4, IN, 1}, {"y", INT4, IN, 2}}, 1, ""},
      {AST_PLUS_OP, "+", FUNCTION_KIND, {{"x", INT4, IN, 0}, {"y", INT4, IN, 2}}, 0,
       "4260 Function f conflicts with intrinsic operator, in definition of OPERATOR(+)."},
      {AST_PLUS_OP, "+", SUBROUTINE_KIND, {{"x", INT4, IN}}, 0,
       "4262 Subroutine f must not be used to define OPERATOR(+): a function must be specified."},
      {AST_PLUS_OP, "+", FUNCTION_KIND, {{"x", 0}}, 0,
       "4259 Dummy arguments must be data objects, in specific procedure f of OPERATOR(+)."},
      {AST_STAR_OP, "*", FUNCTION_KIND, {{"x", DERIVED_TYPE_CODE}, {"y", INT4, IN | OPTIONAL_ARG}}, 1, ""},
  };
  int n = 0;
  for (const Row& r : rows) {
    // The trace shows the index from 0, but from here on n is one higher, which is why the last
    // row is recognised by n equal to the number of rows.
    SCOPED_TRACE(n++);
    // A new fixture for each row, because each one inserts a procedure named f and expects only
    // its own messages.
    TearDown();
    SetUp();
    int32_t s = spec(r.op, r.text, GENERIC_OP_KIND);
    EntityId f = proc(r.kind, "f", r.args);
    int got = check_operator_specific(s, f, nm("f"));
    EXPECT_EQ(got, r.accepted);
    std::vector<std::string> all = logged();
    if (n == static_cast<int>(std::size(rows))) {
      // Without IN on x, with an OPTIONAL y: both reported, the candidate
      // kept, OPTIONAL cleared and the intents left as written.
      ASSERT_EQ(all.size(), 2u);
      EXPECT_EQ(all[0], "4267 Dummy arguments must be INTENT(IN), in specific procedure 'f' of OPERATOR(*).");
      EXPECT_EQ(all[1], "4266 Dummy argument 'y' must not be OPTIONAL, in specific procedure 'f' of OPERATOR(*).");
      // The second cell of the argument list leads to y.
      EntityId y = sym_ent(sym_ent(sym_ent(f, proc_f::arg_list), list_f::next), list_f::symbol_reference);
      EXPECT_EQ(sym_bits(y, dummy_f::dummy_arg_attrs), IN);
      continue;
    }
    EXPECT_EQ(all.empty() ? "" : all.back(), r.message);
    // Only the last message is compared above, so this makes sure that no other came before it.
    EXPECT_LE(all.size(), 1u);
  }
}

TEST_F(Generics, AssignmentSpecifics) {
  // Assigning REAL to INTEGER is intrinsic, so that pair is refused, while a derived type on the
  // left leaves room for a definition. Wrong intents and OPTIONAL are reported but do not cost the
  // specific its place; a wrong kind of procedure, argument count or dummy procedure does.
  struct Row {
    int kind;
    std::vector<Arg> args;
    int accepted;
    std::vector<std::string> messages;
  } rows[] = {
      {SUBROUTINE_KIND, {{"a", INT4, INOUT}, {"b", REAL4, IN}}, 0,
       {"4261 Subroutine s conflicts with intrinsic assignment, in definition of ASSIGNMENT(=)."}},
      {SUBROUTINE_KIND, {{"a", DERIVED_TYPE_CODE, INOUT}, {"b", INT4, IN}}, 1, {}},
      {FUNCTION_KIND, {{"a", DERIVED_TYPE_CODE, INOUT}, {"b", INT4, IN}}, 0,
       {"4268 Function s must not be used to define assignment: a subroutine must be specified."}},
      {SUBROUTINE_KIND, {{"a", DERIVED_TYPE_CODE, INOUT}}, 0,
       {"4269 Specific procedure s must have two dummy arguments for ASSIGNMENT(=)."}},
      {SUBROUTINE_KIND, {{"a", DERIVED_TYPE_CODE, OPTIONAL_ARG}, {"b", INT4, IN}}, 1,
       {"4271 Dummy argument 'a' must not be OPTIONAL, in specific procedure 's' of ASSIGNMENT(=).",
        "4272 Dummy argument 'a' must have INTENT(OUT) or INTENT(INOUT), in specific procedure 's' of ASSIGNMENT(=)."}},
      {SUBROUTINE_KIND, {{"a", DERIVED_TYPE_CODE, OUT}, {"b", INT4}}, 1,
       {"4273 Dummy argument 'b' must have INTENT(IN), in specific procedure 's' of ASSIGNMENT(=)."}},
      {SUBROUTINE_KIND, {{"a", DERIVED_TYPE_CODE, OUT}, {"p", 0}}, 0,
       {"4270 Dummy arguments must be data objects, in specific procedure s of ASSIGNMENT(=)."}},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(n++);
    TearDown();
    SetUp();
    int32_t s = spec(AST_DEFINED_ASSIGNMENT, "=", GENERIC_ASSIGNMENT_KIND);
    EntityId sub = proc(r.kind, "s", r.args);
    EXPECT_EQ(check_assignment_specific(s, sub, nm("s")), r.accepted);
    // The whole list is compared, so order counts: for a dummy with both faults, OPTIONAL is
    // reported before the intent.
    EXPECT_EQ(logged(), r.messages);
  }
}

TEST_F(Generics, AmbiguousSpecificsOfAGenericName) {
  int32_t s = spec(AST_NAME, "g", GENERIC_PROCEDURE_KIND);
  EntityId g(ast_cell(static_cast<uint32_t>(s + 2)));
  EntityId sub = proc(SUBROUTINE_KIND, "sub", {{"a", INT4}});
  EntityId sub2 = proc(SUBROUTINE_KIND, "sub2", {{"b", REAL4}});
  // A call with a single INTEGER fits both sub and sub3, because b may be left out; that makes the
  // two ambiguous.
  EntityId sub3 = proc(SUBROUTINE_KIND, "sub3", {{"a", INT4}, {"b", REAL4, OPTIONAL_ARG}});
  EntityId fn = proc(FUNCTION_KIND, "fn", {{"c", LOG4}});
  // The order matters. The first sub makes this a generic of subroutines, against which fn is
  // judged, and the second sub must be passed over without a message.
  for (EntityId p : {sub, sub2, sub3, sub, fn}) add_specific_if_distinct(g, p, nm(entity_name_text(p)));
  EXPECT_EQ(logged(), (std::vector<std::string>{
                          "4278 Ambiguous specific procedures sub and sub3 in generic procedure g.",
                          "4274 Function fn is inconsistent in generic procedure g: subroutines and functions must "
                          "not be mixed within a generic procedure."}));
  // The list: latest first, sub added once.
  EntityId first = sym_ent(g, generic_f::specific_list);
  ASSERT_TRUE(first);
  EXPECT_EQ(sym_ent(first, list_f::symbol_reference), sub2);
  EntityId second = sym_ent(first, list_f::next);
  EXPECT_EQ(sym_ent(second, list_f::symbol_reference), sub);
  // The list ends after two cells, so the refused sub3 and fn were not linked in.
  EXPECT_FALSE(sym_ent(second, list_f::next));
}

TEST_F(Generics, PositionAndKeywordDistinctions) {
  struct Row {
    // In the first row the types differ at each position, but a call with the keywords x and y
    // fits both procedures, so the pair is still ambiguous. A difference in rank alone, as in the
    // last row, is enough.
    std::vector<Arg> p, q;
    bool distinct;
  } rows[] = {
      {{{"x", INT4}, {"y", REAL4}}, {{"y", REAL4}, {"x", INT4}}, false},  // same keywords, other order
      {{{"a", BYTE1}}, {{"a", INT1}}, false},
      {{{"a", BYTE1}}, {{"a", INT4}}, true},
      {{{"a", INT4}}, {{"a", 0x102}}, true},  // kinds differ through type_kind
      {{{"a", INT4, 0, 1}}, {{"a", INT4}}, true},
  };
  int n = 0;
  for (const Row& r : rows) {
    SCOPED_TRACE(n);
    // The fixture is not renewed between these rows, so the procedures need names that do not
    // repeat.
    std::string pn = "p" + std::to_string(n), qn = "q" + std::to_string(n);
    ++n;
    EntityId p = proc(SUBROUTINE_KIND, pn.c_str(), r.p), q = proc(SUBROUTINE_KIND, qn.c_str(), r.q);
    // Both tests have to succeed, by position and by keyword, but for each it is enough that one
    // of the two directions finds a difference.
    bool distinct = (distinct_by_position(p, q) || distinct_by_position(q, p)) &&
                    (distinct_by_keyword(p, q) || distinct_by_keyword(q, p));
    EXPECT_EQ(distinct, r.distinct);
  }
}

TEST_F(Generics, ModuleProcedureNamesAreResolved) {
  int32_t s = spec(AST_NAME, "g", GENERIC_PROCEDURE_KIND);
  EntityId g(ast_cell(static_cast<uint32_t>(s + 2)));
  EntityId m = proc(SUBROUTINE_KIND, "ms", {{"a", INT4}});
  EntityId ext = proc(SUBROUTINE_KIND, "ext", {{"a", REAL4}});
  // Without this bit ext is an ordinary external subroutine: its name is found, but it must not
  // become a specific.
  clear_sym_bits(ext, proc_f::procedure_attrs, MODULE_PROCEDURE);
  uint32_t names = test_list({nm("ms"), nm("ext")});
  uint32_t stmt = test_node(AST_MODULE_PROCEDURE_STMT, {0, names, 0});
  TokenId t = TokenId::from_word(test_token("interface", IDENTIFIER_TK));
  // The interface carries the generic specification, the list of its statements and a source span,
  // here made of a single token.
  uint32_t iface = test_node(AST_INTERFACE, {0, s, 0, test_list({stmt}), 0, new_span(t, t).word()});
  uint32_t part = new_ast_record(AST_PROGRAM_PART).raw();
  // The check starts from a program part and reaches interfaces through this list, so the
  // hand-built one has to be hung here.
  ast_cell(part + AF_program_part_ast_generic_interface_list) = static_cast<int32_t>(test_list({iface}));
  check_generic_interfaces(static_cast<int32_t>(part));
  EXPECT_EQ(only_message(), "4156 'ext' must be a module procedure.");
  EntityId first = sym_ent(g, generic_f::specific_list);
  ASSERT_TRUE(first);
  // Only ms has been added: the refused ext does not keep its neighbour in the same statement from
  // being resolved.
  EXPECT_EQ(sym_ent(first, list_f::symbol_reference), m);
  EXPECT_FALSE(sym_ent(first, list_f::next));
}

}  // namespace
