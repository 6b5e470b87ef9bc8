// zcasm: writes the four Z-code streams of a test from a text of records,
// one per line, laid out by the compiler's own form table
// (zcode/zcforms.def), so that the back end's tests need no front end.
//
//   zcasm in.zc out      writes out.ZH, out.ZI, out.Z and out.ZS
//   zcasm -m in.zc object tq32.exe
//                        writes the streams into blocks of shared memory of
//                        64 bytes (so that they spill into files in TMP) and
//                        runs "tq32.exe -m -O object" on them while they exist
//
// A line is an opcode name, optionally a form name, and the operands in
// the order of the form's layout.  An operand is a number (decimal, 0x,
// negative), a name of a data type or storage class (INTEGER, FLOAT,
// COMPLEX, AGGR, ADDRESS, FUNC, VOID, UNSIGNED; AUTO, ARG, EXT_DEF,
// EXT_MDEF, EXT_REF, STATIC, CODE, PT_EXT_EP, PT_EXT, PT_INT, PT_BASED),
// f:X or d:X (the bits of a REAL(4), the two words of a REAL(8)), or a
// "text": in a name field its length and pool offset, in a word its pool
// offset.  Without a form the opcode's first form is taken.  Records go to
// the stream of their kind (tables and literals 0, DATA 1, code 2); the
// header's nine DEF records are made from the records, and every stream
// ends with its EOF.  '#' begins a comment.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "zcode/comm.h"
#include "zcode/zcrec.h"
#include "zcode/zcread.h"

namespace {

std::string pool;
std::string streams[3];

[[noreturn]] void die(int line, const std::string& what) {
  fprintf(stderr, "zcasm: line %d: %s\n", line, what.c_str());
  exit(1);
}

int opcode_of(const std::string& name) {
  for (int op = 0; op < ZC_OPCODE_COUNT; ++op)
    if (name == zc_name_trimmed(0, (uint32_t)op)) return op;
  return -1;
}
int form_of(const std::string& name) {
  for (int f = 0; f < ZC_FORM_COUNT; ++f)
    if (name == kZcForms[f].name) return f;
  return -1;
}

// The first form that the compiler writes the opcode in.
int default_form(int op) {
  if (op == ZC_OP_STO || op == ZC_OP_IND) return ZC_FORM_BUDR0;
  for (int f = 0; f < ZC_FORM_COUNT; ++f)
    if (zc_opcode_in_form(op, f)) return f;
  return -1;
}

uint32_t pool_add(const std::string& s) {
  uint32_t at = (uint32_t)pool.size();
  pool += s;
  return at;
}

// Splits a line into tokens; "text" stays one token with its quotes.
std::vector<std::string> tokens(const std::string& line, int n) {
  std::vector<std::string> t;
  size_t i = 0;
  while (i < line.size()) {
    if (isspace((unsigned char)line[i])) {
      ++i;
    } else if (line[i] == '#') {
      break;
    } else if (line[i] == '"') {
      size_t e = line.find('"', i + 1);
      if (e == std::string::npos) die(n, "a text without its closing quote");
      t.push_back(line.substr(i, e - i + 1));
      i = e + 1;
    } else {
      size_t e = i;
      while (e < line.size() && !isspace((unsigned char)line[e])) ++e;
      t.push_back(line.substr(i, e - i));
      i = e;
    }
  }
  return t;
}

// The operand values of one token.
std::vector<uint32_t> values(const std::string& tok, bool name_field, int n) {
  static const std::map<std::string, uint32_t> names = {
      {"INTEGER", ZC_DT_INTEGER}, {"UNSIGNED", ZC_DT_UNSIGNED}, {"FLOAT", ZC_DT_FLOAT},
      {"COMPLEX", ZC_DT_COMPLEX}, {"AGGR", ZC_DT_AGGR},         {"ADDRESS", ZC_DT_ADDRESS},
      {"FUNCADDR", 2},            {"FUNC", ZC_DT_FUNC},         {"VOID", ZC_DT_VOID},
      {"AUTO", ZC_MT_AUTO},       {"ARG", ZC_MT_ARG},           {"EXT_DEF", ZC_MT_EXT_DEF},
      {"EXT_MDEF", ZC_MT_EXT_MDEF}, {"EXT_REF", ZC_MT_EXT_REF}, {"STATIC", ZC_MT_STATIC},
      {"CODE", ZC_MT_CODE},       {"PT_EXT_EP", ZC_PT_EXT_EP},  {"PT_EXT", ZC_PT_EXT},
      {"PT_INT", ZC_PT_INT},      {"PT_BASED", ZC_PT_BASED},
  };
  if (tok[0] == '"') {
    std::string s = tok.substr(1, tok.size() - 2);
    uint32_t off = pool_add(s);
    if (name_field) return {(uint32_t)s.size(), off};
    return {off};
  }
  auto it = names.find(tok);
  if (it != names.end()) return {it->second};
  if (tok.rfind("f:", 0) == 0) {
    float f = strtof(tok.c_str() + 2, nullptr);
    uint32_t u;
    memcpy(&u, &f, 4);
    return {u};
  }
  if (tok.rfind("d:", 0) == 0) {
    double d = strtod(tok.c_str() + 2, nullptr);
    uint64_t u;
    memcpy(&u, &d, 8);
    return {(uint32_t)u, (uint32_t)(u >> 32)};
  }
  char* end = nullptr;
  long long v = strtoll(tok.c_str(), &end, 0);
  if (!end || *end) die(n, "not an operand: " + tok);
  return {(uint32_t)v};
}

int stream_of(int op) {
  switch (op) {
    case ZC_OP_SYM: case ZC_OP_SYMT: case ZC_OP_LIT: case ZC_OP_SYMA: case ZC_OP_SYMB:
    case ZC_OP_SRC: case ZC_OP_INFO: case ZC_OP_DEF: case ZC_OP_PRIM: case ZC_OP_ARRY: case ZC_OP_RMEM:
    case ZC_OP_ENDR: case ZC_OP_FUNC:
      return 0;
    case ZC_OP_DATA:
      return 1;
    default:
      return 2;
  }
}

void put(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back((char)(v >> (8 * i)));
}

}  // namespace

