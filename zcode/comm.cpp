// Channels to the back end: opening and closing, the byte stream over the
// shared block and its spill file, names in the TMP directory, and the
// channel error reporter.
#include "zcode/comm.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/interr.h"

namespace {

// The header's position word, little-endian whatever the host.
int32_t block_pos(const COMM_STREAM* ch) {
  const unsigned char* p = ch->block + 4;
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 |
                   (uint32_t)p[3] << 24);
}

// Stores the low byte first: 16383 (0x3FFF) goes to offsets 4 to 7 as FF 3F 00 00. The position
// lives only in the shared header, so block_pos reads back what was stored here.
void set_block_pos(COMM_STREAM* ch, int32_t v) {
  unsigned char* p = ch->block + 4;
  uint32_t u = (uint32_t)v;
  p[0] = (unsigned char)u;
  p[1] = (unsigned char)(u >> 8);
  p[2] = (unsigned char)(u >> 16);
  p[3] = (unsigned char)(u >> 24);
}

// The flag is read from the shared block itself, so the block must still be mapped when this is
// called.
bool block_spilled(const COMM_STREAM* ch) { return ch->block[8] != 0; }

// A single write may take fewer bytes than asked or be interrupted by a signal, so the loop goes
// on from the first byte not yet taken. On false, errno holds the reason and part of the data may
// already be in the file.
bool write_all(int fd, const unsigned char* data, size_t n) {
  while (n > 0) {
    ssize_t w = write(fd, data, n);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += w;
    n -= (size_t)w;
  }
  return true;
}

// Creates the channel's plain or spill file: exclusively for temporary
// names, truncating a file left by an earlier run for kept names.
int create_file(const COMM_STREAM* ch) {
  // O_EXCL makes the open fail with EEXIST when the name is taken, which callers use to try
  // another name.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (ch->exclusive ? O_EXCL | O_NOFOLLOW : O_TRUNC);
  return open(ch->path, flags, ch->exclusive ? 0600 : 0666);
}

}  // namespace

// The cases are generated by including commerr.def with COMM_ERR defined as a case label, so a new
// code with a text is added there and not here.
const char* comm_error_text(int code) {
  switch (code) {
#define COMM_ERR(c, text) \
  case c:                 \
    return text;
#include "zcode/commerr.def"
#undef COMM_ERR
    default:
      return "";
  }
}

namespace {

// The first failed write of a channel: said once, naming the stream and the
// directory it is in; the channel takes no more bytes.
void write_failed(COMM_STREAM* ch) {
  // Callers clear errno before writing, so a zero here means that the system gave no reason; EIO
  // then stands in, because write_error must be non-zero to mark the channel as failed.
  int err = errno ? errno : EIO;
  ch->pending_len = 0;
  if (ch->write_error) return;
  ch->write_error = err;
  const char* slash = strrchr(ch->path, '/');
  std::string dir = slash == nullptr ? std::string(".")
                    : slash == ch->path ? std::string("/")
                                        : std::string(ch->path, (size_t)(slash - ch->path));
  fflush(stdout);
  fprintf(stderr, "Unable to write the back-end stream %s in '%s': %s\n", ch->name, dir.c_str(), strerror(err));
}

}  // namespace

bool CommWriteFailed(const COMM_STREAM* ch) { return ch != nullptr && ch->write_error != 0; }

void CommError(int code, int form) {
  const char* text = comm_error_text(code);
  if (text == nullptr) return;
  if (form == 1) internal_error(text, 0);
  internal_warning(text, 0);
}

void CommTmpPath(char* buf, int size, const char* name) {
  // The streams go where every other temporary of the compiler goes:
  // TMPDIR, else TMP (a quoted name, or the first of a ";" list), else /tmp.
  const char* tmpdir = getenv("TMPDIR");
  const char* tmp = getenv("TMP");
  size_t name_len = strlen(name);
  const char* dir = nullptr;
  size_t dir_len = 0;
  if (tmpdir != nullptr && *tmpdir) {
    dir = tmpdir;
    dir_len = strlen(tmpdir);
  } else if (tmp != nullptr) {
    if (tmp[0] == '"') {
      const char* close = strchr(tmp + 1, '"');
      if (close == nullptr) {
        CommError(COMM_ERR_NAME, 1);
        return;
      }
      dir = tmp + 1;
      dir_len = (size_t)(close - dir);
    } else {
      dir = tmp;
      dir_len = strcspn(tmp, ";");
    }
  }
  if (dir_len == 0) {
    dir = "/tmp";
    dir_len = 4;
  }
  // The result needs the directory, a possible slash, the name and the terminating zero. With a
  // size of 261 and "/tmp" the longest name is 255 characters: 4 + 1 + 255 + 1 = 261.
  if (dir_len + name_len + 1 >= (size_t)size) {
    CommError(COMM_ERR_NAME, 1);
    return;
  }
  memcpy(buf, dir, dir_len);
  size_t at = dir_len;
  // A directory given with its trailing slash gets no second one; dir_len is at least 1 here, so
  // the index is valid.
  if (dir[dir_len - 1] != '/') buf[at++] = '/';
  memcpy(buf + at, name, name_len + 1);
}

