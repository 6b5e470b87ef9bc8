// COMMON blocks: the blocks and their members in pass 1, the checks and
// the ordered member lists in pass 2, and the plain layout that the
// translation runs on a block holding a pointer.
#include "diag/msgnames.h"
#include "diag/xref.h"
#include "parser/nametab.h"
#include "sema/spec/globals.h"
#include "sema/spec/tokenforms.h"
#include "sema/spec/spcast.h"
#include "sema/spec/storage.h"
#include "sema/symtab.h"
#include "support/options.h"

using namespace spc_ast;

// The word layout of COMMON_KIND as the module files carry it.
static_assert(common_f::hil_dict == 5 && common_f::size == 6 && common_f::object_list == 7 &&
              common_f::last_object == 8 && common_f::common_attrs == 9 && common_f::object_count == 10);
static_assert(COMMON_BYTES == 11 * 4, "words 0 to 10");
// Both kinds of scope keep their list heads in the same words, so scope_common_head can use the
// unit_f field for a procedure as well.
static_assert(unit_f::equiv_head == 9 && unit_f::common_head == 10 && proc_f::equiv_head == 9 &&
              proc_f::common_head == 10);
static_assert(var_f::related_common == 14 && var_f::offset == 15);

namespace {

bool xref_on() { return file_options.xref.value == 1 || file_options.attr.value == 1; }

// The blank-common name node of pass 1: "#BLNK_COM" entered as a common
// block name, with a token of its own and a 4-cell NAME node.
int32_t blank_common_name_node() {
  // The mixed option is forced to 1 for this single entry and put back at once, so that names
  // entered afterwards are not affected.
  int32_t saved = file_options.mixed.value;
  file_options.mixed.value = 1;
  int32_t name = find_or_enter_name("#BLNK_COM", COMMON_BLOCK_NAME_TK);
  file_options.mixed.value = saved;
  int32_t t = new_token();
  TOKEN_RECORD& r = lex_tokens[t];
  r.text = name_info[name].lexeme;
  r.code = name_info[name].code;
  r.name = name;
  // The name stands nowhere in the source, so its token has no position.
  r.pos = NO_POS;
  int32_t node = static_cast<int32_t>(new_ast_node(4, "name_ast"));
  set_cell(node, 0, AST_NAME);
  set_cell(node, AF_name_ast_token, t);
  return node;
}

int32_t token_name_of(int32_t name_node) {
  int32_t t = name_token(name_node);
  return t > 0 ? lex_tokens[t].name : 0;
}

EntityId scope_common_head(EntityId scope) { return sym_ent(scope, unit_f::common_head); }

}  // namespace

// Enters blocks and members and ties them together through the symrefs of their NAME nodes, which
// pass 2 reads instead of looking the names up again. Types and most restrictions wait for pass 2,
// when the other declarations are known.
void common_stmt_pass1(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_common_stmt_ast_common_block_list), [](int32_t block) {
    int32_t name_node = cell(block, AF_common_block_ast_name);
    // Has to be noted before the made-up node is stored, as the cell is no longer 0 afterwards.
    bool blank = name_node == 0;
    if (blank) {
      name_node = blank_common_name_node();
      set_cell(block, AF_common_block_ast_name, name_node);
    }
    int32_t name = token_name_of(name_node);
    EntityId b = lookup_entity_in_current_scope(name);
    // The return leaves only this block; the other blocks of the statement are still handled.
    if (b && entity_kind(b) != COMMON_KIND) {
      spc_report(msg::K4101_HAS_BEEN_DEFINED_WITH_A, name_node, name_node_text(name_node));
      return;
    }
    // A block named again in the same scope continues the existing entity, so its members
    // accumulate.
    if (!b) {
      b = insert_entity(name, COMMON_KIND, COMMON_BYTES);
      if (!blank) spc_note_global(0, name_node);
    }
    set_symref(name_node, b.v);
    if (blank) add_sym_bits(b, common_f::common_attrs, BLANK_COMMON);
    for_each_element_word(cell(block, AF_common_block_ast_common_block_object_list), [b](int32_t object) {
      int32_t object_name = cell(object, AF_common_block_object_ast_name);
      int32_t oname = token_name_of(object_name);
      EntityId e = lookup_entity_in_current_scope(oname);
      // An object not declared so far becomes a provisional variable, which a later declaration
      // may complete. If its type_kind is still 0 in pass 2, the implicit type is applied there.
      if (!e) {
        e = insert_entity(oname, VARIABLE_KIND, VARIABLE_BYTES);
        add_entity_attrs(e, NOT_DEFINED_YET);
        add_sym_bits(e, var_f::variable_attrs, IMPLICIT_OBJECT);
      }
      // The return comes before set_symref, so this occurrence is not linked to the entity and the
      // first membership stands.
      if (entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::related_common)) {
        spc_report(msg::K4090_VARIABLE_WAS_ALREADY_SPECIFIED, object_name, name_node_text(object_name));
        return;
      }
      // Objects of another kind get no membership but still receive their symref, which lets
      // check_common_object report them in pass 2.
      if (entity_kind(e) == VARIABLE_KIND) {
        set_sym_ent(e, var_f::related_common, b);
        add_sym_bits(e, var_f::variable_attrs, IN_COMMON);
      }
      set_symref(object_name, e.v);
      if (int32_t spec = cell(object, AF_common_block_object_ast_explicit_shape_spec))
        give_dimension(e, spec, name_token(object_name));
    });
  });
}

