// The level-0 code generator (see tqfast.h and tqfgen.h): the unit's tables,
// globals and functions, the translation of each ENT ... END of stream 2
// record by record, each record to its handler by the table of
// tqops.def, the stubs of ENTRY points, and tq_fast_generate.
#include "backend/tq32/tqfgen.h"

namespace tqf {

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

// ---------------------------------------------------------------------------

// The members of one procedure back to their start.
void Fast::reset_procedure() {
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
}

void Fast::translate(int p) {
  Proc& pr = procs_[p];
  cur_ = p;
  reset_procedure();
  // The functions start 16-aligned.
  store_pend();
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
    store_pend();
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

// One record of stream 2, by its handler in the table of opcodes.
// translate() takes the ENT records.
void Fast::record(const TqRecord& r) {
#define TQ_HANDLER(fast, gen) fast
#include "backend/tq32/tqrecord.inc"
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

}  // namespace tqf

using tqf::Elf;
using tqf::Fast;
using tqf::NotCovered;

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
