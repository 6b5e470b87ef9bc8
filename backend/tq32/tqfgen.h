// The level-0 code generator's own types, shared by its files: the ELF
// object it builds, the memory operands and stack values of the templates,
// and class Fast, the translation of one unit (tqfast.h is its interface;
// the files tqfast.cpp and tqf*.cpp hold the members by concern).  A value
// of the Z-code stack is either free (a constant, possibly an address with
// its relocation, or a frame address), in a register of the cache (EAX for
// an integer or address, EDX for the one before it; XMM0 and XMM2 the same
// for REAL), in the flags (a comparison that the next jump tests), still in
// the variable it was loaded from (until memory is written), still in the
// home register of its variable plus a constant (until that variable is
// stored), or in its slot of the frame (16 bytes per stack depth; a
// COMPLEX there may wait in XMM0 and XMM1 to be stored, Fast::pend_).  At
// labels and jumps every value is in its slot, so that every path into a
// label brings the same stack.
#pragma once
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

namespace tqf {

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
[[noreturn]] inline void not_covered(const TqRecord& r, const std::string& what) {
  throw NotCovered{"stream " + std::to_string(r.stream) + " offset " + std::to_string(r.offset) + ": " + what};
}
[[noreturn]] inline void not_covered(const std::string& what) { throw NotCovered{what}; }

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

// ---------------------------------------------------------------------------
// Types of stack values, as in the LLVM path.

using Ty = TqTy;

inline bool ty_of(uint32_t dt, uint32_t size, Ty* t) { return tq_ty_of(dt, size, t); }

inline bool sret_type(const Ty& t) { return t.k == Ty::CPX || (t.k == Ty::FLT && t.size == 16); }

// An address and a 4-byte integer hold the same bits: a store or an
// operation of one with the other needs no CONV.
inline bool addr_int(const Ty& a, const Ty& b) {
  auto addr = [](const Ty& t) { return t.k == Ty::ADDR || t.k == Ty::AGGR; };
  return (addr(a) && b.integer() && b.size == 4) || (a.integer() && a.size == 4 && b.k == Ty::ADDR) ||
         (addr(a) && b.k == Ty::ADDR);
}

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
  // L_SLOT: a COMPLEX whose parts are still in XMM0 and XMM1 and not yet
  // stored into its slot (Fast::pend_).
  bool pend = false;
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
inline int hop_of(int op) {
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
inline int fop_of(int op) {
  switch (op) {
    case ZC_OP_ADD: return 0;
    case ZC_OP_SUB: return 1;
    case ZC_OP_MPY: return 2;
    case ZC_OP_DIV: return 3;
    default: return -1;
  }
}
inline int sib(int family, int base, int index, int scale) { return family + (base * 6 + index) * 4 + scale; }
inline int lx(int base, int index, int scale) { return sib(TQT_lx_abs_eax_1, base, index, scale); }
inline int scale_code(uint32_t size) {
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

  // Per procedure (set back by reset_procedure, or set by translate).
  void reset_procedure();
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
      static const char* const names[] = {"void", "INTEGER", "UNSIGNED", "REAL", "COMPLEX", "address", "aggregate"};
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
  bool take_lx(Lx* x);
  // The template last emitted (its short form where emit took that).
  int last_t_ = 0;
  void emit(int t, Hv h1 = {}, Hv h2 = {});
  // Where hole i of the template just emitted (t, or its short form) is.
  uint32_t hole_at(int t, int i) const;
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
  int extern_sym(const std::string& name);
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
  void home_written(int h, bool add, int32_t delta);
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
  void free_eax();
  void free_reg(bool x) {
    if (x) free_xmm0();
    else free_eax();
  }
  void spill_cls(bool x);
  void spill_reg() {
    spill_cls(false);
    spill_cls(true);
  }
  // A value still in its variable goes into its slot, before memory is written.
  void unvar(size_t i);
  void unvar_below(size_t n) {
    for (size_t i = 0; i < n && i < stack_.size(); ++i) unvar(i);
  }
  void cc_to_reg(E& e) {
    // The jump templates and the set templates come in the same order.
    emit(TQT_sete + (e.cc - TQT_je));
    e.k = L_REG;
  }
  void to_reg(size_t i);
  void flush();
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
  void libm_call(const char* name, size_t n, Ty t);
  void lea_eax(const Mem& m) {
    if (m.mode == M_ABS) emit(TQT_movi, {m.disp, m.sym});
    else emit_mem(TQT_lea_abs, m);
  }

  // COMPLEX*8 and COMPLEX*16: in memory (a slot, or the variable or
  // literal they come from), computed part by part through XMM0 and a
  // scratch block of the frame; the result of an operation or an element
  // just loaded waits in XMM0 and XMM1 for the record that takes it
  // (pend_, below) and goes into its slot only when other code comes.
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
  void copy_x1(const Mem& d, const Mem& s, uint32_t n);
  // The entry at depth d becomes the COMPLEX of parts re and im.
  void set_cpx(size_t d, const Ty& t, const Mem& re, const Mem& im) {
    Mem to = slot_mem(slot(d));
    copy_x1(to, re, t.size / 2);
    copy_x1(to.at((int32_t)t.size / 2), im, t.size / 2);
    stack_[d] = E::in_slot(t);
  }
  Mem cmem(size_t i) { return where(stack_[i], i); }
  // The COMPLEX result of an operation stays in XMM0 (real part) and XMM1
  // (imaginary part) while only templates that neither touch those
  // registers nor read the frame follow (an address being computed): the
  // next operation or store takes it from there.  Any other template, and
  // a label, first stores it into its slot.
  struct Pend {
    bool on = false;
    size_t d = 0;
    int32_t slot = 0;
    bool f = false;  // COMPLEX*8
    int32_t h = 0;   // the size of a part
  } pend_;
  bool keeps_pend(int t, int32_t disp) const;
  void store_pend();
  void set_pend(size_t d, const Ty& t) {
    stack_[d] = E::in_slot(t);
    stack_[d].pend = true;
    pend_ = {true, d, slot(d), t.size == 8, (int32_t)t.size / 2};
  }
  // The value at depth d in XMM0 and XMM1: taken out of the pending state.
  bool take_pend(size_t d) {
    if (!pend_.on || pend_.d != d || d >= stack_.size() || !stack_[d].pend) return false;
    pend_.on = false;
    stack_[d].pend = false;
    return true;
  }
  void cpx_binary(const TqRecord& r);
  // The literal below the top takes the top's type `want` (the top first
  // into its slot when it is in a register).
  void conv_below(const TqRecord& r, const Ty& want);
  void cpx_compare(const TqRecord& r);
  void cpx_conv(const TqRecord& r, const Ty& to);
  // The memory of an address value (popped, at depth d) with offset o: the
  // address into ECX from memory, or where it is.
  Mem addr_at(const E& a, size_t d, int32_t o);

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
  // The handlers of record(), by group of opcodes (tqops.def): the records
  // of no code, and the default for those of no handler.
  void skip(const TqRecord&) {}
  [[noreturn]] void unhandled(const TqRecord& r) {
    not_covered(r, std::string(zc_name_trimmed(0, r.opcode)) + " records");
  }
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
  void drop(const TqRecord& r) { pop(r); }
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
  // Calls and results (with call()); ENT within a procedure is no call.
  void call_record(const TqRecord& r) { call(r, r.opcode == ZC_OP_CFP); }
  [[noreturn]] void entry(const TqRecord& r) { not_covered(r, "ENTRY"); }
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
    store_pend();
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
  bool take_add(int32_t* k);
  // EAX times k: a shift for 2, 4, 8 and 16 (the low 32 bits are those of
  // the product).
  void mul_imm(int32_t k);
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
  void dbg_line(uint32_t line, bool start);
  // The debugging types of stream 0, read once.
  bool dbg_read_ = false;
  TqDbgTypeRecords dbg_types_;
  std::map<std::tuple<uint32_t, uint32_t, uint32_t>, uint32_t> dbg_memo_;
  int dbg_type(uint32_t type_id, uint32_t ftype, uint32_t esize, bool is_array, int depth = 0);
  int dbg_base_type(uint32_t ftype, uint32_t size, uint32_t type_id, int depth);
  void dbg_variables(const Proc& pr, TqDbgFunction* f);
  std::vector<int> dbg_hosts_;  // the host of each procedure, for tq_dbg_visible
  const std::vector<int>& dbg_hosts() { return tq_dbg_hosts(procs_, &dbg_hosts_); }
  std::string dbg_name(const TqRecord& r) const {
    uint32_t len = r.v[8], off = r.v[9];
    return off <= u_.pool.size() && len <= u_.pool.size() - off ? u_.pool.substr(off, len) : std::string();
  }
  void dbg_function(int sym, const std::string& name, uint32_t lo, bool subprogram, const Proc* pr = nullptr);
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
  void leave(bool ret4);
};

}  // namespace tqf
