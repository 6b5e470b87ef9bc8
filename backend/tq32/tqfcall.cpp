// The level-0 code generator's calls and arguments: CUP and CFP (the
// arguments in the outgoing area, the run-time and C-library entries, the
// heap blocks of large temporaries) and the result of a function (RSTR).
#include "backend/tq32/tqfgen.h"

namespace tqf {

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

void Fast::libm_call(const char* name, size_t n, Ty t) {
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

}  // namespace tqf
