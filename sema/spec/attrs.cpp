// Attribute specifiers of type declarations and the attribute appliers of
// pass 1: each applier records its attribute in the scope's attribute table,
// checks what the attribute demands of the entity and sets its bits.
#include "diag/msgnames.h"
#include "sema/expr/semmsg.h"
#include "sema/intrin/intrinsic.h"
#include "sema/spec/decl.h"
#include "sema/spec/declutil.h"
#include "sema/spec/spec.h"
#include "support/interr.h"

using namespace declutil;

namespace {

// Turns the attributes of a declaration into bits on symbol table entities. spc_attr_specs finds
// the entity behind the declared name, walks the specifier list and passes each accepted attribute
// to its applier; the attribute statements use the same appliers. An applier first records the
// attribute under the name, then tests the entity, and sets bits once the tests pass, so a refused
// attribute stays recorded although its bits are missing. Where an applier can refuse, it reports
// the reason itself and returns 0. PARAMETER is held back until the whole list has been walked.
void note(TokenId token, int attribute) { give_attr(token_name(token), attribute); }

// The default stands for INTENT(INOUT), so callers must pass one of the three intent kinds.
uint32_t intent_bit_of(int spec_kind) {
  switch (spec_kind) {
    case AST_IN_INTENT: return IN;
    case AST_OUT_INTENT: return OUT;
    default: return INOUT;
  }
}
const char* intent_text_of(int spec_kind) {
  switch (spec_kind) {
    case AST_IN_INTENT: return "INTENT(IN)";
    case AST_OUT_INTENT: return "INTENT(OUT)";
    default: return "INTENT(INOUT)";
  }
}

bool is_dummy_data_or_function(EntityId n) {
  return entity_kind(n) == DUMMY_VARIABLE_KIND || entity_kind(n) == DUMMY_FUNCTION_KIND;
}

}  // namespace

