// The Z-code layer's state by lifetime; listed in zcode/zcstate.cpp.
#pragma once

// No channel open: any channel still open is closed and its file removed.
void zcode_reset_file();
