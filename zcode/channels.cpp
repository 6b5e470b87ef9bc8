// The channel table: the four Z-code channels of one compilation.
#include "zcode/channels.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "support/interr.h"
#include "support/tempfiles.h"

COMM_STREAM* zc_fileptr[ZC_STREAM_COUNT];

namespace {

struct StreamInfo {
  const char* kept_suffix;
  int32_t block_size;
};
const StreamInfo kStreams[ZC_STREAM_COUNT] = {
    {".ZH", 16383}, {".ZI", 16383}, {".Z", 32767}, {".ZS", 32767}};
const int kOpenOrder[ZC_STREAM_COUNT] = {0, 2, 1, 3};

// The channels keep their names (they are not copied), so the names live here.
char channel_names[ZC_STREAM_COUNT][COMM_NAME_SIZE];

// Names taken by another run get a tag; after this many the open fails.
const int kMaxTags = 1000;

void kept_name(char* buf, const char* source_name, const char* suffix) {
  // The source's last path component: the streams go to the TMP directory.
  const char* base = strrchr(source_name, '/');
  base = base ? base + 1 : source_name;
  const char* dot = strrchr(base, '.');
  int stem = dot ? (int)(dot - base) : (int)strlen(base);
  int n = snprintf(buf, COMM_NAME_SIZE, "%.*s%s", stem, base, suffix);
  if (n < 0 || n >= COMM_NAME_SIZE) CommError(COMM_ERR_NAME, 1);
}

// An early stop of the compiler closes the channels and deletes their files.
void close_channels_at_exit() { zc_close_channels(1); }

// A channel that cannot be made: the directory and the system's reason on
// standard error.
void report_open_failure(const char* name, int err) {
  char path[COMM_NAME_SIZE];
  CommTmpPath(path, sizeof path, name);
  const char* slash = strrchr(path, '/');
  std::string dir = slash == nullptr ? std::string(".") : slash == path ? std::string("/")
                                                                        : std::string(path, (size_t)(slash - path));
  fflush(stdout);
  fprintf(stderr, "Unable to create the back-end stream %s in '%s': %s\n", name, dir.c_str(),
          strerror(err));
}

}  // namespace

int zc_open_channels(int flags, const char* source_name) {
  add_exit_hook(EXIT_HOOK_CLOSE, close_channels_at_exit);
  int shared = (flags & ZC_FLAG_SHARED) != 0;
  for (int s : kOpenOrder) {
    char* name = channel_names[s];
    COMM_STREAM* ch = nullptr;
    int rc;
    // The channel's file is made and listed (in the table and on the
    // temporary-file list) with the ending signals held: the handler finds
    // every file that exists.
    AsyncSignalsHeld held;
    if (flags & ZC_FLAG_KEEP) {
      kept_name(name, source_name, kStreams[s].kept_suffix);
      rc = CommTryOpen(name, shared, kStreams[s].block_size, 0, &ch);
    } else {
      char suffix[8];
      snprintf(suffix, sizeof suffix, ".Z%d", s);
      rc = EEXIST;
      for (int tag = 0; rc == EEXIST && tag < kMaxTags; ++tag) {
        comm_unique_name_for(name, COMM_NAME_SIZE, "FKR4", suffix, (long)getpid(), tag);
        rc = CommTryOpen(name, shared, kStreams[s].block_size, 1, &ch);
      }
    }
    if (rc != 0) {
      report_open_failure(name, rc);
      zc_close_channels(1);
      return rc;
    }
    zc_fileptr[s] = ch;
    add_temp_file(ch->path);
  }
  return 0;
}

int zc_close_channels(int remove) {
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    COMM_STREAM* ch = zc_fileptr[s];
    if (ch == nullptr) continue;
    zc_fileptr[s] = nullptr;
    // The file goes before its name leaves the list.
    std::string path = ch->path;
    CommClose(ch, remove);
    remove_temp_file(path.c_str());
  }
  return 0;
}

void zc_abandon_channels() {
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    COMM_STREAM* ch = zc_fileptr[s];
    if (ch == nullptr) continue;
    zc_fileptr[s] = nullptr;
    CommAbandon(ch);
  }
}

const char* zc_channel_name(int stream) {
  if (stream < 0 || stream >= ZC_STREAM_COUNT || zc_fileptr[stream] == nullptr) return "";
  return zc_fileptr[stream]->name;
}