void spc_attr_specs(int32_t ed, int32_t list) {
  int32_t name_node = cell(ed, AF_entity_decl_ast_name);
  TokenId token = name_token(name_node);
  int32_t name = token_name(token);
  EntityId n(cell(name_node, AF_name_ast_symref));
  // A name without an entity has nothing to carry attributes, and its whole list is skipped.
  if (!n) return;
  // Two entities matter from here on: n is what the name stands for, v the data object behind it.
  // INTENT and OPTIONAL belong to the dummy argument and go to n, while the others go to v. For a
  // name that is not a dummy or a generic intrinsic the two are the same.
  EntityId v = n;
  if (is_dummy_data_or_function(n)) {
    v = sym_ent(n, dummy_f::dummy_arg);
  } else if (entity_kind(n) == GENERIC_INTRINSIC_KIND) {
    // The name of a generic intrinsic leads to the result variable of its specific symbol. If
    // there is none, v is empty and the attributes that need a data object are not applied.
    EntityId s = GenSym2SpecSym(n, NodeId());
    v = s ? sym_ent(s, proc_f::result) : NO_ENTITY;
  }
  bool var = is_variable(v);
  // IS_CONSTANT must not be set during the walk: give_dimension reports an object that is already
  // constant, so INTEGER, PARAMETER, DIMENSION(2) :: A would fail merely because of the order of
  // its specifiers. The attribute table entry is made at once, so that later specifiers are
  // checked against it.
  bool parameter = false;
  for_each_link(list, [&](int32_t link, int32_t spec) {
    int k = node_kind(spec);
    switch (k) {
      case 0: break;
      case AST_PARAMETER:
        if (is_attr_consistent(name, SPEC_ATTR_PARAMETER, name_node)) {
          give_attr(name, SPEC_ATTR_PARAMETER);
          parameter = true;
        }
        break;
      case AST_PUBLIC:
      case AST_PRIVATE: {
        if (entity_kind(current_scope()) != MODULE_KIND) {
          spc_report(msg::K4002_PUBLIC_OR_PRIVATE_ATTRIBUTE, ed);
          // Clearing the link takes the specifier out of the list, so another walk over the same
          // list meets the empty case above and does not report it again.
          set_cell(link, LINK_ELEMENT, 0);
          break;
        }
        bool pub = k == AST_PUBLIC;
        // The consistency check comes first in this condition and in those below, so conflicting
        // attributes are found even when there is no entity to apply them to.
        if (!is_attr_consistent(name, pub ? SPEC_ATTR_PUBLIC : SPEC_ATTR_PRIVATE, name_node) || !v) break;
        pub ? give_public(v, token) : give_private(v, token);
        break;
      }
      case AST_ALLOCATABLE:
        // A refused language level check drops the attribute altogether. STATIC and AUTOMATIC
        // below make their check too but are applied whatever it returns.
        if (spc_langlvl_check(40, ed, 1)) break;
        if (is_attr_consistent(name, SPEC_ATTR_ALLOCATABLE, name_node) && var) give_allocatable(v, token);
        break;
      case AST_DIMENSION:
      case AST_VIRTUAL:
        // An array specification on the entity itself wins over the one in the attribute: in
        // INTEGER, DIMENSION(3) :: A(5), B the array A has 5 elements and B has 3.
        if (cell(ed, AF_entity_decl_ast_array_spec)) break;
        if (is_attr_consistent(name, SPEC_ATTR_DIMENSION, name_node) && var)
          give_dimension(v, cell(spec, AF_attr_spec_ast_array_spec), token);
        break;
      case AST_EXTERNAL:
        if (spc_langlvl_check(41, ed, 1)) break;
        if (is_attr_consistent(name, SPEC_ATTR_EXTERNAL, name_node) && var) spc_attr_external(n, v, token);
        break;
      case AST_INTRINSIC:
        if (var) spc_attr_intrinsic(ed, n, v, token);
        break;
      case AST_IN_INTENT:
      case AST_OUT_INTENT:
      case AST_INOUT_INTENT:
        if (spc_langlvl_check(37, ed, 1)) break;
        // The test is on n, because v is already the variable behind the dummy argument and no
        // longer shows that it is one.
        if (!is_dummy_data_or_function(n)) {
          spc_report(msg::K4049_THE_ATTRIBUTE_MUST_ONLY_BE, ed, intent_text_of(k));
          break;
        }
        if (is_attr_consistent(name, SPEC_ATTR_INTENT, name_node)) give_intent(n, intent_bit_of(k), token);
        break;
      case AST_OPTIONAL:
        if (spc_langlvl_check(38, ed, 1)) break;
        if (!is_dummy_data_or_function(n)) {
          spc_report(msg::K4049_THE_ATTRIBUTE_MUST_ONLY_BE, ed, "OPTIONAL");
          break;
        }
        if (is_attr_consistent(name, SPEC_ATTR_OPTIONAL, name_node)) give_optional(n, token);
        break;
      case AST_POINTER:
        if (is_attr_consistent(name, SPEC_ATTR_POINTER, name_node) && var) give_pointer(v, token);
        break;
      case AST_STATIC:
        spc_langlvl_check(21, spec, 1);
        if (is_attr_consistent(name, SPEC_ATTR_STATIC, name_node) && v) give_static(v, token);
        break;
      case AST_AUTOMATIC:
        spc_langlvl_check(22, spec, 1);
        if (is_attr_consistent(name, SPEC_ATTR_AUTOMATIC, name_node) && v) give_automatic(v, token);
        break;
      case AST_VOLATILE:
        if (is_attr_consistent(name, SPEC_ATTR_VOLATILE, name_node) && v) give_volatile(v, token);
        break;
      case AST_SAVE:
        // When the save option or a SAVE for the whole scope is in force, the single attribute
        // adds nothing and is passed over without an entry in the attribute table.
        if (file_options.save.value != 0 || (entity_attrs(current_scope()) & GLOBAL_SAVE)) break;
        if (xref_wanted() && v) xref_note_use(v.v, 7);
        if (is_attr_consistent(name, SPEC_ATTR_SAVE, name_node) && v) give_save(v, token);
        break;
      case AST_TARGET:
        if (is_attr_consistent(name, SPEC_ATTR_TARGET, name_node) && var) give_target(v, token);
        break;
      // A new kind of specifier needs its own case above, or compilation stops here.
      default: fatal_error("invalid attribute");
    }
  });
  if (parameter && var) give_parameter(v, cell(ed, AF_entity_decl_ast_expr), token);
}

// Pointers and dummy procedures cannot have an intent. The bit is stored on the dummy argument
// entity, not on its variable.
int give_intent(EntityId d, uint32_t bit, TokenId token) {
  note(token, SPEC_ATTR_INTENT);
  int k = entity_kind(d);
  if ((k == DUMMY_VARIABLE_KIND && (vattrs(sym_ent(d, dummy_f::dummy_arg)) & POINTER_OBJECT)) ||
      k == DUMMY_FUNCTION_KIND || k == DUMMY_SUBROUTINE_KIND || k == DUMMY_PROCEDURE_KIND) {
    report_at_name(msg::K4055_THE_INTENT_ATTRIBUTE_MUST_NOT, token);
    return 0;
  }
  add_sym_bits(d, dummy_f::dummy_arg_attrs, bit);
  return 1;
}