// Checks the members recorded by pass 1 and appends the accepted ones to the block's list in
// source order. Each refusal concerns one object, and the rest of the block goes on.
void common_stmt_pass2(int32_t stmt) {
  for_each_element_word(cell(stmt, AF_common_stmt_ast_common_block_list), [](int32_t block) {
    int32_t name_node = cell(block, AF_common_block_ast_name);
    // The result is not used: a bad block name gives a message, and the members are processed all
    // the same.
    check_common_block_name(name_node);
    EntityId b(symref(name_node));
    if (!b) return;
    EntityId scope = current_scope();
    // A block may appear in several COMMON statements of the scope but is listed once. New cells
    // go to the front, so the scope's list runs from the latest block to the earliest.
    bool listed = false;
    for (EntityId c = scope_common_head(scope); c; c = sym_ent(c, list_f::next))
      if (sym_ent(c, list_f::symbol_reference) == b) listed = true;
    if (!listed) {
      EntityId c = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
      set_sym_ent(c, list_f::symbol_reference, b);
      set_sym_ent(c, list_f::next, scope_common_head(scope));
      set_sym_ent(scope, unit_f::common_head, c);
    }
    for_each_element_word(cell(block, AF_common_block_ast_common_block_object_list), [b](int32_t object) {
      int32_t object_name = cell(object, AF_common_block_object_ast_name);
      EntityId e(symref(object_name));
      if (!e) return;
      // Must come before check_common_object, which tests type_kind to recognise derived types.
      if (entity_kind(e) == VARIABLE_KIND && sym_word(e, var_f::type_kind) == 0) {
        apply_implicit_type(e);
        clear_entity_attrs(e, NOT_DEFINED_YET);
      }
      // A member refused here stays out of the block: pass 1's mark of
      // the block goes, so that the object keeps storage of its own.
      auto refuse = [&]() {
        if (entity_kind(e) == VARIABLE_KIND && sym_ent(e, var_f::related_common) == b) {
          set_sym_ent(e, var_f::related_common, NO_ENTITY);
          clear_sym_bits(e, var_f::variable_attrs, IN_COMMON);
        }
      };
      if (check_common_object(e, b, object_name)) return refuse();
      int32_t token = name_token(object_name);
      if (is_pointee(e)) {
        SRC_POS p = lex_tokens[token].pos;
        log_message(msg::K4449_POINTEE_MUST_NOT_APPEAR_IN, p, p, name_node_text(object_name));
        return refuse();
      }
      int32_t spec = cell(object, AF_common_block_object_ast_explicit_shape_spec);
      if (spec && (sym_bits(e, var_f::variable_attrs) & POINTER_OBJECT)) {
        spc_report(msg::K4098_THE_COMMON_BLOCK_OBJECT_WITH, object_name);
        return refuse();
      }
      if (xref_on()) xref_reference(object_name, 3, e.v);
      EntityId c = insert_entity(0, LIST_KIND, LIST_CELL_BYTES);
      // Until the storage layout the cell names the member's NAME node.
      sym_word(c, list_f::symbol_reference) = object_name;
      set_sym_ent(e, var_f::related_common, b);
      add_sym_bits(e, var_f::variable_attrs, IN_COMMON);
      if (file_options.autodbl.value != 0) promote_entry(e);
      // Volatility belongs to the whole block. If A and B are plain and C is volatile, C marks the
      // block and the loop marks A and B; a later D takes the mark from the block.
      if (sym_bits(b, common_f::common_attrs) & VOLATILE_COMMON) {
        add_sym_bits(e, var_f::variable_attrs, VOLATILE_OBJECT);
      } else if (sym_bits(e, var_f::variable_attrs) & VOLATILE_OBJECT) {
        add_sym_bits(b, common_f::common_attrs, VOLATILE_COMMON);
        for (EntityId m = sym_ent(b, common_f::object_list); m; m = sym_ent(m, list_f::next)) {
          EntityId member(symref(sym_word(m, list_f::symbol_reference)));
          if (member) add_sym_bits(member, var_f::variable_attrs, VOLATILE_OBJECT);
        }
      }
      // Appending at the tail keeps the declared order, on which the members' offsets depend. The
      // first cell becomes both head and tail.
      if (!sym_ent(b, common_f::object_list)) set_sym_ent(b, common_f::object_list, c);
      else set_sym_ent(sym_ent(b, common_f::last_object), list_f::next, c);
      set_sym_ent(b, common_f::last_object, c);
      sym_word(b, common_f::object_count) += 1;
      if (spec) apply_array_spec(e, spec, token);
    });
  });
}

