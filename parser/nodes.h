// Node makers shared by the production actions.
#pragma once
#include <cstdint>

enum { NAME_KIND = 1 };

// Enters the token's text as an identifier and makes a NAME node for it.
uint32_t new_name_node(int32_t token);
