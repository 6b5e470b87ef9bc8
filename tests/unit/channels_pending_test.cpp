// A plain-file channel holds written bytes back: the file, the positions
// and the patches must come out as if every write had gone straight to it.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tmp_env.h"
#include "zcode/comm.h"

namespace {

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(ChannelsPending, RecordsLargeWritesSeeksAndPatches) {
  TmpEnvDir tmp;
  ASSERT_TRUE(tmp.make("/tmp/yf90-pend-XXXXXX"));
  COMM_STREAM* ch = CommOpen("p.Z2", 0, 0);
  ASSERT_EQ(ch->block, nullptr);
  std::string want;
  auto put = [&](const std::string& s) {
    EXPECT_EQ(CommWrite(s.data(), (int32_t)s.size(), ch), (int32_t)s.size());
    want += s;
  };
  // Records past the held-back room, one write larger than it, then more.
  for (int i = 0; i < 2500; ++i) put(std::string(37, (char)('a' + i % 26)));
  EXPECT_EQ(CommTell(ch), (int32_t)want.size());
  put(std::string(COMM_PENDING_SIZE + 5, 'L'));
  for (int i = 0; i < 100; ++i) put("rec" + std::to_string(i));
  EXPECT_EQ(CommTell(ch), (int32_t)want.size());
  // A patch at the start (as the header's second writing), then the end.
  ASSERT_EQ(CommSeek(ch, 3, 0), 0);
  CommWrite("XY", 2, ch);
  want.replace(3, 2, "XY");
  EXPECT_EQ(CommTell(ch), 5);
  ASSERT_EQ(CommSeek(ch, 0, 2), 0);
  put("END");
  std::string path = tmp.path() + "/p.Z2";
  CommClose(ch, 0);  // kept: every byte reaches the file
  EXPECT_EQ(read_file(path), want);
  tmp.restore();
}

}  // namespace
