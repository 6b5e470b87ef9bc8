// Routines that the I/O statement checks call and that other work builds.
// stand-in until the statement labels land: ProcessLabel binds nothing, and
// CheckBranchLabel accepts every label.
#pragma once
#include "parser/handles.h"

void ProcessLabel(NodeId label);
void CheckBranchLabel(NodeId label);
