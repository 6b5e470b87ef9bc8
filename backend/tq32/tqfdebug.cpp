// The level-0 code generator's debugging tables under -g: the types and
// variables of each procedure and the unit's tables and static symbols
// (written by tqdwarf.cpp).
#include "backend/tq32/tqfgen.h"

namespace tqf {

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

void Fast::dbg_line(uint32_t line, bool start) {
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

void Fast::dbg_function(int sym, const std::string& name, uint32_t lo, bool subprogram, const Proc* pr) {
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

}  // namespace tqf
