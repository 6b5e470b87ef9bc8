// The IPA file inside an object and inside an archive's members: found by
// its section, named by the member (long names too), copied out byte for
// byte; a damaged object or archive gives none and never reads past it.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ipa/ipaobj.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = (uint8_t)(v >> (8 * i));
}
void put16(Bytes& b, size_t at, uint16_t v) {
  b[at] = (uint8_t)v;
  b[at + 1] = (uint8_t)(v >> 8);
}

// A 32-bit little-endian ELF object with the sections null, `section`
// (holding `data`) and .shstrtab.
Bytes elf_with(const std::string& section, const std::string& data) {
  std::string names = std::string("\0", 1) + section + '\0' + ".shstrtab" + '\0';
  Bytes b(52, 0);
  b[0] = 0x7f, b[1] = 'E', b[2] = 'L', b[3] = 'F', b[4] = 1, b[5] = 1, b[6] = 1;
  size_t data_at = b.size();
  b.insert(b.end(), data.begin(), data.end());
  size_t names_at = b.size();
  b.insert(b.end(), names.begin(), names.end());
  while (b.size() % 4) b.push_back(0);
  size_t sh_at = b.size();
  b.resize(sh_at + 3 * 40, 0);
  put32(b, 0x20, (uint32_t)sh_at);
  put16(b, 0x2e, 40);
  put16(b, 0x30, 3);
  put16(b, 0x32, 2);
  put32(b, sh_at + 40 + 0, 1);
  put32(b, sh_at + 40 + 16, (uint32_t)data_at);
  put32(b, sh_at + 40 + 20, (uint32_t)data.size());
  put32(b, sh_at + 80 + 0, (uint32_t)(2 + section.size()));
  put32(b, sh_at + 80 + 16, (uint32_t)names_at);
  put32(b, sh_at + 80 + 20, (uint32_t)names.size());
  return b;
}

std::string header(const std::string& name, size_t size) {
  char h[61];
  snprintf(h, sizeof h, "%-16s%-12s%-6s%-6s%-8s%-10zu`\n", name.c_str(), "0", "0", "0", "644", size);
  return std::string(h, 60);
}

// An archive of the members {name, bytes}; names longer than 15
// characters go into the long-name table.
Bytes archive_of(const std::vector<std::pair<std::string, Bytes>>& members) {
  std::string longs;
  std::vector<std::string> names;
  for (const auto& m : members) {
    if (m.first.size() > 15) {
      names.push_back("/" + std::to_string(longs.size()));
      longs += m.first + "/\n";
    } else {
      names.push_back(m.first + "/");
    }
  }
  std::string out = "!<arch>\n";
  if (!longs.empty()) {
    out += header("//", longs.size()) + longs;
    if (longs.size() & 1) out += '\n';
  }
  for (size_t i = 0; i < members.size(); ++i) {
    out += header(names[i], members[i].second.size());
    out.append(members[i].second.begin(), members[i].second.end());
    if (members[i].second.size() & 1) out += '\n';
  }
  return Bytes(out.begin(), out.end());
}

struct TempFile {
  std::string path;
  TempFile() {
    char name[] = "/tmp/ipa_object_testXXXXXX";
    int fd = mkstemp(name);
    if (fd >= 0) close(fd);
    path = name;
  }
  ~TempFile() { unlink(path.c_str()); }
  void write(const Bytes& b) const {
    FILE* f = fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fwrite(b.data(), 1, b.size(), f);
    fclose(f);
  }
  std::string read() const {
    std::string s;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return s;
    for (int c; (c = fgetc(f)) != EOF;) s.push_back((char)c);
    fclose(f);
    return s;
  }
};

TEST(IpaObject, SectionFoundAndCopiedOut) {
  TempFile obj, out;
  std::string ipa = "ZRQ IPA V1 R1 and the tables";
  obj.write(elf_with(kIpaSection, ipa));
  IpaEmbedded e;
  ASSERT_TRUE(IpaFindInObject(obj.path, &e));
  EXPECT_EQ(e.size, ipa.size());
  EXPECT_TRUE(e.member.empty());
  ASSERT_TRUE(IpaCopyOut(e, out.path));
  EXPECT_EQ(out.read(), ipa);
  // Another section of the object is not taken for it.
  obj.write(elf_with(".comment", ipa));
  EXPECT_FALSE(IpaFindInObject(obj.path, &e));
}

TEST(IpaObject, DamagedObjectsGiveNone) {
  TempFile obj;
  Bytes good = elf_with(kIpaSection, "0123456789");
  Bytes cut(good.begin(), good.begin() + 60);  // the section headers are gone
  Bytes far = good;
  size_t sh_at = good[0x20] | good[0x21] << 8;
  put32(far, sh_at + 40 + 16, 100000);  // the section's data lies past the end
  Bytes wide = good;
  wide[4] = 2;  // a 64-bit object: not ours
  IpaEmbedded e;
  for (const Bytes& b : {cut, far, wide, Bytes{'x', 'y'}}) {
    obj.write(b);
    EXPECT_FALSE(IpaFindInObject(obj.path, &e));
  }
  EXPECT_FALSE(IpaFindInObject(obj.path + ".none", &e));
}

TEST(IpaObject, ArchiveMembersWithTheirNames) {
  TempFile lib, out;
  std::string long_name = "a_rather_long_member_name.o";
  lib.write(archive_of({{"e.o", elf_with(kIpaSection, "ipa of e")},
                        {"plain.o", elf_with(".text", "code")},
                        {long_name, elf_with(kIpaSection, "ipa of the long one")},
                        {"odd.o", elf_with(kIpaSection, "odd")}}));
  std::vector<IpaEmbedded> found = IpaFindInArchive(lib.path);
  ASSERT_EQ(found.size(), 3u);
  EXPECT_EQ(found[0].member, "e.o");
  EXPECT_EQ(found[1].member, long_name);
  EXPECT_EQ(found[2].member, "odd.o");
  ASSERT_TRUE(IpaCopyOut(found[1], out.path));
  EXPECT_EQ(out.read(), "ipa of the long one");
  ASSERT_TRUE(IpaCopyOut(found[2], out.path));
  EXPECT_EQ(out.read(), "odd");
}

TEST(IpaObject, DamagedArchivesStopWithoutReadingPast) {
  TempFile lib;
  Bytes good = archive_of({{"e.o", elf_with(kIpaSection, "ipa of e")}, {"f.o", elf_with(kIpaSection, "f")}});
  Bytes cut(good.begin(), good.end() - 20);  // the last member runs past the end
  lib.write(cut);
  std::vector<IpaEmbedded> found = IpaFindInArchive(lib.path);
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].member, "e.o");
  lib.write(elf_with(kIpaSection, "not an archive"));
  EXPECT_TRUE(IpaFindInArchive(lib.path).empty());
}

}  // namespace
