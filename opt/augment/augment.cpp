// Code Augmentation's entry (stand-in until the pass is complete).
#include "opt/augment/augment.h"

int AugmentUnit() { return 0; }
