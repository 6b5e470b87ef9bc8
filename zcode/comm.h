// Channels to the back end.  A channel carries one Z-code stream: either a
// plain file in the TMP directory, or a block of named shared memory whose
// overflow continues in a spill file of the channel's name in the TMP
// directory.  The block begins with a 12-byte header that the back end reads
// (little-endian):
//   offset 0  32 bits  reserved, 0
//   offset 4  32 bits  position: block offset of the next byte to write
//   offset 8   8 bits  spilled: 1 once the stream continues in the spill file
//   offset 9   3 bytes reserved
// Stream offset k lies at block offset 12 + k while that is below the data
// end; once the block has spilled (data end = block size) the stream goes on
// at offset 0 of the spill file.
#pragma once
#include <cstdint>

enum {
  COMM_HEADER_SIZE = 12,
  COMM_NAME_SIZE = 261,  // name buffers, terminating zero included
  COMM_NO_FILE = -1,     // a memory channel that has not spilled yet
  COMM_SHM_NAME_SIZE = COMM_NAME_SIZE + 16,
  COMM_PENDING_SIZE = 1 << 16,
};

// Error codes of CommError.
enum {
  COMM_ERR_UNKNOWN = 9,
  COMM_ERR_OPEN = 20,
  COMM_ERR_WRITE = 21,
  COMM_ERR_READ = 22,
  COMM_ERR_CLOSE = 23,  // never reported
  COMM_ERR_NAME = 24,
  COMM_ERR_MEMORY = 231,
  COMM_ERR_DASD = 232,
  COMM_ERR_EOS = 233,
};

struct COMM_STREAM {
  unsigned char* block;  // the shared block, nullptr for a plain-file channel
  int file;              // descriptor of the plain file or of the spill file
  int alloc_result;      // errno of the block allocation, 0 when it succeeded
  const char* name;      // the channel's name without directory (caller's text)
  int32_t block_size;    // bytes of the block, header included
  int32_t data_end;      // block offset past the last byte ever written (>= 12)
  // Formed when the channel opens, so that closing, and removal from a
  // signal handler, need neither the environment nor the allocator.
  int exclusive;                       // files are created O_EXCL (temporary names)
  char path[COMM_NAME_SIZE];           // the name in the TMP directory
  char shm_name[COMM_SHM_NAME_SIZE];   // "/SHAREMEM." + name (memory channels)
  // A plain-file channel's bytes not yet written, which follow the file's
  // position: a stream is written record by record, and a system call per
  // record would cost the compiler more than all it does to make them.
  int32_t pending_len;
  unsigned char pending[COMM_PENDING_SIZE];
  // errno of the first write that failed (a full or failing file system),
  // 0 while every write succeeded.  The failure is reported once on
  // standard error, naming the stream and its directory; later writes and
  // seeks are dropped, and the compilation of the file fails without
  // running the back end (CommWriteFailed).
  int write_error;
};

// True when a write to the channel failed.
bool CommWriteFailed(const COMM_STREAM* ch);

// Opens a channel under `name` (kept, not copied): with `shared` a block of
// named shared memory of `block_size` bytes, else a plain file in the TMP
// directory.  The file is created exclusively.  Failures are CommError 20.
COMM_STREAM* CommOpen(const char* name, int shared, int32_t block_size);

// CommOpen that reports instead of ending the process: 0 and the channel in
// *out, EEXIST when the name (the file, the spill file's name or the shared
// block) is taken, another errno value for any other failure.  `exclusive`
// 0 reuses a file of the name (channels kept under names of the source).
int CommTryOpen(const char* name, int shared, int32_t block_size, int exclusive,
                COMM_STREAM** out);

// Closes the channel's file; with `remove` also deletes the plain file or the
// spill file; frees the shared block and the record.
void CommClose(COMM_STREAM* ch, int remove);

// Removes what the channel left (file, spill file, shared block name) with
// async-signal-safe calls only; the record and the mapping stay.
void CommAbandon(COMM_STREAM* ch);

// Writes n bytes at the current position; returns n.  Failures end the
// process through CommError (20 for the spill file, 21 for a write).
int32_t CommWrite(const void* data, int32_t n, COMM_STREAM* ch);
// Writes what a plain-file channel holds back into its file (seeking and
// closing do it too); a failed write is CommError 21.
void CommFlush(COMM_STREAM* ch);

// Sets the position: origin 0 stream start, 1 current position, 2 stream
// end.  Returns 0 when it was set, 1 when the request was refused (nothing
// changes then).
int CommSeek(COMM_STREAM* ch, int32_t offset, int origin);

// The current stream offset, or -1 when it cannot be determined.
int32_t CommTell(COMM_STREAM* ch);

// The name placed in the directory of TMPDIR, else of the environment
// variable TMP (a value that begins with a double quote runs to the next
// one, else to the first ';'), else of /tmp when neither names a directory.
void CommTmpPath(char* buf, int size, const char* name);

// prefix, the last four decimal digits of the process id, suffix.
void CommUniqueName(char* buf, int size, const char* prefix, const char* suffix);

// CommUniqueName for a given process id; a tag above 0 tells names apart
// after a collision: prefix, digits, "-", tag, suffix.
void comm_unique_name_for(char* buf, int size, const char* prefix, const char* suffix, long pid,
                          int tag);

// The shared-memory object name of a channel: "/SHAREMEM." + name, each
// further '/' of the name written as '\\' (the back end forms it the same way).
void comm_shm_name(char* buf, int size, const char* name);

// Reports a channel failure: form 1 through internal_error (the process
// ends), any other form through internal_warning.  Code 23 is silent.
void CommError(int code, int form);

// The text of an error code ("" for a code without one, nullptr for 23).
const char* comm_error_text(int code);
