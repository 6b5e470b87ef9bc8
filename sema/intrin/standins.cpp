// Stand-ins for the handler routines that are not built yet, one default
// per slot: no result type, arguments accepted, nothing folded, shape and
// length unknown, first argument accepted in a restricted expression.  The
// handlers listed in sema/intrin/standins.def get these bodies.
#include "sema/intrin/handlers.h"

#define STANDIN_T(name) int32_t name(const int32_t*) { return 0; }
#define STANDIN_A(name) int32_t name(NodeId, const int32_t*) { return 1; }
#define STANDIN_F(name) int32_t name(int32_t*, int32_t, int32_t) { return 0; }
#define STANDIN_S(name) int32_t name(const int32_t*, expr_shape*) { return 0; }
#define STANDIN_L(name) int32_t name(const int32_t*, int32_t*) { return 0; }
#define STANDIN_R(name) int32_t name(const int32_t*, int32_t) { return 1; }
#define STANDIN(slot, name) STANDIN_##slot(name)
#include "sema/intrin/standins.def"
#undef STANDIN