// The fact is stored in up to three places, so that each can be asked directly: the dummy
// argument, the variable behind it, and the function when that variable is a function result.
int give_optional(EntityId d, TokenId token) {
  note(token, SPEC_ATTR_OPTIONAL);
  add_sym_bits(d, dummy_f::dummy_arg_attrs, OPTIONAL_ARG);
  EntityId a = sym_ent(d, dummy_f::dummy_arg);
  if (is_variable(a)) {
    add_sym_bits(a, var_f::variable_attrs, IS_OPTIONAL_ARG);
    EntityId f = sym_ent(a, var_f::function);
    if (f) add_sym_bits(f, proc_f::procedure_attrs, IS_OPTIONAL_PROCEDURE);
  } else if (a && (entity_kind(a) == EXTERNAL_KIND || entity_kind(a) == FUNCTION_KIND ||
                    entity_kind(a) == SUBROUTINE_KIND)) {
    // A dummy procedure: EXTERNAL, or declared by an interface body.
    add_sym_bits(a, proc_f::procedure_attrs, IS_OPTIONAL_PROCEDURE);
  }
  return 1;
}

int give_public(EntityId e, TokenId token) {
  note(token, SPEC_ATTR_PUBLIC);
  add_entity_attrs(e, PUBLIC_ENTITY);
  // A function is known by its result variable here, so the function entity must get the same
  // accessibility. give_private does likewise.
  if (is_variable(e) && sym_ent(e, var_f::function)) add_entity_attrs(sym_ent(e, var_f::function), PUBLIC_ENTITY);
  return 1;
}

int give_private(EntityId e, TokenId token) {
  note(token, SPEC_ATTR_PRIVATE);
  // An entity that came in from another module also gets ORIGINALLY_PUBLIC, which keeps its former
  // accessibility known after PRIVATE is set.
  uint32_t bits = PRIVATE_ENTITY | (is_module_entity(e) ? ORIGINALLY_PUBLIC : 0);
  add_entity_attrs(e, bits);
  if (is_variable(e) && sym_ent(e, var_f::function)) add_entity_attrs(sym_ent(e, var_f::function), bits);
  return 1;
}

int give_save(EntityId e, TokenId token) {
  note(token, SPEC_ATTR_SAVE);
  // A common block is saved as a whole. A variable inside one is refused below, as are function
  // results and automatic objects.
  if (entity_kind(e) == COMMON_KIND) {
    add_sym_bits(e, common_f::common_attrs, SAVED_COMMON);
    return 1;
  }
  if (!is_variable(e) || (vattrs(e) & (RESULT_OBJECT | AUTOMATIC_OBJECT)) || sym_word(e, var_f::related_common)) {
    report_at_name(msg::K4051_THE_SAVE_ATTRIBUTE_MUST_NOT, token);
    return 0;
  }
  add_sym_bits(e, var_f::variable_attrs, SAVE_OBJECT);
  add_entity_attrs(e, MUST_BE_VARIABLE);
  return 1;
}

// Pass 1 marks the object as an array and stores a provisional rank, 2 for A(3,4). Bounds, extents
// and size wait for apply_array_spec in pass 2, which needs the element type.
int give_dimension(EntityId v, int32_t spec, TokenId token) {
  note(token, SPEC_ATTR_DIMENSION);
  if (sym_ent(v, var_f::function)) spc_langlvl_check(0, spec, 1);
  set_aux_attrs(v, aux_attrs(v) | IS_ARRAY_OBJECT);
  if (vattrs(v) & (IS_CONSTANT | INITIALIZED)) report_at_name(msg::K4378_INITIALIZED_OBJECT_OR_NAMED, token);
  if (sym_half(v, var_f::rank) != 0) {
    report_at_name(msg::ATTRIBUTE_ALREADY_SPECIFIED, token, "DIMENSION");
    // A second DIMENSION is reported, but the result is still 1: the entity remains a usable array
    // with its first rank, and the statement keeps its link to it.
    return 1;
  }
  int32_t shapes = cell(spec, AF_explicit_assumed_or_deferred_shape_spec_ast_shape_spec_list);
  set_sym_half(v, var_f::rank, shapes > 0 ? cell(shapes, LIST_COUNT) : 0);
  return 1;
}

int give_allocatable(EntityId v, TokenId token) {
  note(token, SPEC_ATTR_ALLOCATABLE);
  uint32_t a = vattrs(v);
  // The order decides which message is given when several conditions hold: a dummy argument that
  // is also in an EQUIVALENCE gets 4510. A value of 0 means that nothing forbids the attribute.
  int message = (a & IS_DUMMY)                         ? 4510
                : (a & RESULT_OBJECT)                  ? 4513
                : sym_word(v, var_f::related_common)   ? 4514
                : sym_word(v, var_f::related_equiv)    ? 4515
                                                       : 0;
  if (message) {
    report_at_name(message, token, "ALLOCATABLE");
    return 0;
  }
  add_sym_bits(v, var_f::variable_attrs, ALLOCATABLE_ARRAY);
  return 1;
}

