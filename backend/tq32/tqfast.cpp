// The level-0 code generator (see tqfast.h).  Each ENT ... END of stream 2
// is one function, translated record by record.  A value of the Z-code
// stack is either free (a constant, possibly an address with its
// relocation, or a frame address), in a register of the cache (EAX for an
// integer or address, EDX for the one before it; XMM0 and XMM2 the same for
// REAL), in the flags (a comparison that the next jump tests), still in the
// variable it was loaded from (until memory is written), still in the home
// register of its variable plus a constant (until that variable is
// stored), or in its slot of the frame (16 bytes per stack depth).  At
// labels and jumps every value is in its slot, so that every path into a
// label brings the same stack.
#include "backend/tq32/tqfast.h"
#include "backend/tq32/tqprocs.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "backend/tq32/tqdwarf.h"
#include "backend/tq32/tqout.h"
#include "zcode/zcrec.h"

namespace {

struct TqTemplate {
  uint16_t at;
  uint8_t len;
  uint8_t hole[4];  // offsets of H1, H2, H3, J1 in the template; 255: none
  uint8_t narrow;   // H1 is one byte (a short form)
};
#include "backend/tq32/tqtemplates.inc"

// What the templates do not cover (or a stream the LLVM path must judge):
// the unit goes to the LLVM path.
struct NotCovered {
  std::string why;
};
[[noreturn]] void not_covered(const TqRecord& r, const std::string& what) {
  throw NotCovered{"stream " + std::to_string(r.stream) + " offset " + std::to_string(r.offset) + ": " + what};
}
[[noreturn]] void not_covered(const std::string& what) { throw NotCovered{what}; }

// ---------------------------------------------------------------------------
// The ELF relocatable object.

enum { SEC_TEXT = 1, SEC_DATA = 2, SEC_BSS = 3, SEC_RODATA = 4 };  // handles of the section symbols
constexpr int R_386_32 = 1, R_386_PC32 = 2;

struct ElfSym {
  std::string name;
  bool global = true;
  bool weak = false;    // a global definition that other objects may repeat
  uint8_t type = 0;     // STT_NOTYPE 0, STT_OBJECT 1, STT_FUNC 2
  uint16_t shndx = 0;   // 0 undefined, 0xfff2 common, else a section handle
  uint32_t value = 0, size = 0;
};

struct Elf {
  std::string text, rodata;
  // .data: pieces at rising offsets, each bytes made here or an object
  // whose bytes come from its DATA records while the file is written.
  struct DataPiece {
    uint32_t off;
    std::string bytes;
    uint32_t object = 0, size = 0;
  };
  std::vector<DataPiece> data;
  uint32_t data_size = 0;
  uint32_t bss = 0;
  uint32_t align[5] = {1, 16, 1, 1, 1};
  std::vector<ElfSym> syms;  // handles 5.. (index - 5)
  struct Rel {
    uint32_t off;
    int sym;  // a handle
    int type;
  };
  std::vector<Rel> rels;
  std::vector<TqDbgSection> debug;  // under -g: the debugging tables (tqdwarf.h)

  int add(ElfSym s) {
    syms.push_back(std::move(s));
    return (int)syms.size() - 1 + 5;
  }
  static uint32_t place(uint32_t size, uint32_t a, uint32_t* at, uint32_t* section_align) {
    if (a == 0) a = 1;
    *at = (*at + a - 1) / a * a;
    uint32_t off = *at;
    *at += size;
    if (a > *section_align) *section_align = a;
    return off;
  }
  uint32_t put(std::string* sec, int h, const std::string& bytes, uint32_t a) {
    uint32_t at = (uint32_t)sec->size();
    uint32_t off = place((uint32_t)bytes.size(), a, &at, &align[h]);
    sec->resize(off, '\0');
    sec->append(bytes);
    return off;
  }
  uint32_t put_data(const std::string& bytes, uint32_t a) {
    uint32_t off = place((uint32_t)bytes.size(), a, &data_size, &align[SEC_DATA]);
    data.push_back({off, bytes});
    return off;
  }
  // An object with initial values: its place in .data, its bytes made
  // only as the object file is written.
  uint32_t put_object(const TqSymbol& s, uint32_t a) {
    uint64_t at = data_size;
    uint64_t off = (at + (a ? a : 1) - 1) / (a ? a : 1) * (a ? a : 1);
    if (off + s.size > 0xffffffffu) not_covered("static data over 4 GB");
    place(s.size, a, &data_size, &align[SEC_DATA]);
    data.push_back({(uint32_t)off, std::string(), s.id, s.size});
    return (uint32_t)off;
  }
  // The object file as pieces to write one after the other: the sections
  // are written from where they are, never copied into one buffer.
  struct Pieces {
    std::deque<std::string> own;
    std::vector<TqOutPiece> parts;
    size_t size = 0;
    void add(const std::string& bytes) {
      if (!bytes.empty()) parts.push_back({bytes.data(), bytes.size(), 0});
      size += bytes.size();
    }
    void add_object(uint32_t object, uint32_t n) {
      if (n) parts.push_back({nullptr, n, object});
      size += n;
    }
    void add_own(std::string bytes) {
      own.push_back(std::move(bytes));
      add(own.back());
    }
  };
  void write(Pieces* out) const;
};

void put16(std::string& s, uint32_t v) {
  s.push_back((char)v);
  s.push_back((char)(v >> 8));
}
void put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s.push_back((char)(v >> (8 * i)));
}

void Elf::write(Pieces* out) const {
  // Symbols: the null one, the four section symbols, one for each section
  // of the debugging tables, the local ones, then the global ones.
  const int nd = (int)debug.size();
  std::vector<int> final_index(syms.size() + 5);
  for (int i = 0; i < 5; ++i) final_index[i] = i;
  int next = 5 + nd;
  for (int pass = 0; pass < 2; ++pass)
    for (size_t i = 0; i < syms.size(); ++i)
      if (syms[i].global == (pass == 1)) final_index[i + 5] = next++;
  int first_global = 5 + nd;
  for (const ElfSym& s : syms) first_global += !s.global;
  // Section indexes: 1 .text 2 .rel.text 3 .data 4 .bss 5 .rodata
  // 6 .note.GNU-stack, each debugging section and its relocations, then
  // .symtab, .strtab, .shstrtab and .comment (which names the compiler,
  // as every compiler's objects do: the linker bnd386 knows the objects of
  // Fortran code by it).
  const int symtab_ix = 7 + 2 * nd, nsec = symtab_ix + 4;
  static const uint16_t shndx_of[5] = {0, 1, 3, 4, 5};
  std::string strtab(1, '\0'), symtab(16, '\0');
  std::vector<const ElfSym*> by_final(next, nullptr);
  for (size_t i = 0; i < syms.size(); ++i) by_final[final_index[i + 5]] = &syms[i];
  for (int k = 1; k < next; ++k) {
    uint32_t name = 0, value = 0, size = 0;
    uint8_t info;
    uint16_t shndx;
    if (k < 5 + nd) {
      info = 3;  // STB_LOCAL, STT_SECTION
      shndx = k < 5 ? shndx_of[k] : (uint16_t)(7 + 2 * (k - 5));
    } else {
      const ElfSym& s = *by_final[k];
      name = (uint32_t)strtab.size();
      strtab += s.name;
      strtab.push_back('\0');
      value = s.value;
      size = s.size;
      info = (uint8_t)((s.weak ? 2 : s.global ? 1 : 0) << 4 | s.type);
      shndx = s.shndx == 0 || s.shndx == 0xfff2 ? s.shndx : shndx_of[s.shndx];
    }
    put32(symtab, name);
    put32(symtab, value);
    put32(symtab, size);
    symtab.push_back((char)info);
    symtab.push_back('\0');
    put16(symtab, shndx);
  }
  std::string rel;
  for (const Rel& r : rels) {
    put32(rel, r.off);
    put32(rel, (uint32_t)final_index[r.sym] << 8 | (uint32_t)r.type);
  }
  std::vector<std::string> names = {"", ".text", ".rel.text", ".data", ".bss", ".rodata", ".note.GNU-stack"};
  for (const TqDbgSection& d : debug) {
    names.push_back(d.name);
    names.push_back(std::string(".rel") + d.name);
  }
  for (const char* n : {".symtab", ".strtab", ".shstrtab", ".comment"}) names.push_back(n);
  std::string shstr;
  std::vector<uint32_t> name_at(nsec);
  for (int i = 0; i < nsec; ++i) {
    name_at[i] = (uint32_t)shstr.size();
    shstr += names[i];
    shstr.push_back('\0');
  }
  out->add_own(std::string(52, '\0'));  // the ELF header, made last
  struct Sh {
    uint32_t type, flags, off, size, link, info, align, entsize;
  };
  std::vector<Sh> sh(nsec, Sh{});
  // A section's bytes where they are (`bytes` outlives the writing), or
  // made here (body_own).
  auto body = [&](int i, const std::string& bytes, uint32_t a) {
    if (size_t pad = out->size % (a ? a : 1)) out->add_own(std::string(a - pad, '\0'));
    sh[i].off = (uint32_t)out->size;
    sh[i].size = (uint32_t)bytes.size();
    sh[i].align = a;
    out->add(bytes);
  };
  auto body_own = [&](int i, std::string bytes, uint32_t a) {
    out->own.push_back(std::move(bytes));
    body(i, out->own.back(), a);
  };
  sh[1] = {1, 6, 0, 0, 0, 0, 0, 0};
  body(1, text, align[SEC_TEXT]);
  sh[2] = {9, 0x40, 0, 0, (uint32_t)symtab_ix, 1, 0, 8};
  body_own(2, std::move(rel), 4);
  sh[3] = {1, 3, 0, 0, 0, 0, 0, 0};
  body(3, std::string(), align[SEC_DATA]);
  for (const DataPiece& d : data) {
    if (size_t pad = sh[3].off + d.off - out->size) out->add_own(std::string(pad, '\0'));
    if (d.object) out->add_object(d.object, d.size);
    else out->add(d.bytes);
  }
  sh[3].size = data_size;
  sh[4] = {8, 3, (uint32_t)out->size, bss, 0, 0, align[SEC_BSS], 0};
  sh[5] = {1, 2, 0, 0, 0, 0, 0, 0};
  body(5, rodata, align[SEC_RODATA]);
  sh[6] = {1, 0, (uint32_t)out->size, 0, 0, 0, 1, 0};
  for (int d = 0; d < nd; ++d) {
    // A relocation of a debugging section is against the symbol of its
    // target section (.text, or another debugging section), or against a
    // symbol of the object (a variable's static address).
    int ix = 7 + 2 * d;
    sh[ix] = {1, 0, 0, 0, 0, 0, 0, 0};
    body(ix, debug[d].bytes, 1);
    std::string drel;
    for (const TqDbgSection::Rel& r : debug[d].rels) {
      uint32_t target = r.sym >= 0 && (size_t)r.sym < final_index.size() ? (uint32_t)final_index[r.sym]
                        : (uint32_t)(r.target < 0 ? 1 : 5 + r.target);
      put32(drel, r.at);
      put32(drel, target << 8 | (uint32_t)R_386_32);
    }
    sh[ix + 1] = {9, 0x40, 0, 0, (uint32_t)symtab_ix, (uint32_t)ix, 0, 8};
    body_own(ix + 1, std::move(drel), 4);
  }
  sh[symtab_ix] = {2, 0, 0, 0, (uint32_t)symtab_ix + 1, (uint32_t)first_global, 0, 16};
  body_own(symtab_ix, std::move(symtab), 4);
  sh[symtab_ix + 1] = {3, 0, 0, 0, 0, 0, 0, 0};
  body_own(symtab_ix + 1, std::move(strtab), 1);
  sh[symtab_ix + 2] = {3, 0, 0, 0, 0, 0, 0, 0};
  body_own(symtab_ix + 2, std::move(shstr), 1);
  sh[symtab_ix + 3] = {1, 0x30, 0, 0, 0, 0, 0, 1};  // SHF_MERGE | SHF_STRINGS
  body_own(symtab_ix + 3, std::string(kTqComment, sizeof kTqComment), 1);
  if (size_t pad = out->size % 4) out->add_own(std::string(4 - pad, '\0'));
  uint32_t shoff = (uint32_t)out->size;
  std::string sht;
  for (int i = 0; i < nsec; ++i) {
    put32(sht, i ? name_at[i] : 0);
    put32(sht, sh[i].type);
    put32(sht, sh[i].flags);
    put32(sht, 0);
    put32(sht, sh[i].off);
    put32(sht, sh[i].size);
    put32(sht, sh[i].link);
    put32(sht, sh[i].info);
    put32(sht, sh[i].align);
    put32(sht, sh[i].entsize);
  }
  out->add_own(std::move(sht));
  std::string eh;
  eh += "\x7f" "ELF";
  eh += '\x01';  // 32-bit
  eh += '\x01';  // little-endian
  eh += '\x01';  // version
  eh.append(9, '\0');
  put16(eh, 1);  // ET_REL
  put16(eh, 3);  // EM_386
  put32(eh, 1);
  put32(eh, 0);
  put32(eh, 0);
  put32(eh, shoff);
  put32(eh, 0);
  put16(eh, 52);
  put16(eh, 0);
  put16(eh, 0);
  put16(eh, 40);
  put16(eh, (uint32_t)nsec);
  put16(eh, (uint32_t)symtab_ix + 2);
  out->own.front() = std::move(eh);
  out->parts.front() = {out->own.front().data(), out->own.front().size(), 0};
}

// ---------------------------------------------------------------------------
// Types of stack values, as in the LLVM path.

using Ty = TqTy;

bool ty_of(uint32_t dt, uint32_t size, Ty* t) { return tq_ty_of(dt, size, t); }

bool sret_type(const Ty& t) { return t.k == Ty::CPX || (t.k == Ty::FLT && t.size == 16); }

// A memory operand: one of the nine forms of the templates, a displacement
// and, for an absolute one, the symbol it is relative to.
enum Mode { M_ABS = 0, M_EBP, M_ESP, M_ECX, M_EAX, M_EDX, M_EBX, M_ESI, M_EDI };
struct Mem {
  int mode = M_EBP;
  int32_t disp = 0;
  int sym = -1;
  Mem at(int32_t d) const { return {mode, (int32_t)((uint32_t)disp + (uint32_t)d), sym}; }
};

// A stack value.
enum Loc : uint8_t { L_CONST, L_FADDR, L_REG, L_CC, L_SLOT, L_REG2, L_HOME };
struct E {
  Ty t;
  Loc k = L_SLOT;
  uint64_t bits = 0;  // L_CONST: the value (an address: the offset); L_FADDR: the EBP displacement
  int sym = -1;       // L_CONST: the symbol handle of an address constant
  int cc = 0;         // L_CC: the template of the jump taken when true
  bool lit = false, soft = false;
  // L_SLOT: not in the slot of its depth but still in the variable it was
  // loaded from (at `m`), until something writes memory.
  bool var = false;
  Mem m;
  // L_HOME: the value is home register `home` (EBX, ESI, EDI: 0, 1, 2) plus
  // `off`, wrapping, until the home's variable is stored (home_written).
  int home = -1;
  int32_t off = 0;
  bool free() const { return k == L_CONST || k == L_FADDR; }
  bool movable() const { return free() || (k == L_SLOT && var) || k == L_HOME; }
  // A value in the slot of its depth.
  static E in_slot(const Ty& t) {
    E e;
    e.t = t;
    return e;
  }
  // A value still in the variable at m.
  static E in_var(const Ty& t, const Mem& m) {
    E e;
    e.t = t;
    e.var = true;
    e.m = m;
    return e;
  }
};

// The families of templates on a home register, in the order EBX, ESI, EDI.
static_assert(TQT_mov_ecx_edi - TQT_mov_ecx_ebx == 2 && TQT_lea_off_edi - TQT_lea_off_ebx == 2 &&
              TQT_leac_off_edi - TQT_leac_off_ebx == 2 && TQT_add_imm_edi - TQT_add_imm_ebx == 2 &&
              TQT_cmp_imm_edi - TQT_cmp_imm_ebx == 2 && TQT_test_edi - TQT_test_ebx == 2 &&
              TQT_imul_imm_edi - TQT_imul_imm_ebx == 2 && TQT_st_edi_ebp - TQT_st_ebx_ebp == 2);
// EAX op a home: add, sub, imul, and, or, xor, cmp, three homes each.
enum { HOP_ADD, HOP_SUB, HOP_MUL, HOP_AND, HOP_OR, HOP_XOR, HOP_CMP };
static_assert(TQT_cmp_eax_edi - TQT_add_eax_ebx == 3 * HOP_CMP + 2 && TQT_sub_eax_ebx - TQT_add_eax_ebx == 3);
int hop_of(int op) {
  switch (op) {
    case ZC_OP_ADD: return HOP_ADD;
    case ZC_OP_SUB: return HOP_SUB;
    case ZC_OP_MPY: return HOP_MUL;
    case ZC_OP_ANDI: return HOP_AND;
    case ZC_OP_ORI: return HOP_OR;
    case ZC_OP_XORI: return HOP_XOR;
    default: return -1;
  }
}
// The same operations with a memory operand.
const int kMemOp[6] = {TQT_addm_abs, TQT_subm_abs, TQT_imulm_abs, TQT_andm_abs, TQT_orm_abs, TQT_xorm_abs};

// lea eax, [base + index * scale + disp]: the bases, the indexes (a home
// h is LB_EBX + h, LI_EBX + h) and the scales 1, 2, 4, 8 (codes 0 to 3).
enum { LB_ABS, LB_EBP, LB_ECX, LB_EAX, LB_EDX, LB_EBX };
enum { LI_EAX, LI_ECX, LI_EDX, LI_EBX };
// The same operand in loads and stores (the families of SIB in the
// templates): 8 * 6 * 4 templates each.
static_assert(TQT_lx_edi_edi_8 - TQT_lx_abs_eax_1 == 191 && TQT_lx_ebp_eax_1 - TQT_lx_abs_eax_1 == 24);
static_assert(TQT_ld32_x_edi_edi_8 - TQT_ld32_x_abs_eax_1 == 191 && TQT_ld32_x_ebp_eax_1 - TQT_ld32_x_abs_eax_1 == 24);
static_assert(TQT_ldss_x_edi_edi_8 - TQT_ldss_x_abs_eax_1 == 191 &&
              TQT_ldsd_x_edi_edi_8 - TQT_ldsd_x_abs_eax_1 == 191);
static_assert(TQT_stss_x_edi_edi_8 - TQT_stss_x_abs_eax_1 == 191 &&
              TQT_stsd_x_edi_edi_8 - TQT_stsd_x_abs_eax_1 == 191);
static_assert(TQT_ldss1_x_edi_edi_8 - TQT_ldss1_x_abs_eax_1 == 191 &&
              TQT_ldsd1_x_edi_edi_8 - TQT_ldsd1_x_abs_eax_1 == 191);
// REAL +, -, *, / (codes 0 to 3): XMM0 op XMM1, and XMM0 op memory.
static_assert(TQT_divss_rr - TQT_addss_rr == 3 && TQT_divsd_rr - TQT_addsd_rr == 3);
const int kFopMem[2][4] = {{TQT_addss_abs, TQT_subss_abs, TQT_mulss_abs, TQT_divss_abs},
                           {TQT_addsd_abs, TQT_subsd_abs, TQT_mulsd_abs, TQT_divsd_abs}};
int fop_of(int op) {
  switch (op) {
    case ZC_OP_ADD: return 0;
    case ZC_OP_SUB: return 1;
    case ZC_OP_MPY: return 2;
    case ZC_OP_DIV: return 3;
    default: return -1;
  }
}
int sib(int family, int base, int index, int scale) { return family + (base * 6 + index) * 4 + scale; }
int lx(int base, int index, int scale) { return sib(TQT_lx_abs_eax_1, base, index, scale); }
int scale_code(uint32_t size) {
  switch (size) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
  }
}


// A hole's value: a number, or an offset from a symbol (a relocation).
struct Hv {
  int32_t v = 0;
  int sym = -1;
};

using ProcInfo = TqProcInfo;

// One ENT ... END of stream 2, and where its code goes.
struct Proc : TqProc {
  std::vector<int> eps;  // the entry points of each entry
  bool local = false;
  uint32_t text_at = 0;
  int sym = -1;
};

class Fast {
 public:
  Fast(const TqUnit& u, const TqStorage& st) : u_(u), st_(st) {}
  void run();
  Elf elf;

 private:
  const TqUnit& u_;
  const TqStorage& st_;
  TqProcTables tables_;  // BUILDE facts and SYMT types
  std::vector<Mem> gsym_;  // by symbol: its static address (mode M_ABS), or mode -1
  std::vector<bool> has_gsym_;
  std::vector<Mem> glit_;
  std::vector<Proc> procs_;
  std::map<uint32_t, int> proc_of_ent_;
  std::map<uint32_t, std::set<uint32_t>> owned_;
  std::map<uint32_t, std::vector<uint32_t>> heap_of_;  // procedure -> its heap temporaries
  std::map<std::string, int> gnames_;  // global symbol name -> handle
  std::map<std::string, int> data_names_;
  std::map<std::string, int> fn_by_name_;  // entry points of the unit by name: global first
  // The entry points of the procedures: a procedure itself, or for one
  // with ENTRY points the stub of each entry, which calls the procedure's
  // master function with the entry's index.
  struct EntryPt {
    int proc, k;
    uint32_t text_at = 0;
    int sym = -1;
  };
  std::vector<EntryPt> eps_;
  std::map<uint32_t, int> ep_of_ent_;
  struct Fix {
    uint32_t at;
    int ep;  // an entry point, or -1 - p for the master function of procedure p
    bool pc;
  };
  std::vector<Fix> fn_fix_;
  std::map<std::string, uint32_t> consts_;  // rodata constants by their bytes

  // Per procedure.
  int cur_ = -1;
  std::vector<E> stack_;
  std::map<uint32_t, int32_t> local_;  // symbol -> EBP displacement (own storage)
  // symbol -> (displacement of the host frame pointer, offset); also the
  // heap temporaries, with the displacement of the slot of their block.
  std::map<uint32_t, std::pair<int32_t, uint32_t>> hosted_;
  std::vector<int32_t> heap_slots_;  // the slots of the heap temporaries' blocks, in the order taken
  // The frame slot of each "_alloca" call of the procedure (by the record's
  // offset): the heap block it took, or 0.
  std::map<uint32_t, int32_t> alloca_slots_;
  std::map<size_t, int32_t> slots_;
  uint32_t frame_k_ = 0;
  int32_t frame_disp_ = 0;       // hosts: the frame block
  int32_t host_frame_at_ = 0;    // internal procedures: EBP displacement of the host's frame pointer
  bool has_host_frame_ = false;
  int32_t result_disp_ = 0;
  bool result_in_eax_ = false;  // RSTR left the result in EAX for the RET after it
  Ty result_ty_;
  int32_t fp_tmp_ = 0;
  bool fp_tmp_made_ = false;
  std::vector<std::pair<uint32_t, Ty>> args_;  // EBP displacement and type of each parameter
  // Variables kept in EBX, ESI, EDI (0, 1, 2) for the whole procedure, and
  // the frame slots where the caller's values of those registers wait.
  std::map<uint32_t, int> home_;
  std::set<uint32_t> overlaid_;  // symbols other symbols lie inside (EQUIVALENCE), for the whole unit
  int32_t home_save_[3] = {0, 0, 0};
  void choose_homes(const Proc& pr);
  void restore_homes() {
    static const int ld[3] = {TQT_ld_ebx_ebp, TQT_ld_esi_ebp, TQT_ld_edi_ebp};
    for (const auto& [id, h] : home_) emit(ld[h], {home_save_[h]});
  }
  int home_of(uint32_t id) const {
    auto h = home_.find(id);
    return h == home_.end() ? -1 : h->second;
  }
  // REAL variables kept in XMM4 to XMM7 (0 to 3) for the whole procedure,
  // chosen as the homes are; a call may change those registers, so they
  // wait in frame slots across each call.
  std::map<uint32_t, int> fhome_;
  int32_t fhome_save_[4] = {0, 0, 0, 0};
  int fhome_of(uint32_t id) const {
    auto h = fhome_.find(id);
    return h == fhome_.end() ? -1 : h->second;
  }
  void save_fhomes() {
    static const int sv[4] = {TQT_svh4, TQT_svh5, TQT_svh6, TQT_svh7};
    for (const auto& [id, h] : fhome_) emit(sv[h], {fhome_save_[h]});
  }
  void restore_fhomes() {
    static const int rs[4] = {TQT_rsh4, TQT_rsh5, TQT_rsh6, TQT_rsh7};
    for (const auto& [id, h] : fhome_) emit(rs[h], {fhome_save_[h]});
  }
  // The value of REAL home h into XMM0 (a new value of the stack), and
  // XMM0 into home h.
  void load_fhome(const Ty& t, int h) {
    static const int ld[4] = {TQT_ldh4, TQT_ldh5, TQT_ldh6, TQT_ldh7};
    int holder = reg_holder(true);
    if (holder >= 0) free_xmm0();
    emit(ld[h]);
    push_reg(t);
  }
  void store_fhome(int h) {
    static const int st[4] = {TQT_sth4, TQT_sth5, TQT_sth6, TQT_sth7};
    emit(st[h]);
  }
  void load_home(int h) {
    static const int mv[3] = {TQT_mov_eax_ebx, TQT_mov_eax_esi, TQT_mov_eax_edi};
    emit(mv[h]);
  }
  void store_home(int h) {
    static const int mv[3] = {TQT_mov_ebx_eax, TQT_mov_esi_eax, TQT_mov_edi_eax};
    emit(mv[h]);
  }
  size_t pstr_k_ = 0;
  uint32_t enter_hole_ = 0;
  // The variable last stored from EAX or XMM0 and where that store ends: a
  // load of it right after (nothing emitted between, no label) takes the
  // value from the register.
  struct Stored {
    uint32_t id = 0;
    Ty t;
    int64_t end = -1;
    Mem m;  // the variable's place
    bool elided = false;  // the store was left out (elide_store)
  };
  struct Label {
    int64_t pos = -1;
    std::vector<uint32_t> fix;
    bool shaped = false;
    std::vector<Ty> shape;
    // The jumps so far: whether each came right after a store of the same
    // variable (`brings`), from EAX or XMM0.
    bool jumped = false, mixed = false, elided = false;
    Stored brings;
    // Placed: the code after the label takes that variable from the
    // register, and a later jump here loads it there first.
    Stored holds;
  };
  std::map<int64_t, Label> labels_;
  int64_t next_internal_ = -1;
  std::set<uint32_t> stmt_labels_;
  bool dead_ = false;
  struct Case {
    uint32_t kind, lo, hi;
    int64_t label;
  };
  struct Switch {
    int32_t sel;
    int64_t test, end;
    int64_t dflt = 0;
    bool has_dflt = false;
    std::vector<Case> cases;
    std::vector<Ty> shape;
  };
  std::vector<Switch> switches_;

