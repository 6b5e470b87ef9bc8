// The machine description of the current unit: a stand-in until the cost
// models are built (the loop passes that read it do not exist yet).
#include "opt/trans/trans.h"

void init_machine_info() {}
