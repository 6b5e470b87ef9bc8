// The channel table: the four Z-code channels of one compilation, opened
// before the first unit's Z-code and closed after the back end has run.
#pragma once
#include "zcode/comm.h"

enum { ZC_STREAM_COUNT = 4 };

// Open flags of a compilation's streams.
enum {
  ZC_FLAG_OBJECT = 1,    // an object file is wanted
  ZC_FLAG_LISTING = 2,   // an assembler listing is wanted
  ZC_FLAG_KEEP = 4,      // keep the streams under names formed from the source
  ZC_FLAG_SHARED = 8,    // channels in named shared memory
  ZC_FLAG_SYSLINK = 32,
};

// One channel per stream: 0 header and tables, 1 static data, 2 code,
// 3 string pool; nullptr while closed.
extern COMM_STREAM* zc_fileptr[ZC_STREAM_COUNT];

// Opens the four channels, in the stream order 0, 2, 1, 3.  With
// ZC_FLAG_KEEP they are named after `source_name` without its extension,
// with ".ZH", ".ZI", ".Z" and ".ZS"; otherwise "FKR4", four digits of the
// process id and ".Z0" to ".Z3" (another suffix when the name is taken).
// They are plain files in the TMP directory, or shared memory with
// ZC_FLAG_SHARED.  Their files go on the temporary-file list.  Returns 0;
// when a channel cannot be made (the TMP directory is missing, read-only or
// no directory) the channel's name, the directory and the system's reason
// go to standard error, the channels already open are closed and removed,
// and the errno value is returned.
int zc_open_channels(int flags, const char* source_name);

// Closes every open channel; with `remove` non-zero its file or spill file
// is deleted.  Drops the names from the temporary-file list.  Returns 0.
int zc_close_channels(int remove);

// For a signal handler: removes the channels' files and shared blocks with
// async-signal-safe calls only and forgets the channels (nothing is freed).
void zc_abandon_channels();

// The name of a stream's channel ("" when it is not open).
const char* zc_channel_name(int stream);
