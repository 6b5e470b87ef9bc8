// The level-0 code generator's value stack and register cache: values into
// and out of EAX, XMM0, ECX, XMM1 and their frame slots, the home registers
// chosen for a procedure's variables, and the stack records DUP, SWP, OVER.
#include "backend/tq32/tqfgen.h"

namespace tqf {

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

// The stack: POP is drop() (tqfgen.h).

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
        if (cpx(t) && take_pend(d)) {
          // Still in XMM0 and XMM1: stored from there.
          stf(dst, t.size == 8);
          emit_mem(t.size == 8 ? TQT_stss1_abs : TQT_stsd1_abs, dst.at((int32_t)t.size / 2));
        } else {
          copy_x1(dst, slot_mem(slot(d)), t.size);
        }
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

void Fast::home_written(int h, bool add, int32_t delta) {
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

void Fast::free_eax() {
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

void Fast::spill_cls(bool x) {
  spill_reg2(x);
  int i = reg_holder(x);
  if (i < 0) return;
  E& e = stack_[i];
  if (e.k == L_CC) cc_to_reg(e);
  store_slot(e, i);
  e.k = L_SLOT;
  e.var = false;
}

void Fast::unvar(size_t i) {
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

void Fast::to_reg(size_t i) {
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

void Fast::flush() {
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

}  // namespace tqf