extern char** environ;

// The streams through the channel layer's shared blocks, and the back end
// run on them as the compiler runs it.
int shared_run(const std::string bytes[4], const char* object, const char* tq32) {
  static char names[4][64];
  COMM_STREAM* ch[4];
  for (int s = 0; s < 4; ++s) {
    snprintf(names[s], sizeof names[s], "zcasm%ld.Z%d", (long)getpid(), s);
    if (CommTryOpen(names[s], 1, 64, 1, &ch[s]) != 0) {
      fprintf(stderr, "zcasm: cannot open the shared block of stream %d\n", s);
      return 1;
    }
    CommWrite(bytes[s].data(), (int32_t)bytes[s].size(), ch[s]);
  }
  const char* argv[] = {tq32, "-m", "-O", object, names[0], names[1], names[2], names[3], nullptr};
  pid_t pid;
  int status = 1;
  if (posix_spawn(&pid, tq32, nullptr, nullptr, const_cast<char**>(argv), environ) != 0 ||
      waitpid(pid, &status, 0) != pid)
    status = 1;
  for (int s = 0; s < 4; ++s) CommClose(ch[s], 1);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int main(int argc, char** argv) {
  bool shared = argc == 5 && strcmp(argv[1], "-m") == 0;
  if (shared) ++argv, --argc;
  if (argc != 3 && !(shared && argc == 4)) {
    fprintf(stderr, "usage: zcasm in.zc out | zcasm -m in.zc object tq32.exe\n");
    return 1;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    fprintf(stderr, "zcasm: cannot read %s\n", argv[1]);
    return 1;
  }
  uint32_t syms = 0, types = 0, lits = 0, syma = 0, symb = 0, tests = 0, src_len = 0, fns = 0,
           dbg_types = 0, blocks = 0;
  std::string src;
  std::string line;
  for (int n = 1; std::getline(in, line); ++n) {
    std::vector<std::string> t = tokens(line, n);
    if (t.empty()) continue;
    int op = opcode_of(t[0]);
    if (op < 0) die(n, "unknown opcode " + t[0]);
    size_t k = 1;
    int form = t.size() > 1 ? form_of(t[1]) : -1;
    if (form >= 0) k = 2;
    else form = default_form(op);
    if (form < 0) die(n, "no form for " + t[0]);
    int nf = 0;
    const ZcField* fields = zc_form_fields(form, &nf);
    std::vector<uint32_t> args;
    std::vector<bool> is_name;
    for (int i = 0; i < nf; ++i) {
      if (fields[i].type == 'z' || fields[i].type == 'Z') continue;
      if (k >= t.size()) die(n, "too few operands for " + t[0]);
      std::vector<uint32_t> v = values(t[k++], fields[i].type == 'N', n);
      if (fields[i].type == 'N' && v.size() == 1) {
        if (k >= t.size()) die(n, "a name needs its length and offset");
        v.push_back(values(t[k++], false, n)[0]);
      }
      for (uint32_t x : v) args.push_back(x);
    }
    std::vector<uint32_t> extra;  // BUALI members, or words beyond the layout
    while (k < t.size()) for (uint32_t x : values(t[k++], false, n)) extra.push_back(x);
    std::string rec;
    uint32_t len = (uint32_t)kZcForms[form].oplen + 4 + (form == ZC_FORM_BUALI ? 4 * (uint32_t)extra.size() : 0);
    put(rec, len, 2);
    rec.push_back((char)(kZcForms[form].fixed >= 0 ? kZcForms[form].fixed : op));
    rec.push_back((char)form);
    rec.resize(kZcForms[form].oplen + 4, '\0');
    size_t a = 0;
    for (int i = 0; i < nf; ++i) {
      const ZcField& f = fields[i];
      if (f.type == 'z' || f.type == 'Z') continue;
      auto at = [&](int off, uint32_t v, int bytes) {
        for (int b = 0; b < bytes; ++b) rec[off + b] = (char)(v >> (8 * b));
      };
      if (f.type == 'N') {
        at(f.offset, args[a], 2);
        at(f.offset + 2, args[a + 1], 4);
        a += 2;
        continue;
      }
      uint32_t v = args[a++];
      if (f.minus_one) v -= 1;
      at(f.offset, v, f.type == 'w' ? 4 : f.type == 'h' ? 2 : 1);
    }
    if (a < args.size()) die(n, "too many operands");
    if (form == ZC_FORM_BUALI) {
      if (extra.size() != args[1]) die(n, "the member count differs from the members");
      for (uint32_t x : extra) put(rec, x, 4);
    } else if (!extra.empty()) {
      die(n, "too many operands for " + t[0]);
    }
    int s = stream_of(op);
    if (op == ZC_OP_SRC) {
      src = rec;
      continue;
    }
    if (op == ZC_OP_SYM && form != ZC_FORM_BUILDE) ++syms;
    if (op == ZC_OP_SYMT) ++types;
    if (op == ZC_OP_LIT) ++lits;
    if (op == ZC_OP_SYMA && args[0] > syma) syma = args[0];
    if (op == ZC_OP_SYMB && args[0] > symb) symb = args[0];
    if (op == ZC_OP_TEST) ++tests;
    if (op == ZC_OP_ENT) fns = fns ? fns + 1 : 2;
    if (op == ZC_OP_BB) ++blocks;
    if (op == ZC_OP_PRIM || op == ZC_OP_REC || op == ZC_OP_RMEM || op == ZC_OP_ENDR || op == ZC_OP_TDEF ||
        op == ZC_OP_ARRY || op == ZC_OP_FUNC)
      ++dbg_types;
    streams[s] += rec;
  }
  (void)src_len;
  // The header: SRC, then the nine counts.
  std::string head = src;
  const uint32_t counts[9][2] = {{ZC_TAB_SYM, syms},     {ZC_TAB_TYP, types},       {ZC_TAB_LIT, lits},
                                 {ZC_TAB_FN, fns},         {ZC_TAB_ALI_A, syma},      {ZC_TAB_ALI_B, symb},
                                 {ZC_TAB_DBG_SYM, tests}, {ZC_TAB_DBG_TYP, dbg_types}, {ZC_TAB_DBG_BLK, blocks}};
  for (const auto& c : counts) {
    put(head, 16, 2);
    head.push_back((char)ZC_OP_DEF);
    head.push_back((char)ZC_FORM_BU3);
    put(head, c[0], 4);
    put(head, 0, 4);
    put(head, c[1], 4);
  }
  streams[0] = head + streams[0];
  static const char* suffix[4] = {".ZH", ".ZI", ".Z", ".ZS"};
  std::string all[4];
  for (int s = 0; s < 4; ++s) {
    std::string& bytes = all[s];
    bytes = s < 3 ? streams[s] : pool;
    if (s < 3) {
      put(bytes, 12, 2);
      bytes.push_back((char)ZC_OP_EOF);
      bytes.push_back((char)ZC_FORM_BU2);
      put(bytes, 0, 4);
      put(bytes, 0, 4);
    }
  }
  if (shared) return shared_run(all, argv[2], argv[3]);
  for (int s = 0; s < 4; ++s) {
    const std::string& bytes = all[s];
    std::string path = std::string(argv[2]) + suffix[s];
    FILE* f = fopen(path.c_str(), "wb");
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || fclose(f) != 0) {
      fprintf(stderr, "zcasm: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
