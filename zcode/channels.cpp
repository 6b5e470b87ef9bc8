#include "zcode/channels.h"

int zc_close_channels(int /*flag*/) { return 0; }
