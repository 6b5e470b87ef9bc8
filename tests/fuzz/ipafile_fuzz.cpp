// Fuzz target of the IPA file reader: any byte sequence read as an IPA
// file is refused ("Non conforming IPA file") or gives tables that dump and
// write again without reading outside their chunks.  Built as a libFuzzer
// target when the compiler has libFuzzer; otherwise main() runs a bounded
// number of seconds of mutated IPA files made by the writer itself.
//
// `ipafile_fuzz --rewrite IN OUT` reads the IPA file IN and writes its
// header and HIL units followed by the tables as read into OUT (the
// read-then-rewrite check of the golden test).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "hil/hilcom.h"
#include "ipa/ipatab.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {
void setup_once() {
  static bool done = false;
  if (done) return;
  done = true;
  qrlStorInit(__FILE__, __LINE__);
}

std::vector<uint8_t> contents(FILE* f) {
  std::vector<uint8_t> b;
  rewind(f);
  uint8_t buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) b.insert(b.end(), buf, buf + n);
  return b;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup_once();
  if (size > (1 << 20)) return 0;
  int32_t lt = qrlCreateLifetime(1024, __FILE__, __LINE__);
  IPA_FILE_ANCHOR* a = ReadIpaBytes(data, size, "fuzz.ipa", lt);
  if (a) {
    FILE* sink = fopen("/dev/null", "w");
    if (!sink) abort();
    ipa_dump_to(sink, a, "fuzz");
    fclose(sink);
    // The tables as read are written again after the file's own header and
    // units, and give the same bytes.
    FILE* f = tmpfile();
    uint32_t table = ipa_get32(data, hdr::TABLE_OFFSET);
    if (!f || fwrite(data, 1, table, f) != table) abort();
    if (IpaWriteTables(f, "fuzz.ipa", a) != 0) abort();
    std::vector<uint8_t> again = contents(f);
    fclose(f);
    // The bytes of the source name after its NUL carry no meaning.
    std::vector<uint8_t> want(data, data + size);
    size_t name = table + hdr::SRCNAME, len = strnlen(reinterpret_cast<const char*>(&want[name]), 255);
    memset(&want[name + len], 0, 256 - len);
    if (again != want) abort();
  }
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
  return 0;
}

