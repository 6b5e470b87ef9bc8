// stand-in until the semantic utilities land: the text of a designator for
// the cross reference.  Appends the text of a NAME node; fills *sym from the
// node when it is 0; *parent 0.  Result 0, or 1 for a node it cannot print.
#pragma once
#include <string>

#include "parser/handles.h"
#include "sema/symid.h"

int build_str_from_ai(std::string& buffer, NodeId node, EntityId* sym, EntityId* parent, int depth);
