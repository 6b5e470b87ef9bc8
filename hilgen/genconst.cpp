// Constants and initial values: HIL literals of front-end constants, and
// the DATA statements of initialised variables.
#include <cstring>
#include <vector>

#include "hilgen/astgen.h"
#include "hilgen/genpriv.h"
#include "sema/entity.h"
#include "sema/expr/evaluate.h"
#include "sema/spec/data.h"
#include "sema/symtab.h"
#include "sema/values.h"

namespace {

// The value table keeps an 8-byte integer or logical most significant word
// first; a HIL literal holds the target's order.
bool is_double_word_int(int32_t type_kind) { return type_kind == 264 || type_kind == 1032; }

// Copies n bytes of a value and, for the two 8-byte kinds, exchanges the two 4-byte halves: bytes
// 0 to 7 come out as 4 5 6 7 0 1 2 3. The order within a half is kept, and a value of another
// length is copied unchanged.
std::vector<uint8_t> target_bytes(int32_t type_kind, const uint8_t* src, uint32_t n) {
  std::vector<uint8_t> b(src, src + n);
  if (is_double_word_int(type_kind) && n == 8) {
    for (int i = 0; i < 4; ++i) std::swap(b[static_cast<size_t>(i)], b[static_cast<size_t>(i + 4)]);
  }
  return b;
}

// A type_kind has the type in its high byte and the size in its low byte, doubled for type 3:
// 0x104 gives 4 and 0x308 gives 16.
int32_t type_bytes(int32_t type_kind) {
  int t = type_kind >> 8, k = type_kind & 0xff;
  return t == 3 ? 2 * k : k;
}

// Makes the literal for one value of a DATA list and returns a text that reads it. The work lies
// in finding how many bytes one value occupies, since obj may span several repeated values.
HilTextId gen_init_value_text(int32_t x, EntityId obj, EntityId e) {
  int32_t otk = sym_word(obj, obj_f::type_kind);
  int32_t osize = sym_word(obj, obj_f::size);
  bool has_const = sym_word(e, var_f::constant_value) != 0;
  int32_t f;
  if (otk == 0x700) {
    f = has_const ? osize : sym_word(sym_ent(e, var_f::type), dtype_f::size);
  } else if (has_const) {
    f = osize;
  } else if ((otk >> 8) == 5) {
    // One string is taken at its declared length but no longer than the object: length 4 in an
    // object of 12 bytes gives 4, and the repeat count covers the rest.
    int32_t len = sym_word(e, var_f::type) ? sym_word(obj, obj_f::length) : sym_word(e, var_f::constant_length);
    f = std::min(len, osize);
  } else {
    f = type_bytes(otk);
  }
  if (f < 0) f = 0;
  // A padded object holds its value in widened form, so twice as many bytes are read.
  uint32_t n = static_cast<uint32_t>(sym_word(obj, obj_f::padded_size) ? 2 * f : f);
  std::vector<uint8_t> bytes = target_bytes(otk, value_bytes(ValueId(static_cast<uint32_t>(x))), n);
  uint32_t d = hilFindOrCreateLiteral(FeTypeToHilType(otk), n, HilNameId(0), bytes.data()).raw();
  hilDict(d)->DictRank = 0;
  HilTextId t = hilCreateText(0, OP_R_VAL);
  tx_set(t, OPX_VAR, d);
  tx_set_type(t, hilDict(d)->DictType, 0);
  return t;
}

// Turns the constant value of an entity into an ordinary initial value: one object at offset 0
// covering the whole entity, with one value repeated once. gen_initial_values can then treat it
// like the objects of a DATA statement.
void const_value_object(EntityId e) {
  EntityId k = sym_ent(e, var_f::constant_value);
  EntityId obj = alloc_sym_record(OBJECT_KIND, 28);
  int32_t size = sym_word(e, var_f::size);
  sym_word(obj, obj_f::offset) = 0;
  sym_word(obj, obj_f::size) = size;
  if (sym_bits(e, var_f::variable_attrs) & IS_PADDED) {
    sym_word(obj, obj_f::padded_size) = 2 * size;
    EntityId type = sym_ent(e, var_f::type);
    int32_t h = type ? sym_word(type, dtype_f::size) : element_size(sym_word(e, var_f::type_kind));
    ValueId w = SemExpWidenString(ValueId(static_cast<uint32_t>(sym_word(k, lit_f::value_index))), size, h);
    EntityId nk = create_literal(entity_name(k), sym_word(k, lit_f::type_kind), w, 2 * size);
    // The widened literal replaces the old one in the entity, so later readers of constant_value
    // see the padded form, and the value record below is taken from it.
    sym_word(e, var_f::constant_value) = nk.v;
    k = nk;
  }
  sym_word(obj, obj_f::type_kind) = sym_word(e, var_f::type_kind);
  if ((sym_word(e, var_f::type_kind) >> 8) == 5) sym_word(obj, obj_f::length) = sym_word(e, var_f::constant_length);
  EntityId val = alloc_sym_record(VALUE_KIND, 12);
  sym_word(val, val_f::value) = sym_word(k, lit_f::value_index);
  sym_word(val, val_f::num_rep) = 1;
  append_init_value(obj, val);
  insert_init_range(0, e, obj);
}

// Emits one DATA statement per object of a ring, starting at first and stopping when the ring
// closes or a link is null. The counters put an upper limit on the walk should a ring not lead
// back to its start.
void gen_data_stmts(EntityId e, HilDictId v, EntityId first) {
  if (!first) return;
  EntityId obj = first;
  int guard = 0;
  do {
    HilStmtId s = hilCreateDataStmt(SRC_KIND_F_DATA);
    int32_t padded = sym_word(obj, obj_f::padded_size), size = sym_word(obj, obj_f::size);
    int32_t m = padded ? padded : size;
    bool has_const = sym_word(e, var_f::constant_value) != 0;
    if (padded && sym_word(obj, obj_f::type_kind) == 0x700)
      m = has_const ? size : sym_word(sym_ent(e, var_f::type), dtype_f::size);
    else if (padded && !has_const)
      m = 2 * size;
    uint32_t object = hilCreateInitObject(v, sym_word(obj, obj_f::offset), m).raw();
    reinterpret_cast<HilDataStmt*>(hilStmt(s.raw()))->ObjectList = object;
    uint32_t last = 0;
    // The value list is entered at its last record.
    EntityId vlast = sym_ent(obj, obj_f::value_list);
    // value_list names the last record, whose next is the first, so the values are emitted in list
    // order.
    EntityId vfirst = vlast ? sym_ent(vlast, val_f::next) : EntityId(0);
    if (vfirst) {
      EntityId r = vfirst;
      int g2 = 0;
      do {
        HilTextId x = gen_init_value_text(sym_word(r, val_f::value), obj, e);
        uint32_t rep = hilCreateInitRepValue(x, sym_word(r, val_f::num_rep)).raw();
        if (last) hilInitEntry(last)->Next = rep;
        else reinterpret_cast<HilDataStmt*>(hilStmt(s.raw()))->ValueList = rep;
        last = rep;
        r = sym_ent(r, val_f::next);
      } while (r && r.v != vfirst.v && ++g2 < 1000000);
    }
    EntityId scope = entity_owner(e);
    // A derived type has no block for initial values here, so the statement goes to the scope
    // around the type.
    if (scope && entity_kind(scope) == DERIVED_TYPE_KIND) scope = sym_ent(scope, dtype_f::parent_scope);
    // Taken by reference, because the appended block has to be stored back for the scope.
    HilStmtId& block = scope_init_block(scope);
    block = BlockAppendStmt(block, s);
    obj = sym_ent(obj, obj_f::next);
  } while (obj && obj.v != first.v && ++guard < 1000000);
}

}  // namespace

