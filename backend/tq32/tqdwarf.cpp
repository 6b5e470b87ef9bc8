// The DWARF 4 tables of tqdwarf.h.
#include "backend/tq32/tqdwarf.h"

#include <initializer_list>
#include <set>

namespace {

// The values index the vector built in tq_debug_sections, so the two orders must agree. S_TEXT is
// -1 because the code is no member of that vector.
enum { S_ABBREV = 0, S_INFO, S_PUBNAMES, S_PUBTYPES, S_FRAME, S_LINE, S_TEXT = -1 };

// Appends little-endian data to one section. It holds only a pointer, so the functions that take
// an Out by value still write into the same section.
struct Out {
  TqDbgSection* s;
  void u8(uint32_t v) { s->bytes.push_back((char)v); }
  void u16(uint32_t v) {
    u8(v & 0xff);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    for (int i = 0; i < 4; ++i) u8(v >> (8 * i));
  }
  // Seven bits a byte, lowest group first, with the top bit set while more follow: 300 becomes AC
  // 02. The test comes last so that 0 still gives one byte.
  void uleb(uint64_t v) {
    do {
      uint8_t b = v & 0x7f;
      v >>= 7;
      u8(v ? b | 0x80 : b);
    } while (v);
  }
  // Stops once the remaining value is just the sign extension of bit 6 of the byte written. So -4
  // is the single byte 7C, while 64 needs C0 00, as 40 alone would read back as -64.
  void sleb(int64_t v) {
    for (;;) {
      uint8_t b = v & 0x7f;
      v >>= 7;  // arithmetic
      bool done = (v == 0 && !(b & 0x40)) || (v == -1 && (b & 0x40));
      u8(done ? b : b | 0x80);
      if (done) return;
    }
  }
  void str(const std::string& t) {
    s->bytes += t;
    s->bytes.push_back('\0');
  }
  // A 32-bit offset into section `target`, which the linker relocates.
  void ref(uint32_t v, int target) {
    // The position is taken before u32 appends, so the relocation names the first byte of the
    // field.
    s->rels.push_back({size(), target});
    u32(v);
  }
  uint32_t size() const { return (uint32_t)s->bytes.size(); }
  // A unit length at `at`, of what follows it up to the end.
  void patch_length(uint32_t at) {
    // The length field does not count its own 4 bytes: a table of 20 bytes at offset 0 gets 16.
    uint32_t n = size() - at - 4;
    for (int i = 0; i < 4; ++i) s->bytes[at + i] = (char)(n >> (8 * i));
  }
};

// DWARF constants used here.
constexpr uint32_t TAG_compile_unit = 0x11, TAG_subprogram = 0x2e, TAG_variable = 0x34, TAG_base_type = 0x24,
                   TAG_string_type = 0x12, TAG_array_type = 0x01, TAG_subrange_type = 0x21,
                   TAG_structure_type = 0x13, TAG_member = 0x0d, TAG_formal_parameter = 0x05;
constexpr uint32_t AT_location = 0x02, AT_byte_size = 0x0b, AT_ordering = 0x09, AT_lower_bound = 0x22,
                   AT_upper_bound = 0x2f, AT_data_member_location = 0x38, AT_encoding = 0x3e, AT_type = 0x49;
constexpr uint32_t FORM_data1 = 0x0b, FORM_sdata = 0x0d, FORM_ref4 = 0x13;
constexpr uint32_t ORD_col_major = 1;
// Codes start at 1 because a 0 in place of a code ends a list of children, and also ends the
// abbreviation table itself.
enum Abbrev : uint32_t {
  AB_CU = 1, AB_SUB, AB_SUB_VARS, AB_VAR, AB_BASE, AB_STRING, AB_ARRAY, AB_SUBRANGE, AB_STRUCT, AB_MEMBER, AB_PARAM
};
constexpr uint32_t AT_name = 0x03, AT_stmt_list = 0x10, AT_low_pc = 0x11, AT_high_pc = 0x12,
                   AT_language = 0x13, AT_comp_dir = 0x1b, AT_producer = 0x25, AT_external = 0x3f,
                   AT_frame_base = 0x40, AT_linkage_name = 0x6e, AT_GNU_pubnames = 0x2134;
constexpr uint32_t FORM_addr = 0x01, FORM_data2 = 0x05, FORM_data4 = 0x06, FORM_string = 0x08,
                   FORM_sec_offset = 0x17, FORM_exprloc = 0x18, FORM_flag_present = 0x19;
constexpr uint32_t LANG_Fortran90 = 0x08, OP_reg5 = 0x55;  // EBP

void abbrev(Out& o, uint32_t code, uint32_t tag, bool children,
            std::initializer_list<std::pair<uint32_t, uint32_t>> attrs) {
  o.uleb(code);
  o.uleb(tag);
  o.u8(children ? 1 : 0);
  for (auto [a, f] : attrs) {
    o.uleb(a);
    o.uleb(f);
  }
  // Two zero bytes, read as an attribute 0 with a form 0, end the attribute list.
  o.u16(0);
}

// The attribute order and forms given here fix the byte layout that info() and types() must write,
// since the entries carry no tags of their own for each field. A change here needs the same change
// there. FORM_flag_present takes no bytes in an entry, so those attributes have no matching write.
void abbrevs(Out o) {
  abbrev(o, AB_CU, TAG_compile_unit, true,
         {{AT_producer, FORM_string}, {AT_language, FORM_data2}, {AT_name, FORM_string},
          {AT_stmt_list, FORM_sec_offset}, {AT_comp_dir, FORM_string}, {AT_GNU_pubnames, FORM_flag_present},
          {AT_low_pc, FORM_addr}, {AT_high_pc, FORM_data4}});
  // The two subprogram shapes differ only in the children flag. A function without variables uses
  // the first and then needs no closing 0.
  for (uint32_t code : {(uint32_t)AB_SUB, (uint32_t)AB_SUB_VARS})
    abbrev(o, code, TAG_subprogram, code == AB_SUB_VARS,
           {{AT_low_pc, FORM_addr}, {AT_high_pc, FORM_data4}, {AT_frame_base, FORM_exprloc},
            {AT_linkage_name, FORM_string}, {AT_name, FORM_string}, {AT_external, FORM_flag_present}});
  abbrev(o, AB_VAR, TAG_variable, false, {{AT_name, FORM_string}, {AT_type, FORM_ref4}, {AT_location, FORM_exprloc}});
  abbrev(o, AB_PARAM, TAG_formal_parameter, false,
         {{AT_name, FORM_string}, {AT_type, FORM_ref4}, {AT_location, FORM_exprloc}});
  abbrev(o, AB_BASE, TAG_base_type, false,
         {{AT_name, FORM_string}, {AT_encoding, FORM_data1}, {AT_byte_size, FORM_data4}});
  abbrev(o, AB_STRING, TAG_string_type, false, {{AT_name, FORM_string}, {AT_byte_size, FORM_data4}});
  abbrev(o, AB_ARRAY, TAG_array_type, true, {{AT_ordering, FORM_data1}, {AT_type, FORM_ref4}});
  abbrev(o, AB_SUBRANGE, TAG_subrange_type, false, {{AT_lower_bound, FORM_sdata}, {AT_upper_bound, FORM_sdata}});
  abbrev(o, AB_STRUCT, TAG_structure_type, true, {{AT_name, FORM_string}, {AT_byte_size, FORM_data4}});
  abbrev(o, AB_MEMBER, TAG_member, false,
         {{AT_name, FORM_string}, {AT_type, FORM_ref4}, {AT_data_member_location, FORM_data4}});
  o.u8(0);
}

// The types, each after the types it refers to (the element of an array,
// the components of a structure): their entries' offsets in the unit.
void types(Out& o, const TqDbgUnit& u, std::vector<uint32_t>* at) {
  at->assign(u.types.size(), 0);
  std::vector<int> state(u.types.size(), 0);
  // The lambda receives itself as `self` in order to recurse. A type is marked before its
  // references are followed, so it is written once and a cycle cannot recurse forever.
  auto visit = [&](auto&& self, uint32_t i) -> void {
    if (i >= u.types.size() || state[i]) return;
    state[i] = 1;
    const TqDbgType& t = u.types[i];
    // The referenced types are written out whole before this type's offset is taken; otherwise
    // their entries would land inside this one.
    if (t.kind == TqDbgType::ARRAY) self(self, t.elem);
    for (const TqDbgType::Member& m : t.members) self(self, m.type);
    (*at)[i] = o.size();
    switch (t.kind) {
      case TqDbgType::BASE:
        o.uleb(AB_BASE);
        o.str(t.name);
        o.u8(t.encoding);
        o.u32(t.size);
        break;
      case TqDbgType::STRING:
        o.uleb(AB_STRING);
        o.str(t.name);
        o.u32(t.size);
        break;
      case TqDbgType::ARRAY:
        o.uleb(AB_ARRAY);
        o.u8(ORD_col_major);
        o.u32(t.elem < at->size() ? (*at)[t.elem] : 0);
        for (auto [lo, hi] : t.dims) {
          o.uleb(AB_SUBRANGE);
          o.sleb(lo);
          o.sleb(hi);
        }
        // Closes the list of subranges. It is needed even without dimensions, as the array's
        // abbreviation declares children.
        o.u8(0);
        break;
      case TqDbgType::STRUCT:
        o.uleb(AB_STRUCT);
        o.str(t.name);
        o.u32(t.size);
        for (const TqDbgType::Member& m : t.members) {
          o.uleb(AB_MEMBER);
          o.str(m.name);
          o.u32(m.type < at->size() ? (*at)[m.type] : 0);
          o.u32(m.offset);
        }
        o.u8(0);
        break;
    }
  };
  for (uint32_t i = 0; i < u.types.size(); ++i) visit(visit, i);
}

// The compile unit; the offset of each subprogram's entry in *at.
void info(Out o, const TqDbgUnit& u, std::vector<uint32_t>* at) {
  // Place for the unit length, filled in by patch_length at the end, when the size is known.
  o.u32(0);
  o.u16(4);
  o.ref(0, S_ABBREV);
  o.u8(4);
  o.uleb(1);
  o.str("yf90");
  o.u16(LANG_Fortran90);
  o.str(u.file);
  o.ref(0, S_LINE);
  o.str(u.dir);
  o.ref(0, S_TEXT);
  // High_pc in a data form is a length from low_pc, not an address, so it takes no relocation. The
  // subprograms do the same: lo 0x40 and hi 0x70 give 0x30.
  o.u32(u.text_size);
  std::vector<uint32_t> type_at;
  types(o, u, &type_at);
  for (const TqDbgFunction& f : u.fns) {
    if (!f.subprogram) {
      // A placeholder keeps *at parallel to u.fns, because pub() looks up both with one index.
      at->push_back(0);
      continue;
    }
    at->push_back(o.size());
    o.uleb(f.vars.empty() ? AB_SUB : AB_SUB_VARS);
    o.ref(f.lo, S_TEXT);
    o.u32(f.hi - f.lo);
    o.uleb(1);
    o.u8(OP_reg5);
    o.str(f.linkage);
    o.str(f.name);
    if (f.vars.empty()) continue;
    for (const TqDbgVar& v : f.vars) {
      o.uleb(v.param ? AB_PARAM : AB_VAR);
      o.str(v.name);
      o.u32(v.type < type_at.size() ? type_at[v.type] : 0);
      o.uleb(v.loc.size());
      uint32_t start = o.size();
      o.s->bytes += v.loc;
      // addr_at counts from the start of the location expression, after its length: with start 200
      // and addr_at 1 the relocation lies at 201. It goes against the symbol `sym`; a negative
      // value of either means no relocation.
      if (v.addr_at >= 0 && v.sym >= 0) o.s->rels.push_back({start + (uint32_t)v.addr_at, 0, v.sym});
    }
    o.u8(0);
  }
  o.u8(0);
  o.patch_length(0);
}

// The names of the subprograms (each once) and the types (none).
void pub(Out o, const TqDbgUnit* u, const std::vector<uint32_t>& at, uint32_t info_size) {
  o.u32(0);
  o.u16(2);
  o.ref(0, S_INFO);
  o.u32(info_size);
  // Without a unit the table is just its header and the closing zero offset. For repeated names
  // the first function's entry is kept.
  if (u) {
    std::set<std::string> seen;
    for (size_t i = 0; i < u->fns.size(); ++i)
      if (u->fns[i].subprogram && seen.insert(u->fns[i].name).second) {
        o.u32(at[i]);
        o.str(u->fns[i].name);
      }
  }
  o.u32(0);
  o.patch_length(0);
}

// Picks the shortest form for d bytes of code: 63 fits in the opcode itself as 7F, 64 takes 02 40.
// An advance of 0 writes nothing.
void advance_loc(Out& o, uint32_t d) {
  if (d == 0) return;
  if (d < 64) {
    o.u8(0x40 | d);
  } else if (d < 256) {
    o.u8(0x02);
    o.u8(d);
  } else if (d < 65536) {
    o.u8(0x03);
    o.u16(d);
  } else {
    o.u8(0x04);
    o.u32(d);
  }
}

// Fills an entry up to a multiple of 4 bytes counted from its length field. It must run before
// patch_length, so that the padding is part of the length.
void pad4(Out& o, uint32_t start) {
  while ((o.size() - start) % 4) o.u8(0);  // DW_CFA_nop
}

// The call-frame table: every function starts with push ebp (1 byte) and
// mov ebp, esp (2 bytes); after each leave the frame is the caller's until
// its ret, and the code after that ret is again in the function's frame.
void frame(Out o, const TqDbgUnit& u) {
  o.u32(0);
  o.u32(0xffffffff);  // a CIE
  o.u8(4);
  o.u8(0);            // no augmentation
  o.u8(4);            // address size
  o.u8(0);            // segment size
  o.uleb(1);          // code alignment
  // Saved-register offsets below are stored divided by this factor: 1 means CFA - 4 and 2 means
  // CFA - 8.
  o.sleb(-4);         // data alignment
  o.uleb(8);          // the return address: EIP
  o.u8(0x0c);         // DW_CFA_def_cfa: ESP + 4
  o.uleb(4);
  o.uleb(4);
  o.u8(0x80 | 8);     // DW_CFA_offset: EIP at CFA - 4
  o.uleb(1);
  pad4(o, 0);
  o.patch_length(0);
  for (const TqDbgFunction& f : u.fns) {
    uint32_t start = o.size();
    o.u32(0);
    // The CIE stands at the start of the section, so each function's pointer to it is 0.
    o.ref(0, S_FRAME);
    o.ref(f.lo, S_TEXT);
    o.u32(f.hi - f.lo);
    uint32_t pc = f.lo;
    advance_loc(o, 1);
    o.u8(0x0e);  // DW_CFA_def_cfa_offset 8
    o.uleb(8);
    o.u8(0x80 | 5);  // DW_CFA_offset: EBP at CFA - 8
    o.uleb(2);
    advance_loc(o, 2);
    o.u8(0x0d);  // DW_CFA_def_cfa_register EBP
    o.uleb(5);
    pc += 3;
    for (auto [leave, after] : f.returns) {
      // pc is the address the table has reached. A leave before it would make the unsigned
      // distance wrap, so it is skipped, as is one past the function's end.
      if (leave < pc || leave >= f.hi) continue;
      // Leave is one byte long, so the new rule holds from the byte after it. With pc 0x13, leave
      // 0x30 and after 0x32, the advances are 0x1e and then 1.
      advance_loc(o, leave + 1 - pc);
      o.u8(0x0c);  // DW_CFA_def_cfa: ESP + 4
      o.uleb(4);
      o.uleb(4);
      pc = leave + 1;
      // No code of the function follows this ret, so there is no frame rule to bring back.
      if (after >= f.hi) continue;
      advance_loc(o, after - pc);
      o.u8(0x0c);  // DW_CFA_def_cfa: EBP + 8
      o.uleb(5);
      o.uleb(8);
      pc = after;
    }
    pad4(o, start);
    o.patch_length(start);
  }
}

// The line program: a sequence over the procedures' code, ended where an
// ENTRY's stub begins and begun again after it.
void lines(Out o, const TqDbgUnit& u) {
  constexpr int kLineBase = -5, kLineRange = 14, kOpcodeBase = 13;
  o.u32(0);
  o.u16(4);
  uint32_t header_at = o.size();
  o.u32(0);
  o.u8(1);  // minimum instruction length
  o.u8(1);  // maximum operations per instruction
  o.u8(1);  // is_stmt
  o.u8((uint8_t)kLineBase);
  o.u8(kLineRange);
  o.u8(kOpcodeBase);
  // Operand counts of the standard opcodes 1 to 12; there must be kOpcodeBase - 1 of them.
  for (int n : {0, 1, 1, 1, 1, 0, 0, 0, 1, 0, 0, 1}) o.u8(n);
  o.u8(0);  // no include directories: the file is in the compilation directory
  o.str(u.file);
  o.uleb(0);
  o.uleb(0);
  o.uleb(0);
  o.u8(0);
  o.patch_length(header_at);
  // Each sequence starts at the address of its first row.
  bool open = false;
  // addr and line mirror the reader's registers, from which each row is coded as a difference. A
  // new sequence resets the line to 1, hence the same reset below.
  uint32_t addr = 0;
  int64_t line = 1;
  auto end_sequence = [&](uint32_t at) {
    if (at > addr) {
      o.u8(2);  // DW_LNS_advance_pc
      o.uleb(at - addr);
    }
    o.u8(0);  // DW_LNE_end_sequence
    o.uleb(1);
    o.u8(1);
    open = false;
  };
  for (const TqDbgRow& r : u.rows) {
    if (r.end) {
      if (open) end_sequence(r.addr);
      continue;
    }
    if (!open) {
      o.u8(0);  // DW_LNE_set_address
      // The length 5 covers the opcode byte and the 4 address bytes.
      o.uleb(5);
      o.u8(2);
      o.ref(r.addr, S_TEXT);
      addr = r.addr;
      line = 1;
      open = true;
    }
    // The flag applies to the next row emitted and is then cleared, so it has to precede the
    // opcode that makes the row.
    if (r.prologue_end) o.u8(10);  // DW_LNS_set_prologue_end
    int64_t dl = (int64_t)r.line - line;
    uint32_t da = r.addr - addr;
    // One byte can advance both line and address and emit the row: 2 lines and 3 bytes give 2 + 5
    // + 42 + 13 = 62. With 17 bytes the sum is 258, too large for a byte, so the separate opcodes
    // below are used.
    int64_t op = dl - kLineBase + (int64_t)kLineRange * da + kOpcodeBase;
    if (dl >= kLineBase && dl < kLineBase + kLineRange && op <= 255) {
      o.u8((uint32_t)op);
    } else {
      if (dl) {
        o.u8(3);  // DW_LNS_advance_line
        o.sleb(dl);
      }
      if (da) {
        o.u8(2);  // DW_LNS_advance_pc
        o.uleb(da);
      }
      // Emits the row; the advances alone add none.
      o.u8(1);  // DW_LNS_copy
    }
    addr = r.addr;
    line = r.line;
  }
  if (open) end_sequence(u.text_size);
  o.patch_length(0);
}

}  // namespace

std::vector<TqDbgSection> tq_debug_sections(const TqDbgUnit& u) {
  std::vector<TqDbgSection> s = {{".debug_abbrev", {}, {}},   {".debug_info", {}, {}},
                                 {".debug_pubnames", {}, {}}, {".debug_pubtypes", {}, {}},
                                 {".debug_frame", {}, {}},    {".debug_line", {}, {}}};
  abbrevs(Out{&s[S_ABBREV]});
  // info() fills `at` and must finish before the name tables, which need those offsets and the
  // final size of .debug_info.
  std::vector<uint32_t> at;
  info(Out{&s[S_INFO]}, u, &at);
  uint32_t info_size = (uint32_t)s[S_INFO].bytes.size();
  pub(Out{&s[S_PUBNAMES]}, &u, at, info_size);
  pub(Out{&s[S_PUBTYPES]}, nullptr, at, info_size);
  frame(Out{&s[S_FRAME]}, u);
  lines(Out{&s[S_LINE]}, u);
  return s;
}
