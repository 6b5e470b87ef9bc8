/*
 * Exercises the back-end output streams on two levels: single channels made with CommOpen, and the
 * table of ZC_STREAM_COUNT channels that zc_open_channels and zc_close_channels handle together. A
 * memory channel fills a shared-memory block behind a 12-byte header and continues in a spill file
 * of the same name in the TMP directory; a plain channel is just a file there. The tests write and
 * seek, then compare the block, the file and the position from CommTell. Further tests cover how
 * names and paths are built, what happens when a name is taken, and what remains after closing.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "support/tempfiles.h"
#include "tmp_env.h"
#include "zcode/channels.h"
#include "zcode/comm.h"

namespace fs = std::filesystem;

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file, so tests check
// existence separately where it matters.
std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool shm_exists(const char* name) {
  // Without O_CREAT the probe cannot bring the object into being itself.
  int fd = shm_open(name, O_RDONLY, 0);
  if (fd < 0) return false;
  close(fd);
  return true;
}

// The step of 7 shares no factor with 26, so the letters repeat only after 26 places. Data that
// lands a few bytes off, or is split at the wrong point, therefore fails the comparison.
std::string pattern(size_t n, int seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = (char)('a' + (i * 7 + seed) % 26);
  return s;
}

// Reads the position kept in bytes 4 to 7 of the block, low byte first. It counts from the start
// of the block, header included, so an empty channel holds 12 while CommTell gives 0. The top byte
// is widened to unsigned before the shift to keep it out of the sign bit.
int32_t header_pos(const COMM_STREAM* ch) {
  const unsigned char* p = ch->block + 4;
  return (int32_t)(p[0] | p[1] << 8 | p[2] << 16 | (uint32_t)p[3] << 24);
}

// The name this process is expected to get: tag 0 is the first choice, and tag 1 the one taken
// when that is occupied.
std::string pid_name(const char* suffix, int tag = 0) {
  char buf[COMM_NAME_SIZE];
  comm_unique_name_for(buf, sizeof buf, "FKR4", suffix, (long)getpid(), tag);
  return buf;
}

// Every test runs with TMP naming a fresh directory of its own.
class Channels : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tmp_.make("/tmp/yf90-chan-XXXXXX"));
  }
  // Closes the table even when a failed ASSERT left a test early. Tests that have already closed
  // it come through here as well, so a second close has to be harmless.
  void TearDown() override {
    zc_close_channels(1);
    tmp_.restore();
  }
  std::string in_tmp(const std::string& name) { return tmp_.path() + "/" + name; }
  // A memory channel of the header stream's size holding `n` data bytes.
  COMM_STREAM* memory_channel(const char* name, size_t n) {
    // Of the 16383 bytes the header takes 12, so n up to 16371 stays in the block and a larger n
    // spills.
    COMM_STREAM* ch = CommOpen(name, 1, 16383);
    std::string data = pattern(n, 1);
    EXPECT_EQ(CommWrite(data.data(), (int32_t)n, ch), (int32_t)n);
    return ch;
  }

  // Shared-memory names are global to the machine: tests that may run at
  // the same time (in other processes) take names of their own.
  const char* nm(const char* base) {
    // Puts the process id before the first dot: with pid 4711, "h.Z0" becomes "h4711.Z0". The base
    // must contain a dot, or insert throws.
    std::string b = base;
    names_.push_back(b.insert(b.find('.'), std::to_string(getpid())));
    return names_.back().c_str();
  }
  std::string shm(const char* name) { return std::string("/SHAREMEM.") + name; }

  // A list, because nm() hands out c_str() pointers: adding a name leaves the earlier strings
  // where they are, while a growing vector would move them.
  std::list<std::string> names_;
  TmpEnvDir tmp_;
};

TEST_F(Channels, NewMemoryChannelHeader) {
  COMM_STREAM* ch = CommOpen(nm("h.Z0"), 1, 16383);
  std::string block = shm(ch->name);
  EXPECT_TRUE(shm_exists(block.c_str()));
  // Bytes 4 to 7 hold the position 12, the first place after the header. Byte 8 is zero until the
  // channel spills.
  const unsigned char expect[12] = {0, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0};
  EXPECT_EQ(memcmp(ch->block, expect, 12), 0);
  EXPECT_EQ(ch->data_end, 12);
  EXPECT_EQ(ch->file, COMM_NO_FILE);
  EXPECT_EQ(CommTell(ch), 0);
  CommClose(ch, 1);
  EXPECT_FALSE(shm_exists(block.c_str()));
}

TEST_F(Channels, FullBlockSpillsNextWrite) {
  COMM_STREAM* ch = memory_channel(nm("s.Z0"), 16371);
  // Both names are copied now because they are needed after CommClose, when ch is no longer used.
  std::string spill = in_tmp(ch->name), block = shm(ch->name);
  // 12 + 16371 = 16383 fills the block to its last byte, yet this alone makes no spill file; the
  // next write does.
  EXPECT_EQ(header_pos(ch), 16383);
  EXPECT_EQ(ch->block[8], 0);
  EXPECT_FALSE(fs::exists(spill));
  EXPECT_EQ(CommTell(ch), 16371);

  EXPECT_EQ(CommWrite("0123456789", 10, ch), 10);
  EXPECT_EQ(ch->block[8], 1);
  EXPECT_EQ(ch->data_end, 16383);
  // The stream position runs on across the two parts: 16371 bytes in the block and 10 in the file.
  EXPECT_EQ(CommTell(ch), 16381);
  EXPECT_EQ(read_file(spill), "0123456789");
  CommClose(ch, 1);
  EXPECT_FALSE(fs::exists(spill));
  EXPECT_FALSE(shm_exists(block.c_str()));
}

TEST_F(Channels, WriteSplitsBetweenBlockAndSpill) {
  // Leaves room for exactly 40 bytes, so the write of 100 puts 40 in the block and 60 in the spill
  // file.
  COMM_STREAM* ch = memory_channel(nm("w.Z1"), 16383 - 12 - 40);
  std::string spill = in_tmp(ch->name);
  std::string data = pattern(100, 5);
  EXPECT_EQ(CommWrite(data.data(), 100, ch), 100);
  EXPECT_EQ(std::string((char*)ch->block + 16383 - 40, 40), data.substr(0, 40));
  EXPECT_EQ(read_file(spill), data.substr(40));
  EXPECT_EQ(CommTell(ch), 16331 + 100);
  CommClose(ch, 0);
  EXPECT_TRUE(fs::exists(spill));  // kept without the remove flag
}

TEST_F(Channels, SeekBackPatchesBlock) {
  COMM_STREAM* ch = memory_channel(nm("p.Z0"), 16371);
  std::string spill = in_tmp(ch->name);
  CommWrite("0123456789", 10, ch);
  ASSERT_EQ(CommSeek(ch, 0, 0), 0);
  EXPECT_EQ(CommTell(ch), 0);
  EXPECT_EQ(CommWrite("ABCD", 4, ch), 4);
  // Stream position 0 is byte 12 of the block, right after the header.
  EXPECT_EQ(std::string((char*)ch->block + 12, 4), "ABCD");
  EXPECT_EQ(CommTell(ch), 4);
  // Overwriting in the middle does not cut the stream off: the data end and the spilled bytes stay
  // as they were.
  EXPECT_EQ(ch->data_end, 16383);
  EXPECT_EQ(read_file(spill), "0123456789");
  // Back to the end of the stream: appending goes on in the spill file.
  ASSERT_EQ(CommSeek(ch, 0, 2), 0);
  EXPECT_EQ(CommTell(ch), 16381);
  CommWrite("xy", 2, ch);
  EXPECT_EQ(read_file(spill), "0123456789xy");
  CommClose(ch, 1);
}

TEST_F(Channels, SeekPastBlockMovesIntoSpill) {
  COMM_STREAM* ch = memory_channel(nm("q.Z0"), 16371);
  std::string spill = in_tmp(ch->name);
  CommWrite("0123456789", 10, ch);
  // The block holds stream positions 0 to 16370, so this target is byte 3 of the spill file, and
  // the header position stops at the data end.
  ASSERT_EQ(CommSeek(ch, 16371 + 3, 0), 0);
  EXPECT_EQ(header_pos(ch), ch->data_end);
  EXPECT_EQ(CommTell(ch), 16374);
  CommWrite("##", 2, ch);
  EXPECT_EQ(read_file(spill), "012##56789");
  // A write that crosses the block's end continues at the spill start.
  ASSERT_EQ(CommSeek(ch, 16369, 0), 0);
  // Position 16369 is block byte 16381, which leaves two bytes of room: "AB" goes there and "CD"
  // replaces the first two spilled bytes.
  CommWrite("ABCD", 4, ch);
  EXPECT_EQ(std::string((char*)ch->block + 16381, 2), "AB");
  EXPECT_EQ(read_file(spill), "CD2##56789");
  // From the end into the block: data end + spill length + offset.
  ASSERT_EQ(CommSeek(ch, -15, 2), 0);
  EXPECT_EQ(CommTell(ch), 16381 - 15);
  CommClose(ch, 1);
}

TEST_F(Channels, RefusedSeeksChangeNothing) {
  struct Case {
    bool spilled;
    int32_t offset;
    int origin;
  };
  // Each seek starts from position 50. With 100 bytes, offset 51 from the current position would
  // reach 101, one past the end, and -200 from the end would reach -100. The spilled channel has
  // 16400 bytes, 29 of them in the file; origins 3 and 7 are not valid.
  const Case cases[] = {
      {false, -1, 0}, {false, 101, 0}, {false, -101, 1}, {false, 51, 1},
      {false, -200, 2}, {false, 1, 2},  {false, 0, 3},    {true, -1, 0},
      {true, 1, 2},   {true, -20000, 1}, {true, -20000, 2}, {true, 0, 7},
  };
  for (const Case& c : cases) {
    COMM_STREAM* ch = memory_channel(nm("r.Z0"), c.spilled ? 16400 : 100);
    ASSERT_EQ(CommSeek(ch, 50, 0), 0);
    EXPECT_EQ(CommSeek(ch, c.offset, c.origin), 1)
        << "spilled " << c.spilled << " offset " << c.offset << " origin " << c.origin;
    EXPECT_EQ(CommTell(ch), 50);
    // Removing the channel frees its name, which the next round and the channel after the loop
    // take again.
    CommClose(ch, 1);
  }
  COMM_STREAM* ch = memory_channel(nm("r.Z0"), 100);
  EXPECT_EQ(CommSeek(ch, 100, 0), 0);  // the data end itself is a valid target
  EXPECT_EQ(CommSeek(ch, -100, 2), 0);
  EXPECT_EQ(CommTell(ch), 0);
  CommClose(ch, 1);
}

TEST_F(Channels, PlainChannelIsExclusiveFile) {
  COMM_STREAM* ch = CommOpen("f.Z2", 0, 32767);
  ASSERT_EQ(ch->block, nullptr);
  struct stat st;
  ASSERT_EQ(stat(in_tmp("f.Z2").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(CommWrite("hello", 5, ch), 5);
  EXPECT_EQ(CommTell(ch), 5);
  EXPECT_EQ(CommSeek(ch, 0, 0), 0);
  CommWrite("J", 1, ch);
  // The position is 1 after the "J", so the target would be -9.
  EXPECT_EQ(CommSeek(ch, -10, 1), 1);  // before the start of the file
  EXPECT_EQ(read_file(in_tmp("f.Z2")), "Jello");
  COMM_STREAM* other = nullptr;
  // CommTryOpen returns the error number instead of ending the run, and the pointer stays null.
  EXPECT_EQ(CommTryOpen("f.Z2", 0, 0, 1, &other), EEXIST);
  EXPECT_EQ(other, nullptr);
  CommClose(ch, 0);
  EXPECT_EQ(read_file(in_tmp("f.Z2")), "Jello");
  ch = CommOpen("g.Z2", 0, 0);
  CommClose(ch, 1);
  EXPECT_FALSE(fs::exists(in_tmp("g.Z2")));
}

TEST_F(Channels, UnspilledMemoryChannelLeavesNoFile) {
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // channel is tried.
  std::ofstream(in_tmp("u.Z0")) << "not ours";
  COMM_STREAM* ch = nullptr;
  // The spill file's name must be free when the channel opens.
  EXPECT_EQ(CommTryOpen("u.Z0", 1, 16383, 1, &ch), EEXIST);
  // The refused open leaves no shared-memory block behind either.
  EXPECT_FALSE(shm_exists("/SHAREMEM.u.Z0"));
  ch = memory_channel(nm("v.Z0"), 10);
  std::string block = shm(ch->name), spill = in_tmp(ch->name);
  CommClose(ch, 1);
  EXPECT_FALSE(shm_exists(block.c_str()));
  EXPECT_FALSE(fs::exists(spill));
  EXPECT_EQ(read_file(in_tmp("u.Z0")), "not ours");
}

TEST_F(Channels, TmpPath) {
  struct Case {
    const char* tmp;  // nullptr: unset
    const char* path;
  };
  // Only the first entry of a list separated by semicolons counts. Quotes around it are dropped, a
  // slash at its end is not doubled, and an empty first entry falls back to /tmp.
  const Case cases[] = {
      {nullptr, "/tmp/n.Z0"},
      {"/d", "/d/n.Z0"},
      {"/d/", "/d/n.Z0"},
      {"\"/q d\";/x", "/q d/n.Z0"},
      {"\"/q/\";/x", "/q/n.Z0"},
      {"/a;/b", "/a/n.Z0"},
      {"", "/tmp/n.Z0"},
      {";/b", "/tmp/n.Z0"},
  };
  // TMPDIR wins over TMP, so a value inherited from the environment would hide each case.
  unsetenv("TMPDIR");
  for (const Case& c : cases) {
    if (c.tmp)
      setenv("TMP", c.tmp, 1);
    else
      unsetenv("TMP");
    char buf[COMM_NAME_SIZE];
    CommTmpPath(buf, sizeof buf, "n.Z0");
    EXPECT_STREQ(buf, c.path) << "TMP=" << (c.tmp ? c.tmp : "(unset)");
  }
  // TMPDIR, as for every other temporary, comes before TMP.
  setenv("TMPDIR", "/t", 1);
  setenv("TMP", "/d", 1);
  char buf[COMM_NAME_SIZE];
  CommTmpPath(buf, sizeof buf, "n.Z0");
  EXPECT_STREQ(buf, "/t/n.Z0");
  unsetenv("TMPDIR");
}

TEST_F(Channels, TmpPathErrorsEndTheRun) {
  char buf[16];
  unsetenv("TMPDIR");
  setenv("TMP", "\"/no/closing", 1);
  // The statement runs in a child process, so its exit does not stop the test. Death tests match
  // their pattern against standard error, hence the dup2 that sends standard output there.
  EXPECT_EXIT(
      {
        dup2(2, 1);
        CommTmpPath(buf, sizeof buf, "n");
      },
      ::testing::ExitedWithCode(1), "Internal Compiler Error: Comm: error creating name \\.");
  setenv("TMP", "/dir", 1);
  // "/dir/" and the 11 characters make 16, and the NUL needs a 17th byte that buf does not have.
  EXPECT_EXIT(CommTmpPath(buf, sizeof buf, "eleven.char"), ::testing::ExitedWithCode(1), "");
  CommTmpPath(buf, sizeof buf, "ten.chars");  // 15 bytes with the NUL
  EXPECT_STREQ(buf, "/dir/ten.chars");
}

TEST(CommNames, UniqueNameDigits) {
  struct Case {
    long pid;
    int tag;
    const char* suffix;
    const char* name;
  };
  // Four digits come from the process id modulo 10000, padded with zeros: 12345 gives 2345 and
  // 10000 gives 0000. A tag other than 0 is added as "-2" ahead of the suffix.
  const Case cases[] = {
      {7, 0, ".Z0", "FKR40007.Z0"},     {12345, 0, ".Z1", "FKR42345.Z1"},
      {9999, 0, ".Z2", "FKR49999.Z2"},  {10000, 0, ".Z3", "FKR40000.Z3"},
      {12345, 2, ".Z0", "FKR42345-2.Z0"},
  };
  for (const Case& c : cases) {
    char buf[COMM_NAME_SIZE];
    comm_unique_name_for(buf, sizeof buf, "FKR4", c.suffix, c.pid, c.tag);
    EXPECT_STREQ(buf, c.name);
  }
  char buf[COMM_NAME_SIZE], expect[COMM_NAME_SIZE];
  CommUniqueName(buf, sizeof buf, "FKR4", ".Z0");
  snprintf(expect, sizeof expect, "FKR4%04d.Z0", (int)(getpid() % 10000));
  EXPECT_STREQ(buf, expect);
  char small[13];
  CommUniqueName(small, 13, "FKR4", ".Z0");  // 4 + 3 + 5 < 13 fits
  // The comparison is strict: the sum of 12 is not less than a size of 12, so this call ends the
  // run.
  EXPECT_EXIT(CommUniqueName(small, 12, "FKR4", ".Z0"), ::testing::ExitedWithCode(1), "");
}

TEST(CommErrors, Forms) {
  testing::internal::CaptureStdout();
  CommError(23, 1);  // silent, and the run goes on
  CommError(22, 0);
  // Number 77 has no text of its own, so the warning prefix is printed alone.
  CommError(77, 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Warning - Comm: error reading from stream \nWarning - \n");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        CommError(20, 1);
      },
      ::testing::ExitedWithCode(1),
      "Internal Compiler Error: Comm: error opening stream \\.\nPlease contact ZRQ");
}

TEST_F(Channels, TableTemporaryNames) {
  ASSERT_EQ(zc_open_channels(0, "dir/p.f90"), 0);
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    std::string suffix = ".Z" + std::to_string(s);
    // Without ZC_FLAG_KEEP the source path plays no part in the names; they come from the process
    // id and the stream number.
    EXPECT_EQ(zc_channel_name(s), pid_name(suffix.c_str()));
    EXPECT_TRUE(fs::exists(in_tmp(zc_channel_name(s))));
    EXPECT_EQ(zc_fileptr[s]->block, nullptr);
  }
  CommWrite("code", 4, zc_fileptr[2]);
  zc_close_channels(1);
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
  // Closing also clears the names, so a test that needs one afterwards has to copy it first.
  EXPECT_STREQ(zc_channel_name(0), "");
}

TEST_F(Channels, TableKeptNames) {
  const char* kept[] = {"p.ZH", "p.ZI", "p.Z", "p.ZS"};
  for (int round = 0; round < 2; ++round) {  // a second run writes over the kept files
    ASSERT_EQ(zc_open_channels(ZC_FLAG_KEEP, "p.f90"), 0);
    for (int s = 0; s < ZC_STREAM_COUNT; ++s) EXPECT_STREQ(zc_channel_name(s), kept[s]);
    // The second text is shorter on purpose: if the old file were not emptied on opening, "2irst"
    // would remain.
    CommWrite(round ? "2" : "first", round ? 1 : 5, zc_fileptr[2]);
    zc_close_channels(0);
  }
  for (const char* k : kept) EXPECT_TRUE(fs::exists(in_tmp(k))) << k;
  EXPECT_EQ(read_file(in_tmp("p.Z")), "2");
  // The kept names use the source's last path component, since the streams
  // go to the TMP directory; a '.' in a directory is no extension.
  ASSERT_EQ(zc_open_channels(ZC_FLAG_KEEP, "a.b/noext"), 0);
  // Cutting at the last dot of the whole path would have given "a.Z".
  EXPECT_STREQ(zc_channel_name(2), "noext.Z");
  zc_close_channels(1);
  // A kept shared-memory name is global to the machine: the source's name
  // is this process's own.
  std::string pid = std::to_string(getpid());
  std::string sub = "k" + pid + ".d";
  ASSERT_EQ(zc_open_channels(ZC_FLAG_KEEP | ZC_FLAG_SHARED, (sub + "/q" + pid + ".f90").c_str()), 0);
  std::string block = "/SHAREMEM.q" + pid + ".ZS";
  EXPECT_EQ(zc_fileptr[3]->shm_name, block);
  EXPECT_TRUE(shm_exists(block.c_str()));
  // Stream 3 has room for 32767 - 12 = 32755 bytes, so 245 of these reach the spill file.
  std::string big = pattern(33000, 2);
  CommWrite(big.data(), (int32_t)big.size(), zc_fileptr[3]);
  zc_close_channels(0);
  // Closing without the remove flag still takes the shared-memory name away; only the file is
  // kept.
  EXPECT_FALSE(shm_exists(block.c_str()));
  EXPECT_TRUE(fs::exists(in_tmp("q" + pid + ".ZS")));  // the kept spill file
}

TEST_F(Channels, TableCollisionTakesAnotherName) {
  std::ofstream(in_tmp(pid_name(".Z0"))) << "theirs";
  fs::path outside = fs::path(tmp_.path() + "-target");
  // The link points to a file that does not exist. An open that followed it would create that file
  // outside the TMP directory, which the check on outside would show.
  fs::create_symlink(outside, in_tmp(pid_name(".Z2")));
  ASSERT_EQ(zc_open_channels(0, "p.f90"), 0);
  EXPECT_EQ(zc_channel_name(0), pid_name(".Z0", 1));
  EXPECT_EQ(zc_channel_name(2), pid_name(".Z2", 1));
  // Only the streams whose names were taken get a tag; stream 1 keeps its first choice.
  EXPECT_EQ(zc_channel_name(1), pid_name(".Z1"));
  CommWrite("ours", 4, zc_fileptr[0]);
  zc_close_channels(1);
  EXPECT_EQ(read_file(in_tmp(pid_name(".Z0"))), "theirs");
  EXPECT_FALSE(fs::exists(outside));
  EXPECT_TRUE(fs::is_symlink(in_tmp(pid_name(".Z2"))));
}

// A channel that cannot be made is reported with its directory and the
// system's reason; the channels opened before it are removed again.
TEST_F(Channels, TableOpenFailureUndoesTheOthers) {
  // p.Z belongs to stream 2, so streams 0 and 1 are already open when the failure comes and have
  // to be undone.
  fs::create_directory(in_tmp("p.Z"));  // the code stream's kept name
  // The list can be null, and a std::string must not be built from a null pointer.
  auto listed = [] { return temp_file_list == nullptr ? std::string() : std::string(temp_file_list); };
  std::string before = listed();
  testing::internal::CaptureStderr();
  EXPECT_EQ(zc_open_channels(ZC_FLAG_KEEP, "p.f90"), EISDIR);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Unable to create the back-end stream p.Z in '" + tmp_.path() + "': Is a directory\n");
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) EXPECT_EQ(zc_fileptr[s], nullptr);
  EXPECT_FALSE(fs::exists(in_tmp("p.ZH")));
  EXPECT_EQ(listed(), before);
}

TEST_F(Channels, TableSharedMemory) {
  ASSERT_EQ(zc_open_channels(ZC_FLAG_SHARED, "p.f90"), 0);
  const int32_t sizes[] = {16383, 16383, 32767, 32767};
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    ASSERT_NE(zc_fileptr[s]->block, nullptr);
    EXPECT_EQ(zc_fileptr[s]->block_size, sizes[s]);
    EXPECT_TRUE(shm_exists(("/SHAREMEM." + pid_name((".Z" + std::to_string(s)).c_str())).c_str()));
  }
  std::string code = pattern(40000, 3);
  CommWrite(code.data(), (int32_t)code.size(), zc_fileptr[2]);
  std::string spill = in_tmp(zc_channel_name(2));
  // The block takes the first 32755 bytes and the remaining 7245 go to the file.
  EXPECT_EQ(read_file(spill), code.substr(32767 - 12));
  std::string shm0 = std::string("/SHAREMEM.") + zc_channel_name(0);
  zc_close_channels(1);
  EXPECT_FALSE(shm_exists(shm0.c_str()));
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

TEST_F(Channels, AbandonRemovesEverything) {
  ASSERT_EQ(zc_open_channels(ZC_FLAG_SHARED, "p.f90"), 0);
  std::string code = pattern(33000, 3);
  CommWrite(code.data(), (int32_t)code.size(), zc_fileptr[2]);
  // The table entries are null after zc_abandon_channels, so the pointers and block names are
  // saved beforehand.
  COMM_STREAM* kept[ZC_STREAM_COUNT];
  std::vector<std::string> shm;
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    kept[s] = zc_fileptr[s];
    shm.push_back(kept[s]->shm_name);
  }
  zc_abandon_channels();
  for (int s = 0; s < ZC_STREAM_COUNT; ++s) {
    EXPECT_EQ(zc_fileptr[s], nullptr);
    EXPECT_FALSE(shm_exists(shm[s].c_str()));
    // Abandoning removes the names and files but leaves the mappings and the channel structures,
    // which the test releases itself. A mapping stays usable after its shared-memory name is gone.
    munmap(kept[s]->block, (size_t)kept[s]->block_size);
    free(kept[s]);
  }
  EXPECT_TRUE(fs::is_empty(tmp_.path()));
}

}  // namespace