  const TqSymbol& sym(const TqRecord& r, uint32_t id) {
    if (id == 0 || id >= st_.symbols.size() || st_.symbols[id].id == 0) not_covered(r, "undefined symbol");
    return st_.symbols[id];
  }
  Ty sym_ty(const TqRecord& r, uint32_t id) {
    const TqSymbol& s = sym(r, id);
    Ty t;
    if (s.dt == ZC_DT_FUNC) return {Ty::ADDR, 4};
    if (!ty_of(s.dt, s.size, &t) || t.k == Ty::VOID) not_covered(r, "a symbol without a value type");
    return t;
  }
  static void need(const TqRecord& r, const Ty& t) {
    if (!t.gpr() && !t.xmm()) {
      static const char* names[] = {"void", "INTEGER", "UNSIGNED", "REAL", "COMPLEX", "address", "aggregate"};
      not_covered(r, std::string("values of type ") + names[t.k] + "*" + std::to_string(t.size));
    }
  }

  // Emission.
  uint32_t here() const { return (uint32_t)elf.text.size(); }
  // Where the last template is an "add eax, imm" without relocation, its
  // offset (so that the next constant joins it); else -1.
  int64_t last_add_ = -1;
  // Where the last template is an address that ixa made (lea eax, [...]),
  // its operand, so that a load or store through the address takes the
  // operand instead.
  struct Lx {
    int64_t at = -1;
    uint32_t end = 0;
    int base = 0, index = 0, scale = 0;
    uint32_t disp = 0;
    int sym = -1;
    size_t nrel = 0;
  } last_lx_;
  bool take_lx(Lx* x) {
    if (last_lx_.at < 0 || last_lx_.end != here()) return false;
    *x = last_lx_;
    elf.text.resize((size_t)x->at);
    elf.rels.resize(x->nrel);
    last_lx_.at = -1;
    return true;
  }
  // The template last emitted (its short form where emit took that).
  int last_t_ = 0;
  void emit(int t, Hv h1 = {}, Hv h2 = {}) {
    // The short form where H1 fits in a byte and needs no relocation.
    if (kTqShort[t] != 0xffff && h1.sym < 0 && h1.v >= -128 && h1.v <= 127) t = kTqShort[t];
    const TqTemplate& tp = kTqTemplates[t];
    uint32_t at = here();
    last_t_ = t;
    last_lx_.at = -1;
    last_add_ = (t == TQT_add_ri || t == TQT_add_ri_b) && h1.sym < 0 ? (int64_t)at : -1;
    elf.text.append(reinterpret_cast<const char*>(kTqBytes) + tp.at, tp.len);
    Hv hv[2] = {h1, h2};
    for (int i = 0; i < 2; ++i) {
      if (tp.hole[i] == 255) continue;
      uint32_t o = at + tp.hole[i];
      int n = i == 0 && tp.narrow ? 1 : 4;
      for (int b = 0; b < n; ++b) elf.text[o + b] = (char)((uint32_t)hv[i].v >> (8 * b));
      if (hv[i].sym >= 0) elf.rels.push_back({o, hv[i].sym, R_386_32});
    }
  }
  // Where hole i of the template just emitted (t, or its short form) is.
  uint32_t hole_at(int t, int i) const {
    if (last_t_ != t && kTqShort[t] != last_t_) not_covered("a hole of a template not just emitted");
    return here() - kTqTemplates[last_t_].len + kTqTemplates[last_t_].hole[i];
  }
  void emit_mem(int base, const Mem& m, Hv h2 = {}) { emit(base + m.mode, {m.disp, m.sym}, h2); }
  void patch32(uint32_t at, uint32_t v) {
    for (int b = 0; b < 4; ++b) elf.text[at + b] = (char)(v >> (8 * b));
  }
  void jump(int t, int64_t label) {
    emit(t);
    labels_[label].fix.push_back(hole_at(t, 3));
  }
  void call_sym(int h) {
    save_fhomes();
    emit(TQT_call);
    elf.rels.push_back({hole_at(TQT_call, 3), h, R_386_PC32});
    restore_fhomes();
  }
  void call_proc(int ep) {
    save_fhomes();
    emit(TQT_call);
    fn_fix_.push_back({hole_at(TQT_call, 3), ep, true});
    restore_fhomes();
  }
  int extern_sym(const std::string& name) {
    auto it = gnames_.find(name);
    if (it != gnames_.end()) return it->second;
    ElfSym s;
    s.name = name;
    int h = elf.add(s);
    gnames_[name] = h;
    return h;
  }
  Mem rodata(const std::string& bytes, uint32_t align) {
    auto it = consts_.find(bytes);
    uint32_t off;
    if (it != consts_.end()) off = it->second;
    else consts_[bytes] = off = elf.put(&elf.rodata, SEC_RODATA, bytes, align);
    return {M_ABS, (int32_t)off, SEC_RODATA};
  }
  Mem slot_mem(int32_t d) { return {M_EBP, d, -1}; }

  // The outgoing arguments: one area at the bottom of the frame, as large
  // as the largest call of the procedure needs (in 16-byte steps, so that
  // ESP stays 16-aligned at every call), made by the prologue; a call
  // writes its arguments at [esp] and leaves ESP where it is.  A block
  // that _alloca takes lies above the area, which moves below it.
  uint32_t out_area_ = 0;
  std::vector<uint32_t> area_fix_;  // the holes that take the area's size (after each _alloca)
  void out_args(uint32_t bytes) {
    uint32_t a = (bytes + 15) / 16 * 16;
    if (a > 0x1000000) not_covered("an argument area over 16 MB");
    out_area_ = std::max(out_area_, a);
  }

  // The frame: blocks below EBP - 8, which is 16-aligned.
  int32_t frame_alloc(uint32_t size, uint32_t align) {
    if (align < 1) align = 1;
    frame_k_ += size ? size : 1;
    frame_k_ = (frame_k_ + align - 1) / align * align;
    if (frame_k_ > 0x10000000) not_covered("a frame over 256 MB");
    return -8 - (int32_t)frame_k_;
  }
  int32_t slot(size_t depth) {
    auto it = slots_.find(depth);
    if (it != slots_.end()) return it->second;
    return slots_[depth] = frame_alloc(16, 16);
  }
  int32_t fp_tmp() {
    if (!fp_tmp_made_) {
      fp_tmp_ = frame_alloc(8, 8);
      fp_tmp_made_ = true;
    }
    return fp_tmp_;
  }

  // Values.  EAX holds at most one value (integer or address), EDX at most
  // one more (L_REG2, the one that EAX held before), XMM0 at most one REAL.
  int reg_holder(bool x) const {
    for (size_t i = stack_.size(); i-- > 0;)
      if ((stack_[i].k == L_REG || stack_[i].k == L_CC) && stack_[i].t.xmm() == x) return (int)i;
    return -1;
  }
  void load_reg(const E& e, size_t depth);   // e into EAX or XMM0 (the register is free)
  void store_slot(const E& e, size_t depth);  // e into its slot (EAX and XMM0 are kept, ECX and XMM1 are used)
  Mem where(const E& e, size_t depth) {
    if (e.k == L_HOME) not_covered("a home register's value taken from memory");
    return e.var ? e.m : slot_mem(slot(depth));
  }
  static Mem home_mem(int h, int32_t d) { return {M_EBX + h, d, -1}; }
  void push_home(const Ty& t, int h) {
    E e;
    e.t = t;
    e.k = L_HOME;
    e.home = h;
    stack_.push_back(e);
  }
  // Home h is about to be written: the values still in it go into their
  // slots, or, when the write adds `delta` to it, keep their values
  // through their offsets.
  void home_written(int h, bool add, int32_t delta) {
    for (size_t i = 0; i < stack_.size(); ++i) {
      E& e = stack_[i];
      if (e.k != L_HOME || e.home != h) continue;
      if (add) {
        e.off = (int32_t)((uint32_t)e.off - (uint32_t)delta);
        continue;
      }
      store_slot(e, i);
      e.k = L_SLOT;
      e.var = false;
    }
  }
  int reg2_holder(bool x) const {
    for (size_t i = stack_.size(); i-- > 0;)
      if (stack_[i].k == L_REG2 && stack_[i].t.xmm() == x) return (int)i;
    return -1;
  }
  void spill_reg2(bool x = false) {
    int i = reg2_holder(x);
    if (i < 0) return;
    store_slot(stack_[i], i);
    stack_[i].k = L_SLOT;
    stack_[i].var = false;
  }
  // XMM0 becomes free: its value moves to XMM2 (XMM2's into its slot).
  void free_xmm0() {
    int h = reg_holder(true);
    if (h < 0) return;
    spill_reg2(true);
    emit(TQT_movaps_20);
    stack_[h].k = L_REG2;
  }
  // EAX becomes free: its value moves to EDX (EDX's into its slot).
  void free_eax() {
    int h = reg_holder(false);
    if (h < 0) return;
    if (stack_[h].k == L_CC) {
      spill_cls(false);
      return;
    }
    spill_reg2();
    emit(TQT_mov_edx_eax);
    stack_[h].k = L_REG2;
  }
  void free_reg(bool x) {
    if (x) free_xmm0();
    else free_eax();
  }
  void spill_cls(bool x) {
    spill_reg2(x);
    int i = reg_holder(x);
    if (i < 0) return;
    E& e = stack_[i];
    if (e.k == L_CC) cc_to_reg(e);
    store_slot(e, i);
    e.k = L_SLOT;
    e.var = false;
  }
  void spill_reg() {
    spill_cls(false);
    spill_cls(true);
  }
  // A value still in its variable goes into its slot, before memory is written.
  void unvar(size_t i) {
    E& e = stack_[i];
    if (e.k != L_SLOT || !e.var) return;
    Mem to = slot_mem(slot(i));
    if (inmem(e.t)) {
      copy_x1(to, e.m, e.t.size);
    } else if (e.t.xmm()) {
      emit_mem(e.t.size == 4 ? TQT_ldss1_abs : TQT_ldsd1_abs, e.m);
      emit_mem(TQT_stsd1_abs, to);
    } else {
      emit_mem(TQT_ld32c_abs, e.m);
      emit_mem(TQT_st32c_abs, to);
    }
    e.var = false;
  }
  void unvar_below(size_t n) {
    for (size_t i = 0; i < n && i < stack_.size(); ++i) unvar(i);
  }
  void cc_to_reg(E& e) {
    // The jump templates and the set templates come in the same order.
    emit(TQT_sete + (e.cc - TQT_je));
    e.k = L_REG;
  }
  void to_reg(size_t i) {
    E& e = stack_[i];
    if (cpx(e.t)) not_covered("a COMPLEX value in a register");
    if (int8(e.t)) not_covered("an INTEGER*8 value in a register");
    if (e.k == L_REG) return;
    if (e.k == L_CC) {
      cc_to_reg(e);
      return;
    }
    if (e.k == L_REG2) {
      bool x = e.t.xmm();
      int h = reg_holder(x);
      if (h >= 0 && stack_[h].k == L_CC) cc_to_reg(stack_[h]);
      if (h >= 0) {
        emit(x ? TQT_xchg_x02 : TQT_xchg_eax_edx);
        stack_[h].k = L_REG2;
      } else {
        emit(x ? TQT_movaps_02 : TQT_mov_eax_edx);
      }
      e.k = L_REG;
      return;
    }
    int h = reg_holder(e.t.xmm());
    if (h >= 0 && (size_t)h != i) free_reg(e.t.xmm());
    load_reg(e, i);
    e.k = L_REG;
    e.var = false;
  }
  void flush() {
    spill_reg();
    for (size_t i = 0; i < stack_.size(); ++i) {
      if (stack_[i].k == L_SLOT) {
        unvar(i);
        continue;
      }
      store_slot(stack_[i], i);
      stack_[i].k = L_SLOT;
      stack_[i].var = false;
    }
  }
  void reset_to(const std::vector<Ty>& shape) {
    stack_.clear();
    for (const Ty& t : shape) stack_.push_back(E::in_slot(t));
  }
  std::vector<Ty> shape() const {
    std::vector<Ty> s;
    for (const E& e : stack_) s.push_back(e.t);
    return s;
  }
  E pop(const TqRecord& r) {
    if (stack_.empty()) not_covered(r, "stack underflow");
    E e = stack_.back();
    stack_.pop_back();
    return e;
  }
  void push_reg(const Ty& t) {
    E e;
    e.t = t;
    e.k = L_REG;
    stack_.push_back(e);
  }
  void push_const(const Ty& t, uint64_t bits, int s = -1, bool lit = false) {
    E e;
    e.t = t;
    e.k = L_CONST;
    e.bits = bits;
    e.sym = s;
    e.lit = lit;
    stack_.push_back(e);
  }
  void push_faddr(int32_t d) {
    E e;
    e.t = {Ty::ADDR, 4};
    e.k = L_FADDR;
    e.bits = (uint64_t)(uint32_t)d;
    stack_.push_back(e);
  }
  void drop_soft() {
    while (!stack_.empty() && stack_.back().soft) stack_.pop_back();
  }
  // Re-extends EAX to its type after an operation that may carry out of it.
  void extend(const Ty& t) {
    if (!t.integer() || t.size >= 4) return;
    if (t.size == 1) emit(t.k == Ty::INT ? TQT_sx8 : TQT_zx8);
    else emit(t.k == Ty::INT ? TQT_sx16 : TQT_zx16);
  }
  static uint64_t extend_bits(const Ty& t, uint64_t v) {
    if (t.size == 1) return t.k == Ty::INT ? (uint64_t)(int64_t)(int8_t)v : (uint8_t)v;
    if (t.size == 2) return t.k == Ty::INT ? (uint64_t)(int64_t)(int16_t)v : (uint16_t)v;
    if (t.size == 4) return t.k == Ty::INT ? (uint64_t)(int64_t)(int32_t)v : (uint32_t)v;
    return v;
  }
  // The address of a value that is an address, as a memory operand with
  // displacement `off`; loads ECX when the address is in a slot.
  Mem addr_mem(const E& a, int32_t off, bool ecx_free);
  void load_ecx(const E& e, size_t depth);
  void load_x1(const E& e, size_t depth);
  void load_from(const Mem& m, const Ty& t);
  void store_to(const Mem& m, const Ty& t);
  void copy_bytes(const Mem& dst, const Mem& src, uint32_t n);
  // A function of the C library on the top N values of the stack, REAL of
  // type T (fmodf, round ...: as the LLVM path calls them); the result
  // comes from the x87 stack into XMM0.
  void libm_call(const char* name, size_t n, Ty t) {
    flush();
    size_t d0 = stack_.size() - n;
    out_args(16);
    for (size_t k = 0; k < n; ++k) copy_x1({M_ESP, (int32_t)(k * t.size), -1}, slot_mem(slot(d0 + k)), t.size);
    call_sym(extern_sym(name));
    emit(t.size == 4 ? TQT_fstps_ebp : TQT_fstpl_ebp, {fp_tmp()});
    stack_.resize(d0);
    load_from(slot_mem(fp_tmp()), t);
    push_reg(t);
  }
  void lea_eax(const Mem& m) {
    if (m.mode == M_ABS) emit(TQT_movi, {m.disp, m.sym});
    else emit_mem(TQT_lea_abs, m);
  }

  // COMPLEX*8 and COMPLEX*16: always in memory (a slot, or the variable
  // or literal they come from), computed part by part through XMM0 and a
  // scratch block of the frame.
  static bool cpx(const Ty& t) { return t.k == Ty::CPX && (t.size == 8 || t.size == 16); }
  // INTEGER*8 (and UNSIGNED*8): in memory too (a slot, its variable or its
  // literal), loaded, stored, converted and compared; other operations on
  // it go to the LLVM path.
  static bool int8(const Ty& t) { return t.integer() && t.size == 8; }
  static bool inmem(const Ty& t) { return cpx(t) || int8(t); }
  void int8_conv(const TqRecord& r, const Ty& to);
  void int8_compare(const TqRecord& r);
  void int8_arith(const TqRecord& r);
  int32_t cw_ = 0;
  bool cw_made_ = false;
  int32_t cs_ = 0;
  bool cs_made_ = false;
  Mem csx(int k) {
    if (!cs_made_) {
      cs_ = frame_alloc(64, 16);
      cs_made_ = true;
    }
    return slot_mem(cs_ + 8 * k);
  }
  void ldf(const Mem& m, bool f) { emit_mem(f ? TQT_ldss_abs : TQT_ldsd_abs, m); }
  void stf(const Mem& m, bool f) { emit_mem(f ? TQT_stss_abs : TQT_stsd_abs, m); }
  // d = x op y (0 +, 1 -, 2 *, 3 /) through XMM0.
  void fop(const Mem& d, const Mem& x, int op, const Mem& y, bool f) {
    static const int ss[4] = {TQT_addss_abs, TQT_subss_abs, TQT_mulss_abs, TQT_divss_abs};
    static const int sd[4] = {TQT_addsd_abs, TQT_subsd_abs, TQT_mulsd_abs, TQT_divsd_abs};
    ldf(x, f);
    emit_mem(f ? ss[op] : sd[op], y);
    stf(d, f);
  }
  // n bytes (a multiple of 4) from s to d through XMM1.
  void copy_x1(const Mem& d, const Mem& s, uint32_t n) {
    uint32_t k = 0;
    for (; k + 8 <= n; k += 8) {
      emit_mem(TQT_ldsd1_abs, s.at(k));
      emit_mem(TQT_stsd1_abs, d.at(k));
    }
    for (; k < n; k += 4) {
      emit_mem(TQT_ldss1_abs, s.at(k));
      emit_mem(TQT_stss1_abs, d.at(k));
    }
  }
  // The entry at depth d becomes the COMPLEX of parts re and im.
  void set_cpx(size_t d, const Ty& t, const Mem& re, const Mem& im) {
    Mem to = slot_mem(slot(d));
    copy_x1(to, re, t.size / 2);
    copy_x1(to.at((int32_t)t.size / 2), im, t.size / 2);
    stack_[d] = E::in_slot(t);
  }
  Mem cmem(size_t i) { return where(stack_[i], i); }
  void cpx_binary(const TqRecord& r);
  // The literal below the top takes the top's type `want` (the top first
  // into its slot when it is in a register).
  void conv_below(const TqRecord& r, const Ty& want) {
    size_t d = stack_.size() - 1;
    E& b = stack_.back();
    if (b.k == L_CC) cc_to_reg(b);
    if (b.k == L_REG || b.k == L_REG2) {
      store_slot(b, d);
      b.k = L_SLOT;
      b.var = false;
    }
    E keep = stack_.back();
    stack_.pop_back();
    conv(r, want);
    stack_.push_back(keep);
  }
  void cpx_compare(const TqRecord& r);
  void cpx_conv(const TqRecord& r, const Ty& to);
  // The memory of an address value (popped, at depth d) with offset o: the
  // address into ECX from memory, or where it is.
  Mem addr_at(const E& a, size_t d, int32_t o) {
    switch (a.k) {
      case L_CONST: case L_FADDR: return addr_mem(a, o, false);
      case L_REG: return {M_EAX, o, -1};
      case L_REG2: return {M_EDX, o, -1};
      case L_HOME: return home_mem(a.home, (int32_t)((uint32_t)a.off + (uint32_t)o));
      default:
        emit_mem(TQT_ld32c_abs, where(a, d));
        return {M_ECX, o, -1};
    }
  }

  // Storage.
  Mem addr_of(const TqRecord& r, uint32_t id);
  void take_heap_blocks(int p);
  bool moved_ = false;  // the record's aggregate is stored by the next ones (tq_aggregate_stored_next)
  const TqRecord* next_ = nullptr;  // the record after the one being translated
  const TqRecord* rec_end_ = nullptr;  // the procedure's END
  bool skip_next_ = false;          // set when that one has been translated with it
  void give_heap_blocks();
  bool is_func_addr(uint32_t id) const {
    return id < st_.symbols.size() && st_.symbols[id].dt == ZC_DT_FUNC;
  }