#ifndef YF90_LIBFUZZER
namespace {
// Seed files: the writer's own, with procedures, entries, calls, arguments,
// lists, names and shapes over one or more chunks.
std::vector<uint8_t> seed_file(int n) {
  ipa_lifetime = qrlCreateLifetime(1024, __FILE__, __LINE__);
  ipa_cur_anchor = NewIpaFileAnchor();
  strcpy(ipa_cur_anchor->srcname, "seed");
  for (int i = 0; i < n; ++i) {
    char name[32];
    snprintf(name, sizeof name, "p%d", i);
    IpaRef node = AddNamedProcRecord(name);
    uint8_t *e, *a, *m, *d;
    IpaRef edge = IpaNewSized(CG_EDGE_TABLE, CG_EDGE_SIZE, &e);
    IpaRef arg = IpaNewSized(ARG_TABLE, ARG_SIZE, &a);
    ipa_put32(a, arg::FLAGS, HAS_ESD);
    IPA_TABLE_ANCHOR* esds = IpaTable(ipa_cur_anchor, ESD_TABLE);
    ipa_putref(a, arg::ESD, IpaRef{uint16_t(esds->chunk_count), 0});
    e = IpaRecord(IpaTable(ipa_cur_anchor, CG_EDGE_TABLE), edge);
    ipa_put32(e, cge::ARG_CNT, 1);
    ipa_putref(e, cge::FIRST_ARG, arg);
    IpaRef mref = IpaNewSized(MOD_REF_TABLE, MOD_REF_SIZE, &m);
    ipa_putref(m, mr::ITEM, IpaRef{1, 0});
    IpaRef dref = IpaNewSized(IPA_DESC_TABLE, DescSize((uint32_t)(i % 3)), &d);
    ipa_put32(d, dsc::RANK, (uint32_t)(i % 3));
    uint8_t* nd = IpaRecord(IpaTable(ipa_cur_anchor, CG_NODE_TABLE), node);
    ipa_putref(nd, cgn::FIRST_CALL, edge);
    ipa_put32(nd, cgn::CALL_CNT, 1);
    ipa_putref(nd, cgn::IREF, mref);
    ipa_put32(nd, cgn::IREF_CNT, 1);
    uint8_t* es = IpaRecord(esds, ipa_getref(nd, cgn::PROC));
    (void)dref;
    (void)es;
  }
  FILE* f = tmpfile();
  HILCOM* unit = hilInit(0, 0);
  if (IpaWriteFirstHil(unit, f, "seed.ipa") || IpaWriteTables(f, "seed.ipa", ipa_cur_anchor)) abort();
  std::vector<uint8_t> b = contents(f);
  fclose(f);
  hilRelease(unit);
  hilComP = nullptr;
  qrlfreeLifetime(ipa_lifetime, 0, __FILE__, __LINE__);
  ipa_cur_anchor = nullptr;
  ipa_lifetime = 0;
  return b;
}

int rewrite(const char* in, const char* out) {
  FILE* f = fopen(in, "rb");
  if (!f) return 2;
  std::vector<uint8_t> b = contents(f);
  fclose(f);
  int32_t lt = qrlCreateLifetime(1024, __FILE__, __LINE__);
  IPA_FILE_ANCHOR* a = ReadIpaBytes(b.data(), b.size(), in, lt);
  if (!a) return 1;
  FILE* o = fopen(out, "wb+");
  uint32_t table = ipa_get32(b.data(), hdr::TABLE_OFFSET);
  if (!o || fwrite(b.data(), 1, table, o) != table || IpaWriteTables(o, out, a) != 0) return 2;
  fclose(o);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  setup_once();
  if (argc == 4 && strcmp(argv[1], "--rewrite") == 0) return rewrite(argv[2], argv[3]);
  double seconds = argc > 1 ? atof(argv[1]) : 10.0;
  unsigned seed = argc > 2 ? (unsigned)strtoul(argv[2], nullptr, 10) : 20261228u;
  std::vector<std::vector<uint8_t>> seeds = {seed_file(0), seed_file(3), seed_file(100)};
  // The reports of damaged files are expected by the thousand.
  if (!freopen("/dev/null", "w", stdout)) abort();
  std::mt19937 rng(seed);
  auto start = std::chrono::steady_clock::now();
  long runs = 0, loaded = 0;
  std::vector<uint8_t> input;
  while (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() < seconds) {
    input = seeds[rng() % seeds.size()];
    uint32_t table = ipa_get32(input.data(), hdr::TABLE_OFFSET);
    int edits = 1 + (int)(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      // Most edits land in the table part, which the reader checks.
      size_t span = table < input.size() ? input.size() - table : 0;
      size_t at = (rng() % 8 == 0 || span == 0) ? rng() % input.size() : table + rng() % span;
      switch (rng() % 6) {
        case 0: input[at] = (uint8_t)rng(); break;
        case 1: input[at] ^= (uint8_t)(1u << (rng() % 8)); break;
        case 2:  // a count, an offset or a reference: small, near a limit, or anything
          if (at + 4 <= input.size()) {
            uint32_t choices[] = {(uint32_t)rng(), (uint32_t)(rng() % 4097), 0xFFFFFFFFu, 0x7FFFFFFFu,
                                  (uint32_t)(1u << (rng() % 32)), (uint32_t)(rng() % 3) | (uint32_t)(rng() % 4096) << 16};
            uint32_t v = choices[rng() % 6];
            memcpy(&input[at], &v, 4);
          }
          break;
        case 3: input.insert(input.begin() + (long)at, (size_t)(1 + rng() % 8), (uint8_t)rng()); break;
        case 4:
          input.erase(input.begin() + (long)at, input.begin() + (long)std::min(input.size(), at + 1 + rng() % 8));
          break;
        default: input.resize(at); break;
      }
      if (input.empty()) input.resize(1, 0);
    }
    int32_t lt = qrlCreateLifetime(1024, __FILE__, __LINE__);
    if (ReadIpaBytes(input.data(), input.size(), "probe.ipa", lt)) loaded += 1;
    qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
    LLVMFuzzerTestOneInput(input.data(), input.size());
    runs += 1;
  }
  fprintf(stderr, "%ld IPA files read in %.1f s, %ld of them loaded\n", runs, seconds, loaded);
  return 0;
}
#endif
