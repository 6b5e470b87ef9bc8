// Stand-ins for routines built elsewhere; see pending.h.
#include "sema/fold/pending.h"

#include "sema/expr/semtext.h"
#include "sema/expr/typeless.h"
#include "sema/fold/kernels.h"
#include "sema/fold/literals.h"
#include "sema/symtab.h"
#include "sema/values.h"

int32_t SemExpEvaluate(int32_t, int32_t, int32_t, int32_t* offset) {
  *offset = 0;
  return 0;
}

EntityId SemExpGetLiteral(int32_t, int32_t, int32_t) { return NO_ENTITY; }

EntityId SemExpMakeLiteral(int32_t offset, int32_t type_kind, int32_t length, int32_t) {
  int32_t size = type_of(type_kind) == TYPE_COMPLEX     ? 2 * kind_of(type_kind)
                 : type_of(type_kind) == TYPE_CHARACTER ? length
                                                        : kind_of(type_kind);
  return create_literal(0, type_kind, ValueId(offset), size);
}

int32_t SemExpGetLen(int32_t) { return -1; }

int32_t SemExpGetByteSize(int32_t node) {
  int type = expr_type(node), kind = expr_kind(node);
  if (type == TYPE_TYPELESS) return SemExpGetTypelessLiteralByteSize(node);
  return type == TYPE_COMPLEX ? 2 * kind : kind;
}

int32_t SemExpCheckContext(int32_t, int32_t, int32_t) { return 1; }

namespace {
int value_column(int32_t type_kind) {
  static const int column_of_operator_column[15] = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0, 1, 2, 3};
  if (type_of(type_kind) == TYPE_CHARACTER) return 10;
  return column_of_operator_column[fold_column_of(type_kind)];
}
}  // namespace

void SemExpTypelessConvert(int32_t row, int32_t, const char* digits, const int32_t* count, void* target,
                           const int32_t* size, int32_t* status) {
  if (row == 0) boz_binary_to_bytes(digits, count, target, size, status);
  else if (row == 1) boz_octal_to_bytes(digits, count, target, size, status);
  else boz_hex_to_bytes(digits, count, target, size, status);
}

void SemExpCallKernelRow(int32_t row, int32_t type_kind, const char* digits, const int32_t* count, void* target,
                         const int32_t* size, int32_t* status) {
  fold_kernel_table[FOLD_BOZ_BASE + 11 * row + value_column(type_kind)].boz(digits, count, target, size, status);
}

int32_t SemExpIsFunctionRef(int32_t) { return 0; }
int32_t intrinsic_result_source_arg(int32_t) { return 0; }
int32_t check_intrinsic_typeless_args(int32_t, int32_t, int32_t, int32_t) { return 0; }