// Returns the dictionary number of a constant's literal. It is created once and remembered in
// hil_dict, so repeated uses share it. A null entity gives 0, which case_value_text checks for.
int32_t gen_const_literal(EntityId l) {
  if (!l) return 0;
  int32_t d = sym_word(l, lit_f::hil_dict);
  if (d) return d;
  int32_t tk = sym_word(l, lit_f::type_kind);
  uint32_t n = static_cast<uint32_t>(sym_word(l, lit_f::size));
  std::vector<uint8_t> bytes = target_bytes(tk, value_bytes(ValueId(static_cast<uint32_t>(sym_word(l, lit_f::value_index)))), n);
  uint32_t lit = hilCreateLiteral(FeTypeToHilType(tk), n, HilNameId(0), bytes.data()).raw();
  hilDict(lit)->DictRank = 0;
  sym_word(l, lit_f::hil_dict) = static_cast<int32_t>(lit);
  return static_cast<int32_t>(lit);
}

void gen_initial_values(EntityId e, HilDictId v) {
  // Done before object_list is read, so that the object made from the constant is found there by
  // the code below.
  if (sym_word(e, var_f::constant_value)) const_value_object(e);
  EntityId head = sym_ent(e, var_f::object_list);
  if (!head) return;
  // The back end applies DATA records in order, a later one over an
  // earlier: the disjoint ranges go first and the re-initialised ones
  // after them in the order of the source (entered at the ring's first
  // record), so that the value given last in the source is the one kept,
  // as warning 5035 says.
  gen_data_stmts(e, v, sym_ent(head, objhead_f::first_list));
  // second_list names the last record of its ring, hence the step to next, while first_list is
  // used as it stands.
  EntityId again = sym_ent(head, objhead_f::second_list);
  if (again) gen_data_stmts(e, v, sym_ent(again, obj_f::next));
}