// Returns 1 if the name may be used, 0 after a message. Block names are entered under a token
// class of their own, so the same spelling is looked up here as an ordinary identifier; if there
// is none, nothing can clash.
int check_common_block_name(int32_t name_node) {
  int32_t ordinary = find_name(name_node_text(name_node), IDENTIFIER_TK);
  if (ordinary == 0) return 1;
  EntityId e = lookup_entity_in_current_scope(ordinary);
  EntityId scope = current_scope();
  if (e) {
    const char* what = nullptr;
    if (entity_kind(e) == VARIABLE_KIND && (sym_bits(e, var_f::variable_attrs) & IS_CONSTANT)) what = "a named constant";
    else if (entity_kind(e) == GENERIC_INTRINSIC_KIND) what = "an intrinsic procedure";
    else if (entity_kind(e) == FUNCTION_KIND && entity_kind(scope) == FUNCTION_KIND &&
             (sym_bits(e, proc_f::procedure_attrs) & ON_EXTERNAL_STMT))
      what = "an external function";
    if (what) {
      spc_report(msg::K4377_COMMON_BLOCK_NAME_MUST_NOT, name_node, what);
      return 0;
    }
  }
  EntityId s = scope;
  // Climbs to the outermost unit below the default scope, so inside a module procedure the block
  // name is compared with the name of the module.
  while (s) {
    EntityId parent = sym_ent(s, unit_f::parent_scope);
    if (!parent || entity_kind(parent) == DEFAULT_SCOPE_KIND) break;
    s = parent;
  }
  if (s && entity_name(s) == ordinary) {
    spc_report(msg::K4376_COMMON_BLOCK_NAME_MUST_NOT, name_node);
    return 0;
  }
  return 1;
}

// Returns 1 if the object is refused, the reverse of check_common_block_name. The first matching
// test picks the message, so a named constant is reported as such even if other restrictions apply
// too.
int check_common_object(EntityId e, EntityId, int32_t name_node) {
  const char* n = name_node_text(name_node);
  int k = entity_kind(e);
  int message = 0;
  // Relies on the dummy kinds being numbered without a gap between these two.
  if (k >= DUMMY_VARIABLE_KIND && k <= DUMMY_FUNCTION_KIND) message = 4094;
  else if (k == FUNCTION_KIND) message = 4095;
  else if (k == ENTRY_KIND) message = 4096;
  else if (k != VARIABLE_KIND) message = 4102;
  else {
    uint32_t a = sym_bits(e, var_f::variable_attrs);
    int32_t tk = sym_word(e, var_f::type_kind);
    // Needed for the last test: a type_kind from 0x700 to 0x7ff is a derived type, accepted only
    // if its type record has SEQUENCE_DTYPE. No record at all counts as a refusal.
    EntityId t = sym_ent(e, var_f::type);
    if (a & IS_CONSTANT) message = 4048;
    else if (a & RESULT_OBJECT) message = 4091;
    else if (a & ALLOCATABLE_ARRAY) message = 4092;
    else if (a & AUTOMATIC_OBJECT) message = 4093;
    else if (tk >= 0x700 && tk <= 0x7ff && !(t && (sym_bits(t, dtype_f::type_attrs) & SEQUENCE_DTYPE))) message = 4097;
  }
  if (message == 0) return 0;
  spc_report(message, name_node, n);
  return 1;
}

// Places the members one after another with no gaps for alignment: sizes 4, 8 and 4 give offsets
// 0, 4 and 12 and a block size of 16. An empty block gets size 0.
EntityId layout_common_block(EntityId block) {
  int32_t running = 0;
  for (EntityId c = sym_ent(block, common_f::object_list); c; c = sym_ent(c, list_f::next)) {
    // The cells must hold the member entities by now, not the NAME nodes that pass 2 put there.
    EntityId m = sym_ent(c, list_f::symbol_reference);
    if (!m) continue;
    sym_word(m, var_f::offset) = running;
    running += storage_size(m);
  }
  sym_word(block, common_f::size) = running;
  return block;
}