void comm_unique_name_for(char* buf, int size, const char* prefix, const char* suffix, long pid,
                          int tag) {
  if ((size_t)size <= strlen(prefix) + strlen(suffix) + 5) {
    CommError(COMM_ERR_NAME, 1);
    return;
  }
  // The digits are padded to four: process 123456 with prefix "FKR4" and suffix ".Z0" gives
  // "FKR43456.Z0", and process 7 with tag 2 gives "FKR40007-2.Z0". Processes whose numbers end
  // alike share a name, hence the tag.
  long digits = (pid < 0 ? -pid : pid) % 10000;
  int n = tag > 0 ? snprintf(buf, (size_t)size, "%s%04ld-%d%s", prefix, digits, tag, suffix)
                  : snprintf(buf, (size_t)size, "%s%04ld%s", prefix, digits, suffix);
  if (n < 0 || n >= size) CommError(COMM_ERR_NAME, 1);
}

void CommUniqueName(char* buf, int size, const char* prefix, const char* suffix) {
  comm_unique_name_for(buf, size, prefix, suffix, (long)getpid(), 0);
}

void comm_shm_name(char* buf, int size, const char* name) {
  int n = snprintf(buf, (size_t)size, "/SHAREMEM.%s", name);
  if (n < 0 || n >= size) {
    CommError(COMM_ERR_NAME, 1);
    return;
  }
  // A kept channel's name may hold directories; a shared-memory name may
  // hold no '/' after the first, so those become '\\'.
  for (char* p = buf + 1; *p; ++p)
    if (*p == '/') *p = '\\';
}

