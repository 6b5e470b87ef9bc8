// The restricted-expression handlers of the inquiry functions LBOUND, LEN,
// SHAPE, SIZE and UBOUND: whether their first argument may stand in a
// constant or specification expression.  A variable whose bounds or length
// are not fixed by its declaration must pass the expression semantics' own
// test; anything else is accepted.  They log nothing.  A deferred shape
// (A(:) without a dummy) is not fixed either: a local one is refused by
// that test (6531), as no entry could read its bounds.  An argument that
// is an expression, not a variable, must be a restricted expression.
#include "parser/astnodes.h"
#include "parser/nodes.h"
#include "sema/entity.h"
#include "sema/expr/restrict.h"
#include "sema/intrin/handlers.h"
#include "sema/intrin/intfold.h"
#include "sema/stmt/semutl.h"

using namespace intfold;

namespace {
int32_t restricted_first(const int32_t* map, int32_t mode, uint32_t attributes) {
  // An expression asked about (SIZE(TRANSFER(V, MOLD))) must be restricted
  // itself: a local MOLD there has no value any entry could use either.
  if (map[0] && !variable_of(map[0])) return is_restricted_expr(NodeId::from_word(map[0]), mode, 0, 0) ? 1 : 0;
  if (!variable_of(map[0]) || !variable_has(map[0], attributes)) return 1;
  // The bounds and length of an INTENT(OUT) dummy come with the actual
  // argument as any dummy's do, and asking about them reads no value: the
  // specification expression may use them (an automatic array sized by
  // SIZE of such a dummy).  An OPTIONAL dummy may be absent, and stays
  // refused.
  EntityId v = variable_of(map[0]);
  if (mode != 1 && kind_of(NodeId::from_word(map[0])) == AST_NAME && SemUtlIsAttrForSym(v, OUT, 1) &&
      !SemUtlIsAttrForSym(v, OPTIONAL_ARG, 1))
    return 1;
  return is_restricted_expr(NodeId::from_word(map[0]), mode, 0, 0) ? 1 : 0;
}
}  // namespace

int32_t restricted_lbound(const int32_t* map, int32_t mode) {
  return restricted_first(map, mode, ASSUMED_SHAPE_ARRAY | DEFERRED_SHAPE_ARRAY);
}
int32_t restricted_len(const int32_t* map, int32_t mode) {
  // The function's own assumed-length result has its length from the
  // caller, as an assumed-length dummy argument has.
  if (mode != 1 && variable_has(map[0], RESULT_OBJECT) && variable_has(map[0], ASSUMED_SIZE_STRING)) return 1;
  return restricted_first(map, mode, ASSUMED_SIZE_STRING);
}
int32_t restricted_shape(const int32_t* map, int32_t mode) {
  return restricted_first(map, mode, ASSUMED_SHAPE_ARRAY | ASSUMED_SIZE_ARRAY | DEFERRED_SHAPE_ARRAY);
}
int32_t restricted_size(const int32_t* map, int32_t mode) {
  return restricted_first(map, mode, ASSUMED_SHAPE_ARRAY | ASSUMED_SIZE_ARRAY | DEFERRED_SHAPE_ARRAY);
}
int32_t restricted_ubound(const int32_t* map, int32_t mode) {
  return restricted_first(map, mode, ASSUMED_SHAPE_ARRAY | ASSUMED_SIZE_ARRAY | DEFERRED_SHAPE_ARRAY);
}
