// The level-0 code generator's memory and descriptors: the places of
// symbols, literals and addresses, loads and stores of variables and
// through addresses (based objects, descriptors), and element addresses.
#include "backend/tq32/tqfgen.h"

namespace tqf {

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
    if (cpx(t) && take_pend(stack_.size() - 1)) {
      stack_.pop_back();
      stf(dst, t.size == 8);
      emit_mem(t.size == 8 ? TQT_stss1_abs : TQT_stsd1_abs, dst.at((int32_t)t.size / 2));
      return;
    }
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
    if (cpx(t)) spill_cls(true);
    Mem m = addr_at(av, da, o);
    if (cpx(t) && next_ && fop_of(next_->opcode) >= 0 && da > 0 && stack_[da - 1].t == t) {
      // The second operand of the next record, an operation on COMPLEX
      // values: read by it where it is (the address stays in its
      // register until then).
      stack_.push_back(E::in_var(t, m));
      return;
    }
    if (cpx(t)) {
      // Into XMM0 and XMM1, where the next operation may take it.
      ldf(m, t.size == 8);
      emit_mem(t.size == 8 ? TQT_ldss1_abs : TQT_ldsd1_abs, m.at((int32_t)t.size / 2));
      stack_.push_back(E{});
      set_pend(da, t);
      return;
    }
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
    if (cpx(t) && take_pend(d + 1)) {
      stack_.resize(d);
      stf(dst, t.size == 8);
      emit_mem(t.size == 8 ? TQT_stss1_abs : TQT_stsd1_abs, dst.at((int32_t)t.size / 2));
      return;
    }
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

// IXA: the address below plus the index times the element size.
void Fast::index(const TqRecord& r) {
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  E& idx = stack_.back();
  E& a = stack_[stack_.size() - 2];
  if (!idx.t.integer() || idx.t.size > 4) not_covered(r, "IXA of this index");
  if (!a.t.addr()) not_covered(r, "IXA of a value that is not an address");
  ixa(r, r.v[0], false);
}

void Fast::copy_x1(const Mem& d, const Mem& s, uint32_t n) {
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

Mem Fast::addr_at(const E& a, size_t d, int32_t o) {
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

}  // namespace tqf
