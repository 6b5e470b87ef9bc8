// The level-0 code generator's control flow: lines, labels and jumps (every
// value in its slot where paths meet), SELECT CASE tables and returns.
#include "backend/tq32/tqfgen.h"

namespace tqf {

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

void Fast::ret() {
  store_pend();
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

void Fast::leave(bool ret4) {
  store_pend();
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

}  // namespace tqf
