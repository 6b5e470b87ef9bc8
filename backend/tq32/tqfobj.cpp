// The level-0 code generator's output: the templates emitted into .text
// (with their holes and relocations) and the ELF relocatable object written
// of the sections, symbols and relocations.
#include "backend/tq32/tqfgen.h"

namespace tqf {

// Emission.

bool Fast::take_lx(Lx* x) {
  if (last_lx_.at < 0 || last_lx_.end != here()) return false;
  *x = last_lx_;
  elf.text.resize((size_t)x->at);
  elf.rels.resize(x->nrel);
  last_lx_.at = -1;
  return true;
}

bool Fast::keeps_pend(int t, int32_t disp) const {
  auto in = [t](int lo, int hi) { return t >= lo && t <= hi; };
  // lea, moves between EAX and the homes or immediates, shifts and
  // additions of EAX, and loads of an address from the frame outside the
  // pending value's slot (a dummy argument's): none reads the slot or
  // touches an XMM register.
  if (in(TQT_lx_abs_eax_1, TQT_lx_edi_edi_8)) return true;
  if (t == TQT_ld32_ebp || t == TQT_ld32c_ebp || t == TQT_ld32_ebp_b || t == TQT_ld32c_ebp_b)
    return (int64_t)disp + 4 <= pend_.slot || (int64_t)disp >= (int64_t)pend_.slot + 2 * pend_.h;
  switch (t) {
    case TQT_ld32_abs: case TQT_addm_abs: case TQT_movi:
    case TQT_lea_off_ebx: case TQT_lea_off_esi: case TQT_lea_off_edi:
    case TQT_lea_off_ebx_b: case TQT_lea_off_esi_b: case TQT_lea_off_edi_b:
    case TQT_mov_eax_ebx: case TQT_mov_eax_esi: case TQT_mov_eax_edi:
    case TQT_scale4: case TQT_scale8: case TQT_scale16:
    case TQT_add_ri: case TQT_add_ri_b: case TQT_sub_ri: case TQT_sub_ri_b:
      return true;
    default:
      return false;
  }
}

void Fast::store_pend() {
  if (!pend_.on) return;
  pend_.on = false;
  if (pend_.d < stack_.size()) stack_[pend_.d].pend = false;
  Mem m = slot_mem(pend_.slot);
  stf(m, pend_.f);
  emit_mem(pend_.f ? TQT_stss1_abs : TQT_stsd1_abs, m.at(pend_.h));
}

void Fast::emit(int t, Hv h1, Hv h2) {
  if (pend_.on && !keeps_pend(t, h1.v)) store_pend();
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

uint32_t Fast::hole_at(int t, int i) const {
  if (last_t_ != t && kTqShort[t] != last_t_) not_covered("a hole of a template not just emitted");
  return here() - kTqTemplates[last_t_].len + kTqTemplates[last_t_].hole[i];
}

bool Fast::take_add(int32_t* k) {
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

// ---------------------------------------------------------------------------
// The ELF relocatable object.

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

int Fast::extern_sym(const std::string& name) {
  auto it = gnames_.find(name);
  if (it != gnames_.end()) return it->second;
  ElfSym s;
  s.name = name;
  int h = elf.add(s);
  gnames_[name] = h;
  return h;
}

}  // namespace tqf