  void read_tables();
  void make_globals();
  void scan_procs();
  void declare_functions();
  void translate(int p);
  void entry_stubs(int p);
  bool master_ = false;  // the procedure has ENTRY points: this is its master function
  void record(const TqRecord& r);
  // The handlers of record(), by group of opcodes.
  // Literals and addresses.
  void literal(const TqRecord& r);
  void literal_addr(const TqRecord& r);
  void address(const TqRecord& r);
  // Loads and stores.
  void load(const TqRecord& r);
  void store(const TqRecord& r);
  void param_store(const TqRecord& r);
  bool elide_store(const TqRecord& r);
  bool all_ways_store(size_t at, uint32_t id, int depth);
  // The procedure's labels: the record of each LAB, and the records of the
  // jumps to each.
  std::map<uint32_t, size_t> lab_at_;
  std::map<uint32_t, std::vector<size_t>> jumps_to_;
  // A parameter's symbol that can live in the caller's argument slot
  // itself: a plain variable of this procedure's own frame, of the
  // parameter's type, not yet placed, not in a host's frame block, with
  // nothing else inside it.
  bool param_in_place(uint32_t id, const Ty& t) const {
    const TqSymbol& s = st_.symbols[id];
    const Proc& pr = procs_[cur_];
    if (t.k == Ty::AGGR || cpx(t) || s.size != t.size || s.heap || s.dt == ZC_DT_FUNC) return false;
    if (s.place == TQ_INSIDE && s.base != id) return false;
    if (has_gsym_[id] || hosted_.count(id) || local_.count(id) || overlaid_.count(id)) return false;
    if (home_of(id) >= 0 || fhome_of(id) >= 0) return false;
    return !(pr.is_host && pr.frame_off.count(id));
  }
  Ty based(const TqRecord& r, int32_t* o);
  void indirect_load(const TqRecord& r);
  void indirect_store(const TqRecord& r);
  // Conversions and element addresses (with binary(), compare(), unary()
  // for the arithmetic).
  void convert(const TqRecord& r);
  void rnd(const TqRecord& r);
  void index(const TqRecord& r);
  // The stack.
  void dup(const TqRecord& r);
  void swap_top(const TqRecord& r);
  void over(const TqRecord& r);
  // Control flow: lines, labels, jumps, SELECT CASE tables, returns.
  void line(const TqRecord& r);
  void label(const TqRecord& r);
  void jump_always(const TqRecord& r);
  void jump_if(const TqRecord& r);
  void select_begin(const TqRecord& r);
  void select_case(const TqRecord& r);
  void select_break(const TqRecord& r);
  void select_end(const TqRecord& r);
  void proc_return(const TqRecord& r);
  // Calls and results (with call()).
  void result(const TqRecord& r);
  void conv(const TqRecord& r, const Ty& to);
  void binary(const TqRecord& r);
  void compare(const TqRecord& r);
  void unary(const TqRecord& r);
  void call(const TqRecord& r, bool indirect);
  void ixa(const TqRecord& r, uint32_t size, bool negate);
  void jump_to(const TqRecord& r, uint32_t n, int cond_true);
  void reach(const TqRecord& r, uint32_t n);
  void place(int64_t label) {
    labels_[label].pos = here();
    last_add_ = -1;
    last_lx_.at = -1;
    stored_.end = -1;
  }
  Stored stored_;
  // A store of a variable is the last code: EAX (XMM0 for a REAL) holds
  // its value here.  A label that every way in reaches so holds it too.
  bool stored_here() const { return stored_.end == (int64_t)here() && stored_.id != 0; }
  // Takes back a just emitted "add eax, imm": its immediate.
  bool take_add(int32_t* k) {
    if (last_add_ < 0 || (uint32_t)last_add_ + kTqTemplates[last_t_].len != here()) return false;
    const TqTemplate& tp = kTqTemplates[last_t_];
    uint32_t o = (uint32_t)last_add_ + tp.hole[0];
    uint32_t v = 0;
    if (tp.narrow) {
      v = (uint32_t)(int32_t)(signed char)elf.text[o];
    } else {
      for (int b = 0; b < 4; ++b) v |= (uint32_t)(unsigned char)elf.text[o + b] << (8 * b);
    }
    elf.text.resize((size_t)last_add_);
    last_add_ = -1;
    *k = (int32_t)v;
    return true;
  }
  // EAX times k: a shift for 2, 4, 8 and 16 (the low 32 bits are those of
  // the product).
  void mul_imm(int32_t k) {
    switch (k) {
      case 1: return;
      case 2: emit(TQT_scale2); return;
      case 4: emit(TQT_scale4); return;
      case 8: emit(TQT_scale8); return;
      case 16: emit(TQT_scale16); return;
      default: emit(TQT_imul_ri, {k});
    }
  }
  void add_imm(int32_t k) {
    int32_t prev;
    if (take_add(&prev)) k = (int32_t)((uint32_t)k + (uint32_t)prev);
    if (k) emit(TQT_add_ri, {k});
  }
  void ret();
  void debug_tables();
  // Under -g: the rows of the line table and the functions of .text.
  bool debug_ = false;
  bool first_stmt_ = false;  // no statement of this procedure has begun yet
  TqDbgUnit dbg_;
  size_t start_row_ = 0;  // the row of the procedure's start
  void dbg_line(uint32_t line, bool start) {
    auto& rows = dbg_.rows;
    bool first = !start && first_stmt_;
    if (!start && !first && !rows.empty() && rows.back().line == line) return;
    TqDbgRow r{here(), line, first};
    if (!start) first_stmt_ = false;
    if (start) start_row_ = rows.size();
    // The code before the first statement (the frame, the parameters'
    // copies) is of the first statement's line, so that a debugger that
    // skips a prologue by lines stops where the statement begins, after
    // the parameters are in place.
    if (first && line != 0 && start_row_ < rows.size() && rows[start_row_].line == 0 &&
        rows[start_row_].addr < r.addr && start_row_ + 1 == rows.size())
      rows[start_row_].line = line;
    // A statement without code of its own (CONTINUE, a GO TO the next
    // statement) keeps its row, of no length, so that a breakpoint on its
    // line stops where the next one begins.
    if (!rows.empty() && rows.back().addr == r.addr && rows.back().line == 0) rows.back() = r;
    else rows.push_back(r);
  }
  // The debugging types of stream 0, read once.
  bool dbg_read_ = false;
  TqDbgTypeRecords dbg_types_;
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> dbg_memo_;
  int dbg_type(uint32_t type_id, uint32_t ftype, uint32_t esize, bool is_array, int depth = 0);
  int dbg_base_type(uint32_t ftype, uint32_t size, uint32_t type_id, int depth);
  void dbg_variables(const Proc& pr, TqDbgFunction* f);
  std::vector<int> dbg_hosts_;  // the host of each procedure, for tq_dbg_visible
  const std::vector<int>& dbg_hosts() {
    if (dbg_hosts_.size() != procs_.size()) {
      dbg_hosts_.clear();
      for (const Proc& p : procs_) dbg_hosts_.push_back(p.host);
    }
    return dbg_hosts_;
  }
  std::string dbg_name(const TqRecord& r) const {
    uint32_t len = r.v[8], off = r.v[9];
    return off <= u_.pool.size() && len <= u_.pool.size() - off ? u_.pool.substr(off, len) : std::string();
  }
  void dbg_function(int sym, const std::string& name, uint32_t lo, bool subprogram, const Proc* pr = nullptr) {
    if (!debug_) return;
    TqDbgFunction f;
    f.name = name;
    if (pr) {
      // The procedure's Fortran name, from its record, and the variables
      // the debugger can find while it runs.
      std::string n = tq_proc_fortran_name(u_, pr->first, pr->last);
      if (!n.empty()) f.name = n;
      dbg_variables(*pr, &f);
    }
    f.linkage = elf.syms[sym - 5].name;
    f.lo = lo;
    f.hi = here();
    f.subprogram = subprogram;
    f.returns = std::move(returns_);
    returns_.clear();
    dbg_.fns.push_back(std::move(f));
  }
  // Of the function being made: where the frame ends (the caller's frame
  // is the one from the instruction after) and where the code after the
  // return begins.
  std::vector<std::pair<uint32_t, uint32_t>> returns_;
  // The return: ESP goes back by the frame's size, known at the end (the
  // holes in frame_fix_), so that no instruction waits for EBP; where
  // _alloca moved ESP by an amount known only as the code runs, through
  // EBP (leave).
  bool moves_esp_ = false;
  std::vector<uint32_t> frame_fix_;
  void leave(bool ret4) {
    if (moves_esp_) {
      uint32_t at = here();
      emit(ret4 ? TQT_leave_ret4 : TQT_leave);
      returns_.push_back({at, here()});
      return;
    }
    emit(TQT_unframe);
    frame_fix_.push_back(hole_at(TQT_unframe, 0));
    uint32_t at = here();
    emit(ret4 ? TQT_pop_ret4 : TQT_pop_ret);
    returns_.push_back({at, here()});
  }
};

// ---------------------------------------------------------------------------

void Fast::load_from(const Mem& m, const Ty& t) {
  if (t.xmm()) {
    emit_mem(t.size == 4 ? TQT_ldss_abs : TQT_ldsd_abs, m);
  } else if (t.integer() && t.size == 1) {
    emit_mem(t.k == Ty::INT ? TQT_ld8s_abs : TQT_ld8z_abs, m);
  } else if (t.integer() && t.size == 2) {
    emit_mem(t.k == Ty::INT ? TQT_ld16s_abs : TQT_ld16z_abs, m);
  } else {
    emit_mem(TQT_ld32_abs, m);
  }
}

void Fast::store_to(const Mem& m, const Ty& t) {
  if (t.xmm()) emit_mem(t.size == 4 ? TQT_stss_abs : TQT_stsd_abs, m);
  else if (t.integer() && t.size == 1) emit_mem(TQT_st8_abs, m);
  else if (t.integer() && t.size == 2) emit_mem(TQT_st16_abs, m);
  else emit_mem(TQT_st32_abs, m);
}

// Slots hold integers as 32 bits.
void Fast::load_reg(const E& e, size_t depth) {
  switch (e.k) {
    case L_CONST:
      if (e.t.xmm()) {
        std::string b;
        for (uint32_t i = 0; i < e.t.size; ++i) b.push_back((char)(e.bits >> (8 * i)));
        load_from(rodata(b, e.t.size), e.t);
      } else {
        emit(TQT_movi, {(int32_t)(uint32_t)e.bits, e.sym});
      }
      return;
    case L_FADDR:
      emit(TQT_lea_ebp, {(int32_t)(uint32_t)e.bits});
      return;
    case L_SLOT:
      if (e.t.xmm()) load_from(where(e, depth), e.t);
      else emit_mem(TQT_ld32_abs, where(e, depth));
      return;
    case L_REG2:
      emit(e.t.xmm() ? TQT_movaps_02 : TQT_mov_eax_edx);
      return;
    case L_HOME:
      if (e.off) emit(TQT_lea_off_ebx + e.home, {e.off});
      else load_home(e.home);
      return;
    default:
      return;
  }
}

void Fast::store_slot(const E& e, size_t depth) {
  Mem m = slot_mem(slot(depth));
  switch (e.k) {
    case L_CONST:
      if (e.sym >= 0 || e.t.size <= 4) {
        emit_mem(TQT_sti32_abs, m, {(int32_t)(uint32_t)e.bits, e.sym});
      } else {
        emit_mem(TQT_sti32_abs, m, {(int32_t)(uint32_t)e.bits});
        emit_mem(TQT_sti32_abs, m.at(4), {(int32_t)(uint32_t)(e.bits >> 32)});
      }
      return;
    case L_FADDR:
      emit(TQT_leac_ebp, {(int32_t)(uint32_t)e.bits});
      emit_mem(TQT_st32c_abs, m);
      return;
    case L_REG:
      if (e.t.xmm()) store_to(m, e.t);
      else emit_mem(TQT_st32_abs, m);
      return;
    case L_REG2:
      if (e.t.xmm()) emit_mem(e.t.size == 4 ? TQT_stss2_abs : TQT_stsd2_abs, m);
      else emit_mem(TQT_st32d_abs, m);
      return;
    case L_HOME:
      if (e.off) {
        emit(TQT_leac_off_ebx + e.home, {e.off});
        emit_mem(TQT_st32c_abs, m);
      } else {
        emit(TQT_st_ebx_ebp + e.home, {m.disp});
      }
      return;
    default:
      return;
  }
}

void Fast::load_ecx(const E& e, size_t depth) {
  switch (e.k) {
    case L_CONST: emit(TQT_movi_ecx, {(int32_t)(uint32_t)e.bits, e.sym}); return;
    case L_FADDR: emit(TQT_leac_ebp, {(int32_t)(uint32_t)e.bits}); return;
    case L_SLOT: emit_mem(TQT_ld32c_abs, where(e, depth)); return;
    case L_REG: emit(TQT_mov_ecx_eax); return;
    case L_REG2: emit(TQT_mov_ecx_edx); return;
    case L_HOME:
      if (e.off) emit(TQT_leac_off_ebx + e.home, {e.off});
      else emit(TQT_mov_ecx_ebx + e.home);
      return;
    case L_CC: return;
  }
}

void Fast::load_x1(const E& e, size_t depth) {
  bool f = e.t.size == 4;
  switch (e.k) {
    case L_CONST: {
      std::string b;
      for (uint32_t i = 0; i < e.t.size; ++i) b.push_back((char)(e.bits >> (8 * i)));
      emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, rodata(b, e.t.size));
      return;
    }
    case L_SLOT: emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, where(e, depth)); return;
    case L_REG: emit(TQT_movaps_10); return;
    case L_REG2: emit(TQT_movaps_12); return;
    default: return;
  }
}

Mem Fast::addr_mem(const E& a, int32_t off, bool ecx_free) {
  switch (a.k) {
    case L_CONST: return {M_ABS, (int32_t)((uint32_t)a.bits + (uint32_t)off), a.sym};
    case L_FADDR: return {M_EBP, (int32_t)((uint32_t)a.bits + (uint32_t)off), -1};
    case L_REG: return {M_EAX, off, -1};
    case L_REG2: return {M_EDX, off, -1};
    case L_HOME: return home_mem(a.home, (int32_t)((uint32_t)a.off + (uint32_t)off));
    default:
      if (!ecx_free) not_covered("an address without a register");
      emit(TQT_ld32c_ebp, {slot(stack_.size())});
      return {M_ECX, off, -1};
  }
}

// n bytes from src to dst through EAX (both operands must not be in EAX).
void Fast::copy_bytes(const Mem& dst, const Mem& src, uint32_t n) {
  if (n > 64) {
    // memcpy(dst, src, n), as the LLVM path's code does for long copies.
    out_args(16);
    Mem d = dst, s = src;
    if (d.mode == M_ESP || s.mode == M_ESP) not_covered("a copy on the outgoing stack");
    if (d.mode == M_ABS) emit(TQT_movi, {d.disp, d.sym});
    else emit_mem(TQT_lea_abs, d);
    emit(TQT_st32_esp, {0});
    if (s.mode == M_ABS) emit(TQT_movi, {s.disp, s.sym});
    else emit_mem(TQT_lea_abs, s);
    emit(TQT_st32_esp, {4});
    emit(TQT_sti32_esp, {8}, {(int32_t)n});
    // A large aggregate may be moved within its own storage
    // (tq_aggregate_stored_next), as the LLVM path's code does.
    call_sym(extern_sym(n > kTqHeapTempBytes ? "memmove" : "memcpy"));
    return;
  }
  uint32_t k = 0;
  for (; k + 4 <= n; k += 4) {
    emit_mem(TQT_ld32_abs, src.at(k));
    emit_mem(TQT_st32_abs, dst.at(k));
  }
  for (; k < n; ++k) {
    emit_mem(TQT_ld8z_abs, src.at(k));
    emit_mem(TQT_st8_abs, dst.at(k));
  }
}

// ---------------------------------------------------------------------------
// Tables, storage and procedures, as the LLVM path finds them.

void Fast::read_tables() {
  TqError e;
  if (!tq_read_proc_tables(u_, st_, &tables_, &e))
    throw NotCovered{"stream " + std::to_string(e.stream) + " offset " + std::to_string(e.offset) + ": " + e.what};
}

// A COMMON block that holds a pointer's descriptor has its fixed fields
// set in every object of a unit that names it: the definitions are alike,
// and the link keeps one.
bool weak_common(const TqSymbol& s) { return s.place == TQ_COMMON && (s.flags2 & ZC_F2_CONTAINS_PTR); }

void Fast::make_globals() {
  gsym_.assign(st_.symbols.size(), Mem{});
  has_gsym_.assign(st_.symbols.size(), false);
  glit_.assign(st_.literals.size(), Mem{});
  for (const TqSymbol& s : st_.symbols) {
    if (s.id == 0 || s.dt == ZC_DT_FUNC) continue;
    if (s.place != TQ_INTERNAL && s.place != TQ_DEFINED && s.place != TQ_COMMON && s.place != TQ_EXTERNAL)
      continue;
    uint32_t a = tq_alignment(s);
    Mem m{M_ABS, 0, -1};
    if (s.place == TQ_INTERNAL) {
      if (tq_object_is_zero(st_, s.id)) {
        m.disp = (int32_t)Elf::place(s.size, a, &elf.bss, &elf.align[SEC_BSS]);
        m.sym = SEC_BSS;
      } else {
        m.disp = (int32_t)elf.put_object(s, a);
        m.sym = SEC_DATA;
      }
    } else {
      if (gnames_.count(s.name)) not_covered("two global objects named " + s.name);
      ElfSym e;
      e.name = s.name;
      e.type = s.place == TQ_EXTERNAL ? 0 : 1;
      e.size = s.place == TQ_EXTERNAL ? 0 : s.size;
      if (s.place == TQ_EXTERNAL) {
        e.shndx = 0;
      } else if (s.place == TQ_COMMON && !s.has_data) {
        e.shndx = 0xfff2;
        e.value = a;
      } else if (tq_object_is_zero(st_, s.id)) {
        e.weak = weak_common(s);
        e.shndx = SEC_BSS;
        e.value = Elf::place(s.size, a, &elf.bss, &elf.align[SEC_BSS]);
      } else {
        e.weak = weak_common(s);
        e.shndx = SEC_DATA;
        e.value = elf.put_object(s, a);
      }
      m.sym = elf.add(e);
      gnames_[s.name] = m.sym;
      data_names_[s.name] = m.sym;
    }
    gsym_[s.id] = m;
    has_gsym_[s.id] = true;
  }
  for (const TqSymbol& s : st_.symbols) {
    if (s.id == 0 || s.place != TQ_INSIDE || s.base == s.id || s.base >= has_gsym_.size() || !has_gsym_[s.base])
      continue;
    gsym_[s.id] = gsym_[s.base].at((int32_t)s.base_offset);
    has_gsym_[s.id] = true;
  }
  for (const TqLiteral& l : st_.literals) {
    if (l.id == 0) continue;
    Ty t;
    uint32_t a = ty_of(l.dt, l.length, &t) && t.k != Ty::AGGR && t.k != Ty::CPX ? l.length : 4;
    if (t.k == Ty::CPX) a = l.length / 2;
    a = a > 8 ? 8 : a ? a : 1;
    if (a & (a - 1)) a = 1;
    if (l.writable) glit_[l.id] = {M_ABS, (int32_t)elf.put_data(l.bytes, a), SEC_DATA};
    else glit_[l.id] = {M_ABS, (int32_t)elf.put(&elf.rodata, SEC_RODATA, l.bytes, a), SEC_RODATA};
  }
}

void Fast::scan_procs() {
  TqProcs found;
  TqError e;
  if (!tq_scan_procs(u_, st_, tables_, &found, &e))
    throw NotCovered{"stream " + std::to_string(e.stream) + " offset " + std::to_string(e.offset) + ": " + e.what};
  for (TqProc& p : found.procs) {
    procs_.emplace_back();
    static_cast<TqProc&>(procs_.back()) = std::move(p);
  }
  proc_of_ent_ = std::move(found.proc_of_ent);
  owned_ = std::move(found.owned);
  heap_of_ = std::move(found.heap_of);
  for (const TqSymbol& s : st_.symbols)
    if (s.id != 0 && s.place == TQ_INSIDE) overlaid_.insert(s.base);
}

void Fast::declare_functions() {
  for (size_t p = 0; p < procs_.size(); ++p) {
    Proc& pr = procs_[p];
    bool master = pr.ents.size() > 1;
    if (master && pr.is_main) not_covered("a main program with ENTRY points");
    for (size_t k = 0; k < pr.ents.size(); ++k) {
      const TqSymbol& s = st_.symbols[pr.ents[k]];
      bool local = s.storage_class == ZC_PT_INT || pr.internal || s.storage_class == ZC_MT_STATIC;
      if (k == 0) pr.local = local;
      const Ty& res = tables_.info[pr.ents[k]].result;
      if (sret_type(res) && !cpx(res)) not_covered("a procedure of a REAL(16) result");
      ElfSym e;
      e.name = s.name;
      e.global = !local;
      e.type = 2;
      e.shndx = SEC_TEXT;
      if (!local) {
        if (data_names_.count(s.name)) not_covered(s.name + " names a procedure and data");
        if (gnames_.count(s.name)) not_covered("procedure " + s.name + " defined twice");
      }
      EntryPt ep{(int)p, (int)k};
      ep.sym = elf.add(e);
      eps_.push_back(ep);
      int h = (int)eps_.size() - 1;
      pr.eps.push_back(h);
      ep_of_ent_[pr.ents[k]] = h;
      if (!local) {
        gnames_[s.name] = ep.sym;
        fn_by_name_[s.name] = h;
      }
    }
    if (master) {
      ElfSym e;
      e.name = st_.symbols[pr.ents[0]].name + ".master";
      e.global = false;
      e.type = 2;
      e.shndx = SEC_TEXT;
      pr.sym = elf.add(e);
    } else {
      pr.sym = eps_[pr.eps[0]].sym;
    }
  }
  for (const EntryPt& ep : eps_) {
    const std::string& n = st_.symbols[procs_[ep.proc].ents[ep.k]].name;
    if (!fn_by_name_.count(n)) fn_by_name_[n] = (int)(&ep - &eps_[0]);
  }
}

Mem Fast::addr_of(const TqRecord& r, uint32_t id) {
  const TqSymbol& s = sym(r, id);
  if (s.dt == ZC_DT_FUNC) not_covered(r, "the address of a procedure as storage");
  if (has_gsym_[id]) return gsym_[id];
  auto hf = hosted_.find(id);
  if (hf != hosted_.end()) {
    emit(TQT_ld32c_ebp, {hf->second.first});
    return {M_ECX, (int32_t)hf->second.second, -1};
  }
  auto found = local_.find(id);
  if (found != local_.end()) return {M_EBP, found->second, -1};
  if (s.place == TQ_INSIDE && s.base != id) {
    const TqSymbol& b = sym(r, s.base);
    (void)b;
    Mem m = addr_of(r, s.base);
    if (m.mode == M_ECX) {
      hosted_[id] = {hosted_[s.base].first, hosted_[s.base].second + s.base_offset};
      return m.at((int32_t)s.base_offset);
    }
    local_[id] = (int32_t)((uint32_t)m.disp + s.base_offset);
    return m.at((int32_t)s.base_offset);
  }
  auto po = proc_of_ent_.find(s.owner);
  int owner = po == proc_of_ent_.end() ? -1 : po->second;
  const Proc& pr = procs_[cur_];
  if (owner >= 0 && owner != cur_ && owner == pr.host && procs_[owner].frame_off.count(id)) {
    if (!has_host_frame_) not_covered(r, "a host symbol without its frame");
    hosted_[id] = {host_frame_at_, procs_[owner].frame_off.at(id)};
    emit(TQT_ld32c_ebp, {host_frame_at_});
    return {M_ECX, (int32_t)procs_[owner].frame_off.at(id), -1};
  }
  int32_t d;
  if (owner == cur_ && pr.is_host && pr.frame_off.count(id)) d = (int32_t)((uint32_t)frame_disp_ + pr.frame_off.at(id));
  else d = frame_alloc(s.size, tq_alignment(s));
  local_[id] = d;
  return {M_EBP, d, -1};
}

// ---------------------------------------------------------------------------
// Values.

void Fast::conv(const TqRecord& r, const Ty& to) {
  E& v = stack_.back();
  const Ty from = v.t;
  if (from == to) {
    v.t = to;
    v.lit = false;
    return;
  }
  if (int8(from) || int8(to)) {
    int8_conv(r, to);
    return;
  }
  if (cpx(from) || cpx(to)) {
    cpx_conv(r, to);
    return;
  }
  need(r, from);
  need(r, to);
  if (from.k == Ty::UINT && from.size == 4 && to.k == Ty::FLT && v.k != L_CONST) {
    // Zero-extended to 64 bits, which the x87 unit converts exactly; then
    // rounded once to the REAL.
    to_reg(stack_.size() - 1);
    int32_t tmp = fp_tmp();
    emit(TQT_st32_ebp, {tmp});
    emit(TQT_sti32_ebp, {tmp + 4}, {0});
    emit(TQT_fildq_ebp, {tmp});
    emit(to.size == 4 ? TQT_fstps_ebp : TQT_fstpl_ebp, {tmp});
    stack_.back().k = L_SLOT;
    free_xmm0();
    load_from(slot_mem(tmp), to);
    stack_.back().k = L_REG;
    stack_.back().t = to;
    stack_.back().lit = false;
    return;
  }
  if (v.k == L_CONST && v.sym < 0 && !from.addr() && !to.addr()) {
    // A constant is converted here, as LLVM folds it.
    uint64_t b = v.bits, out = 0;
    if (from.integer() && to.integer()) {
      out = extend_bits(to, extend_bits(from, b));
    } else if (from.integer() && to.k == Ty::FLT) {
      int64_t iv = (int64_t)extend_bits(from, b);
      if (to.size == 4) {
        float f = (float)iv;
        uint32_t u;
        memcpy(&u, &f, 4);
        out = u;
      } else {
        double d = (double)iv;
        memcpy(&out, &d, 8);
      }
    } else if (from.k == Ty::FLT && to.integer()) {
      double d;
      if (from.size == 4) {
        float f;
        uint32_t u = (uint32_t)b;
        memcpy(&f, &u, 4);
        d = f;
      } else {
        memcpy(&d, &b, 8);
      }
      int32_t iv = d >= -2147483648.0 && d < 2147483648.0 ? (int32_t)d : INT32_MIN;
      out = extend_bits(to, (uint64_t)(int64_t)iv);
    } else {
      if (from.size == 4) {
        float f;
        uint32_t u = (uint32_t)b;
        memcpy(&f, &u, 4);
        double d = f;
        memcpy(&out, &d, 8);
      } else {
        double d;
        memcpy(&d, &b, 8);
        float f = (float)d;
        uint32_t u;
        memcpy(&u, &f, 4);
        out = u;
      }
    }
    v.bits = out;
    v.t = to;
    v.lit = false;
    return;
  }
  if (from.gpr() && to.gpr()) {
    if (v.k == L_CONST || v.k == L_FADDR) {
      if (to.integer() && to.size < 4) {
        to_reg(stack_.size() - 1);
        extend(to);
      } else if (v.k == L_CONST && v.sym < 0) {
        v.bits = extend_bits(to, v.bits);
      }
    } else {
      to_reg(stack_.size() - 1);
      if (to.integer() && to.size < 4) extend(to);
    }
    stack_.back().t = to;
    stack_.back().lit = false;
    return;
  }
  to_reg(stack_.size() - 1);
  if (from.gpr() && to.xmm()) {
    if (!from.integer()) not_covered(r, "an address to REAL");
    free_xmm0();
    emit(to.size == 4 ? TQT_cvtsi2ss : TQT_cvtsi2sd);
  } else if (from.xmm() && to.gpr()) {
    if (!to.integer()) not_covered(r, "REAL to an address");
    free_eax();
    emit(from.size == 4 ? TQT_cvttss2si : TQT_cvttsd2si);
    extend(to);
  } else {
    emit(from.size == 4 ? TQT_cvtss2sd : TQT_cvtsd2ss);
  }
  stack_.back().t = to;
  stack_.back().lit = false;
}

