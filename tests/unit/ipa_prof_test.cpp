// The profile data file as the compiler reads it: records found by name
// with their counters wherever the file puts them, and a missing, short or
// inconsistent file refused with its message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ipa/ipaprof.h"

namespace {

struct Rec {
  std::string name;
  uint32_t stmt, exits, first;
  std::vector<uint32_t> counters;
};

void word(std::vector<uint8_t>& b, uint32_t v) {
  for (int i = 0; i < 4; ++i) b.push_back((uint8_t)(v >> (8 * i)));
}

// A file of the records; `pool_pad` bytes of slack end the name pool, and
// the counters go to the positions the records name.
std::vector<uint8_t> file_of(const std::vector<Rec>& recs, uint32_t pool_pad = 0) {
  std::string pool;
  std::vector<uint32_t> offsets;
  uint32_t words = 0;
  for (const Rec& r : recs) {
    offsets.push_back((uint32_t)pool.size());
    pool += r.name;
    pool.push_back('\0');
    words = std::max<uint32_t>(words, r.first + (uint32_t)r.counters.size());
  }
  pool.append(pool_pad, '\0');
  std::vector<uint8_t> b;
  word(b, (uint32_t)recs.size());
  word(b, words);
  word(b, (uint32_t)pool.size());
  word(b, 0);
  word(b, 0);
  for (size_t i = 0; i < recs.size(); ++i) {
    word(b, offsets[i]);
    word(b, recs[i].stmt);
    word(b, recs[i].exits);
    word(b, recs[i].first);
    word(b, (uint32_t)recs[i].counters.size());
    word(b, 0);
    word(b, 0);
  }
  b.insert(b.end(), pool.begin(), pool.end());
  std::vector<uint32_t> slots(words, 0xdeadbeef);
  for (const Rec& r : recs)
    for (size_t k = 0; k < r.counters.size(); ++k) slots[r.first + k] = r.counters[k];
  for (uint32_t v : slots) word(b, v);
  return b;
}

class ProfileFile : public testing::Test {
 protected:
  std::string path;
  void SetUp() override {
    char name[] = "/tmp/yf90-prof-XXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    path = name;
  }
  void TearDown() override { unlink(path.c_str()); }
  void write(const std::vector<uint8_t>& b) {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
  }
};

TEST_F(ProfileFile, FindsEachRecordsCountersByPosition) {
  // Counters need not follow the records' order: the second record's come
  // first in the counter part.
  write(file_of({{"main", 0, 1, 3, {1, 25, 10}}, {"host/inner", 0, 2, 0, {7, 0, 4}}}, 3));
  std::vector<ProfileRecord> recs;
  const char* error = nullptr;
  ASSERT_TRUE(ReadProfileFile(path.c_str(), &recs, &error));
  ASSERT_EQ(recs.size(), 2u);
  EXPECT_EQ(recs[0].name, "main");
  EXPECT_EQ(recs[0].exit_counters, 1u);
  EXPECT_EQ(recs[0].counters, (std::vector<uint32_t>{1, 25, 10}));
  EXPECT_EQ(recs[1].name, "host/inner");
  EXPECT_EQ(recs[1].exit_counters, 2u);
  EXPECT_EQ(recs[1].counters, (std::vector<uint32_t>{7, 0, 4}));
}

TEST_F(ProfileFile, AnEmptyProfileHasNoRecords) {
  write(file_of({}));
  std::vector<ProfileRecord> recs;
  const char* error = nullptr;
  EXPECT_TRUE(ReadProfileFile(path.c_str(), &recs, &error));
  EXPECT_TRUE(recs.empty());
}

TEST_F(ProfileFile, RefusesMissingAndDamagedFiles) {
  std::vector<uint8_t> good = file_of({{"main", 0, 1, 0, {1, 2}}});
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* error;
  };
  std::vector<uint8_t> short_counters(good.begin(), good.end() - 1);
  std::vector<uint8_t> short_header(good.begin(), good.begin() + 12);
  std::vector<uint8_t> bad_name = good;
  bad_name[20] = 200;  // the name's offset lies past the pool
  std::vector<uint8_t> unterminated = good;
  unterminated[20 + 28 + 4] = 'x';  // the pool's only NUL
  std::vector<uint8_t> many = good;
  many[0] = 0xff;  // records that the file cannot hold
  std::vector<Case> cases = {{"short counters", short_counters, "Bad profile data"},
                             {"short header", short_header, "Bad profile data"},
                             {"name outside the pool", bad_name, "Bad profile data"},
                             {"name without its end", unterminated, "Bad profile data"},
                             {"record count too large", many, "Bad profile data"}};
  for (const Case& c : cases) {
    write(c.bytes);
    std::vector<ProfileRecord> recs;
    const char* error = nullptr;
    EXPECT_FALSE(ReadProfileFile(path.c_str(), &recs, &error)) << c.what;
    EXPECT_STREQ(error, c.error) << c.what;
    EXPECT_TRUE(recs.empty()) << c.what;
  }
  std::vector<ProfileRecord> recs;
  const char* error = nullptr;
  EXPECT_FALSE(ReadProfileFile((path + ".none").c_str(), &recs, &error));
  EXPECT_STREQ(error, "Bad profile file name");
}

}  // namespace
