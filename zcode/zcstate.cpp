// The globals of the Z-code layer by lifetime.
//
// Source file (zcode_reset_file): zc_fileptr, the four channels of the
// file's Z-code output, and channel_names, their names; opened by zc_open
// and closed by zc_finish, so that the reset finds them closed unless a
// file stopped between the two.
//
// Never reset: zc_backend_program's program, the result buffer of the
// back-end look-up (found again on every call); kStreams and kOpenOrder,
// tables.
#include "zcode/zcstate.h"

#include "zcode/channels.h"

void zcode_reset_file() { zc_close_channels(1); }