// Conversions to and from INTEGER*8, as the LLVM path makes them: an
// integer is extended by its signedness, a REAL truncated toward zero by
// the x87 unit (which gives the most negative value for what is out of
// range or NaN), an INTEGER*8 to REAL rounded once from its exact value,
// to a shorter integer its low bytes.
void Fast::int8_conv(const TqRecord& r, const Ty& to) {
  size_t d = stack_.size() - 1;
  E& v = stack_.back();
  const Ty from = v.t;
  if (int8(from) && int8(to)) {
    v.t = to;
    v.lit = false;
    return;
  }
  if (int8(to)) {
    Mem dst = slot_mem(slot(d));
    if (from.gpr() && from.integer()) {
      to_reg(d);
      emit_mem(TQT_st32_abs, dst);
      if (from.k == Ty::INT) {
        spill_reg2();
        emit(TQT_cdq);
        emit_mem(TQT_st32d_abs, dst.at(4));
      } else {
        emit_mem(TQT_sti32_abs, dst.at(4), {0});
      }
    } else if (from.xmm()) {
      Mem src;
      if (v.k == L_SLOT) {
        src = where(v, d);
      } else if (v.k == L_CONST) {
        std::string bytes;
        for (uint32_t i = 0; i < from.size; ++i) bytes.push_back((char)(v.bits >> (8 * i)));
        src = rodata(bytes, from.size);
      } else {
        to_reg(d);
        src = slot_mem(fp_tmp());
        store_to(src, from);
      }
      emit_mem(from.size == 4 ? TQT_flds_abs : TQT_fldl_abs, src);
      if (!cw_made_) {
        cw_ = frame_alloc(4, 4);
        cw_made_ = true;
      }
      // The control word with rounding toward zero, for the one store.
      free_eax();
      emit(TQT_fnstcw_ebp, {cw_});
      emit(TQT_ld16z_ebp, {cw_});
      emit(TQT_or_ri, {0xc00});
      emit(TQT_st16_ebp, {cw_ + 2});
      emit(TQT_fldcw_ebp, {cw_ + 2});
      emit_mem(TQT_fistpq_abs, dst);
      emit(TQT_fldcw_ebp, {cw_});
    } else {
      not_covered(r, "this conversion to INTEGER*8");
    }
    stack_[d] = E::in_slot(to);
    return;
  }
  // From INTEGER*8.
  Mem src = cmem(d);
  if (to.gpr() && to.integer()) {
    free_eax();
    emit_mem(TQT_ld32_abs, src);
    stack_[d].k = L_REG;
    stack_[d].var = false;
    stack_[d].t = to;
    stack_[d].lit = false;
    extend(to);
    return;
  }
  if (to.xmm() && from.k == Ty::INT) {
    emit_mem(TQT_fildq_abs, src);
    emit(to.size == 4 ? TQT_fstps_ebp : TQT_fstpl_ebp, {fp_tmp()});
    stack_[d].k = L_SLOT;
    stack_[d].var = false;
    free_xmm0();
    load_from(slot_mem(fp_tmp()), to);
    stack_[d].k = L_REG;
    stack_[d].t = to;
    stack_[d].lit = false;
    return;
  }
  not_covered(r, "this conversion from INTEGER*8");
}

// +, -, *, /, MOD, IAND, IOR, IEOR of two INTEGER*8 values and - and NOT of one,
// from memory into the slot of the result: the low words through EAX, the
// high words (with the carry) through ECX; a product is the full product
// of the low words (MUL, into EDX:EAX) plus the two cross products in the
// high word; a quotient or remainder comes from the C compiler's run time.
void Fast::int8_arith(const TqRecord& r) {
  int op = r.opcode;
  bool one = op == ZC_OP_NEG || op == ZC_OP_COM;
  size_t da = stack_.size() - (one ? 1 : 2);
  Ty t = stack_[da].t;
  spill_reg();
  Mem a = cmem(da), b = one ? a : cmem(da + 1), d = slot_mem(slot(da));
  auto store0 = [&] {
    emit_mem(TQT_sti32_abs, d, {0});
    emit_mem(TQT_sti32_abs, d.at(4), {0});
  };
  if (op == ZC_OP_DIV || op == ZC_OP_MOD) {
    // As the LLVM path divides: by 0 the result is 0; a signed division by
    // -1 negates (wrapping) and its remainder is 0; else the division
    // routine of the C compiler's run time.
    bool sg = t.k == Ty::INT, rem = op == ZC_OP_MOD;
    int64_t zero = next_internal_--, end = next_internal_--;
    emit_mem(TQT_ld32_abs, b);
    emit_mem(TQT_ld32c_abs, b.at(4));
    emit(TQT_or_rr);
    jump(TQT_je, zero);
    if (sg) {
      int64_t divide = next_internal_--;
      emit_mem(TQT_ld32_abs, b);
      emit_mem(TQT_andm_abs, b.at(4));
      emit(TQT_cmp_ri, {-1});
      jump(TQT_jne, divide);
      if (rem) {
        store0();
      } else {
        emit_mem(TQT_ld32_abs, a);
        emit_mem(TQT_ld32c_abs, a.at(4));
        emit(TQT_neg);
        emit(TQT_adc_c0);
        emit(TQT_neg_c);
        emit_mem(TQT_st32_abs, d);
        emit_mem(TQT_st32c_abs, d.at(4));
      }
      jump(TQT_jmp, end);
      place(divide);
    }
    out_args(16);
    copy_x1({M_ESP, 0, -1}, a, 8);
    copy_x1({M_ESP, 8, -1}, b, 8);
    call_sym(extern_sym(sg ? (rem ? "__moddi3" : "__divdi3") : (rem ? "__umoddi3" : "__udivdi3")));
    emit_mem(TQT_st32_abs, d);
    emit_mem(TQT_st32d_abs, d.at(4));
    jump(TQT_jmp, end);
    place(zero);
    store0();
    place(end);
  } else if (op == ZC_OP_MPY) {
    emit_mem(TQT_ld32_abs, a.at(4));
    emit_mem(TQT_imulm_abs, b);
    emit(TQT_mov_ecx_eax);
    emit_mem(TQT_ld32_abs, a);
    emit_mem(TQT_imulm_abs, b.at(4));
    emit(TQT_add_ce);
    emit_mem(TQT_ld32_abs, a);
    emit_mem(TQT_mulm_abs, b);
    emit(TQT_add_dc);
    emit(TQT_mov_ecx_edx);
  } else {
    emit_mem(TQT_ld32_abs, a);
    emit_mem(TQT_ld32c_abs, a.at(4));
    switch (op) {
      case ZC_OP_ADD: emit_mem(TQT_addm_abs, b); emit_mem(TQT_adcmc_abs, b.at(4)); break;
      case ZC_OP_SUB: emit_mem(TQT_subm_abs, b); emit_mem(TQT_sbbmc_abs, b.at(4)); break;
      case ZC_OP_ANDI: emit_mem(TQT_andm_abs, b); emit_mem(TQT_andmc_abs, b.at(4)); break;
      case ZC_OP_ORI: emit_mem(TQT_orm_abs, b); emit_mem(TQT_ormc_abs, b.at(4)); break;
      case ZC_OP_XORI: emit_mem(TQT_xorm_abs, b); emit_mem(TQT_xormc_abs, b.at(4)); break;
      case ZC_OP_NEG: emit(TQT_neg); emit(TQT_adc_c0); emit(TQT_neg_c); break;
      case ZC_OP_COM: emit(TQT_not); emit(TQT_not_c); break;
      default: not_covered(r, "this operation on INTEGER*8");
    }
  }
  if (op != ZC_OP_DIV && op != ZC_OP_MOD) {
    emit_mem(TQT_st32_abs, d);
    emit_mem(TQT_st32c_abs, d.at(4));
  }
  stack_.resize(da);
  stack_.push_back(E::in_slot(t));
}

// a - b of two INTEGER*8 values, in memory, through EAX (low words) and
// ECX (high words with the borrow): equal when both are zero; the order
// from the flags of the high subtraction.  > and <= subtract the other way.
void Fast::int8_compare(const TqRecord& r) {
  int op = r.opcode;
  size_t da = stack_.size() - 2;
  bool s = stack_.back().t.k == Ty::INT;
  bool swap = op == ZC_OP_GRT || op == ZC_OP_LEQ;
  spill_reg();
  Mem a = cmem(swap ? da + 1 : da), b = cmem(swap ? da : da + 1);
  emit_mem(TQT_ld32_abs, a);
  emit_mem(TQT_ld32c_abs, a.at(4));
  emit_mem(TQT_subm_abs, b);
  emit_mem(TQT_sbbmc_abs, b.at(4));
  int set;
  switch (op) {
    case ZC_OP_EQU: emit(TQT_or_rr); set = TQT_sete; break;
    case ZC_OP_NEQ: emit(TQT_or_rr); set = TQT_setne; break;
    case ZC_OP_LES: case ZC_OP_GRT: set = s ? TQT_setl : TQT_setb; break;
    case ZC_OP_GEQ: case ZC_OP_LEQ: set = s ? TQT_setge : TQT_setae; break;
    default: not_covered(r, "this comparison of INTEGER*8");
  }
  emit(set);
  stack_.resize(da);
  push_reg({Ty::INT, 4});
}

bool addr_int(const Ty& a, const Ty& b) {
  auto addr = [](const Ty& t) { return t.k == Ty::ADDR || t.k == Ty::AGGR; };
  return (addr(a) && b.integer() && b.size == 4) || (a.integer() && a.size == 4 && b.k == Ty::ADDR) ||
         (addr(a) && b.k == Ty::ADDR);
}

// a + b * size (or a - b): an address and an integer, the integer on top.
void Fast::ixa(const TqRecord& r, uint32_t size, bool negate) {
  E& idx = stack_.back();
  E& a = stack_[stack_.size() - 2];
  if (idx.k == L_CONST && idx.sym < 0 && a.free()) {
    // Wrapping, as the machine's addition does.
    int32_t n = (int32_t)((uint32_t)idx.bits * size);
    if (negate) n = (int32_t)(0u - (uint32_t)n);
    E na = a;
    na.bits = (uint64_t)(uint32_t)((uint32_t)a.bits + (uint32_t)n);
    na.t = {Ty::ADDR, 4};
    na.lit = false;
    stack_.pop_back();
    stack_.back() = na;
    return;
  }
  if (idx.k == L_CONST && idx.sym < 0) {
    int32_t n = (int32_t)((uint32_t)idx.bits * size);
    if (negate) n = (int32_t)(0u - (uint32_t)n);
    stack_.pop_back();
    E& b = stack_.back();
    if (b.k == L_HOME) {
      b.off = (int32_t)((uint32_t)b.off + (uint32_t)n);
    } else {
      to_reg(stack_.size() - 1);
      add_imm(n);
    }
    stack_.back().t = {Ty::ADDR, 4};
    stack_.back().lit = false;
    return;
  }
  size_t di = stack_.size() - 1, db = di - 1;
  if (idx.k == L_CONST || idx.k == L_CC || idx.k == L_FADDR) to_reg(di);
  if (stack_[db].k == L_CC) not_covered(r, "IXA of a comparison");
  int sc = negate ? -1 : scale_code(size);
  if (sc < 0) {
    // The index times its size (negated) into EAX, then added as it is.
    if (stack_[db].k == L_REG) free_eax();
    to_reg(di);
    mul_imm((int32_t)size);
    if (negate) emit(TQT_neg);
    sc = 0;
  }
  // The sum goes into EAX: a value there other than these two moves to EDX
  // first (which may put either of them into its slot).
  int holder = reg_holder(false);
  if (holder >= 0 && (size_t)holder != di && (size_t)holder != db) free_eax();
  const E b = stack_[db], x = stack_[di];
  const uint32_t scale = 1u << sc;
  uint32_t disp = 0;
  int sym = -1, bk = 0, ik = -1;
  // The index first: an addition just before (to the index in EAX) joins
  // the displacement.
  switch (x.k) {
    case L_REG: {
      ik = LI_EAX;
      int32_t k;
      if (take_add(&k)) disp = (uint32_t)k * scale;
      break;
    }
    case L_REG2: ik = LI_EDX; break;
    case L_HOME: ik = LI_EBX + x.home; disp = (uint32_t)x.off * scale; break;
    case L_SLOT: break;
    default: not_covered(r, "an index without a register");
  }
  switch (b.k) {
    case L_CONST: bk = LB_ABS; disp += (uint32_t)b.bits; sym = b.sym; break;
    case L_FADDR: bk = LB_EBP; disp += (uint32_t)b.bits; break;
    case L_REG: bk = LB_EAX; break;
    case L_REG2: bk = LB_EDX; break;
    case L_HOME: bk = LB_EBX + b.home; disp += (uint32_t)b.off; break;
    case L_SLOT: bk = LB_ECX; emit_mem(TQT_ld32c_abs, where(b, db)); break;
    default: not_covered(r, "an address without a register");
  }
  if (ik < 0) {
    // The index from memory: into ECX, or into EAX (free: neither value
    // is there) when the base took ECX.
    if (bk == LB_ECX) {
      emit_mem(TQT_ld32_abs, where(x, di));
      ik = LI_EAX;
    } else {
      emit_mem(TQT_ld32c_abs, where(x, di));
      ik = LI_ECX;
    }
  }
  size_t nrel = elf.rels.size();
  uint32_t at = here();
  emit(lx(bk, ik, sc), {(int32_t)disp, sym});
  last_lx_ = {at, here(), bk, ik, sc, disp, sym, nrel};
  stack_.pop_back();
  stack_.pop_back();
  push_reg({Ty::ADDR, 4});
}

void Fast::binary(const TqRecord& r) {
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  int op = r.opcode;
  E& a0 = stack_[stack_.size() - 2];
  E& b0 = stack_.back();
  if (op == ZC_OP_ADDA || op == ZC_OP_SUBA) {
    if (!a0.t.addr()) {
      if (op == ZC_OP_ADDA && b0.t.addr()) {
        if (b0.k == L_SLOT || a0.k == L_SLOT) flush();
        std::swap(stack_[stack_.size() - 2], stack_.back());
        if (stack_.back().k == L_SLOT && stack_[stack_.size() - 2].k == L_SLOT) {
          // Both in slots: swap the slots' contents.
          not_covered(r, "ADDA of an integer and an address in slots");
        }
      } else if (a0.t.integer() && a0.t.size == 4) {
        a0.t = {Ty::ADDR, 4};
      } else {
        not_covered(r, "ADDA of this type");
      }
    }
    E& b = stack_.back();
    if (!b.t.integer() || b.t.size > 4) not_covered(r, "ADDA of these bytes");
    ixa(r, 1, op == ZC_OP_SUBA);
    return;
  }
  bool aa = a0.t.addr(), ba = b0.t.addr();
  if (aa || ba) {
    if (op == ZC_OP_SUB && aa && ba) {
      a0.t = {Ty::INT, 4};
      b0.t = {Ty::INT, 4};
    } else if ((op == ZC_OP_ADD || op == ZC_OP_SUB) && aa && b0.t.integer() && b0.t.size <= 4) {
      ixa(r, 1, op == ZC_OP_SUB);
      return;
    } else if (op == ZC_OP_ADD && ba && a0.t.integer() && a0.t.size <= 4) {
      if (a0.free() && b0.free()) {
        std::swap(a0, b0);
        ixa(r, 1, false);
        return;
      }
      // integer + address: the same bits as address + integer.
      a0.t = {Ty::INT, 4};
      b0.t = {Ty::INT, 4};
      binary(r);
      stack_.back().t = {Ty::ADDR, 4};
      return;
    } else if (op == ZC_OP_ANDI || op == ZC_OP_ORI || op == ZC_OP_XORI) {
      if (aa) a0.t = {Ty::INT, 4};
      if (ba) b0.t = {Ty::INT, 4};
    } else {
      not_covered(r, "this operation on addresses");
    }
  }
  bool shift = op == ZC_OP_SLA || op == ZC_OP_SRA || op == ZC_OP_SLL || op == ZC_OP_SRL;
  if (!shift && a0.t != b0.t) {
    E& a = stack_[stack_.size() - 2];
    if (b0.lit && !a.lit) conv(r, a.t);
    else if (a.lit && !b0.lit) conv_below(r, b0.t);
    else if (a.lit && b0.lit) conv(r, a.t);
    else not_covered(r, "a type mismatch");
  }
  if (cpx(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t && !shift) {
    cpx_binary(r);
    return;
  }
  if (int8(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t && !shift) {
    int8_arith(r);
    return;
  }
  E a = stack_[stack_.size() - 2];
  E b = stack_.back();
  need(r, a.t);
  need(r, b.t);
  const Ty t = a.t;
  size_t da = stack_.size() - 2;
  if (shift) {
    if (!a.t.integer() || !b.t.integer() || a.t.size > 4 || b.t.size > 4) not_covered(r, "this shift");
  }
  if (t.gpr()) {
    bool s = t.k == Ty::INT;
    bool bconst = b.k == L_CONST && b.sym < 0;
    const int hop = hop_of(op);
    if (bconst && a.k == L_CONST && a.sym < 0 && t.integer() && t.size == 4 && hop >= 0 && hop != HOP_CMP) {
      // Two constants (an index made of constants): the value, wrapping.
      uint32_t x = (uint32_t)a.bits, y = (uint32_t)b.bits, v = 0;
      switch (hop) {
        case HOP_ADD: v = x + y; break;
        case HOP_SUB: v = x - y; break;
        case HOP_MUL: v = x * y; break;
        case HOP_AND: v = x & y; break;
        case HOP_OR: v = x | y; break;
        case HOP_XOR: v = x ^ y; break;
      }
      stack_.resize(da);
      push_const(t, extend_bits(t, v));
      return;
    }
    if (bconst && a.k == L_HOME && (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY)) {
      // A home plus a constant stays in the home; a home times a constant
      // (h + o) * k is h * k + o * k, one instruction.
      uint32_t k = (uint32_t)b.bits;
      stack_.pop_back();
      E& e = stack_.back();
      if (op != ZC_OP_MPY || k == 1) {
        if (op != ZC_OP_MPY) e.off = (int32_t)((uint32_t)e.off + (op == ZC_OP_ADD ? k : 0u - k));
      } else {
        free_eax();
        uint32_t ko = (uint32_t)e.off * k;
        if (int sc = scale_code(k); sc >= 0) {
          emit(lx(LB_ABS, LI_EBX + e.home, sc), {(int32_t)ko});
        } else {
          emit(TQT_imul_imm_ebx + e.home, {(int32_t)k});
          add_imm((int32_t)ko);
        }
        e.k = L_REG;
      }
      e.t = t;
      e.lit = e.soft = false;
      return;
    }
    if (hop >= 0 && b.k == L_HOME && (b.off == 0 || hop <= HOP_SUB)) {
      // EAX op the home (the offset of a sum or difference after it).
      stack_.pop_back();
      to_reg(da);
      emit(TQT_add_eax_ebx + 3 * hop + b.home);
      if (b.off) add_imm(hop == HOP_ADD ? b.off : (int32_t)(0u - (uint32_t)b.off));
    } else if (hop >= 0 && a.k == L_HOME && b.k == L_REG &&
               (a.off == 0 || hop <= HOP_SUB)) {
      // b in EAX, a in its home: b op a, or for a - b, -b + a.
      stack_.pop_back();
      E& e = stack_.back();
      if (hop == HOP_SUB) {
        emit(TQT_neg);
        emit(TQT_add_eax_ebx + e.home);
      } else {
        emit(TQT_add_eax_ebx + 3 * hop + e.home);
      }
      if (a.off) add_imm(a.off);
      e.k = L_REG;
    } else if (hop >= 0 && b.k == L_SLOT) {
      // b in memory: the operation takes it from there.
      stack_.pop_back();
      Mem m = where(b, da + 1);
      to_reg(da);
      emit_mem(kMemOp[hop], m);
    } else if (bconst && (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY || op == ZC_OP_ANDI ||
                   op == ZC_OP_ORI || op == ZC_OP_XORI)) {
      stack_.pop_back();
      to_reg(da);
      int32_t k = (int32_t)(uint32_t)b.bits;
      if (op == ZC_OP_ADD || op == ZC_OP_SUB) {
        add_imm(op == ZC_OP_ADD ? k : (int32_t)(0u - (uint32_t)k));
      } else if (op == ZC_OP_MPY) {
        mul_imm(k);
      } else {
        int tp = op == ZC_OP_MPY ? TQT_imul_ri : op == ZC_OP_ANDI ? TQT_and_ri : op == ZC_OP_ORI ? TQT_or_ri
                 : TQT_xor_ri;
        emit(tp, {k});
      }
    } else if (bconst && s && (op == ZC_OP_DIV || op == ZC_OP_MOD) && (int32_t)(uint32_t)b.bits != 0 &&
               (int32_t)(uint32_t)b.bits != -1) {
      // A divisor that is neither 0 nor -1 needs no test (a DO loop's step).
      stack_.pop_back();
      to_reg(da);
      if ((int32_t)(uint32_t)b.bits == 1) {
        if (op == ZC_OP_MOD) emit(TQT_xor_eax);
      } else {
        spill_reg2();
        emit(TQT_movi_ecx, {(int32_t)(uint32_t)b.bits});
        emit(op == ZC_OP_DIV ? TQT_sdivk : TQT_sremk);
      }
    } else if (b.k == L_REG && a.k == L_REG2 &&
               (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY || op == ZC_OP_ANDI || op == ZC_OP_ORI ||
                op == ZC_OP_XORI)) {
      stack_.pop_back();
      stack_.back().k = L_REG;
      int tp = op == ZC_OP_ADD ? TQT_add_rd : op == ZC_OP_SUB ? TQT_sub_dr : op == ZC_OP_MPY ? TQT_imul_rd
               : op == ZC_OP_ANDI ? TQT_and_rd : op == ZC_OP_ORI ? TQT_or_rd : TQT_xor_rd;
      emit(tp);
    } else if (b.k == L_REG && a.k == L_SLOT &&
               (op == ZC_OP_ADD || op == ZC_OP_MPY || op == ZC_OP_ANDI || op == ZC_OP_ORI || op == ZC_OP_XORI)) {
      // b in EAX, a in memory: the operation takes a from there.
      Mem m = where(a, da);
      stack_.pop_back();
      stack_.back().k = L_REG;
      stack_.back().var = false;
      int tp = op == ZC_OP_ADD ? TQT_addm_abs : op == ZC_OP_MPY ? TQT_imulm_abs : op == ZC_OP_ANDI ? TQT_andm_abs
               : op == ZC_OP_ORI ? TQT_orm_abs : TQT_xorm_abs;
      emit_mem(tp, m);
    } else {
      if (b.k == L_REG || b.k == L_CC) {
        if (b.k == L_CC) cc_to_reg(stack_.back());
        emit(TQT_mov_ecx_eax);
        stack_.pop_back();
        load_reg(stack_.back(), da);
        stack_.back().k = L_REG;
      } else {
        stack_.pop_back();
        load_ecx(b, da + 1);
        to_reg(da);
      }
      switch (op) {
        case ZC_OP_ADD: emit(TQT_add_rr); break;
        case ZC_OP_SUB: emit(TQT_sub_rr); break;
        case ZC_OP_MPY: emit(TQT_imul_rr); break;
        case ZC_OP_DIV: spill_reg2(); emit(s ? TQT_sdiv : TQT_udiv); break;
        case ZC_OP_MOD: spill_reg2(); emit(s ? TQT_srem : TQT_urem); break;
        case ZC_OP_ANDI: emit(TQT_and_rr); break;
        case ZC_OP_ORI: emit(TQT_or_rr); break;
        case ZC_OP_XORI: emit(TQT_xor_rr); break;
        case ZC_OP_SLA: case ZC_OP_SLL: case ZC_OP_SRL: case ZC_OP_SRA: {
          uint32_t w = t.size * 8;
          if (op == ZC_OP_SRL && t.size < 4) {
            if (t.size == 1) emit(TQT_zx8);
            else emit(TQT_zx16);
          }
          if (op == ZC_OP_SRA) emit(TQT_sar, {(int32_t)w}, {(int32_t)w - 1});
          else emit(op == ZC_OP_SRL ? TQT_shr : TQT_shl, {(int32_t)w});
          break;
        }
        default: not_covered(r, "this integer operation");
      }
    }
    // The result is in EAX: an operand's variable (a, loaded from memory)
    // is no longer where it is.
    extend(t);
    stack_.back().t = t;
    stack_.back().var = false;
    stack_.back().lit = false;
    stack_.back().soft = false;
    return;
  }
  // REAL*4 and REAL*8.
  if (op == ZC_OP_MOD) {
    libm_call(t.size == 4 ? "fmodf" : "fmod", 2, t);
    return;
  }
  if (op != ZC_OP_ADD && op != ZC_OP_SUB && op != ZC_OP_MPY && op != ZC_OP_DIV) not_covered(r, "this REAL operation");
  bool f = t.size == 4;
  if (b.k == L_REG2) {
    to_reg(da + 1);
    a = stack_[da];
    b = stack_.back();
  }
  if (b.k == L_REG && a.k == L_REG2) {
    stack_.pop_back();
    stack_.back().k = L_REG;
    int tp = op == ZC_OP_ADD ? (f ? TQT_addss_r2 : TQT_addsd_r2) : op == ZC_OP_MPY ? (f ? TQT_mulss_r2 : TQT_mulsd_r2)
             : op == ZC_OP_SUB ? (f ? TQT_subss_2r : TQT_subsd_2r) : (f ? TQT_divss_2r : TQT_divsd_2r);
    emit(tp);
    stack_.back().t = t;
    stack_.back().lit = false;
    stack_.back().soft = false;
    return;
  }
  if (b.k == L_REG && (op == ZC_OP_ADD || op == ZC_OP_MPY) && a.k != L_REG) {
    // b in XMM0 and a in memory or a constant: b op a, the same value.
    Mem m;
    if (a.k == L_CONST) {
      std::string bytes;
      for (uint32_t i = 0; i < t.size; ++i) bytes.push_back((char)(a.bits >> (8 * i)));
      m = rodata(bytes, t.size);
    } else {
      m = where(a, da);
    }
    stack_.pop_back();
    stack_.back().k = L_REG;
    stack_.back().var = false;
    int k = op == ZC_OP_ADD ? 0 : 2;
    static const int ss[4] = {TQT_addss_abs, TQT_subss_abs, TQT_mulss_abs, TQT_divss_abs};
    static const int sd[4] = {TQT_addsd_abs, TQT_subsd_abs, TQT_mulsd_abs, TQT_divsd_abs};
    emit_mem(f ? ss[k] : sd[k], m);
  } else if (b.k == L_REG) {
    emit(TQT_movaps_10);
    stack_.pop_back();
    load_reg(stack_.back(), da);
    stack_.back().k = L_REG;
    int base = f ? TQT_addss_rr : TQT_addsd_rr;
    int k = op == ZC_OP_ADD ? 0 : op == ZC_OP_SUB ? 1 : op == ZC_OP_MPY ? 2 : 3;
    emit(base + k);
  } else {
    stack_.pop_back();
    to_reg(da);
    Mem m;
    if (b.k == L_CONST) {
      std::string bytes;
      for (uint32_t i = 0; i < t.size; ++i) bytes.push_back((char)(b.bits >> (8 * i)));
      m = rodata(bytes, t.size);
    } else {
      m = where(b, da + 1);
    }
    int k = op == ZC_OP_ADD ? 0 : op == ZC_OP_SUB ? 1 : op == ZC_OP_MPY ? 2 : 3;
    static const int ss[4] = {TQT_addss_abs, TQT_subss_abs, TQT_mulss_abs, TQT_divss_abs};
    static const int sd[4] = {TQT_addsd_abs, TQT_subsd_abs, TQT_mulsd_abs, TQT_divsd_abs};
    emit_mem(f ? ss[k] : sd[k], m);
  }
  stack_.back().t = t;
  stack_.back().var = false;
  stack_.back().lit = false;
  stack_.back().soft = false;
}

void Fast::cpx_binary(const TqRecord& r) {
  int op = r.opcode;
  size_t db = stack_.size() - 1, da = db - 1;
  const Ty t = stack_[da].t;
  bool f = t.size == 8;
  int32_t h = (int32_t)t.size / 2;
  if (op != ZC_OP_ADD && op != ZC_OP_SUB && op != ZC_OP_MPY && op != ZC_OP_DIV)
    not_covered(r, "this COMPLEX operation");
  spill_cls(true);
  // A result that the next record stores into a variable goes there
  // directly (the values below are taken out of their variables first).
  bool into_var = false;
  if ((op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY) && next_ && next_->opcode == ZC_OP_STR &&
      next_->v[0] < st_.symbols.size() && st_.symbols[next_->v[0]].id != 0 &&
      st_.symbols[next_->v[0]].dt != ZC_DT_FUNC) {
    Ty vt;
    const TqSymbol& vs = st_.symbols[next_->v[0]];
    into_var = ty_of(vs.dt, vs.size, &vt) && vt == t;
    if (into_var) unvar_below(da);
  }
  Mem a = cmem(da), b = cmem(db);
  Mem ar = a, ai = a.at(h), br = b, bi = b.at(h);
  if (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY) {
    // The real part in XMM0 and the imaginary part in XMM1 (XMM2 for a
    // product's second term), both read before the result is stored into
    // the slot of the first operand, which may hold that operand.
    if (op == ZC_OP_MPY) {
      ldf(ar, f);
      emit_mem(f ? TQT_mulss_abs : TQT_mulsd_abs, br);
      emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, ai);
      emit_mem(f ? TQT_mulss1_abs : TQT_mulsd1_abs, bi);
      emit(f ? TQT_subss_rr : TQT_subsd_rr);
      emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, ar);
      emit_mem(f ? TQT_mulss1_abs : TQT_mulsd1_abs, bi);
      emit_mem(f ? TQT_ldss2_abs : TQT_ldsd2_abs, ai);
      emit_mem(f ? TQT_mulss2_abs : TQT_mulsd2_abs, br);
      emit(f ? TQT_addss_12 : TQT_addsd_12);
    } else {
      bool add = op == ZC_OP_ADD;
      ldf(ar, f);
      emit_mem(add ? (f ? TQT_addss_abs : TQT_addsd_abs) : (f ? TQT_subss_abs : TQT_subsd_abs), br);
      emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, ai);
      emit_mem(add ? (f ? TQT_addss1_abs : TQT_addsd1_abs) : (f ? TQT_subss1_abs : TQT_subsd1_abs), bi);
    }
    Mem d = into_var ? addr_of(*next_, next_->v[0]) : slot_mem(slot(da));
    stf(d, f);
    emit_mem(f ? TQT_stss1_abs : TQT_stsd1_abs, d.at(h));
    stack_.pop_back();
    if (into_var) {
      stack_.pop_back();
      skip_next_ = true;
      return;
    }
    stack_[da] = E::in_slot(t);
    return;
  } else {
    // Smith's method: the larger part of the divisor scales the other.
    std::string mask;
    for (int i = 0; i < (f ? 4 : 2); ++i) {
      std::string m(h, '\xff');
      m[h - 1] = '\x7f';
      mask += m;
    }
    Mem mk = rodata(mask, 16);
    ldf(br, f);
    emit_mem(TQT_andps_abs, mk);
    emit(TQT_movaps_10);
    ldf(bi, f);
    emit_mem(TQT_andps_abs, mk);
    // |br| >= |bi| (false when unordered): XMM1 against XMM0.
    emit(f ? TQT_ucomiss_r : TQT_ucomisd_r);
    int64_t other = next_internal_--, done = next_internal_--;
    jump(TQT_jb, other);
    fop(csx(4), bi, 3, br, f);
    fop(csx(5), bi, 2, csx(4), f);
    fop(csx(6), br, 0, csx(5), f);
    fop(csx(5), ai, 2, csx(4), f);
    fop(csx(5), ar, 0, csx(5), f);
    fop(csx(0), csx(5), 3, csx(6), f);
    fop(csx(5), ar, 2, csx(4), f);
    fop(csx(5), ai, 1, csx(5), f);
    fop(csx(1), csx(5), 3, csx(6), f);
    jump(TQT_jmp, done);
    place(other);
    fop(csx(4), br, 3, bi, f);
    fop(csx(5), br, 2, csx(4), f);
    fop(csx(6), bi, 0, csx(5), f);
    fop(csx(5), ar, 2, csx(4), f);
    fop(csx(5), csx(5), 0, ai, f);
    fop(csx(0), csx(5), 3, csx(6), f);
    fop(csx(5), ai, 2, csx(4), f);
    fop(csx(5), csx(5), 1, ar, f);
    fop(csx(1), csx(5), 3, csx(6), f);
    place(done);
  }
  stack_.pop_back();
  set_cpx(da, t, csx(0), csx(1));
}

