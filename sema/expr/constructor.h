// Array constructors and their implied DOs.
#pragma once
#include <cstdint>

#include "parser/handles.h"

int32_t SemExpArrayConstructor(NodeId node);
int32_t SemExpImpliedDo(NodeId node);
