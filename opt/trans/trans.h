// The loop transformer and its machine description.
#pragma once

// Sets up the machine description of the current unit from its options.
void init_machine_info();
// Transforms the loops of the current unit; 0 on success.
int Transformer();
