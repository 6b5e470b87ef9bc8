// Operators and their result types: the eight operator result tables and
// the typing of unary and binary operations.
#pragma once
#include <cstdint>

#include "parser/handles.h"

int32_t SemExpOperatorResultType(int32_t op, int left_type, int right_type, int left_kind, int right_kind);
int32_t SemExpIsIntrinsicOperation(int32_t op, int left_type, int right_type);
int32_t SemExpArithResultType(int left_type, int right_type, int left_kind, int right_kind);
int32_t SemExpRanksConform(int a, int b);
int32_t SemExpResultRank(int a, int b);
int32_t SemExpUnaryOp(NodeId node, int32_t context);
int32_t SemExpBinaryOp(NodeId node);
int32_t SemExpParenthesized(NodeId node);
