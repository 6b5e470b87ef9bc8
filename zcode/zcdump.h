// A readable dump of the four Z-code streams of a compilation: one line per
// record, then one line per problem found in them.
#pragma once
#include <string>

// Dumps the streams (0 header, 1 data, 2 code, 3 string pool, as bytes)
// through `out`, which receives whole lines with their newline; returns the
// number of problems.
using ZcDumpSink = void (*)(const char* line, void* context);
int zc_dump_streams(const std::string streams[4], ZcDumpSink out, void* context);

// The bytes written to a channel so far (a plain file, or a shared block and
// its spill file); false when they cannot be read.
bool zc_channel_bytes(int stream, std::string* bytes);