void Fast::cpx_compare(const TqRecord& r) {
  size_t db = stack_.size() - 1, da = db - 1;
  const Ty t = stack_[da].t;
  bool f = t.size == 8;
  int32_t h = (int32_t)t.size / 2;
  spill_reg();
  Mem a = cmem(da), b = cmem(db);
  for (int p = 0; p < 2; ++p) {
    ldf(a.at(p * h), f);
    emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, b.at(p * h));
    emit(f ? TQT_ucomiss : TQT_ucomisd);
    emit(TQT_set_oeq);
    if (p == 0) emit(TQT_mov_edx_eax);
  }
  emit(TQT_and_rd);
  if (r.opcode == ZC_OP_NEQ) emit(TQT_xor_ri, {1});
  stack_.pop_back();
  stack_.pop_back();
  push_reg({Ty::INT, 4});
}

void Fast::cpx_conv(const TqRecord& r, const Ty& to) {
  size_t d = stack_.size() - 1;
  E& v = stack_.back();
  const Ty from = v.t;
  if (cpx(from) && cpx(to)) {
    spill_cls(true);
    bool ff = from.size == 8, tf = to.size == 8;
    Mem m = cmem(d);
    for (int p = 0; p < 2; ++p) {
      ldf(m.at(p * (int32_t)from.size / 2), ff);
      emit(ff ? TQT_cvtss2sd : TQT_cvtsd2ss);
      stf(csx(p), tf);
    }
    set_cpx(d, to, csx(0), csx(1));
    return;
  }
  if (cpx(from)) {
    // The real part, read where the value is.
    if (!(to.integer() || to.k == Ty::FLT)) not_covered(r, "COMPLEX to this type");
    stack_.back() = E::in_var({Ty::FLT, from.size / 2}, cmem(d));
    conv(r, to);
    return;
  }
  if (!cpx(to) || !(from.integer() || from.k == Ty::FLT)) not_covered(r, "this conversion to COMPLEX");
  Ty pt{Ty::FLT, to.size / 2};
  conv(r, pt);
  to_reg(d);
  // The parts straight into the entry's slot, each by one store of its
  // size (so that the loads of the parts that follow are forwarded from
  // the stores): the real part from XMM0, +0 from XMM1.
  bool f = pt.size == 4;
  Mem at = slot_mem(slot(d));
  stf(at, f);
  emit(TQT_xorps_11);
  emit_mem(f ? TQT_stss1_abs : TQT_stsd1_abs, at.at((int32_t)pt.size));
  stack_[d] = E::in_slot(to);
}

