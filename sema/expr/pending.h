// Routines that the expression semantics calls and that other parts of the
// compiler provide: declarations with stand-in bodies (pending.cpp), each
// marked with the part that replaces it.  Delete a declaration and its body
// when its owner lands.
#pragma once
#include <cstdint>

#include "parser/handles.h"
#include "diag/msglog.h"
#include "sema/expr/shape.h"
#include "sema/symid.h"

// ---- constant folding: the kernel table and the trip counts -----------------
// stand-in until the folding kernels (constant folding I) land.
//
// The 229 kernels: operators 0-74, conversions 75-195, typeless digit
// strings 196-228.  Every argument is passed by reference:
//   operator:   (left, right, result, count, left_is_array, right_is_array, op)
//   conversion: (source, count, destination, count)
//   typeless:   (digits, digit_count, destination, size, status)
using FoldKernelEntry = void (*)();
using FoldOperatorKernel = void (*)(const void*, const void*, void*, const int32_t*, const int32_t*, const int32_t*,
                                    const int32_t*);
using FoldConversionKernel = void (*)(const void*, const int32_t*, void*, const int32_t*);
using FoldTypelessKernel = void (*)(const char*, const int32_t*, void*, const int32_t*, int32_t*);
constexpr int FOLD_KERNEL_SLOTS = 229;
extern const FoldKernelEntry* const fold_kernel_table;  // FOLD_KERNEL_SLOTS entries
// The operator row of an operator code (AST kind 0 to 26), 0 outside.
int fold_operator_row(int32_t op);
// The operator column of a type code, 0 for none.
int fold_operator_column(int32_t type_kind);

// Trip counts of REAL ranges: (end - start + step) / step, 0 when negative,
// -1 above 2147483647.  The INTEGER(8) and REAL(16) forms count the same way.
void trip_count_r4(const float* start, const float* end, const float* step, int32_t* count);
void trip_count_r8(const double* start, const double* end, const double* step, int32_t* count);
void f_lus_i8(const int32_t* start, const int32_t* end, const int32_t* step, int32_t* count);
void f_lus_r16(const uint8_t* start, const uint8_t* end, const uint8_t* step, int32_t* count);

// boz digit packers: stand-in until constant folding I lands.
void boz_binary_to_bytes(const char* digits, const int32_t* count, void* destination, const int32_t* size,
                         int32_t* status);
void boz_octal_to_bytes(const char* digits, const int32_t* count, void* destination, const int32_t* size,
                        int32_t* status);
void boz_hex_to_bytes(const char* digits, const int32_t* count, void* destination, const int32_t* size,
                      int32_t* status);

// Bytes of an expression of typeless type: stand-in until typeless constant
// conversion (constant folding I) lands.
int32_t typeless_expr_size(NodeId node);

// ---- intrinsic procedures ----------------------------------------------------
// stand-in until the intrinsic result handlers land (nobody builds them yet):
// no intrinsic is folded, and its result shape, length and size are unknown.
int32_t fold_intrinsic_ref(NodeId node, ValueId* result, int32_t count);
int32_t intrinsic_result_shape(NodeId node, expr_shape* shape);
int32_t intrinsic_result_length(NodeId node, int32_t* length);
int32_t intrinsic_result_byte_size(NodeId node, int32_t* size);

// ---- statement semantics utilities -------------------------------------------
// stand-in until the SemUtl routines land (nobody builds them yet).
int32_t SemUtlIsAttrForSym(EntityId e, uint32_t mask, int32_t mode);
int32_t SemUtlIsAttrForExpAi(NodeId node, uint32_t mask, int32_t mode);

// ---- operator typing and conversion checks ------------------------------------
// stand-in until operator typing and conversion checks (constant folding I)
// land: a conversion is allowed between equal types, from typeless values,
// between INTEGER and LOGICAL and between BYTE and the 1-byte types.
int32_t check_conversion(int32_t type_kind, int32_t length, NodeId node, int32_t mode);

// ---- conditional compilation ----------------------------------------------------
// stand-in until the CCF expression check lands (nobody builds it yet): every
// expression passes.
int32_t ccf_check_expr(NodeId node, int32_t context);

// ---- statement functions ---------------------------------------------------------
// stand-in until the statement-function body check lands: every body passes.
int32_t check_stmt_func_body(NodeId node, int32_t expected, int32_t context);
int32_t check_unary_op_type(NodeId unary_op);
int32_t check_binary_op_types(NodeId binary_op);
int32_t check_xor_spelling(NodeId binary_op);
int32_t fold_most_negative_int4(NodeId unary_op);
void check_default_kind_fit(int32_t type_kind, NodeId value);

// ---- defined operators and assignment, equivalent types -------------------------
// stand-in until defined operators and assignment land (nobody builds them
// yet): no interface is found, and only the same type is equivalent.
EntityId defined_operator_call(NodeId operator_name, NodeId left, NodeId right);
EntityId defined_assignment_call(NodeId operator_name, NodeId variable, NodeId expr);
int32_t is_equiv_type(EntityId a, EntityId b);

// ---- conditional compilation: CCF assignment ----------------------------------
// stand-in until the CCF statements land (nobody builds them yet): nothing is
// assigned.
int32_t ccf_assignment(NodeId statement);

// ---- restricted expressions and declarations ------------------------------------
// stand-in until the intrinsic restricted-expression handlers land (nobody
// builds them yet): every intrinsic reference is accepted.
int32_t is_restricted_intrinsic_ref(NodeId function_ref, int32_t mode);
// stand-in until the language-level checks of declarations (specification
// semantics I) land: nothing is reported.
void spc_langlvl_check(int32_t feature, NodeId node, int32_t flag, SRC_POS from, SRC_POS to);
// stand-in until the assumed-length checks (specification semantics I) land:
// a dummy argument or a named constant may have an assumed length; any other
// variable gets length 1 and 4491.
int32_t check_assumed_length_variable(EntityId v, NodeId node);

// ---- literal kinds and storage ---------------------------------------------------
// stand-in until the kind checks land (nobody builds them yet): the kind
// parameter is not read, and the default kind is answered.
int32_t check_int_kind(NodeId kind_param);
int32_t check_real_kind(NodeId kind_param);
int32_t check_char_kind(NodeId kind_param);
// stand-in until INTEGER literal storage (constant folding I) lands: decimal
// digits stored in the node's kind, raised to 8 bytes when the value does
// not fit 4 (no messages).
ValueId store_int_literal(NodeId literal);
// stand-in until character literal storage (specification semantics I)
// lands: the text without its delimiters, doubled delimiters made one.
ValueId store_char_literal(NodeId literal);
// stand-in until the promotion table (specification semantics I) lands:
// nothing is promoted.
int32_t autodbl_promotes(int type, int kind);