int give_pointer(EntityId v, TokenId token) {
  note(token, SPEC_ATTR_POINTER);
  // With POINTER, a colon stands for a deferred shape, so an assumed shape class given earlier no
  // longer applies.
  if (vattrs(v) & (DEFERRED_SHAPE_ARRAY | ASSUMED_SHAPE_ARRAY)) clear_sym_bits(v, var_f::variable_attrs, ASSUMED_SHAPE_ARRAY);
  if (sym_word(v, var_f::related_equiv)) {
    report_at_name(msg::K4515_ATTRIBUTE_MUST_NOT_BE, token, "POINTER");
    return 0;
  }
  add_sym_bits(v, var_f::variable_attrs, POINTER_OBJECT);
  EntityId common = sym_ent(v, var_f::related_common);
  // The common block records that it holds a pointer, so this can be seen without going through
  // its members.
  if (common) add_sym_bits(common, common_f::common_attrs, CONTAIN_POINTER);
  return 1;
}

int give_target(EntityId v, TokenId token) {
  note(token, SPEC_ATTR_TARGET);
  add_sym_bits(v, var_f::variable_attrs, TARGET_OBJECT);
  return 1;
}

// The value expression is accepted but not looked at. Just the IS_CONSTANT bit is set here.
int give_parameter(EntityId v, int32_t, TokenId token) {
  note(token, SPEC_ATTR_PARAMETER);
  uint32_t a = vattrs(v);
  int message = (a & IS_DUMMY)                         ? 4510
                : (a & RESULT_OBJECT)                  ? 4513
                : sym_word(v, var_f::related_common)   ? 4514
                                                       : 0;
  if (message) {
    report_at_name(message, token, "PARAMETER");
    return 0;
  }
  add_sym_bits(v, var_f::variable_attrs, IS_CONSTANT);
  return 1;
}

namespace {
// The common checks of STATIC and AUTOMATIC; 0 when reported.
int storage_class_usable(EntityId e, TokenId token, int message) {
  if (is_dummy_kind(entity_kind(e))) {
    report_at_name(message, token);
    return 0;
  }
  // A name that is no variable gets the message shared by both attributes. The caller's own
  // message covers dummy arguments and members of common blocks.
  if (!is_variable(e)) {
    report_at_name(msg::K4414_MUST_NOT_BE_GIVEN_STATIC, token, name_text_of(token));
    return 0;
  }
  if (sym_word(e, var_f::related_common)) {
    report_at_name(message, token);
    return 0;
  }
  return 1;
}
}  // namespace

int give_static(EntityId e, TokenId token) {
  note(token, SPEC_ATTR_STATIC);
  if (!storage_class_usable(e, token, msg::K4410_THE_STATIC_ATTRIBUTE_MUST_NOT)) return 0;
  // The two storage classes exclude each other, so setting one clears the other, and the later of
  // the two attributes wins. EXPLICITLY_CLASSED records that the class was written in the source
  // and is not a default.
  add_sym_bits(e, var_f::variable_attrs, EXPLICITLY_CLASSED | STATIC_CLASS);
  clear_sym_bits(e, var_f::variable_attrs, AUTOMATIC_CLASS);
  return 1;
}

int give_automatic(EntityId e, TokenId token) {
  note(token, SPEC_ATTR_AUTOMATIC);
  if (!storage_class_usable(e, token, msg::K4411_THE_AUTOMATIC_ATTRIBUTE_MUST)) return 0;
  // An initial value needs storage that lasts for the whole run, which an automatic variable does
  // not have.
  if (vattrs(e) & (INITIALIZED | PARTIALLY_INITIALIZED)) {
    report_at_name(msg::K4412_MUST_NOT_BE_GIVEN_THE, token, name_text_of(token));
    return 0;
  }
  add_sym_bits(e, var_f::variable_attrs, EXPLICITLY_CLASSED | AUTOMATIC_CLASS);
  clear_sym_bits(e, var_f::variable_attrs, STATIC_CLASS);
  return 1;
}

int give_volatile(EntityId e, TokenId token) {
  note(token, SPEC_ATTR_VOLATILE);
  // Each kind keeps its volatile bit in its own attribute word, so the kind must be known before a
  // bit is set. A kind without such a bit is refused.
  switch (entity_kind(e)) {
    case VARIABLE_KIND: add_sym_bits(e, var_f::variable_attrs, VOLATILE_OBJECT); return 1;
    case DERIVED_TYPE_KIND: add_sym_bits(e, dtype_f::type_attrs, VOLATILE_DTYPE); return 1;
    case COMMON_KIND: add_sym_bits(e, common_f::common_attrs, VOLATILE_COMMON); return 1;
    default: report_at_name(msg::K4415_THIS_NAME_MUST_NOT_BE, token); return 0;
  }
}
