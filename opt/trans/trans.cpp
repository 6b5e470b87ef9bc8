// Stand-ins until the loop transformer is built: the loops stay as they are.
#include "opt/trans/trans.h"

void init_machine_info() {}
int Transformer() { return 0; }
