// The entity space, insertion, scopes and lookup, implicit typing and the
// variable building blocks.
#include <gtest/gtest.h>

#include "hilgen/astgen.h"
#include "sema/module/modfile.h"
#include "sema_testkit.h"

namespace {

// Checks the symbol table from page allocation through insertion, scopes and lookup up to implicit
// typing and the functions that build variables. An entity is a word index into a paged space, and
// a name leads to its innermost entity through bindings that insertion and push_scope add and
// pop_scope removes. The fixture starts with outermost scope 5 and the standard types in place, so
// fixed entity numbers in the tests depend on creation order. Failures that end the compiler run
// under EXPECT_EXIT in a child process, and their changes do not reach the test itself. The record
// sizes here are in bytes: 104 is 26 words and 112 is 28.
constexpr int32_t kVar = 104, kProc = 112;

using SymtabTest = SemaTest;

TEST_F(SymtabTest, ResetMakesSentinelOutermostScopeAndEntity12) {
  // Resets the table again without creating the standard types, so x receives index 12, the place
  // byte_integer has in the next test.
  init_symbol_table();
  EntityId sentinel(0), outer(5);
  EXPECT_EQ(entity_kind(sentinel), DEFAULT_SCOPE_KIND);
  EXPECT_EQ(entity_level(sentinel), 0);
  EXPECT_EQ(entity_kind(outer), DEFAULT_SCOPE_KIND);
  EXPECT_EQ(entity_level(outer), 1);
  EXPECT_EQ(current_scope(), outer);
  EXPECT_EQ(current_level(), 1);
  EXPECT_EQ(insert_entity(name("x"), VARIABLE_KIND, kVar), EntityId(12));
}

TEST_F(SymtabTest, StandardTypesAndDefaultMap) {
  EXPECT_EQ(symtab.types.byte_integer, EntityId(12));
  EXPECT_EQ(symtab.types.error_symbol, EntityId(148));
  // A type_kind holds the type code above the low byte and the kind in it: 260 is 0x104, type 1 of
  // kind 4. The error symbol's 2048 is 0x800, whose kind 0 gives the element size 0.
  EXPECT_EQ(sym_word(symtab.types.long_integer, itype_f::type_kind), 260);
  EXPECT_EQ(sym_word(symtab.types.error_symbol, itype_f::type_kind), 2048);
  EXPECT_EQ(element_size(2048), 0);
  EXPECT_EQ(sym_word(symtab.types.default_character, itype_f::constant_length), 1);
  EXPECT_EQ(sym_word(symtab.types.long_float, itype_f::constant_length), 0);
  // The default map has the higher index 156, but the scope's list still begins with the error
  // symbol at 148, so the map is not a member of that list.
  EXPECT_EQ(sym_ent(EntityId(5), scope_f::implicit_maps), EntityId(156));
  EXPECT_EQ(implicit_type_of("index"), symtab.types.long_integer);
  EXPECT_EQ(sym_ent(EntityId(5), scope_f::scope_head), symtab.types.error_symbol);
}

// Fills the current page up to `left` words before its end.
void fill_page_until(int32_t left) {
  int32_t words = symtab.sym_space_limit - left - symtab.sym_space_top;
  ASSERT_GT(words, 0);
  alloc_sym_record(0, words * 4);
  ASSERT_EQ(symtab.sym_space_limit - symtab.sym_space_top, left);
}

// With 20 words left, a 26-word variable does not fit, so it starts at the first word of the next
// page and the limit moves up by one page.
TEST_F(SymtabTest, RecordNeverStraddlesAPage) {
  fill_page_until(20);
  EntityId v = insert_entity(name("big"), VARIABLE_KIND, kVar);
  EXPECT_EQ(v, EntityId(SYM_PAGE_WORDS));
  EXPECT_EQ(symtab.sym_space_limit, 2 * SYM_PAGE_WORDS);
  // The skipped words at the end of the page must read as zero, so they cannot be taken for a
  // record.
  for (int32_t n = SYM_PAGE_WORDS - 20; n < SYM_PAGE_WORDS; ++n) EXPECT_EQ(sym_word(EntityId(n), 0), 0);
  EXPECT_EQ(entity_kind(v), VARIABLE_KIND);
  // A record that ends exactly at the limit opens no page.
  fill_page_until(26);
  EntityId w = insert_entity(name("fits"), VARIABLE_KIND, kVar);
  EXPECT_EQ(w, EntityId(2 * SYM_PAGE_WORDS - 26));
  EXPECT_EQ(symtab.sym_space_limit, 2 * SYM_PAGE_WORDS);
  EXPECT_EQ(symtab.sym_space_top, 2 * SYM_PAGE_WORDS);
}

// A reset moves the top back but the pages are used again. The 77 written in the second page must
// be gone when a record of the new unit lands at the same index.
TEST_F(SymtabTest, PagesOfAnEarlierUnitAreClearedWhenReused) {
  fill_page_until(4);
  EntityId v = insert_entity(name("v"), VARIABLE_KIND, kVar);
  sym_word(v, var_f::size) = 77;
  init_symbol_table();
  fill_page_until(4);
  // Allocates without inserting, so that nothing but the clearing of the page can have set the
  // size word.
  EntityId again = alloc_sym_record(0, kVar);
  EXPECT_EQ(again, v);
  EXPECT_EQ(sym_word(again, var_f::size), 0);
}

TEST_F(SymtabTest, InsertionHidesOuterAndRefusesASecondAtOneLevel) {
  int32_t x = name("x");
  EntityId outer = insert_entity(x, VARIABLE_KIND, kVar);
  EntityId sub = insert_entity(name("s"), SUBROUTINE_KIND, kProc);
  // The insertion of s in between makes no difference: the refusal depends on x already being
  // bound at this level.
  EXPECT_EQ(insert_entity(x, VARIABLE_KIND, kVar), NO_ENTITY);
  push_scope(sub);
  EntityId inner = insert_entity(x, VARIABLE_KIND, kVar);
  ASSERT_TRUE(inner);
  EXPECT_EQ(entity_level(inner), 2);
  EXPECT_EQ(entity_owner(inner), sub);
  // The inner entity remembers the one it hides, and that link is what lets pop_scope make the
  // outer x visible again.
  EXPECT_EQ(entity_shadowed(inner), outer);
  EXPECT_EQ(lookup_entity(x), inner);
  EXPECT_EQ(insert_entity(x, VARIABLE_KIND, kVar), NO_ENTITY);
  pop_scope(sub);
  EXPECT_EQ(lookup_entity(x), outer);
  // Entering the scope again binds its names from its list.
  push_scope(sub);
  EXPECT_EQ(lookup_entity(x), inner);
  EXPECT_EQ(lookup_entity_in_current_scope(x), inner);
  pop_scope(sub);
  EXPECT_EQ(lookup_entity_in_current_scope(name("s")), sub);
}

TEST_F(SymtabTest, NamelessAndUnknownNames) {
  EntityId e = insert_entity(0, LIST_KIND, 28);
  // An entity without a name is still put at the head of the scope's list; it is only left out of
  // name lookup.
  EXPECT_TRUE(entity_attrs(e) & INSERTED_NAMELESS);
  EXPECT_EQ(entity_shadowed(e), NO_ENTITY);
  EXPECT_EQ(sym_ent(EntityId(5), scope_f::scope_head), e);
  // A name index beyond the end of the binding table must not be read out of range. The lookup
  // enlarges the table and finds nothing, after which the same index can be inserted.
  int32_t far = name_scope_stack.size + 500;
  EXPECT_EQ(lookup_entity(far), NO_ENTITY);
  EXPECT_GE(name_scope_stack.size, far);
  EXPECT_TRUE(insert_entity(far, VARIABLE_KIND, kVar));
}

TEST_F(SymtabTest, ReplaceTrashChangeAndUnlink) {
  int32_t f = name("f");
  EntityId ext = insert_entity(f, EXTERNAL_KIND, kProc);
  add_entity_attrs(ext, PUBLIC_ENTITY);
  sym_word(ext, proc_f::procedure_attrs) = static_cast<int32_t>(EXTERNAL_PROCEDURE);
  // The record changes its kind in place, keeping its index and its procedure attributes. The
  // entity passed must be the one bound to the name, so the call with entity 12 is refused.
  EXPECT_EQ(change_entity_kind(f, FUNCTION_KIND, ext), ext);
  EXPECT_EQ(entity_kind(ext), FUNCTION_KIND);
  EXPECT_EQ(sym_bits(ext, proc_f::procedure_attrs), EXTERNAL_PROCEDURE);
  EXPECT_EQ(change_entity_kind(f, SUBROUTINE_KIND, EntityId(12)), NO_ENTITY);

  // The new record takes over the name binding and the general attributes such as PUBLIC_ENTITY,
  // while the old one loses its name and its shadow link.
  EntityId n = replace_entity(f, VARIABLE_KIND, kVar, ext);
  ASSERT_TRUE(n);
  EXPECT_EQ(entity_name(ext), 0);
  EXPECT_EQ(entity_shadowed(ext), NO_ENTITY);
  EXPECT_EQ(entity_attrs(n), PUBLIC_ENTITY);
  EXPECT_EQ(lookup_entity(f), n);
  EXPECT_EQ(entity_next_in_scope(n), ext);  // the old record stays listed
  // ext is no longer what f is bound to, so replacing it a second time fails.
  EXPECT_EQ(replace_entity(f, VARIABLE_KIND, kVar, ext), NO_ENTITY);

  EXPECT_EQ(trash_entity_in_current_scope(f, n), n);
  EXPECT_EQ(lookup_entity(f), NO_ENTITY);
  EXPECT_TRUE(entity_attrs(n) & INSERTED_NAMELESS);
  // The first call already removed the binding, and trashing a name that is not bound to the given
  // entity ends the compiler.
  EXPECT_EXIT(trash_entity_in_current_scope(f, n), testing::ExitedWithCode(255),
              "terminating compiler: Internal Compiler Error: trash_entity_in_current_scope");

  // A USE entity standing for an entity is unlinked in its place.
  int32_t g = name("g");
  EntityId target = insert_entity(0, VARIABLE_KIND, kVar);
  EntityId use = insert_entity(g, USE_KIND, 36);
  set_sym_ent(use, use_f::module_entity, target);
  // The target was inserted nameless and has only its name word set, so g is bound to the USE
  // entity alone. Lookup passes through it to the target.
  sym_word(target, hdr_f::name) = g;
  EXPECT_EQ(lookup_entity(g), target);
  // Called with the target, it has to find the binding held by the USE entity. That entity keeps
  // its name but is marked nameless, so it is not bound again.
  unlink_entity_name(target);
  EXPECT_EQ(lookup_entity(g), NO_ENTITY);
  EXPECT_EQ(entity_name(use), g);
  EXPECT_TRUE(entity_attrs(use) & INSERTED_NAMELESS);
}

TEST_F(SymtabTest, ScopeStackFailures) {
  EXPECT_EXIT(
      {
        EntityId s = current_scope();
        for (int i = 0; i <= SCOPE_STACK_DEPTH; ++i) {
          EntityId next = insert_entity(0, SUBROUTINE_KIND, kProc);
          push_scope(next);
          s = next;
        }
        (void)s;
      },
      testing::ExitedWithCode(255), "terminating compiler: Compiler Internal Error: scope stack overflow");
  // An ENTRY is not a scope of its own, so it cannot be pushed.
  EntityId entry = insert_entity(name("e"), ENTRY_KIND, kProc);
  EXPECT_EXIT(push_scope(entry), testing::ExitedWithCode(255),
              "Compiler Internal Error: scope entity is expected for the dummy argument");
  // The top is the first free word, so it is already outside the table, as is the negative index
  // below.
  EXPECT_EXIT(push_scope(EntityId(symtab.sym_space_top)), testing::ExitedWithCode(255),
              "Compiler Internal Error: scope entity is out of the range of the symbol table");
  EXPECT_EXIT(push_scope(EntityId(-5)), testing::ExitedWithCode(255),
              "Compiler Internal Error: scope entity is out of the range of the symbol table");
  // The outermost scope is not on the stack, so popping it counts as popping an empty one. It is
  // still current here because the pushes above happened in a child process.
  EXPECT_EXIT(pop_scope(EntityId(5)), testing::ExitedWithCode(255),
              "Compiler Internal Error: Attempt to pop empty scope stack");
}

// The limit applies to pushed scopes only: the outermost scope is level 1, and SCOPE_STACK_DEPTH
// pushes on top of it are accepted.
TEST_F(SymtabTest, TenNestedScopesAreAllowed) {
  for (int i = 0; i < SCOPE_STACK_DEPTH; ++i) push_scope(insert_entity(0, SUBROUTINE_KIND, kProc));
  EXPECT_EQ(current_level(), 1 + SCOPE_STACK_DEPTH);
}

TEST_F(SymtabTest, InterfaceBodiesConstructNamesAndStatementEntities) {
  int32_t h = name("h"), loop = name("loop"), k = name("k");
  EntityId host_var = insert_entity(h, VARIABLE_KIND, kVar);
  EntityId construct = insert_entity(loop, CONSTRUCT_NAME_KIND, 36);
  EntityId body = insert_entity(name("ifc"), SUBROUTINE_KIND, kProc);
  // This bit has to be set before push_scope. It is what hides the host's names in the body; sub
  // below lacks it and does see h.
  sym_word(body, proc_f::procedure_attrs) = static_cast<int32_t>(INTERFACE_PROCEDURE);
  push_scope(body);
  EXPECT_EQ(lookup_entity(h), NO_ENTITY);
  EntityId own = insert_entity(k, VARIABLE_KIND, kVar);
  EXPECT_EQ(lookup_entity(k), own);
  pop_scope(body);
  EXPECT_EQ(lookup_entity(loop), construct);

  EntityId sub = insert_entity(name("sub"), SUBROUTINE_KIND, kProc);
  push_scope(sub);
  EXPECT_EQ(lookup_entity(h), host_var);
  // A construct name belongs to its own scoping unit, so it is not visible in a nested procedure,
  // unlike the host variable h.
  EXPECT_EQ(lookup_entity(loop), NO_ENTITY);
  EntityId stmt_entity = create_statement_entity(h);
  ASSERT_TRUE(stmt_entity);
  EXPECT_EQ(lookup_entity(h), stmt_entity);
  // The statement entity is bound only for its statement; taking one binding off brings the host's
  // variable back into view.
  pop_name_binding(h);
  EXPECT_EQ(lookup_entity(h), host_var);
  pop_scope(sub);
  push_scope(sub);  // the statement entity is not bound again
  EXPECT_EQ(lookup_entity(h), host_var);
  pop_scope(sub);
}

TEST_F(SymtabTest, ModuleEntitiesAndUseNames) {
  // One loaded module of one segment whose entity 12 is converted already.
  std::vector<int32_t> segment(SYM_PAGE_WORDS, 0);
  int32_t row = allocate_module_table(name("m"));
  expand_module_symbol_table(SYM_PAGE_WORDS, segment.data(), name("m"), 1, row);
  mtab[row].header.page_words = SYM_PAGE_WORDS;
  // The top bit marks an entity of a loaded module. The table row part of this number is 0, so the
  // module must have been given row 0 above.
  EntityId m(static_cast<int32_t>(0x80000000u | 12u));
  // This is written after the segment was handed over and is still seen, so the table refers to
  // this vector's storage and the vector must outlive the lookups.
  segment[12] = VARIABLE_KIND;
  segment[12 + hdr_f::shadowed] = static_cast<int32_t>(0x80000000u);
  EXPECT_EQ(entity_kind(m), VARIABLE_KIND);
  int32_t u = name("u");
  EntityId use = insert_entity(u, USE_KIND, 36);
  set_sym_ent(use, use_f::module_entity, m);
  // Looking up a USE name gives the module entity it stands for, and a repeated lookup gives the
  // same result. lookup_use_entity stops at the USE entity itself.
  EXPECT_EQ(lookup_entity(u), m);
  EXPECT_EQ(lookup_entity(u), m);
  EXPECT_EQ(lookup_use_entity(u), use);
  EXPECT_EQ(lookup_use_entity(name_scope_stack.size + 10), NO_ENTITY);
  // The number 0x80010003 names row 1, which was not loaded; as a signed value it is the
  // -2147418109 in the message.
  EXPECT_EXIT(entity_kind(EntityId(static_cast<int32_t>(0x80010000u | 3u))), testing::ExitedWithCode(255),
              "terminating compiler: Internal Compiler Error: module entity -2147418109 is not loaded");
  // After the release even the entity that was readable above counts as not loaded, so module
  // entity numbers must not be kept beyond this call.
  module_tables_release();
  EXPECT_EXIT(entity_kind(m), testing::ExitedWithCode(255), "is not loaded");
}

TEST_F(SymtabTest, LookupComponentAndHiddenSpecific) {
  int32_t t = name("t"), c = name("c"), g = name("g");
  EntityId type = insert_entity(t, DERIVED_TYPE_KIND, 48);
  // Inserted nameless and named by hand, so the component is found through its type's list and not
  // by an ordinary lookup.
  EntityId comp = insert_entity(0, VARIABLE_KIND, kVar);
  sym_word(comp, hdr_f::name) = c;
  EntityId cell = insert_entity(0, LIST_KIND, 28);
  set_sym_ent(cell, list_f::symbol_reference, comp);
  set_sym_ent(type, dtype_f::component_list, cell);
  EXPECT_EQ(lookup_component(type, c), comp);
  EXPECT_EQ(lookup_component(type, g), NO_ENTITY);
  // Asking a variable instead of a derived type for a component gives no entity rather than an
  // error.
  EXPECT_EQ(lookup_component(comp, c), NO_ENTITY);
  EntityId generic = insert_entity(g, GENERIC_PROCEDURE_KIND, 52);
  // With no hidden specific procedure recorded, the generic itself is returned.
  EXPECT_EQ(lookup_hidden_specific(g), generic);
  EntityId specific = insert_entity(0, FUNCTION_KIND, kProc);
  set_sym_ent(generic, generic_f::hidden_specific, specific);
  EXPECT_EQ(lookup_hidden_specific(g), specific);
}

// Acts like the first use of an undeclared name. The name must be new at the current level, since
// insert_entity gives no entity for a second one.
EntityId plain_variable(const char* text) {
  EntityId v = insert_entity(SemaTest::name(text), VARIABLE_KIND, kVar);
  apply_implicit_type(v);
  return v;
}

// Letters i to n give INTEGER(4), 260, in either case; other letters as well as $ and _ give
// REAL(4), 516. An intrinsic type leaves the type reference 0.
TEST_F(SymtabTest, ImplicitTypingByFirstLetter) {
  struct Row {
    const char* name;
    int32_t type_kind;
  } rows[] = {{"i", 260}, {"N", 260}, {"kount", 260}, {"x", 516}, {"$d", 516}, {"_u", 516}, {"a", 516}};
  for (const Row& r : rows) {
    EntityId v = plain_variable(r.name);
    EXPECT_EQ(sym_word(v, var_f::type_kind), r.type_kind) << r.name;
    EXPECT_EQ(sym_word(v, var_f::size), 4) << r.name;
    EXPECT_EQ(sym_word(v, var_f::type), 0);
    EXPECT_TRUE(sym_bits(v, var_f::variable_attrs) & IMPLICIT_OBJECT);
    EXPECT_TRUE(sym_bits(v, var_f::variable_attrs) & IMPLICITLY_SIZED);
    EXPECT_FALSE(sym_bits(v, var_f::variable_attrs) & STATIC_CLASS);
  }
  EXPECT_EQ(implicit_type_of("#z"), implicit_type_of("a"));
  // The map was built before this change, yet j8 becomes INTEGER(8), so the default kind is
  // applied when the variable is typed.
  default_integer_kind = 8;
  EntityId j = plain_variable("j8");
  EXPECT_EQ(sym_word(j, var_f::type_kind), 0x108);
  EXPECT_EQ(sym_word(j, var_f::size), 8);
}

TEST_F(SymtabTest, ImplicitNoneCharacterLengthsDerivedTypesAndClasses) {
  EntityId map = sym_ent(EntityId(5), scope_f::implicit_maps);
  // Slots count from a = 0. With each letter on the error symbol, q gets its type code and size 0;
  // the cases below then give single letters a type again.
  for (int i = 0; i < IMPLICIT_LETTERS; ++i) set_sym_ent(map, imap_f::impl_types + i, symtab.types.error_symbol);
  EntityId none = plain_variable("q");
  EXPECT_EQ(sym_word(none, var_f::type_kind), 2048);
  EXPECT_EQ(sym_word(none, var_f::size), 0);

  EntityId assumed = create_intrinsic_type(1281);
  // A negative length is a marker: -2 stands for an assumed length and -1 for one given by an
  // expression. The size stays 0 for the assumed length because nothing is known at compile time.
  sym_word(assumed, itype_f::constant_length) = -2;
  set_sym_ent(map, imap_f::impl_types + 2, assumed);  // c
  EntityId c = plain_variable("c");
  EXPECT_EQ(sym_word(c, var_f::constant_length), -2);
  EXPECT_TRUE(sym_bits(c, var_f::variable_attrs) & ASSUMED_SIZE_STRING);
  EXPECT_EQ(sym_word(c, var_f::size), 0);

  EntityId expr = create_intrinsic_type(1281);
  sym_word(expr, itype_f::constant_length) = -1;
  set_sym_ent(map, imap_f::impl_types + 3, expr);  // d
  EXPECT_TRUE(sym_bits(plain_variable("d"), var_f::variable_attrs) & AUTOMATIC_OBJECT);
  EntityId dummy = insert_entity(name("d2"), VARIABLE_KIND, kVar);
  // Must be set before the typing, which makes a variable with an expression length automatic only
  // when it is not a dummy.
  add_sym_bits(dummy, var_f::variable_attrs, IS_DUMMY);
  apply_implicit_type(dummy);
  EXPECT_FALSE(sym_bits(dummy, var_f::variable_attrs) & AUTOMATIC_OBJECT);

  EntityId len8 = create_intrinsic_type(1281);
  sym_word(len8, itype_f::constant_length) = 8;
  set_sym_ent(map, imap_f::impl_types + 4, len8);  // e
  // The storage class is kept for each letter apart from its type: e becomes static while f keeps
  // the automatic class.
  set_impl_class(map, 4, 0);
  EntityId e = plain_variable("e");
  EXPECT_EQ(sym_word(e, var_f::size), 8);
  EXPECT_TRUE(sym_bits(e, var_f::variable_attrs) & STATIC_CLASS);
  EXPECT_EQ(implicit_class_of("e"), STATIC_CLASS);
  EXPECT_EQ(implicit_class_of("f"), AUTOMATIC_CLASS);

  EntityId point = insert_entity(name("point"), DERIVED_TYPE_KIND, 48);
  sym_word(point, dtype_f::size) = 12;
  set_sym_ent(map, imap_f::impl_types + 15, point);  // p
  EntityId p = plain_variable("p");
  // A derived type leaves the kind byte 0, as 12 bytes is not a kind; the size comes from the
  // type's record and the type reference is filled in.
  EXPECT_EQ(sym_word(p, var_f::type_kind), 0x700);
  EXPECT_EQ(sym_word(p, var_f::size), 12);
  EXPECT_EQ(sym_ent(p, var_f::type), point);
}

TEST_F(SymtabTest, VariablesAndFunctions) {
  add_entity_attrs(EntityId(5), GLOBAL_SAVE);
  // The first name is stored in the record and the second is the one bound in the scope, so
  // looking up bind finds an entity called rec. A taken binding name makes the creation fail.
  EntityId v = create_variable(name("rec"), name("bind"));
  EXPECT_TRUE(sym_bits(v, var_f::variable_attrs) & SAVE_OBJECT);
  EXPECT_FALSE(sym_bits(v, var_f::variable_attrs) & AUTOMATIC_CLASS);
  EXPECT_EQ(entity_name(v), name("rec"));
  EXPECT_EQ(lookup_entity(name("bind")), v);
  EXPECT_EQ(create_variable(name("x"), name("bind")), NO_ENTITY);
  clear_entity_attrs(EntityId(5), GLOBAL_SAVE);

  // Returns the result variable, not the function. The name is bound to the result, and the
  // function keeps it only in its record.
  EntityId r = create_implicit_function(name("fun"));
  EntityId f = sym_ent(r, var_f::function);
  EXPECT_EQ(entity_kind(f), FUNCTION_KIND);
  EXPECT_EQ(entity_name(f), name("fun"));
  EXPECT_TRUE(entity_attrs(f) & INSERTED_NAMELESS);
  EXPECT_EQ(sym_bits(f, proc_f::procedure_attrs), EXTERNAL_PROCEDURE);
  EXPECT_EQ(sym_ent(f, proc_f::result), r);
  EXPECT_TRUE(sym_bits(r, var_f::variable_attrs) & RESULT_OBJECT);
  EXPECT_EQ(lookup_entity(name("fun")), r);

  // A binding name of 0 leaves g unbound by the variable, so the function can take the name.
  EntityId g = create_function_entity(name("g"), create_variable(name("g"), 0));
  EXPECT_EQ(entity_kind(g), FUNCTION_KIND);
  EXPECT_EXIT(init_function(v, v), testing::ExitedWithCode(255), "init_function: wrong kind of node");
  EXPECT_EQ(get_hil_dict(insert_entity(name("t"), DERIVED_TYPE_KIND, 48)), 0);
  sym_word(v, var_f::hil_dict) = 9;
  EXPECT_EQ(get_hil_dict(v), 9);
}

TEST_F(SymtabTest, StatementEntitiesTakeTheTypeOfTheScalar) {
  EntityId k2 = insert_entity(name("k2"), VARIABLE_KIND, kVar);
  sym_word(k2, var_f::type_kind) = 258;
  sym_word(k2, var_f::size) = 2;
  EntityId arr = insert_entity(name("arr"), VARIABLE_KIND, kVar);
  set_sym_half(arr, var_f::rank, 1);
  EntityId sub = insert_entity(name("s"), SUBROUTINE_KIND, kProc);
  // The subroutine shares the host's map, which types the statement entity m below, for which no
  // variable exists.
  sym_word(sub, proc_f::implicit_maps) = sym_word(EntityId(5), scope_f::implicit_maps);  // shares the host's
  push_scope(sub);
  // The host's k2 is INTEGER(2), 258, and the statement entity copies that; its first letter alone
  // would have given 260.
  EntityId s = create_statement_entity(name("k2"));
  ASSERT_TRUE(s);
  EXPECT_EQ(sym_word(s, var_f::type_kind), 258);
  EXPECT_TRUE(sym_bits(s, var_f::variable_attrs) & IS_STMT_ENTITY);
  EXPECT_EQ(create_statement_entity(name("k2")), NO_ENTITY);  // a statement entity itself
  // An array cannot lend its type to a statement entity, so rank 1 is refused.
  EXPECT_EQ(create_statement_entity(name("arr")), NO_ENTITY);
  EntityId fresh = create_statement_entity(name("m"));
  EXPECT_EQ(sym_word(fresh, var_f::type_kind), 260);
  EXPECT_TRUE(sym_bits(fresh, var_f::variable_attrs) & IMPLICIT_OBJECT);
  pop_scope(sub);
}

TEST_F(SymtabTest, Predicates) {
  EntityId declared = insert_entity(name("declared"), VARIABLE_KIND, kVar);
  EXPECT_TRUE(is_data_object(declared));
  EXPECT_FALSE(is_declared_object(declared));
  EXPECT_FALSE(is_known_variable(declared));
  EntityId used = plain_variable("used");
  // Implicit typing alone does not make a name a data object; the RESULT_OBJECT bit added below
  // does.
  EXPECT_FALSE(is_data_object(used));
  add_entity_attrs(used, MUST_BE_VARIABLE);
  EXPECT_TRUE(is_known_variable(used));
  add_sym_bits(used, var_f::variable_attrs, RESULT_OBJECT | INTRINSIC_VARIABLE);
  EXPECT_TRUE(is_data_object(used));
  // INTRINSIC_VARIABLE keeps the name from counting as declared even though it is a data object;
  // with the bit cleared it counts.
  EXPECT_FALSE(is_declared_object(used));
  clear_sym_bits(used, var_f::variable_attrs, INTRINSIC_VARIABLE);
  EXPECT_TRUE(is_declared_object(used));
}

}  // namespace