void Fast::compare(const TqRecord& r) {
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  int op = r.opcode;
  {
    E& a = stack_[stack_.size() - 2];
    E& b = stack_.back();
    if (a.t != b.t) {
      if (b.lit && !a.lit) conv(r, a.t);
      else if (a.lit) {
        conv_below(r, b.t);
      } else if (a.t.addr() && b.t.addr()) {
      } else if (addr_int(b.t, a.t) && a.t.integer()) {
        b.t = a.t;
      } else if (addr_int(a.t, b.t) && b.t.integer()) {
        a.t = b.t;
      } else {
        not_covered(r, "a type mismatch");
      }
    }
  }
  if (int8(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t) {
    int8_compare(r);
    return;
  }
  if (cpx(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t) {
    if (op != ZC_OP_EQU && op != ZC_OP_NEQ) not_covered(r, "an order of COMPLEX values");
    cpx_compare(r);
    return;
  }
  E a = stack_[stack_.size() - 2];
  E b = stack_.back();
  need(r, a.t);
  need(r, b.t);
  size_t da = stack_.size() - 2;
  const Ty t = a.t;
  if (t.gpr()) {
    bool s = t.k == Ty::INT;
    if (b.k == L_CONST && b.sym < 0 && a.k == L_HOME && a.off == 0) {
      // The home compared where it is; the flags claim EAX as a value in
      // EAX does.
      stack_.pop_back();
      free_eax();
      if ((uint32_t)b.bits == 0) emit(TQT_test_ebx + a.home);
      else emit(TQT_cmp_imm_ebx + a.home, {(int32_t)(uint32_t)b.bits});
    } else if (b.k == L_CONST && b.sym < 0) {
      stack_.pop_back();
      to_reg(da);
      emit(TQT_cmp_ri, {(int32_t)(uint32_t)b.bits});
    } else if (b.k == L_HOME && b.off == 0) {
      stack_.pop_back();
      to_reg(da);
      emit(TQT_add_eax_ebx + 3 * HOP_CMP + b.home);
    } else if (b.k == L_SLOT) {
      stack_.pop_back();
      Mem m = where(b, da + 1);
      to_reg(da);
      emit_mem(TQT_cmpm_abs, m);
    } else if (b.k == L_REG || b.k == L_CC) {
      if (b.k == L_CC) cc_to_reg(stack_.back());
      emit(TQT_mov_ecx_eax);
      stack_.pop_back();
      load_reg(stack_.back(), da);
      emit(TQT_cmp_rr);
    } else {
      stack_.pop_back();
      load_ecx(b, da + 1);
      to_reg(da);
      emit(TQT_cmp_rr);
    }
    int cc = 0;
    switch (op) {
      case ZC_OP_EQU: cc = TQT_je; break;
      case ZC_OP_NEQ: cc = TQT_jne; break;
      case ZC_OP_LES: cc = s ? TQT_jl : TQT_jb; break;
      case ZC_OP_LEQ: cc = s ? TQT_jle : TQT_jbe; break;
      case ZC_OP_GRT: cc = s ? TQT_jg : TQT_ja; break;
      case ZC_OP_GEQ: cc = s ? TQT_jge : TQT_jae; break;
    }
    E& e = stack_.back();
    e.t = {Ty::INT, 4};
    e.k = L_CC;
    e.cc = cc;
    e.lit = e.soft = false;
    return;
  }
  bool f = t.size == 4;
  if (b.k == L_REG2) {
    to_reg(da + 1);
    b = stack_.back();
  }
  // a > b and a >= b compare XMM0 with b where it is; a < b and a <= b
  // are b > a and b >= a (so that an unordered pair is false: CF is set).
  bool swap = op == ZC_OP_LES || op == ZC_OP_LEQ;
  bool in_mem = !swap && (b.k == L_CONST || b.k == L_SLOT);
  Mem bm;
  if (b.k == L_REG) {
    emit(TQT_movaps_10);
    stack_.pop_back();
    load_reg(stack_.back(), da);
  } else {
    stack_.pop_back();
    to_reg(da);
    if (!in_mem) {
      load_x1(b, da + 1);
    } else if (b.k == L_CONST) {
      std::string bytes;
      for (uint32_t i = 0; i < t.size; ++i) bytes.push_back((char)(b.bits >> (8 * i)));
      bm = rodata(bytes, t.size);
    } else {
      bm = where(b, da + 1);
    }
  }
  // XMM0 holds a, XMM1 (or memory) b; the result goes into EAX, or for an
  // order into the flags, which claim EAX.
  stack_.back().t = {Ty::INT, 4};
  stack_.back().k = L_SLOT;
  free_eax();
  if (in_mem) emit_mem(f ? TQT_ucomissm_abs : TQT_ucomisdm_abs, bm);
  else if (swap) emit(f ? TQT_ucomiss_r : TQT_ucomisd_r);
  else emit(f ? TQT_ucomiss : TQT_ucomisd);
  E& e = stack_.back();
  e.t = {Ty::INT, 4};
  e.lit = e.soft = false;
  e.var = false;
  switch (op) {
    case ZC_OP_EQU: emit(TQT_set_oeq); e.k = L_REG; return;
    case ZC_OP_NEQ: emit(TQT_set_une); e.k = L_REG; return;
    case ZC_OP_GRT: case ZC_OP_LES: e.cc = TQT_ja; break;
    default: e.cc = TQT_jae; break;
  }
  e.k = L_CC;
}

void Fast::unary(const TqRecord& r) {
  if (stack_.empty()) not_covered(r, "stack underflow");
  int op = r.opcode;
  E& a = stack_.back();
  Ty t = a.t;
  if (cpx(t)) {
    size_t d = stack_.size() - 1;
    bool f = t.size == 8;
    int32_t h = (int32_t)t.size / 2;
    if (op == ZC_OP_NEG) {
      spill_cls(true);
      std::string mask;
      for (int i = 0; i < (f ? 4 : 2); ++i) {
        std::string m(h, '\0');
        m[h - 1] = '\x80';
        mask += m;
      }
      Mem mk = rodata(mask, 16);
      Mem m = cmem(d);
      for (int p = 0; p < 2; ++p) {
        ldf(m.at(p * h), f);
        emit_mem(TQT_xorps_abs, mk);
        stf(csx(p), f);
      }
      set_cpx(d, t, csx(0), csx(1));
      return;
    }
    if (op == ZC_OP_ABS) {
      // The magnitude without overflow in the squares: hypotf or hypot.
      flush();
      Mem m = slot_mem(slot(d));
      out_args(16);
      copy_x1({M_ESP, 0, -1}, m, (uint32_t)h);
      copy_x1({M_ESP, h, -1}, m.at(h), (uint32_t)h);
      call_sym(extern_sym(f ? "hypotf" : "hypot"));
      emit(f ? TQT_fstps_ebp : TQT_fstpl_ebp, {fp_tmp()});
      stack_.pop_back();
      Ty rt{Ty::FLT, (uint32_t)h};
      load_from(slot_mem(fp_tmp()), rt);
      push_reg(rt);
      return;
    }
    not_covered(r, "this COMPLEX operation");
  }
  if (int8(t)) {
    // Of one INTEGER*8 operand only - and NOT are translated here; ABS,
    // INC and DEC go to the other path.
    if (op != ZC_OP_NEG && op != ZC_OP_COM) not_covered(r, "this operation on INTEGER*8");
    int8_arith(r);
    return;
  }
  need(r, t);
  if (t.addr()) {
    if (op != ZC_OP_INC && op != ZC_OP_DEC) not_covered(r, "this operation on an address");
    push_const({Ty::INT, 4}, r.v[0]);
    ixa(r, 1, op == ZC_OP_DEC);
    return;
  }
  if (a.k == L_HOME && t.integer() && (op == ZC_OP_INC || op == ZC_OP_DEC)) {
    a.off = (int32_t)((uint32_t)a.off + (op == ZC_OP_INC ? r.v[0] : 0u - r.v[0]));
    a.lit = a.soft = false;
    return;
  }
  to_reg(stack_.size() - 1);
  if (t.integer()) {
    switch (op) {
      case ZC_OP_NEG: emit(TQT_neg); break;
      case ZC_OP_ABS:
        if (t.k == Ty::INT) {
          spill_reg2();
          emit(TQT_abs);
        }
        break;
      case ZC_OP_NOT: emit(TQT_xor_ri, {1}); break;
      case ZC_OP_COM: emit(TQT_not); break;
      case ZC_OP_RND: break;
      case ZC_OP_INC: emit(TQT_add_ri, {(int32_t)r.v[0]}); break;
      case ZC_OP_DEC: emit(TQT_sub_ri, {(int32_t)r.v[0]}); break;
      default: not_covered(r, "this integer operation");
    }
    extend(t);
  } else {
    bool f = t.size == 4;
    switch (op) {
      case ZC_OP_NEG: case ZC_OP_ABS: {
        std::string mask;
        for (int i = 0; i < 16 / (int)t.size; ++i) {
          std::string m(t.size, op == ZC_OP_NEG ? '\0' : '\xff');
          m[t.size - 1] = op == ZC_OP_NEG ? '\x80' : '\x7f';
          mask += m;
        }
        emit_mem(op == ZC_OP_NEG ? TQT_xorps_abs : TQT_andps_abs, rodata(mask, 16));
        break;
      }
      case ZC_OP_INC: case ZC_OP_DEC: {
        std::string b;
        if (f) {
          float x = (float)r.v[0];
          b.assign(reinterpret_cast<const char*>(&x), 4);
        } else {
          double x = (double)r.v[0];
          b.assign(reinterpret_cast<const char*>(&x), 8);
        }
        Mem m = rodata(b, t.size);
        if (op == ZC_OP_INC) emit_mem(f ? TQT_addss_abs : TQT_addsd_abs, m);
        else emit_mem(f ? TQT_subss_abs : TQT_subsd_abs, m);
        break;
      }
      default: not_covered(r, "this REAL operation");
    }
  }
  stack_.back().t = t;
  stack_.back().lit = false;
  stack_.back().soft = false;
}

// Control reaches label n from a jump or from the code before it: the first
// way in fixes the shape of the stack there, the others must have it, and
// the values go to their slots.  A statement label starts with an empty
// stack and takes any.
void Fast::reach(const TqRecord& r, uint32_t n) {
  if (stmt_labels_.count(n)) return;
  Label& l = labels_[n];
  std::vector<Ty> sh = shape();
  if (!l.shaped) {
    l.shaped = true;
    l.shape = sh;
  } else if (l.shape != sh) {
    not_covered(r, "a stack shape mismatch at a label");
  }
  flush();
}

void Fast::jump_to(const TqRecord& r, uint32_t n, int cond) {
  reach(r, n);
  Label& l = labels_[n];
  if (l.pos < 0) {
    if (stored_here() && stored_.elided) l.elided = true;
    if (!stored_here() || (l.jumped && (l.brings.id != stored_.id || l.brings.t != stored_.t))) l.mixed = true;
    l.jumped = true;
    l.brings = stored_;
  } else if (l.holds.id != 0 && !(stored_here() && stored_.id == l.holds.id && stored_.t == l.holds.t)) {
    if (l.holds.elided) not_covered(r, "a jump back to a label whose variable was not stored");
    // Back to a label whose code takes the variable from the register
    // (the move leaves the flags of a conditional jump as they are).
    if (reg_holder(l.holds.t.xmm()) >= 0) not_covered(r, "a jump back with the register in use");
    load_from(l.holds.m, l.holds.t);
  }
  jump(cond ? cond : TQT_jmp, n);
}

void Fast::call(const TqRecord& r, bool indirect) {
  uint32_t id = r.v[0], n = r.v[1];
  const TqSymbol& s = sym(r, id);
  if (!indirect && s.dt != ZC_DT_FUNC) not_covered(r, "CUP of data");
  E target;
  size_t target_depth = 0;
  if (indirect) {
    target = pop(r);
    target_depth = stack_.size();
    if (target.t.k != Ty::ADDR && !target.t.integer()) not_covered(r, "CFP of a value that is not an address");
    if (target.k == L_CC) not_covered(r, "CFP of a comparison");
  }
  if (!indirect && s.name == "__getstack") {
    if (n > 1) not_covered(r, "__getstack with parameters");
    if (n == 1) pop(r);
    Ty rt = tables_.info[id].result.k == Ty::VOID ? Ty{Ty::INT, 4} : tables_.info[id].result;
    need(r, rt);
    const Proc& pr = procs_[cur_];
    if (pr.is_host) {
      push_faddr(frame_disp_);
    } else if (has_host_frame_) {
      free_eax();
      emit(TQT_ld32_ebp, {host_frame_at_});
      push_reg({Ty::ADDR, 4});
    } else {
      push_const({Ty::ADDR, 4}, 0);
    }
    conv(r, rt);
    return;
  }
  if (!indirect && (s.flags1 & ZC_F1_IS_BIF)) {
    if (s.name == "_alloca") {
      if (n != 1) not_covered(r, "_alloca");
      if (!stack_.back().t.integer() || stack_.back().t.size > 4) not_covered(r, "_alloca of this size");
      auto slot_of = alloca_slots_.find(r.offset);
      if (slot_of == alloca_slots_.end()) not_covered(r, "an _alloca not seen");
      const int32_t hb = slot_of->second;
      // The size into its slot and EAX; the block from the stack, or for
      // more than kTqHeapTempBytes from the heap (a block that this call
      // took before goes back first).
      flush();
      size_t d = stack_.size() - 1;
      int32_t size_at = slot(d);
      stack_.pop_back();
      emit(TQT_ld32_ebp, {size_at});
      int64_t heap = next_internal_--, done = next_internal_--;
      emit(TQT_cmp_ri, {(int32_t)kTqHeapTempBytes});
      jump(TQT_ja, heap);
      emit(TQT_alloca);
      area_fix_.push_back(hole_at(TQT_alloca, 0));
      jump(TQT_jmp, done);
      place(heap);
      out_args(16);
      emit(TQT_ld32_ebp, {hb});
      emit(TQT_st32_esp, {0});
      call_sym(extern_sym("_qvfTempFree"));
      emit(TQT_ld32_ebp, {size_at});
      emit(TQT_st32_esp, {0});
      call_sym(extern_sym("_qvfTempGet"));
      emit(TQT_st32_ebp, {hb});
      place(done);
      push_reg({Ty::ADDR, 4});
      return;
    }
    if (s.name == "__memcpy") {
      if (n != 3 || stack_.size() < 3) not_covered(r, "__memcpy");
      // memcpy(dst, src, len) of the run-time C library, as LLVM calls it;
      // the destination is the value.
      for (size_t i = stack_.size() - 3; i < stack_.size(); ++i) {
        need(r, stack_[i].t);
        if (!stack_[i].t.gpr()) not_covered(r, "__memcpy of these operands");
      }
      flush();
      size_t d0 = stack_.size() - 3;
      out_args(16);
      for (int k = 0; k < 3; ++k) {
        emit(TQT_ld32_ebp, {slot(d0 + k)});
        emit(TQT_st32_esp, {4 * k});
      }
      call_sym(extern_sym("memcpy"));
      stack_.resize(d0 + 1);
      stack_.back().t = {Ty::ADDR, 4};
      stack_.back().lit = stack_.back().soft = false;
      return;
    }
    if (s.name != "_clc" && s.name != "_dconcat") not_covered(r, "built-in " + s.name);
  }
  if (stack_.size() < n) not_covered(r, "stack underflow at a call");
  auto pe = proc_of_ent_.find(id);
  bool defined = pe != proc_of_ent_.end();
  bool soft;
  Ty res = tq_call_result(tables_.info[id], s, defined, &soft);
  bool sret = cpx(res);
  if (res.k != Ty::VOID && !sret) need(r, res);
  size_t first = stack_.size() - n;
  uint32_t bytes = sret ? 4 : 0;
  for (size_t i = first; i < stack_.size(); ++i) {
    const Ty& t = stack_[i].t;
    if (t.k == Ty::VOID) not_covered(r, "a void argument");
    if (cpx(t)) {
      bytes += t.size;
      continue;
    }
    need(r, t);
    bytes += t.size == 8 ? 8 : 4;
  }
  bool frame = defined && procs_[pe->second].frame_param;
  if (frame) bytes += 4;
  // Everything into slots (the values below stay there after the call).
  if (indirect) {
    stack_.push_back(target);
    flush();
    target = stack_.back();
    stack_.pop_back();
  } else {
    // A constant argument of up to 4 bytes (an address among them) and a
    // frame address are written straight into the argument area.
    spill_reg();
    for (size_t i = 0; i < stack_.size(); ++i) {
      E& e = stack_[i];
      if (e.k == L_SLOT) {
        unvar(i);
        continue;
      }
      if (i >= first && ((e.k == L_CONST && e.t.size <= 4 && !inmem(e.t)) || e.k == L_FADDR)) continue;
      store_slot(e, i);
      e.k = L_SLOT;
      e.var = false;
    }
  }
  out_args(bytes);
  uint32_t off = 0;
  int32_t place = 0;
  if (sret) {
    // The result's place, a hidden first parameter that the callee takes
    // off the stack.
    place = frame_alloc(res.size, 8);
    emit(TQT_lea_ebp, {place});
    emit(TQT_st32_esp, {0});
    off = 4;
  }
  if (frame) {
    const Proc& callee = procs_[pe->second];
    if (callee.host == cur_ && procs_[cur_].is_host) {
      emit(TQT_lea_ebp, {frame_disp_});
    } else if (has_host_frame_) {
      emit(TQT_ld32_ebp, {host_frame_at_});
    } else {
      emit(TQT_xor_eax);
    }
    emit(TQT_st32_esp, {(int32_t)off});
    off += 4;
  }
  for (size_t i = first; i < stack_.size(); ++i) {
    const E& a = stack_[i];
    if (a.k == L_CONST) {
      emit(TQT_sti32_esp, {(int32_t)off}, {(int32_t)(uint32_t)a.bits, a.sym});
      off += 4;
    } else if (a.k == L_FADDR) {
      emit(TQT_lea_ebp, {(int32_t)(uint32_t)a.bits});
      emit(TQT_st32_esp, {(int32_t)off});
      off += 4;
    } else if (cpx(a.t)) {
      copy_x1({M_ESP, (int32_t)off, -1}, slot_mem(slot(i)), a.t.size);
      off += a.t.size;
    } else if (a.t.size == 8) {
      emit(TQT_ldsd1_ebp, {slot(i)});
      emit(TQT_stsd1_esp, {(int32_t)off});
      off += 8;
    } else {
      emit(TQT_ld32_ebp, {slot(i)});
      emit(TQT_st32_esp, {(int32_t)off});
      off += 4;
    }
  }
  stack_.resize(first);
  if (indirect) {
    emit(TQT_ld32_ebp, {slot(target_depth)});
    save_fhomes();
    emit(TQT_call_eax);
    restore_fhomes();
  } else if (defined) {
    call_proc(ep_of_ent_.at(id));
  } else {
    auto fn = fn_by_name_.find(s.name);
    if (fn != fn_by_name_.end()) {
      if (procs_[eps_[fn->second].proc].frame_param) not_covered(r, "a call by name that needs a host's frame");
      call_proc(fn->second);
    } else {
      if (data_names_.count(s.name)) not_covered(r, s.name + " names a procedure and data");
      call_sym(extern_sym(s.name));
    }
  }
  // The callee took the hidden parameter off the stack: the area is put
  // back where the other calls expect it.
  if (sret) emit(TQT_sub_esp, {4});
  if (res.k == Ty::VOID) return;
  if (sret) {
    stack_.push_back(E::in_var(res, slot_mem(place)));
    stack_.back().soft = soft;
    return;
  }
  if (res.xmm()) {
    emit(res.size == 4 ? TQT_fstps_ebp : TQT_fstpl_ebp, {fp_tmp()});
    load_from(slot_mem(fp_tmp()), res);
  } else {
    extend(res);
  }
  push_reg(res);
  stack_.back().soft = soft;
}

// The heap temporaries' blocks: each taken from _qvfTempGet on entry (before
// a master function's dispatch, so for every entry), its address in a frame
// slot through which the code reaches it (as a host's frame is reached).
void Fast::take_heap_blocks(int p) {
  for (uint32_t id : heap_of_[(uint32_t)p]) {
    int32_t d = frame_alloc(4, 4);
    out_args(16);
    emit(TQT_sti32_esp, {0}, {(int32_t)st_.symbols[id].size});
    call_sym(extern_sym("_qvfTempGet"));
    emit_mem(TQT_st32_abs, slot_mem(d));
    hosted_[id] = {d, 0};
    heap_slots_.push_back(d);
  }
}

// At a return: the blocks go back, the latest first, before the result is
// loaded.
void Fast::give_heap_blocks() {
  for (auto it = heap_slots_.rbegin(); it != heap_slots_.rend(); ++it) {
    out_args(16);
    emit(TQT_ld32_ebp, {*it});
    emit(TQT_st32_esp, {0});
    call_sym(extern_sym("_qvfTempFree"));
  }
}

// The homes: up to three 4-byte integer or address variables of the
// procedure's own frame, read and written only by LOD and STR (never by
// address, never overlaid, never seen by an internal procedure), the most
// used ones first, a use inside n loops counting 8**n (loops are the
// spans between a label and a later jump back to it).  A procedure with
// ENTRY points, a host, a format evaluator or debugging tables keeps every
// variable in memory.
void Fast::choose_homes(const Proc& pr) {
  home_.clear();
  fhome_.clear();
  if (debug_ || master_ || pr.is_host || pr.fmt_eval) return;
  auto own = owned_.find((uint32_t)cur_);
  if (own == owned_.end()) return;
  const auto& rs = u_.records[2];
  std::map<uint32_t, double> weight;
  std::set<uint32_t> real;  // the REAL*4 and REAL*8 candidates
  for (uint32_t id : own->second) {
    const TqSymbol& s = st_.symbols[id];
    Ty t;
    if (s.storage_class != ZC_MT_AUTO || s.place != TQ_NONE || s.heap || s.dt == ZC_DT_FUNC) continue;
    if (has_gsym_[id] || overlaid_.count(id) || !ty_of(s.dt, s.size, &t)) continue;
    if (t.xmm()) real.insert(id);
    else if (!t.gpr() || t.size != 4) continue;
    weight[id] = 0;
  }
  if (weight.empty()) return;
  double calls = 0;  // the calls, weighted as the uses are
  // Loop depth of each record.
  std::map<uint32_t, size_t> lab_at;
  std::vector<int> depth(pr.last - pr.first + 2, 0);
  for (size_t i = pr.first; i <= pr.last; ++i)
    if (rs[i].opcode == ZC_OP_LAB) lab_at[rs[i].v[0]] = i;
  for (size_t i = pr.first; i <= pr.last; ++i) {
    int op = rs[i].opcode;
    if (op != ZC_OP_UJP && op != ZC_OP_FJP && op != ZC_OP_TJP) continue;
    auto l = lab_at.find(rs[i].v[0]);
    if (l == lab_at.end() || l->second >= i) continue;
    depth[l->second - pr.first] += 1;
    depth[i + 1 - pr.first] -= 1;
  }
  int d = 0;
  for (size_t i = pr.first; i <= pr.last; ++i) {
    d += depth[i - pr.first];
    const TqRecord& r = rs[i];
    switch (r.opcode) {
      // Records whose operands are values, types, labels or places in the
      // source, never a variable's storage.
      case ZC_OP_LDC: case ZC_OP_LCA: case ZC_OP_LAB: case ZC_OP_UJP: case ZC_OP_FJP: case ZC_OP_TJP:
      case ZC_OP_CASE: case ZC_OP_SWE: case ZC_OP_BRK: case ZC_OP_ENDS: case ZC_OP_LOC: case ZC_OP_DEF:
      case ZC_OP_TEST: case ZC_OP_BB: case ZC_OP_EB: case ZC_OP_LEX: case ZC_OP_PALI:
        continue;
      case ZC_OP_LOD: case ZC_OP_STR:
        if (r.nv >= 1) {
          auto w = weight.find(r.v[0]);
          if (w != weight.end() && w->second >= 0) w->second += std::pow(8.0, std::min(d, 6));
          for (int k = 1; k < r.nv; ++k) weight.erase(r.v[k]);
          // A REAL home is the whole variable.
          if (r.form != ZC_FORM_BUDR0 && real.count(r.v[0])) weight.erase(r.v[0]);
        }
        continue;
      case ZC_OP_CUP: case ZC_OP_CFP:
        calls += std::pow(8.0, std::min(d, 6));
        for (int k = 0; k < r.nv; ++k) weight.erase(r.v[k]);
        continue;
      default:
        for (int k = 0; k < r.nv; ++k) weight.erase(r.v[k]);
    }
  }
  std::vector<std::pair<double, uint32_t>> order, forder;
  for (const auto& [id, w] : weight) {
    if (w < 8) continue;  // used in a loop, or often
    // A REAL home waits in memory across each call: only where it is used
    // more than twice as often as there are calls.
    if (real.count(id)) {
      if (w > 2 * calls) forder.push_back({-w, id});
    } else {
      order.push_back({-w, id});
    }
  }
  std::sort(order.begin(), order.end());
  std::sort(forder.begin(), forder.end());
  for (size_t k = 0; k < order.size() && k < 3; ++k) home_[order[k].second] = (int)k;
  for (size_t k = 0; k < forder.size() && k < 4; ++k) fhome_[forder[k].second] = (int)k;
}

void Fast::ret() {
  const Proc& pr = procs_[cur_];
  give_heap_blocks();
  restore_homes();
  if (cpx(result_ty_)) {
    leave(true);
    return;
  }
  if (pr.is_main) {
    emit(TQT_xor_eax);
  } else if (result_in_eax_) {
    result_in_eax_ = false;
  } else if (result_ty_.k != Ty::VOID) {
    Mem m = slot_mem(result_disp_);
    if (result_ty_.xmm()) emit_mem(result_ty_.size == 4 ? TQT_flds_abs : TQT_fldl_abs, m);
    else load_from(m, result_ty_);
  }
  leave(false);
}

// ---------------------------------------------------------------------------

void Fast::translate(int p) {
  Proc& pr = procs_[p];
  cur_ = p;
  stack_.clear();
  local_.clear();
  hosted_.clear();
  heap_slots_.clear();
  slots_.clear();
  labels_.clear();
  switches_.clear();
  frame_k_ = 0;
  out_area_ = 0;
  area_fix_.clear();
  frame_fix_.clear();
  moves_esp_ = false;
  // The scratch blocks of the frame belong to one procedure each: a block
  // of an earlier procedure's frame would lie on this one's slots.
  fp_tmp_made_ = false;
  cw_made_ = false;
  cs_made_ = false;
  stored_ = Stored{};
  has_host_frame_ = false;
  dead_ = false;
  result_in_eax_ = false;
  args_.clear();
  pstr_k_ = 0;
  next_internal_ = -1;
  // The functions start 16-aligned.
  while (elf.text.size() % 16) elf.text.push_back('\x90');
  pr.text_at = here();
  elf.syms[pr.sym - 5].value = pr.text_at;
  returns_.clear();
  if (debug_) {
    dbg_line(0, true);
    first_stmt_ = true;
  }
  emit(TQT_enter, {0});
  enter_hole_ = hole_at(TQT_enter, 0);
  master_ = pr.ents.size() > 1;
  choose_homes(pr);
  {
    static const int st[3] = {TQT_st_ebx_ebp, TQT_st_esi_ebp, TQT_st_edi_ebp};
    for (const auto& [id, h] : home_) {
      home_save_[h] = frame_alloc(4, 4);
      emit(st[h], {home_save_[h]});
    }
    for (const auto& [id, h] : fhome_) fhome_save_[h] = frame_alloc(8, 8);
  }
  result_ty_ = master_ ? Ty{} : tables_.info[pr.ents[0]].result;
  if (pr.is_main) result_ty_ = {Ty::INT, 4};
  uint32_t at = 8;
  if (master_) {
    // A master function: the entry's index, its result's place, the
    // host's frame, then as many addresses as the longest entry takes.
    at = 16;
  } else if (cpx(result_ty_)) {
    at += 4;  // the result's place
  } else if (result_ty_.k != Ty::VOID) {
    need(u_.records[2][pr.first], result_ty_);
    result_disp_ = frame_alloc(result_ty_.size, 8);
  }
  if (pr.frame_param) {
    host_frame_at_ = (int32_t)at;
    has_host_frame_ = true;
    at += 4;
  }
  if (pr.is_main) {
    out_args(16);
    emit(TQT_ld32_ebp, {8});
    emit(TQT_st32_esp, {0});
    emit(TQT_ld32_ebp, {12});
    emit(TQT_st32_esp, {4});
    call_sym(extern_sym("_qvfStart"));
  } else if (master_) {
    size_t n = 0;
    for (auto& ps : pr.params) n = std::max(n, ps.size());
    for (size_t k = 0; k < n; ++k, at += 4) args_.push_back({at, Ty{Ty::ADDR, 4}});
  } else {
    for (uint32_t s : pr.params[0]) {
      Ty t = sym_ty(u_.records[2][pr.first], s);
      if (t.k == Ty::AGGR) t = {Ty::ADDR, 4};
      if (!cpx(t)) need(u_.records[2][pr.first], t);
      args_.push_back({at, t});
      at += t.size >= 8 ? t.size : 4;
    }
  }
  if (master_) {
    // The hidden length of a CHARACTER result that only some entries
    // receive, read by the code: at the other entries it is not set, and
    // what the code then reads depends on the frame's earlier contents.
    // The LLVM path translates such a procedure, so that its programs do
    // what they did before.
    // What each entry stores before its first statement: its parameters
    // and the copies of them.
    std::map<uint32_t, size_t> seen;
    for (size_t i = pr.first; i <= pr.last; ++i) {
      if (u_.records[2][i].opcode != ZC_OP_ENT) continue;
      std::set<uint32_t> mine;
      for (size_t j = i + 1; j < pr.last && u_.records[2][j].opcode != ZC_OP_LOC; ++j) {
        const TqRecord& q = u_.records[2][j];
        if (q.opcode == ZC_OP_PSTR || q.opcode == ZC_OP_STR) mine.insert(q.v[0]);
      }
      for (uint32_t s : mine) ++seen[s];
    }
    for (size_t i = pr.first; i <= pr.last; ++i) {
      const TqRecord& r = u_.records[2][i];
      if (r.opcode != ZC_OP_LOD) continue;
      auto it = seen.find(r.v[0]);
      if (it != seen.end() && it->second < pr.params.size() &&
          st_.symbols[r.v[0]].name.rfind("Length_", 0) == 0)
        not_covered(r, "a CHARACTER result length that not every ENTRY sets");
    }
  }
  take_heap_blocks(p);
  // Each "_alloca" of more than kTqHeapTempBytes takes a block of the
  // heap (the stack of a program would not hold it), kept in a slot of its
  // own that is 0 until then and given back at every return.
  alloca_slots_.clear();
  for (size_t i = pr.first; i <= pr.last; ++i) {
    const TqRecord& q = u_.records[2][i];
    if (q.opcode != ZC_OP_CUP || q.v[0] >= st_.symbols.size()) continue;
    const TqSymbol& c = st_.symbols[q.v[0]];
    if (!(c.flags1 & ZC_F1_IS_BIF) || c.name != "_alloca") continue;
    int32_t d = frame_alloc(4, 4);
    emit(TQT_sti32_ebp, {d}, {0});
    alloca_slots_[q.offset] = d;
    moves_esp_ = true;
    heap_slots_.push_back(d);
  }
  // Entry k of a master function starts after its ENT record.
  std::vector<int64_t> entry_label(pr.ents.size(), 0);
  for (size_t k = 1; k < pr.ents.size(); ++k) {
    entry_label[k] = next_internal_--;
    emit(TQT_cmpi_ebp, {8}, {(int32_t)k});
    jump(TQT_je, entry_label[k]);
  }
  size_t entry_k = 0;
  if (pr.fmt_eval && !args_.empty()) {
    host_frame_at_ = (int32_t)args_[0].first;
    has_host_frame_ = true;
  }
  if (pr.is_host) frame_disp_ = frame_alloc(pr.frame_size ? pr.frame_size : 1, 16);
  const auto& rs = u_.records[2];
  stmt_labels_.clear();
  lab_at_.clear();
  jumps_to_.clear();
  for (size_t i = pr.first; i + 1 < pr.last; ++i) {
    int op = rs[i].opcode;
    if (op == ZC_OP_LAB && rs[i + 1].opcode == ZC_OP_LOC) stmt_labels_.insert(rs[i].v[0]);
    if (op == ZC_OP_LAB) lab_at_[rs[i].v[0]] = i;
    if (op == ZC_OP_UJP || op == ZC_OP_FJP || op == ZC_OP_TJP) jumps_to_[rs[i].v[0]].push_back(i);
  }
  for (size_t i = pr.first + 1; i < pr.last; ++i) {
    const TqRecord& r = rs[i];
    if (!stack_.empty() && stack_.back().k == L_CC && r.opcode != ZC_OP_FJP && r.opcode != ZC_OP_TJP &&
        r.opcode != ZC_OP_LOC)
      cc_to_reg(stack_.back());
    if (r.opcode == ZC_OP_ENT) {
      drop_soft();
      if (!stack_.empty()) not_covered(r, "ENT with values on the stack");
      if (!dead_) not_covered(r, "code that runs into an ENT");
      if (++entry_k >= pr.ents.size()) not_covered(r, "a malformed ENT");
      place(entry_label[entry_k]);
      dead_ = false;
      pstr_k_ = 0;
      continue;
    }
    if (r.opcode == ZC_OP_DUP && i + 1 < pr.last && rs[i + 1].opcode == ZC_OP_STR && !stack_.empty() &&
        stack_.back().k == L_REG) {
      // DUP, STR: the value is stored and stays in its register.
      const TqRecord& s = rs[i + 1];
      const TqSymbol& sy = sym(s, s.v[0]);
      Ty t;
      if (sy.dt != ZC_DT_FUNC && ty_of(sy.dt, sy.size, &t) && t == stack_.back().t && (t.gpr() || t.xmm()) &&
          t.k != Ty::AGGR) {
        unvar_below(stack_.size());
        if (int h = home_of(s.v[0]); h >= 0) {
          home_written(h, false, 0);
          store_home(h);
        } else if (int fh = fhome_of(s.v[0]); fh >= 0) {
          store_fhome(fh);
        } else {
          store_to(addr_of(s, s.v[0]), t);
        }
        stack_.back().lit = stack_.back().soft = false;
        ++i;
        continue;
      }
    }
    moved_ = tq_aggregate_stored_next(st_, rs, i, pr.last);
    next_ = i + 1 < pr.last ? &rs[i + 1] : nullptr;
    rec_end_ = &rs[pr.last];
    record(r);
    moved_ = false;
    next_ = nullptr;
    if (skip_next_) {
      // The record has done the next one's work too.
      skip_next_ = false;
      ++i;
    }
  }
  drop_soft();
  if (!stack_.empty()) not_covered(rs[pr.last], "END with values on the stack");
  if (!switches_.empty()) not_covered(rs[pr.last], "SWE without ENDS");
  if (!dead_) ret();
  for (auto& [n, l] : labels_) {
    if (l.pos < 0) not_covered("a label used but not placed");
    for (uint32_t f : l.fix) patch32(f, (uint32_t)(l.pos - (int64_t)(f + 4)));
  }
  uint32_t frame = 8 + (frame_k_ + 15) / 16 * 16 + out_area_;
  patch32(enter_hole_, frame);
  for (uint32_t f : area_fix_) patch32(f, out_area_);
  for (uint32_t f : frame_fix_) patch32(f, frame);
  elf.syms[pr.sym - 5].size = here() - pr.text_at;
  dbg_function(pr.sym, st_.symbols[pr.ents[0]].name, pr.text_at, true, &pr);
  if (master_) entry_stubs(p);
  else eps_[pr.eps[0]].text_at = pr.text_at;
}

// Each entry of a master function: passes its index, its result's place
// (its own hidden parameter, or 32 bytes of its frame) and its parameters
// as addresses, and returns its own result from that place.
void Fast::entry_stubs(int p) {
  Proc& pr = procs_[p];
  size_t n = 0;
  for (auto& ps : pr.params) n = std::max(n, ps.size());
  uint32_t nargs = 2 + (pr.frame_param ? 1 : 0) + (uint32_t)n;
  int32_t area = (int32_t)((nargs * 4 + 15) / 16 * 16);
  const TqRecord& at_ent = u_.records[2][pr.first];
  moves_esp_ = false;
  frame_fix_.clear();
  for (size_t k = 0; k < pr.ents.size(); ++k) {
    EntryPt& ep = eps_[pr.eps[k]];
    while (elf.text.size() % 16) elf.text.push_back('\x90');
    ep.text_at = here();
    elf.syms[ep.sym - 5].value = ep.text_at;
    if (debug_) dbg_.rows.push_back({here(), 0, false, true});
    Ty res = tables_.info[pr.ents[k]].result;
    bool sret = cpx(res);
    if (res.k != Ty::VOID && !sret) need(at_ent, res);
    emit(TQT_enter, {40 + area});
    emit(TQT_sti32_esp, {0}, {(int32_t)k});
    uint32_t in = 8;
    if (sret) {
      emit(TQT_ld32_ebp, {8});
      in += 4;
    } else {
      emit(TQT_lea_ebp, {-40});
    }
    emit(TQT_st32_esp, {4});
    int32_t out = 8;
    if (pr.frame_param) {
      emit(TQT_ld32_ebp, {(int32_t)in});
      emit(TQT_st32_esp, {out});
      in += 4;
      out += 4;
    }
    for (uint32_t s : pr.params[k]) {
      Ty t = sym_ty(at_ent, s);
      if (t.k == Ty::AGGR) t = {Ty::ADDR, 4};
      if (!t.gpr()) not_covered(at_ent, "an entry that takes a value that is not an integer or address");
      // An integer goes as an address: zero-extended.
      if (t.integer() && t.size == 1) emit(TQT_ld8z_ebp, {(int32_t)in});
      else if (t.integer() && t.size == 2) emit(TQT_ld16z_ebp, {(int32_t)in});
      else emit(TQT_ld32_ebp, {(int32_t)in});
      emit(TQT_st32_esp, {out});
      in += 4;
      out += 4;
    }
    for (; out < (int32_t)(nargs * 4); out += 4) emit(TQT_sti32_esp, {out}, {0});
    emit(TQT_call);
    fn_fix_.push_back({hole_at(TQT_call, 3), -1 - p, true});
    if (sret) {
      leave(true);
    } else {
      if (res.xmm()) emit(res.size == 4 ? TQT_flds_ebp : TQT_fldl_ebp, {-40});
      else if (res.k != Ty::VOID) load_from(slot_mem(-40), res);
      leave(false);
    }
    for (uint32_t f : frame_fix_) patch32(f, (uint32_t)(40 + area));
    frame_fix_.clear();
    elf.syms[ep.sym - 5].size = here() - ep.text_at;
    dbg_function(ep.sym, "", ep.text_at, false);
  }
}

// Literals and addresses.

// LDC: the value of a literal; a constant where its bytes are known, a
// COMPLEX or INTEGER*8 one in its place, an aggregate by its address.
void Fast::literal(const TqRecord& r) {
  if (r.v[0] == 0 || r.v[0] >= st_.literals.size() || st_.literals[r.v[0]].id == 0)
    not_covered(r, "an undefined literal");
  const TqLiteral& l = st_.literals[r.v[0]];
  Ty t;
  if (!ty_of(l.dt, l.length, &t) || t.k == Ty::VOID) not_covered(r, "a literal without a value type");
  const Mem& m = glit_[l.id];
  if (t.k == Ty::AGGR) {
    push_const(t, (uint64_t)(uint32_t)m.disp, m.sym, true);
    return;
  }
  if (inmem(t)) {
    stack_.push_back(E::in_var(t, m));
    stack_.back().lit = true;
    return;
  }
  need(r, t);
  if (!l.writable && l.bytes.size() >= t.size) {
    uint64_t bits = 0;
    for (uint32_t i = 0; i < t.size; ++i) bits |= (uint64_t)(unsigned char)l.bytes[i] << (8 * i);
    if (t.integer()) bits = extend_bits(t, bits);
    push_const(t, bits, -1, true);
    return;
  }
  free_reg(t.xmm());
  load_from(m, t);
  push_reg(t);
  stack_.back().lit = true;
}

// LCA: the address of a literal.
void Fast::literal_addr(const TqRecord& r) {
  if (r.v[0] == 0 || r.v[0] >= st_.literals.size() || st_.literals[r.v[0]].id == 0)
    not_covered(r, "an undefined literal");
  const Mem& m = glit_[r.v[0]];
  push_const({Ty::ADDR, 4}, (uint64_t)(uint32_t)m.disp, m.sym);
}

// LDA: the address of a symbol, or of a procedure (of the unit, through
// its entry point, or external).
void Fast::address(const TqRecord& r) {
  uint32_t id = r.v[0];
  const TqSymbol& s = sym(r, id);
  if (s.dt == ZC_DT_FUNC) {
    auto pe = ep_of_ent_.find(id);
    int ep = pe != ep_of_ent_.end() ? pe->second : -1;
    if (ep < 0) {
      auto fn = fn_by_name_.find(s.name);
      if (fn != fn_by_name_.end()) ep = fn->second;
    }
    if (ep >= 0) {
      if (procs_[eps_[ep].proc].frame_param)
        not_covered(r, "the address of a procedure that needs its host's frame");
      free_eax();
      emit(TQT_movi, {0, SEC_TEXT});
      fn_fix_.push_back({hole_at(TQT_movi, 0), ep, false});
      push_reg({Ty::ADDR, 4});
    } else {
      if (data_names_.count(s.name)) not_covered(r, s.name + " names a procedure and data");
      push_const({Ty::ADDR, 4}, 0, extern_sym(s.name));
    }
    return;
  }
  if (has_gsym_[id]) {
    push_const({Ty::ADDR, 4}, (uint64_t)(uint32_t)gsym_[id].disp, gsym_[id].sym);
    return;
  }
  // Spilling the register keeps ECX, where a host's frame comes.
  Mem m = addr_of(r, id);
  if (m.mode == M_EBP) {
    push_faddr(m.disp);
  } else {
    free_eax();
    emit_mem(TQT_lea_abs, m);
    push_reg({Ty::ADDR, 4});
  }
}

// Loads and stores.

// LOD: the value of a symbol.  A variable in a home register, or one of 4
// or 8 bytes in memory, is read where the value is used (unless it is
// written first); an aggregate is copied into the frame, or, a long one
// that the next records store, taken by its address.
void Fast::load(const TqRecord& r) {
  Ty t = sym_ty(r, r.v[0]);
  if (int h = home_of(r.v[0]); h >= 0) {
    // Read where it is used, unless the variable is stored first.
    push_home(t, h);
    return;
  }
  if (int h = fhome_of(r.v[0]); h >= 0) {
    load_fhome(t, h);
    return;
  }
  if (t.k == Ty::AGGR && moved_ && t.size > kTqHeapTempBytes) {
    // Its address is the value (tq_aggregate_stored_next).
    Mem src = addr_of(r, r.v[0]);
    if (src.mode == M_EBP) {
      push_faddr(src.disp);
    } else {
      free_eax();
      emit_mem(TQT_lea_abs, src);
      push_reg({Ty::ADDR, 4});
    }
    stack_.back().t = t;
    return;
  }
  if (t.k == Ty::AGGR) {
    spill_reg();
    Mem src = addr_of(r, r.v[0]);
    if (src.mode == M_ECX && t.size > 64) not_covered(r, "a long aggregate of the host");
    int32_t tmp = frame_alloc(t.size, 8);
    copy_bytes(slot_mem(tmp), src, t.size);
    push_faddr(tmp);
    stack_.back().t = t;
    return;
  }
  if (inmem(t)) {
    Mem m = addr_of(r, r.v[0]);
    if (m.mode == M_EBP || m.mode == M_ABS) {
      stack_.push_back(E::in_var(t, m));
    } else {
      copy_x1(slot_mem(slot(stack_.size())), m, t.size);
      stack_.push_back(E::in_slot(t));
    }
    return;
  }
  need(r, t);
  if (!debug_ && stored_.end == (int64_t)here() && stored_.id == r.v[0] && stored_.t == t &&
      stored_.t.size == t.size && reg_holder(t.xmm()) < 0) {
    push_reg(t);
    stored_.elided = false;  // the one read it was kept for
    return;
  }
  if (stored_.elided && stored_.id == r.v[0] && !dead_) not_covered(r, "a value kept in its register read from memory");
  Mem m = addr_of(r, r.v[0]);
  if ((m.mode == M_EBP || m.mode == M_ABS) && (t.size == 4 || t.size == 8)) {
    // Loaded where it is used, unless memory is written first.
    stack_.push_back(E::in_var(t, m));
    return;
  }
  free_reg(t.xmm());
  load_from(m, t);
  push_reg(t);
}

// PSTR: the next parameter of the entry into its symbol.
void Fast::param_store(const TqRecord& r) {
  Ty t = sym_ty(r, r.v[0]);
  if (pstr_k_ >= args_.size()) not_covered(r, "PSTR without its parameter");
  auto [disp, pt] = args_[pstr_k_++];
  if (master_ && (t.xmm() || cpx(t))) not_covered(r, "PSTR of a REAL or COMPLEX entry parameter");
  unvar_below(stack_.size());
  spill_reg();
  if (t.k == Ty::AGGR) {
    emit(TQT_ld32d_ebp, {(int32_t)disp});
    Mem dst = addr_of(r, r.v[0]);
    if (dst.mode == M_ECX && t.size > 64) not_covered(r, "a long aggregate of the host");
    copy_bytes(dst, {M_EDX, 0, -1}, t.size);
    return;
  }
  if (cpx(t)) {
    Mem dst = addr_of(r, r.v[0]);
    copy_x1(dst, slot_mem((int32_t)disp), t.size);
    return;
  }
  need(r, t);
  if (!master_ && t == pt && param_in_place(r.v[0], t)) {
    // The symbol lives where the caller put the value: no copy.
    local_[r.v[0]] = (int32_t)disp;
    return;
  }
  load_from(slot_mem((int32_t)disp), t.xmm() ? t : (pt.xmm() ? Ty{Ty::INT, 4} : t));
  if (t.xmm() != pt.xmm()) not_covered(r, "PSTR of a parameter of another type");
  store_to(addr_of(r, r.v[0]), t);
}

// STR: the top of the stack into a symbol (a variable kept in a register,
// a constant straight into memory, an aggregate by a copy).
void Fast::store(const TqRecord& r) {
  Ty t = sym_ty(r, r.v[0]);
  if (stack_.empty()) not_covered(r, "stack underflow");
  unvar_below(stack_.size() - 1);
  E& v = stack_.back();
  if (v.t != t) {
    if ((t.k == Ty::AGGR && (v.t.k == Ty::AGGR || v.t.k == Ty::ADDR)) || v.lit || addr_int(v.t, t)) {
      if (t.k != Ty::AGGR) conv(r, t);
    } else {
      not_covered(r, "a type mismatch at STR");
    }
  }
  E val = stack_.back();
  if (t.k == Ty::AGGR) {
    if (!val.t.addr()) not_covered(r, "a scalar stored into an aggregate");
    uint32_t nb = val.t.k == Ty::AGGR && val.t.size < t.size ? val.t.size : t.size;
    // The source address into EDX, then the copy through EAX.
    flush();
    stack_.pop_back();
    emit(TQT_ld32d_ebp, {slot(stack_.size())});
    Mem dst = addr_of(r, r.v[0]);
    if (dst.mode == M_ECX && nb > 64) not_covered(r, "a long aggregate of the host");
    copy_bytes(dst, {M_EDX, 0, -1}, nb);
    return;
  }
  if (int8(t) && val.t != t) {
    if (!val.lit && !int8(val.t)) not_covered(r, "a type mismatch at STR");
    conv(r, t);
  }
  if (inmem(t)) {
    if (!inmem(stack_.back().t)) not_covered(r, "a type mismatch at STR");
    Mem src = cmem(stack_.size() - 1);
    Mem dst = addr_of(r, r.v[0]);
    stack_.pop_back();
    copy_x1(dst, src, t.size);
    return;
  }
  need(r, t);
  if (int h = fhome_of(r.v[0]); h >= 0) {
    to_reg(stack_.size() - 1);
    stack_.pop_back();
    store_fhome(h);
    return;
  }
  if (int h = home_of(r.v[0]); h >= 0) {
    if (val.k == L_HOME && val.home == h) {
      // The home plus a constant into the home: one addition.
      stack_.pop_back();
      if (val.off) {
        home_written(h, true, val.off);
        emit(TQT_add_imm_ebx + h, {val.off});
      }
      return;
    }
    if (val.k == L_CONST) {
      static const int mvi[3] = {TQT_movi_ebx, TQT_movi_esi, TQT_movi_edi};
      stack_.pop_back();
      home_written(h, false, 0);
      emit(mvi[h], {(int32_t)(uint32_t)val.bits, val.sym});
      return;
    }
    to_reg(stack_.size() - 1);
    stack_.pop_back();
    home_written(h, false, 0);
    store_home(h);
    return;
  }
  const bool elide = elide_store(r);
  if (val.k == L_CONST && !t.xmm() && !elide) {
    stack_.pop_back();
    Mem m = addr_of(r, r.v[0]);
    if (t.size == 4) {
      emit_mem(TQT_sti32_abs, m, {(int32_t)(uint32_t)val.bits, val.sym});
      return;
    }
    if (m.mode == M_ECX) {
      // ECX holds the host frame: the value through EAX.
      free_eax();
      emit(TQT_movi, {(int32_t)(uint32_t)val.bits});
      store_to(m, t);
    } else {
      emit(TQT_movi_ecx, {(int32_t)(uint32_t)val.bits});
      emit_mem(t.size == 1 ? TQT_st8c_abs : TQT_st16c_abs, m);
    }
    return;
  }
  to_reg(stack_.size() - 1);
  stack_.pop_back();
  Mem m = addr_of(r, r.v[0]);
  if (elide) {
    // Only the return reads the value: it stays in the register.
    stored_ = {r.v[0], t, (int64_t)here(), m, true};
    return;
  }
  store_to(m, t);
  stored_ = {r.v[0], t, (int64_t)here(), m};
}

// A store whose value only the procedure's return reads: what follows it
// (past LOC records, a jump or the way into a label, whose other ways in
// are stores of the same variable just before a jump, and which nothing
// jumps back to) is a load of the variable, RSTR and RET.  The variable
// is the procedure's own, in its frame, read by nothing else.  Not under
// -g, where a debugger may read it.
// Every way into the label at record `at` comes from a store of variable
// id right before it: each jump to it (all before it), and the code before
// it (unless that ends in a jump or a return), or a label before it that
// is so reached too.
bool Fast::all_ways_store(size_t at, uint32_t id, int depth) {
  const auto& rs = u_.records[2];
  const uint32_t n = rs[at].v[0];
  if (depth > 8 || at == 0 || stmt_labels_.count(n)) return false;
  auto stores_here = [&](size_t k) {
    return rs[k].opcode == ZC_OP_STR && rs[k].nv == 1 && rs[k].v[0] == id && rs[k].form == ZC_FORM_BUDR0;
  };
  for (size_t k : jumps_to_[n])
    if (k > at || k == 0 || !stores_here(k - 1)) return false;
  int ob = rs[at - 1].opcode;
  if (ob == ZC_OP_LAB) return all_ways_store(at - 1, id, depth + 1);
  return ob == ZC_OP_UJP || ob == ZC_OP_RET || stores_here(at - 1);
}

bool Fast::elide_store(const TqRecord& r) {
  const uint32_t id = r.v[0];
  if (debug_ || r.nv != 1 || r.form != ZC_FORM_BUDR0 || home_of(id) >= 0 || fhome_of(id) >= 0) return false;
  const TqSymbol& s = st_.symbols[id];
  const Proc& pr = procs_[cur_];
  Ty t;
  if (s.storage_class != ZC_MT_AUTO || s.place != TQ_NONE || s.heap || s.dt == ZC_DT_FUNC || has_gsym_[id] ||
      overlaid_.count(id) || hosted_.count(id) || (pr.is_host && pr.frame_off.count(id)) ||
      !ty_of(s.dt, s.size, &t) || !((t.gpr() && t.size == 4) || t.xmm()))
    return false;
  auto po = proc_of_ent_.find(s.owner);
  if (po == proc_of_ent_.end() || po->second != cur_) return false;
  const auto& rs = u_.records[2];
  size_t j = (size_t)(&r - rs.data()) + 1;
  for (int steps = 0; steps < 16 && j < pr.last; ++steps) {
    const TqRecord& q = rs[j];
    if (q.opcode == ZC_OP_LOC) {
      ++j;
      continue;
    }
    if (q.opcode == ZC_OP_UJP || q.opcode == ZC_OP_LAB) {
      auto at = lab_at_.find(q.v[0]);
      if (at == lab_at_.end() || !all_ways_store(at->second, id, 0)) return false;
      j = at->second + 1;
      continue;
    }
    break;
  }
  auto skip_loc = [&](size_t k) {
    while (k < pr.last && rs[k].opcode == ZC_OP_LOC) ++k;
    return k;
  };
  j = skip_loc(j);
  if (j >= pr.last || rs[j].opcode != ZC_OP_LOD || rs[j].nv != 1 || rs[j].v[0] != id) return false;
  j = skip_loc(j + 1);
  if (j >= pr.last || rs[j].opcode != ZC_OP_RSTR) return false;
  j = skip_loc(j + 1);
  return j < pr.last && rs[j].opcode == ZC_OP_RET;
}

// The type that IND or STO record r reads or writes (form BUDR names
// it: CHAR's one byte into a CHARACTER variable) and the offset of its
// place from the address on the stack (its symbol defined).
Ty Fast::based(const TqRecord& r, int32_t* o) {
  Ty t;
  if (r.form == ZC_FORM_BUDR) {
    auto it = tables_.types.find(r.v[1]);
    if (it == tables_.types.end() || it->second.k == Ty::VOID || it->second.k == Ty::AGGR)
      not_covered(r, "STO of a type without a value type");
    t = it->second;
  } else {
    t = sym_ty(r, r.v[0]);
  }
  sym(r, r.v[0]);  // defined, or not covered
  int64_t off = tq_based_offset(st_, r);
  *o = (int32_t)off;
  return t;
}

// IND: the value at the address on the top of the stack.
void Fast::indirect_load(const TqRecord& r) {
  int32_t o;
  Ty t = based(r, &o);
  if (stack_.empty()) not_covered(r, "stack underflow");
  E& a = stack_.back();
  if (!a.t.addr() && !(a.t.integer() && a.t.size == 4)) not_covered(r, "IND through this type");
  if (t.k == Ty::AGGR && moved_ && t.size > kTqHeapTempBytes) {
    // The address is the value (tq_aggregate_stored_next).
    to_reg(stack_.size() - 1);
    if (o) emit(TQT_add_ri, {o});
    stack_.back().t = t;
    return;
  }
  if (t.k == Ty::AGGR) {
    // A copy of the aggregate, whose address is the value (a long
    // one through memcpy, which keeps no register).
    flush();
    emit(TQT_ld32d_ebp, {slot(stack_.size() - 1)});
    stack_.pop_back();
    int32_t tmp = frame_alloc(t.size, 8);
    copy_bytes(slot_mem(tmp), {M_EDX, o, -1}, t.size);
    push_faddr(tmp);
    stack_.back().t = t;
    return;
  }
  if (inmem(t)) {
    E av = a;
    size_t da = stack_.size() - 1;
    stack_.pop_back();
    Mem m = addr_at(av, da, o);
    copy_x1(slot_mem(slot(da)), m, t.size);
    stack_.push_back(E::in_slot(t));
    return;
  }
  need(r, t);
  // A REAL that the next record adds to, subtracts from, multiplies or
  // divides the REAL of its type in XMM0 (below the address) by: the
  // operation takes it from memory, and the next record is done.
  int fk = -1;
  if (t.xmm() && next_ && stack_.size() >= 2) {
    const E& below = stack_[stack_.size() - 2];
    if (below.k == L_REG && below.t == t && below.t.size == t.size) fk = fop_of(next_->opcode);
  }
  const bool f4 = t.size == 4;
  if (a.free() || a.k == L_SLOT || a.k == L_HOME) {
    E av = a;
    size_t da = stack_.size() - 1;
    stack_.pop_back();
    Mem m;
    if (av.k == L_SLOT) {
      emit_mem(TQT_ld32c_abs, where(av, da));
      m = {M_ECX, o, -1};
    } else {
      m = addr_mem(av, o, true);
    }
    if (fk >= 0) {
      emit_mem(kFopMem[f4 ? 0 : 1][fk], m);
    } else {
      free_reg(t.xmm());
      load_from(m, t);
    }
  } else {
    to_reg(stack_.size() - 1);
    stack_.pop_back();
    Lx x;
    if ((t.xmm() || t.size == 4) && take_lx(&x)) {
      // The address's own operand: its lea is taken back (EAX, which
      // it wrote, held only the address).
      Hv d{(int32_t)(x.disp + (uint32_t)o), x.sym};
      if (fk >= 0) {
        emit(sib(f4 ? TQT_ldss1_x_abs_eax_1 : TQT_ldsd1_x_abs_eax_1, x.base, x.index, x.scale), d);
        emit((f4 ? TQT_addss_rr : TQT_addsd_rr) + fk);
      } else {
        if (t.xmm()) free_xmm0();
        int fam = t.xmm() ? (f4 ? TQT_ldss_x_abs_eax_1 : TQT_ldsd_x_abs_eax_1) : TQT_ld32_x_abs_eax_1;
        emit(sib(fam, x.base, x.index, x.scale), d);
      }
    } else {
      // An addition to the address just before joins the displacement.
      int32_t k;
      if (take_add(&k)) o = (int32_t)((uint32_t)o + (uint32_t)k);
      if (fk >= 0) {
        emit_mem(kFopMem[f4 ? 0 : 1][fk], {M_EAX, o, -1});
      } else {
        if (t.xmm()) free_xmm0();
        load_from({M_EAX, o, -1}, t);
      }
    }
  }
  if (fk >= 0) {
    stack_.back().lit = stack_.back().soft = false;
    skip_next_ = true;
    return;
  }
  push_reg(t);
}

// STO: the value on the top of the stack to the address below it.
void Fast::indirect_store(const TqRecord& r) {
  int32_t o;
  Ty t = based(r, &o);
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  {
    E& v = stack_.back();
    if (v.t != t) {
      if (t.k == Ty::AGGR && (v.t.k == Ty::AGGR || v.t.k == Ty::ADDR)) {
      } else if (v.lit || addr_int(v.t, t)) {
        conv(r, t);
      } else {
        not_covered(r, "a type mismatch at STO");
      }
    }
  }
  E& a = stack_[stack_.size() - 2];
  if (!a.t.addr() && !(a.t.integer() && a.t.size == 4)) not_covered(r, "STO through this type");
  if (t.k == Ty::AGGR) {
    E& v = stack_.back();
    if (!v.t.addr()) not_covered(r, "a scalar stored into an aggregate");
    uint32_t nb = v.t.k == Ty::AGGR && v.t.size < t.size ? v.t.size : t.size;
    flush();
    size_t d = stack_.size() - 2;
    emit(TQT_ld32d_ebp, {slot(d + 1)});
    emit(TQT_ld32c_ebp, {slot(d)});
    stack_.resize(d);
    copy_bytes({M_ECX, o, -1}, {M_EDX, 0, -1}, nb);
    return;
  }
  if (inmem(t)) {
    unvar_below(stack_.size() - 2);
    if (!inmem(stack_.back().t) || cpx(t) != cpx(stack_.back().t)) not_covered(r, "a type mismatch at STO");
    size_t d = stack_.size() - 2;
    Mem src = cmem(d + 1);
    E av = stack_[d];
    Mem dst = addr_at(av, d, o);
    stack_.resize(d);
    copy_x1(dst, src, t.size);
    return;
  }
  need(r, t);
  unvar_below(stack_.size() - 2);
  E v = stack_.back();
  size_t d = stack_.size() - 2;
  if (v.k == L_CONST && !t.xmm()) {
    // The address in EAX (or free), the constant through ECX.
    stack_.pop_back();
    Mem m;
    if (stack_.back().free() || stack_.back().k == L_HOME) {
      m = addr_mem(stack_.back(), o, false);
    } else {
      to_reg(d);
      m = {M_EAX, o, -1};
    }
    stack_.pop_back();
    if (t.size == 4) {
      emit_mem(TQT_sti32_abs, m, {(int32_t)(uint32_t)v.bits, v.sym});
    } else {
      emit(TQT_movi_ecx, {(int32_t)(uint32_t)v.bits});
      emit_mem(t.size == 1 ? TQT_st8c_abs : TQT_st16c_abs, m);
    }
    return;
  }
  if (t.xmm() && stack_[d].k == L_REG) {
    // A REAL through an address that ixa has just made: its lea is
    // taken back and the store takes its operand (bringing the value
    // into XMM0 uses no integer register).
    Lx x;
    if (take_lx(&x)) {
      to_reg(d + 1);
      stack_.resize(d);
      int fam = t.size == 4 ? TQT_stss_x_abs_eax_1 : TQT_stsd_x_abs_eax_1;
      emit(sib(fam, x.base, x.index, x.scale), {(int32_t)(x.disp + (uint32_t)o), x.sym});
      return;
    }
  }
  to_reg(d + 1);
  E av = stack_[d];
  stack_.resize(d);
  Mem m;
  switch (av.k) {
    case L_CONST: case L_FADDR: case L_HOME: m = addr_mem(av, o, false); break;
    case L_REG: m = {M_EAX, o, -1}; break;
    case L_REG2: m = {M_EDX, o, -1}; break;
    default:
      emit_mem(TQT_ld32c_abs, where(av, d));
      m = {M_ECX, o, -1};
  }
  store_to(m, t);
}

// Conversions and element addresses; the arithmetic and comparisons are
// binary(), compare() and unary() above.

// RND: an integer stays as it is; a REAL to the nearest whole number.
void Fast::rnd(const TqRecord& r) {
  if (r.form == ZC_FORM_BUT) return;
  if (!stack_.empty() && stack_.back().t.integer()) {
    stack_.back().lit = false;
    return;
  }
  if (stack_.empty() || !stack_.back().t.xmm()) not_covered(r, "RND of this value");
  // To the nearest whole number, halves away from zero.
  libm_call(stack_.back().t.size == 4 ? "roundf" : "round", 1, stack_.back().t);
}

// IXA: the address below plus the index times the element size.
void Fast::index(const TqRecord& r) {
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  E& idx = stack_.back();
  E& a = stack_[stack_.size() - 2];
  if (!idx.t.integer() || idx.t.size > 4) not_covered(r, "IXA of this index");
  if (!a.t.addr()) not_covered(r, "IXA of a value that is not an address");
  ixa(r, r.v[0], false);
}

// CONV: the top of the stack to the type of the record.
void Fast::convert(const TqRecord& r) {
  Ty t;
  if (!ty_of(r.v[1], r.v[0], &t) || t.k == Ty::VOID || t.k == Ty::AGGR) not_covered(r, "this CONV");
  if (stack_.empty()) not_covered(r, "stack underflow");
  if (stack_.back().k == L_CC) cc_to_reg(stack_.back());
  conv(r, t);
  stack_.back().soft = false;
}

// The stack: POP is pop() above.

// DUP: a copy of the top (a value that needs no slot as it is; one in a
// register into its slot, the copy in the register).
void Fast::dup(const TqRecord& r) {
  if (stack_.empty()) not_covered(r, "stack underflow");
  E& e = stack_.back();
  if (e.k == L_CC) cc_to_reg(e);
  if (e.movable()) {
    E c = e;
    stack_.push_back(c);
    return;
  }
  size_t d = stack_.size() - 1;
  if (inmem(e.t)) {
    copy_x1(slot_mem(slot(d + 1)), slot_mem(slot(d)), e.t.size);
    E c = e;
    stack_.push_back(c);
    return;
  }
  if (e.k == L_REG) {
    store_slot(e, d);
    e.k = L_SLOT;
    e.var = false;
  } else {
    free_reg(e.t.xmm());
    load_reg(e, d);
  }
  E c = stack_.back();
  c.k = L_REG;
  c.var = false;
  stack_.push_back(c);
}

// SWP: the two top values change places.
void Fast::swap_top(const TqRecord& r) {
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  size_t d = stack_.size() - 2;
  E& a = stack_[d];
  E& b = stack_[d + 1];
  if (b.k == L_CC) cc_to_reg(b);
  bool ma = a.movable() || a.k == L_REG || a.k == L_REG2, mb = b.movable() || b.k == L_REG || b.k == L_REG2;
  if (ma && mb) {
    // Values without a slot of their own change places as they are.
    std::swap(a, b);
    return;
  }
  if (ma != mb && inmem(ma ? b.t : a.t) && !inmem(ma ? a.t : b.t)) {
    // A COMPLEX or INTEGER*8 value in its slot and another value that
    // needs none (an address that a store goes through): the first
    // moves to the other's slot, the other keeps its place.
    size_t cd = ma ? d + 1 : d, to = ma ? d : d + 1;
    if (!ma && next_ && next_->opcode == ZC_OP_STO) {
      // The value below the address of a store that comes next (SWP
      // STO, how an assignment to an array element ends): the value goes
      // from its slot through the address at once, not first into the
      // address's slot.
      int32_t o;
      Ty t = based(*next_, &o);
      E av = stack_[d + 1];
      if (t == stack_[d].t && (av.t.addr() || (av.t.integer() && av.t.size == 4))) {
        unvar_below(d);
        Mem dst = addr_at(av, d + 1, o);
        copy_x1(dst, slot_mem(slot(d)), t.size);
        stack_.resize(d);
        skip_next_ = true;
        return;
      }
    }
    copy_x1(slot_mem(slot(to)), slot_mem(slot(cd)), stack_[cd].t.size);
    std::swap(stack_[d], stack_[d + 1]);
    return;
  }
  if ((!ma && !mb) || inmem(a.t) || inmem(b.t)) {
    // Both into their slots, whose contents are exchanged.
    flush();
    for (int32_t k = 0; k < 16; k += 8) {
      emit(TQT_ldsd_ebp, {slot(d) + k});
      emit(TQT_ldsd1_ebp, {slot(d + 1) + k});
      emit(TQT_stsd_ebp, {slot(d + 1) + k});
      emit(TQT_stsd1_ebp, {slot(d) + k});
    }
    std::swap(stack_[d], stack_[d + 1]);
    return;
  }
  // One in its slot (s), the other (o) free or in a register: o takes
  // the slot when it is in a register; s goes into its register.
  size_t sd = ma ? d + 1 : d, od = ma ? d : d + 1;
  E& sv = stack_[sd];
  E& ov = stack_[od];
  bool x = sv.t.xmm();
  if (x) emit(sv.t.size == 4 ? TQT_ldss1_ebp : TQT_ldsd1_ebp, {slot(sd)});
  else emit(TQT_ld32c_ebp, {slot(sd)});
  if (ov.k == L_REG || ov.k == L_REG2) {
    store_slot(ov, sd);
    ov.k = L_SLOT;
    ov.var = false;
  }
  free_reg(x);
  emit(x ? TQT_movaps_01 : TQT_mov_eax_ecx);
  sv.k = L_REG;
  std::swap(a, b);
}

// OVER (1, 1): a copy of the value below the top.
void Fast::over(const TqRecord& r) {
  if (r.v[0] != 1 || r.v[1] != 1 || stack_.size() < 2) not_covered(r, "this OVER");
  size_t d = stack_.size() - 2;
  E c = stack_[d];
  if (c.movable()) {
    stack_.push_back(c);
    return;
  }
  if (inmem(c.t)) {
    copy_x1(slot_mem(slot(d + 2)), slot_mem(slot(d)), c.t.size);
    stack_.push_back(c);
    return;
  }
  free_reg(c.t.xmm());
  load_reg(stack_[d], d);
  c.k = L_REG;
  c.var = false;
  stack_.push_back(c);
}

// Control flow.

// LOC: a statement begins with an empty stack (under -g, a row of the line
// table).
void Fast::line(const TqRecord& r) {
  stack_.clear();
  if (debug_ && r.v[1] != 0) dbg_line(r.v[1], false);
}

// LAB: a label; the stack takes the shape of the ways in (none after a
// statement label).
void Fast::label(const TqRecord& r) {
  uint32_t n = r.v[0];
  Label& l = labels_[n];
  if (l.pos >= 0) not_covered(r, "a label placed twice");
  if (!dead_) {
    drop_soft();
    reach(r, n);
  } else if (!l.shaped) {
    l.shaped = true;
    l.shape = shape();
  }
  // Every way in so far brings one variable in the register, and the
  // code after the label (past LOC records and labels) loads it first.
  if (!dead_ && stored_here() && stored_.elided) l.elided = true;
  bool holds = !debug_ && (l.jumped || !dead_) && !l.mixed && (dead_ || stored_here()) &&
               (!l.jumped || dead_ || (l.brings.id == stored_.id && l.brings.t == stored_.t));
  Stored v = l.jumped ? l.brings : stored_;
  if (holds) {
    const TqRecord* q = next_;
    while (q && q < rec_end_ && (q->opcode == ZC_OP_LOC || q->opcode == ZC_OP_LAB)) ++q;
    holds = q && q < rec_end_ && q->opcode == ZC_OP_LOD && q->v[0] == v.id && (v.m.mode == M_EBP || v.m.mode == M_ABS);
  }
  place(n);
  dead_ = false;
  if (stmt_labels_.count(n)) stack_.clear();
  else reset_to(l.shape);
  if (holds) {
    bool in_reg = false;
    for (const E& e : stack_) in_reg |= e.k == L_REG || e.k == L_CC || e.k == L_REG2;
    if (!in_reg) {
      l.holds = v;
      l.holds.elided = l.elided;
      stored_ = l.holds;
      stored_.end = here();
      return;
    }
  }
  if (l.elided) not_covered(r, "a value kept in its register that a way into a label does not bring");
}

// UJP.
void Fast::jump_always(const TqRecord& r) {
  drop_soft();
  jump_to(r, r.v[0], 0);
  dead_ = true;
}

// FJP, TJP: a jump on the truth of the top of the stack (the flags of a
// comparison just made, else a test of its value).
void Fast::jump_if(const TqRecord& r) {
  bool on_true = r.opcode == ZC_OP_TJP;
  E c = pop(r);
  int cc;
  // The values below go into their slots first (moves, which keep the
  // flags), so that the test is the last thing before the jump.
  if (!stmt_labels_.count(r.v[0])) flush();
  if (c.k == L_CC) {
    cc = c.cc;
  } else {
    stack_.push_back(c);
    need(r, c.t);
    to_reg(stack_.size() - 1);
    stack_.pop_back();
    if (c.t.xmm()) {
      emit(TQT_xorps_11);
      emit(c.t.size == 4 ? TQT_ucomiss : TQT_ucomisd);
      emit(TQT_set_une);
    }
    emit(TQT_test);
    cc = TQT_jne;
  }
  // The jump templates come in pairs of opposite conditions.
  if (!on_true) cc = TQT_je + ((cc - TQT_je) ^ 1);
  jump_to(r, r.v[0], cc);
}

// SWE ... CASE ... BRK ... ENDS: the selector waits in a frame slot; the
// tests come at ENDS, when all the cases are known, in their order.

// SWE: the selector into its slot, and a jump to the tests.
void Fast::select_begin(const TqRecord& r) {
  E v = pop(r);
  if (!v.t.integer() || v.t.size > 4) not_covered(r, "SWE of this type");
  stack_.push_back(v);
  conv(r, {Ty::INT, 4});
  to_reg(stack_.size() - 1);
  stack_.pop_back();
  drop_soft();
  Switch s;
  s.sel = frame_alloc(4, 4);
  emit(TQT_st32_ebp, {s.sel});
  s.shape = shape();
  flush();
  s.test = next_internal_--;
  s.end = next_internal_--;
  jump(TQT_jmp, s.test);
  switches_.push_back(s);
  dead_ = true;
}

// CASE: the code of one case (v[2]: 1 the default, 2 one value, 3 a range).
void Fast::select_case(const TqRecord& r) {
  if (switches_.empty()) not_covered(r, "CASE outside SWE ... ENDS");
  Switch& s = switches_.back();
  if (!dead_) {
    drop_soft();
    if (shape() != s.shape) not_covered(r, "a stack shape mismatch at CASE");
    flush();
  }
  int64_t bb = next_internal_--;
  place(bb);
  uint32_t kind = r.v[2];
  if (kind == 1) {
    if (s.has_dflt) not_covered(r, "two default cases");
    s.has_dflt = true;
    s.dflt = bb;
  } else if (kind == 2 || kind == 3) {
    s.cases.push_back({kind, r.v[0], r.v[1], bb});
  } else {
    not_covered(r, "this CASE");
  }
  dead_ = false;
  reset_to(s.shape);
}

// BRK: to the end of the SELECT.
void Fast::select_break(const TqRecord& r) {
  if (switches_.empty()) not_covered(r, "BRK outside SWE ... ENDS");
  drop_soft();
  if (shape() != switches_.back().shape) not_covered(r, "a stack shape mismatch at BRK");
  flush();
  jump(TQT_jmp, switches_.back().end);
  dead_ = true;
}

// ENDS: the tests and the end.
void Fast::select_end(const TqRecord& r) {
  if (switches_.empty()) not_covered(r, "ENDS without SWE");
  Switch s = switches_.back();
  switches_.pop_back();
  if (!dead_) {
    drop_soft();
    if (shape() != s.shape) not_covered(r, "a stack shape mismatch at ENDS");
    flush();
    jump(TQT_jmp, s.end);
  }
  // The tests, in the order of the cases.
  place(s.test);
  for (const Case& c : s.cases) {
    if (c.kind == 2) {
      emit(TQT_cmpi_ebp, {s.sel}, {(int32_t)c.lo});
      jump(TQT_je, c.label);
    } else {
      int64_t next = next_internal_--;
      emit(TQT_cmpi_ebp, {s.sel}, {(int32_t)c.lo});
      jump(TQT_jl, next);
      emit(TQT_cmpi_ebp, {s.sel}, {(int32_t)c.hi});
      jump(TQT_jle, c.label);
      place(next);
    }
  }
  jump(TQT_jmp, s.has_dflt ? s.dflt : s.end);
  place(s.end);
  dead_ = false;
  reset_to(s.shape);
}

// RET: the epilogue, with nothing left on the stack.
void Fast::proc_return(const TqRecord& r) {
  drop_soft();
  if (!stack_.empty()) not_covered(r, "RET with values on the stack");
  if (dead_) {
    // No way reaches it (a RET after the last one); a result that an RSTR
    // on that dead path left for it in EAX is no one's.
    result_in_eax_ = false;
    return;
  }
  ret();
  dead_ = true;
}

// Calls and results: CUP and CFP are call() above.

// RSTR: the function's result into its place (a master function's into
// the place its entry gave, as the value's own type).
void Fast::result(const TqRecord& r) {
  if (master_) {
    // The result in the place the entry gave, as the value's own type.
    if (stack_.empty()) not_covered(r, "stack underflow");
    if (stack_.back().k == L_CC) cc_to_reg(stack_.back());
    Ty t = stack_.back().t;
    if (t.k == Ty::AGGR) not_covered(r, "RSTR of an aggregate");
    if (cpx(t)) {
      Mem src = cmem(stack_.size() - 1);
      emit(TQT_ld32c_ebp, {12});
      stack_.pop_back();
      copy_x1({M_ECX, 0, -1}, src, t.size);
      return;
    }
    need(r, t);
    to_reg(stack_.size() - 1);
    stack_.pop_back();
    emit(TQT_ld32c_ebp, {12});
    store_to({M_ECX, 0, -1}, t);
    return;
  }
  if (result_ty_.k == Ty::VOID) not_covered(r, "RSTR in a procedure without a result");
  if (stack_.empty()) not_covered(r, "stack underflow");
  if (stack_.back().k == L_CC) cc_to_reg(stack_.back());
  if (stack_.back().t != result_ty_) conv(r, result_ty_);
  if (cpx(result_ty_)) {
    // Through the place the caller gave.
    Mem src = cmem(stack_.size() - 1);
    emit(TQT_ld32c_ebp, {8});
    stack_.pop_back();
    copy_x1({M_ECX, 0, -1}, src, result_ty_.size);
    return;
  }
  to_reg(stack_.size() - 1);
  stack_.pop_back();
  // A result stored right before the return is returned from EAX as it
  // stands: the store and the load back would lie on the caller's path to
  // the value (a recursive function's every call).
  if (next_ && next_->opcode == ZC_OP_RET && result_ty_.gpr() && result_ty_.size == 4 && heap_slots_.empty()) {
    result_in_eax_ = true;
    return;
  }
  store_to(slot_mem(result_disp_), result_ty_);
}

// One record of stream 2, by the handler of its group.  translate() takes
// the ENT records.
void Fast::record(const TqRecord& r) {
  switch (r.opcode) {
    // Hints and declarations: no code.
    case ZC_OP_PALI: case ZC_OP_TEST: case ZC_OP_BB: case ZC_OP_EB: case ZC_OP_ENDP: case ZC_OP_PRIM:
    case ZC_OP_ARRY: case ZC_OP_REC: case ZC_OP_RMEM: case ZC_OP_ENDR: case ZC_OP_TDEF: case ZC_OP_FUNC:
    case ZC_OP_LEX: case ZC_OP_DEF: case ZC_OP_BGN:
      return;
    // Literals and addresses.
    case ZC_OP_LDC: return literal(r);
    case ZC_OP_LCA: return literal_addr(r);
    case ZC_OP_LDA: return address(r);
    // Loads and stores.
    case ZC_OP_LOD: return load(r);
    case ZC_OP_STR: return store(r);
    case ZC_OP_PSTR: return param_store(r);
    case ZC_OP_IND: return indirect_load(r);
    case ZC_OP_STO: return indirect_store(r);
    // Arithmetic, comparisons, conversions, element addresses.
    case ZC_OP_ADD: case ZC_OP_SUB: case ZC_OP_MPY: case ZC_OP_DIV: case ZC_OP_MOD: case ZC_OP_ANDI:
    case ZC_OP_ORI: case ZC_OP_XORI: case ZC_OP_SLA: case ZC_OP_SRA: case ZC_OP_SLL: case ZC_OP_SRL:
    case ZC_OP_ADDA: case ZC_OP_SUBA:
      return binary(r);
    case ZC_OP_EQU: case ZC_OP_NEQ: case ZC_OP_LES: case ZC_OP_LEQ: case ZC_OP_GRT: case ZC_OP_GEQ:
      return compare(r);
    case ZC_OP_ABS: case ZC_OP_NEG: case ZC_OP_NOT: case ZC_OP_COM: case ZC_OP_INC: case ZC_OP_DEC:
      return unary(r);
    case ZC_OP_CONV: return convert(r);
    case ZC_OP_RND: return rnd(r);
    case ZC_OP_IXA: return index(r);
    // The stack.
    case ZC_OP_DUP: return dup(r);
    case ZC_OP_SWP: return swap_top(r);
    case ZC_OP_POP: pop(r); return;
    case ZC_OP_OVER: return over(r);
    // Control flow.
    case ZC_OP_LOC: return line(r);
    case ZC_OP_LAB: return label(r);
    case ZC_OP_UJP: return jump_always(r);
    case ZC_OP_FJP: case ZC_OP_TJP: return jump_if(r);
    case ZC_OP_SWE: return select_begin(r);
    case ZC_OP_CASE: return select_case(r);
    case ZC_OP_BRK: return select_break(r);
    case ZC_OP_ENDS: return select_end(r);
    case ZC_OP_RET: return proc_return(r);
    // Calls and results.
    case ZC_OP_CUP: case ZC_OP_CFP: return call(r, r.opcode == ZC_OP_CFP);
    case ZC_OP_RSTR: return result(r);
    case ZC_OP_ENT: not_covered(r, "ENTRY");
    default: not_covered(r, std::string(zc_name_trimmed(0, r.opcode)) + " records");
  }
}

// The index in the unit's types of a Fortran type of `size` bytes (one
// element), -1 when it cannot be described.
int Fast::dbg_base_type(uint32_t ftype, uint32_t size, uint32_t type_id, int depth) {
  auto key = std::make_tuple(ftype, size, ftype == ZC_DBG_DERIVED ? type_id : 0u);
  if (auto it = dbg_memo_.find(key); it != dbg_memo_.end()) return (int)it->second;
  TqDbgType t;
  t.size = size;
  // DWARF base-type encodings: boolean, complex float, float, signed.
  switch (ftype) {
    case ZC_DBG_INTEGER: t.encoding = 0x05; t.name = "integer(" + std::to_string(size) + ")"; break;
    case ZC_DBG_REAL: t.encoding = 0x04; t.name = "real(" + std::to_string(size) + ")"; break;
    case ZC_DBG_COMPLEX: t.encoding = 0x03; t.name = "complex(" + std::to_string(size / 2) + ")"; break;
    case ZC_DBG_LOGICAL: t.encoding = 0x02; t.name = "logical(" + std::to_string(size) + ")"; break;
    case ZC_DBG_CHARACTER:
      t.kind = TqDbgType::STRING;
      t.name = "character(" + std::to_string(size) + ")";
      break;
    case ZC_DBG_DERIVED: {
      auto td = dbg_types_.tdef.find(type_id);
      if (td == dbg_types_.tdef.end() || depth > 8) return -1;
      auto rec = dbg_types_.rec.find(td->second.first);
      if (rec == dbg_types_.rec.end()) return -1;
      t.kind = TqDbgType::STRUCT;
      t.name = td->second.second;
      t.size = rec->second.size;
      for (const TqDbgTypeRecords::Member& m : rec->second.members) {
        bool arr = dbg_types_.arry.count(m.type) != 0;
        int mt = dbg_type(m.type, m.ftype, m.esize, arr, depth + 1);
        if (mt >= 0) t.members.push_back({m.name, (uint32_t)mt, m.offset});
      }
      break;
    }
    default: return -1;
  }
  if (size == 0 && ftype != ZC_DBG_DERIVED) return -1;
  dbg_.types.push_back(std::move(t));
  uint32_t ix = (uint32_t)dbg_.types.size() - 1;
  dbg_memo_[key] = ix;
  return (int)ix;
}

int Fast::dbg_type(uint32_t type_id, uint32_t ftype, uint32_t esize, bool is_array, int depth) {
  if (!dbg_read_) {
    dbg_types_ = tq_read_debug_types(u_);
    dbg_read_ = true;
  }
  if (!is_array) return dbg_base_type(ftype, esize, type_id, depth);
  // An array of constant bounds.
  std::vector<std::pair<int32_t, int32_t>> dims = dbg_types_.dims(type_id);
  if (dims.empty() || ftype == ZC_DBG_DERIVED) return -1;
  int elem = dbg_base_type(ftype, esize, 0, depth);
  if (elem < 0) return -1;
  TqDbgType t;
  t.kind = TqDbgType::ARRAY;
  t.elem = (uint32_t)elem;
  t.dims = std::move(dims);
  dbg_.types.push_back(std::move(t));
  return (int)dbg_.types.size() - 1;
}

// The variables of a procedure that live where the debugger can read
// them while the procedure runs: its frame (DW_OP_fbreg from EBP), the
// registers that hold them for the whole procedure, the object's static
// storage (an address the linker relocates), and a dummy argument
// through the address its caller passed.
void Fast::dbg_variables(const Proc& pr, TqDbgFunction* f) {
  static const uint8_t kHomeReg[3] = {3, 6, 7};  // EBX, ESI, EDI
  auto sleb = [](std::string& e, int64_t v) {
    for (;;) {
      uint8_t b = v & 0x7f;
      v >>= 7;
      bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
      e.push_back((char)(done ? b : b | 0x80));
      if (done) return;
    }
  };
  auto addr = [](TqDbgVar& v, const Mem& m) {
    v.loc.push_back((char)0x03);  // DW_OP_addr
    v.addr_at = (int)v.loc.size();
    for (int i = 0; i < 4; ++i) v.loc.push_back((char)((uint32_t)m.disp >> (8 * i)));
    v.sym = m.sym;
  };
  // Where symbol id itself lives: false when it has no place of its own
  // that the debugger can name here.
  auto place = [&](TqDbgVar& v, uint32_t id, bool through) {
    if (auto h = home_.find(id); h != home_.end()) {
      if (through) {
        v.loc.push_back((char)(0x70 + kHomeReg[h->second]));  // DW_OP_bregN 0
        v.loc.push_back(0);
      } else {
        v.loc.push_back((char)(0x50 + kHomeReg[h->second]));  // DW_OP_regN
      }
      return true;
    }
    if (auto l = local_.find(id); l != local_.end()) {
      v.loc.push_back((char)0x91);  // DW_OP_fbreg
      sleb(v.loc, l->second);
    } else if (id < has_gsym_.size() && has_gsym_[id] && gsym_[id].mode == M_ABS && gsym_[id].sym >= 0) {
      addr(v, gsym_[id]);
    } else {
      return false;
    }
    if (through) v.loc.push_back((char)0x06);  // DW_OP_deref
    return true;
  };
  std::set<std::string> seen;
  const auto& rs = u_.records[2];
  for (size_t i = pr.first; i < pr.last && i < rs.size(); ++i) {
    const TqRecord& r = rs[i];
    if (r.opcode != ZC_OP_TEST || r.v[1] == 129) continue;
    uint32_t kind = r.v[1], id = r.v[3];
    if (id == 0 || id >= st_.symbols.size()) continue;
    TqDbgVar v;
    v.name = dbg_name(r);
    if (v.name.empty() || v.name[0] == '.' || v.name.compare(0, 2, "__") == 0 || seen.count(v.name)) continue;
    if (!tq_dbg_visible(st_, proc_of_ent_, dbg_hosts(), cur_, id)) continue;
    int t = dbg_type(r.v[0], r.v[4], r.v[5], (r.v[2] & (1u << 23)) != 0);
    if (t < 0) continue;
    v.type = (uint32_t)t;
    if (!place(v, id, kind == ZC_DBG_KIND_BY_ADDRESS)) continue;
    seen.insert(v.name);
    v.param = kind == ZC_DBG_KIND_BY_ADDRESS || kind == ZC_DBG_KIND_VALUE_ARG;
    f->vars.push_back(std::move(v));
  }
}

void Fast::run() {
  debug_ = u_.header.dbg_blocks > 0 || u_.header.dbg_symbols > 0;
  read_tables();
  make_globals();
  scan_procs();
  declare_functions();
  for (size_t p = 0; p < procs_.size(); ++p) translate((int)p);
  for (const Fix& f : fn_fix_) {
    uint32_t target = f.ep >= 0 ? eps_[f.ep].text_at : procs_[-1 - f.ep].text_at;
    if (f.pc) patch32(f.at, target - (f.at + 4));
    else patch32(f.at, target);
  }
  if (debug_) debug_tables();
}

// The compile unit, named after the source file (tq_debug_source), its
// types, procedures and lines, and the symbols of its static variables.
void Fast::debug_tables() {
  tq_debug_source(u_, &dbg_.dir, &dbg_.file);
  dbg_.text_size = here();
  elf.debug = tq_debug_sections(dbg_);
  // The static variables of the unit get local symbols of their own names
  // (made unique by ".1", ".2" ... after the first), so that a debugger
  // finds them by name.
  std::set<std::string> taken;
  for (const ElfSym& e : elf.syms) taken.insert(e.name);
  for (const TqSymbol& s : st_.symbols) {
    if (s.id == 0 || s.dt == ZC_DT_FUNC || s.place != TQ_INTERNAL || !has_gsym_[s.id] || s.name.empty()) continue;
    const Mem& m = gsym_[s.id];
    if (m.sym != SEC_BSS && m.sym != SEC_DATA) continue;
    std::string name = s.name;
    for (int k = 1; !taken.insert(name).second; ++k) name = s.name + "." + std::to_string(k);
    ElfSym e;
    e.name = name;
    e.global = false;
    e.type = 1;
    e.shndx = (uint16_t)m.sym;
    e.value = (uint32_t)m.disp;
    e.size = s.size;
    elf.add(e);
  }
}

}  // namespace

TqFastResult tq_fast_generate(const TqUnit& unit, const TqStorage& st, const char* object, std::string* why) {
  Fast f(unit, st);
  try {
    f.run();
  } catch (const NotCovered& n) {
    *why = n.why;
    return TQF_NOT_COVERED;
  }
  if (!object) return TQF_OK;
  Elf::Pieces pieces;
  f.elf.write(&pieces);
  if (pieces.size > 0xffffffffu) {
    *why = std::string("cannot write ") + object + ": an object over 4 GB";
    return TQF_NO_OUTPUT;
  }
  if (!tq_write_output_parts(object, pieces.parts, &st, why)) return TQF_NO_OUTPUT;
  return TQF_OK;
}