int CommTryOpen(const char* name, int shared, int32_t block_size, int exclusive,
                COMM_STREAM** out) {
  *out = nullptr;
  // The zeroed record is the valid starting state: no block, nothing pending and no write error.
  COMM_STREAM* ch = static_cast<COMM_STREAM*>(calloc(1, sizeof(COMM_STREAM)));
  if (ch == nullptr) {
    CommError(5, 1);
    return ENOMEM;
  }
  ch->name = name;
  ch->file = COMM_NO_FILE;
  ch->exclusive = exclusive;
  CommTmpPath(ch->path, sizeof ch->path, name);
  if (!shared) {
    ch->file = create_file(ch);
    if (ch->file < 0) {
      // errno is saved before the cleanup calls, which may change it.
      int err = errno;
      free(ch);
      return err;
    }
    *out = ch;
    return 0;
  }
  if (block_size < COMM_HEADER_SIZE) {
    free(ch);
    return EINVAL;
  }
  comm_shm_name(ch->shm_name, sizeof ch->shm_name, name);
  // The spill file must be free as well: the back end finds it by the
  // channel's name.
  struct stat st;
  // lstat also sees a symbolic link whose target does not exist, so such a link counts as a taken
  // name.
  if (exclusive && lstat(ch->path, &st) == 0) {
    free(ch);
    return EEXIST;
  }
  int fd = shm_open(ch->shm_name, O_RDWR | O_CREAT | (exclusive ? O_EXCL : O_TRUNC), 0600);
  if (fd < 0) {
    int err = errno;
    free(ch);
    return err;
  }
  void* mem = MAP_FAILED;
  if (ftruncate(fd, block_size) == 0)
    mem = mmap(nullptr, (size_t)block_size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (mem == MAP_FAILED) {
    int err = errno;
    close(fd);
    // The name was created just above; unless it is removed, a later exclusive open of the same
    // name would find it taken.
    shm_unlink(ch->shm_name);
    free(ch);
    return err;
  }
  // The mapping stays valid after its descriptor is closed. ch->file remains COMM_NO_FILE until
  // the first overflow creates the spill file.
  close(fd);
  ch->alloc_result = 0;
  ch->block = static_cast<unsigned char*>(mem);
  ch->block_size = block_size;
  memset(ch->block, 0, COMM_HEADER_SIZE);
  set_block_pos(ch, COMM_HEADER_SIZE);
  ch->data_end = COMM_HEADER_SIZE;
  *out = ch;
  return 0;
}

COMM_STREAM* CommOpen(const char* name, int shared, int32_t block_size) {
  COMM_STREAM* ch = nullptr;
  if (CommTryOpen(name, shared, block_size, 1, &ch) != 0) CommError(COMM_ERR_OPEN, 1);
  return ch;
}

void CommClose(COMM_STREAM* ch, int remove) {
  if (ch == nullptr) return;
  if (ch->file != COMM_NO_FILE) {
    // A file about to be removed needs none of its bytes.
    if (!remove) CommFlush(ch);
    ch->pending_len = 0;
    if (close(ch->file) != 0) CommError(COMM_ERR_CLOSE, 1);
    ch->file = COMM_NO_FILE;
  }
  // The spilled flag lies in the block, so this test has to come before munmap. A memory channel
  // that never spilled has created no file to delete.
  if (remove && (ch->block == nullptr || block_spilled(ch))) unlink(ch->path);
  if (ch->block != nullptr) {
    munmap(ch->block, (size_t)ch->block_size);
    shm_unlink(ch->shm_name);
  }
  free(ch);
}

void CommAbandon(COMM_STREAM* ch) {
  if (ch == nullptr) return;
  if (ch->file != COMM_NO_FILE) close(ch->file);
  ch->file = COMM_NO_FILE;
  if (ch->block == nullptr || block_spilled(ch)) unlink(ch->path);
  if (ch->block != nullptr) shm_unlink(ch->shm_name);
}

void CommFlush(COMM_STREAM* ch) {
  if (ch->pending_len == 0) return;
  int32_t n = ch->pending_len;
  // The count is cleared before the write, so bytes of a failed write are dropped and not tried
  // again.
  ch->pending_len = 0;
  if (ch->write_error) return;
  errno = 0;
  if (!write_all(ch->file, ch->pending, (size_t)n)) write_failed(ch);
}

int32_t CommWrite(const void* data, int32_t n, COMM_STREAM* ch) {
  const unsigned char* bytes = static_cast<const unsigned char*>(data);
  if (n < 0) CommError(COMM_ERR_WRITE, 1);
  if (ch->write_error) return n;
  errno = 0;
  if (ch->block == nullptr) {
    // Pending bytes must reach the file before newer ones. With 65000 pending and n = 600 only 536
    // fit, so the buffer is flushed and the 600 start a new one. A record of 65536 bytes or more
    // bypasses the buffer, which is empty by then.
    if (n > COMM_PENDING_SIZE - ch->pending_len) CommFlush(ch);
    if (ch->write_error) return n;
    if (n >= COMM_PENDING_SIZE) {
      if (!write_all(ch->file, bytes, (size_t)n)) write_failed(ch);
    } else {
      memcpy(ch->pending + ch->pending_len, bytes, (size_t)n);
      ch->pending_len += n;
    }
    return n;
  }
  // A spilled channel enters here only after a seek back into the block; at the block's end its
  // bytes go straight to the spill file below.
  if (ch->block != nullptr &&
      (ch->file == COMM_NO_FILE || block_pos(ch) < ch->block_size)) {
    int32_t pos = block_pos(ch);
    int32_t room = ch->block_size - pos;
    // The block takes what fits. With a block of 16383 bytes, position 16380 and n = 10, three
    // bytes go into the block and seven to spill offsets 0 to 6.
    int32_t k = room < 0 ? 0 : (room < n ? room : n);
    if (k > 0) memcpy(ch->block + pos, bytes, (size_t)k);
    // Both branches leave data_end at the larger of its old value and the new position, so
    // overwriting earlier bytes does not shorten the stream.
    if (pos == ch->data_end) {
      ch->data_end += k;
      pos += k;
    } else {
      pos += k;
      if (pos > ch->data_end) ch->data_end = pos;
    }
    set_block_pos(ch, pos);
    if (k == n) return n;
    // The rest follows the block's end, at the start of the spill file.
    if (ch->file != COMM_NO_FILE) {
      // The spill file already exists and its own position may be anywhere, so it is rewound to
      // the byte that follows the block.
      if (lseek(ch->file, 0, SEEK_SET) < 0) CommError(COMM_ERR_WRITE, 1);
    } else {
      ch->file = create_file(ch);
      if (ch->file < 0) {
        ch->file = COMM_NO_FILE;
        CommError(COMM_ERR_OPEN, 1);
        return n;
      }
      // Set only once the file exists, since closing, telling and seeking all take the flag as
      // proof of a spill file.
      ch->block[8] = 1;
    }
    if (!write_all(ch->file, bytes + k, (size_t)(n - k))) write_failed(ch);
    return n;
  }
  if (!write_all(ch->file, bytes, (size_t)n)) write_failed(ch);
  return n;
}

int32_t CommTell(COMM_STREAM* ch) {
  if (ch->block == nullptr) {
    off_t at = lseek(ch->file, 0, SEEK_CUR);
    // Pending bytes count as written, although the file's own position does not include them yet.
    return at < 0 ? -1 : (int32_t)(at + ch->pending_len);
  }
  int32_t pos = block_pos(ch);
  // While the position is inside the block, it alone gives the offset. At the data end of a
  // spilled channel, the file's position decides: 7 bytes into the spill of a 16383-byte block is
  // stream offset 7 + 16383 - 12 = 16378.
  if (!block_spilled(ch) || pos != ch->data_end) return pos - COMM_HEADER_SIZE;
  if (ch->data_end != ch->block_size) return -1;
  off_t at = ch->file == COMM_NO_FILE ? -1 : lseek(ch->file, 0, SEEK_CUR);
  if (at < 0) return -1;
  return (int32_t)(at + ch->data_end - COMM_HEADER_SIZE);
}

int CommSeek(COMM_STREAM* ch, int32_t offset, int origin) {
  // The channel's bytes are lost already; the file fails at its end.
  if (ch->write_error) return 0;
  if (ch->block == nullptr) {
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Pending bytes belong at the old position, so they are written before the file moves.
    CommFlush(ch);
    if (origin < 0 || origin > 2) return 1;
    return lseek(ch->file, offset, whence[origin]) < 0 ? 1 : 0;
  }
  // Targets are computed wide so that no offset can overflow.
  bool in_block = true;
  int64_t target = 0;  // block offset of a target in the block
  int64_t spill_at = 0;
  int spill_whence = SEEK_SET;
  if (!block_spilled(ch)) {
    switch (origin) {
      case 0: target = COMM_HEADER_SIZE + (int64_t)offset; break;
      case 1: target = block_pos(ch) + (int64_t)offset; break;
      case 2: target = ch->data_end + (int64_t)offset; break;
      default: return 1;
    }
  } else if (origin == 0 || origin == 1) {
    int64_t t = offset;
    if (origin == 0) {
      if (offset < 0) return 1;
    } else {
      int32_t c = CommTell(ch);
      if (c == -1) return 1;
      t = c + (int64_t)offset;
      if (t < 0) return 1;
    }
    // Offset 16378 with a data end of 16383 gives 12 + 16378 - 16383 = 7 in the spill file. A
    // target exactly at the data end belongs to the spill file, at offset 0.
    if (COMM_HEADER_SIZE + t < ch->data_end) {
      target = COMM_HEADER_SIZE + t;
    } else {
      in_block = false;
      spill_at = COMM_HEADER_SIZE + t - ch->data_end;
    }
  } else if (origin == 2) {
    struct stat st;
    if (ch->file == COMM_NO_FILE || fstat(ch->file, &st) != 0) return 1;
    int64_t len = st.st_size;
    if (offset > 0) return 1;
    // Counts back from the end of the spill file and into the block when the file is too short:
    // with 100 spilled bytes, offset -150 and a data end of 16383, the target is block offset
    // 16333.
    if (offset + len < 0) {
      target = ch->data_end + len + offset;
    } else {
      in_block = false;
      spill_at = offset;
      spill_whence = SEEK_END;
    }
  } else {
    return 1;
  }
  if (in_block) {
    // The header bytes cannot be a target, nor can anything past the data end, so a seek leaves no
    // gap of unwritten bytes in the block.
    if (target < COMM_HEADER_SIZE || target > ch->data_end) return 1;
    set_block_pos(ch, (int32_t)target);
    return 0;
  }
  if (lseek(ch->file, (off_t)spill_at, spill_whence) < 0) return 1;
  // A position at the data end tells CommWrite and CommTell to use the spill file's own position.
  // It is set after lseek has succeeded, so a refused seek changes nothing.
  set_block_pos(ch, ch->data_end);
  return 0;
}
