// The LLVM path's control flow: lines, labels and jumps (the stack in its
// slots where paths meet), SELECT CASE tables and returns.
#include "backend/tq32/tqcgen.h"

namespace tqc {

void Gen::jump_to(const TqRecord& r, uint32_t n, Value* cond, bool on_true) {
  Label& l = label(r, n);
  check_shape(r, l, n);
  if (!stmt_labels_.count(n)) spill();
  if (!cond) {
    B.CreateBr(l.bb);
    dead_block();
    return;
  }
  BasicBlock* next = BasicBlock::Create(C, "", F);
  if (on_true) B.CreateCondBr(cond, l.bb, next);
  else B.CreateCondBr(cond, next, l.bb);
  B.SetInsertPoint(next);  // dead code stays dead
}

void Gen::line(const TqRecord& r) {
  // A statement begins: a value left by the previous one is dropped.
  stack_.clear();
  if (dib_ && disp_ && r.v[1] != 0) B.SetCurrentDebugLocation(llvm::DILocation::get(C, r.v[1], 0, disp_));
}

void Gen::place_label(const TqRecord& r) {
  uint32_t n = r.v[0];
  Label& l = label(r, n);
  if (l.placed) fail_at(r, "label %u placed twice", n);
  if (!terminated()) {
    drop_soft();
    check_shape(r, l, n);
    if (!stmt_labels_.count(n)) spill();
    B.CreateBr(l.bb);
  } else if (!l.shaped) {
    l.shaped = true;
    l.shape = shape();
  }
  l.placed = true;
  live_at(l.bb);
  if (stmt_labels_.count(n)) stack_.clear();
  else reload(l.shape);
}

void Gen::jump_always(const TqRecord& r) {
  drop_soft();
  jump_to(r, r.v[0], nullptr, false);
}

void Gen::jump_if(const TqRecord& r) {
  Val c = pop(r);
  jump_to(r, r.v[0], truth(r, c), r.opcode == ZC_OP_TJP);
}

void Gen::select_begin(const TqRecord& r) {
  char b1[32];
  Val v = pop(r);
  if (!v.t.integer()) fail_at(r, "SWE of %s", ty_name(v.t, b1));
  drop_soft();
  Switch s;
  s.v = conv(r, v, {Ty::INT, 4});
  s.shape = shape();
  spill();
  s.test = BasicBlock::Create(C, "case.test", F);
  s.end = BasicBlock::Create(C, "case.end", F);
  B.CreateBr(s.test);
  switches_.push_back(s);
  dead_block();
}

void Gen::select_case(const TqRecord& r) {
  if (switches_.empty()) fail_at(r, "CASE outside SWE ... ENDS");
  Switch& s = switches_.back();
  BasicBlock* bb = BasicBlock::Create(C, "case", F);
  if (!terminated()) {
    // C fall-through from the case before.
    drop_soft();
    if (shape() != s.shape) fail_at(r, "stack shape mismatch at CASE");
    spill();
    B.CreateBr(bb);
  }
  uint32_t kind = r.v[2];
  llvm::IRBuilder<> T(s.test);
  if (kind == 1) {
    if (s.dflt) fail_at(r, "two default cases");
    s.dflt = bb;
  } else if (kind == 2 || kind == 3) {
    Value* hit = kind == 2 ? T.CreateICmpEQ(s.v.v, T.getInt32(r.v[0]))
                           : T.CreateAnd(T.CreateICmpSGE(s.v.v, T.getInt32(r.v[0])),
                                         T.CreateICmpSLE(s.v.v, T.getInt32(r.v[1])));
    BasicBlock* next = BasicBlock::Create(C, "case.test", F);
    T.CreateCondBr(hit, bb, next);
    s.test = next;
  } else {
    fail_at(r, "CASE of kind %u", kind);
  }
  live_at(bb);
  reload(s.shape);
}

void Gen::select_break(const TqRecord& r) {
  if (switches_.empty()) fail_at(r, "BRK outside SWE ... ENDS");
  drop_soft();
  if (shape() != switches_.back().shape) fail_at(r, "stack shape mismatch at BRK");
  spill();
  B.CreateBr(switches_.back().end);
  dead_block();
}

void Gen::select_end(const TqRecord& r) {
  if (switches_.empty()) fail_at(r, "ENDS without SWE");
  Switch s = switches_.back();
  switches_.pop_back();
  if (!terminated()) {
    drop_soft();
    if (shape() != s.shape) fail_at(r, "stack shape mismatch at ENDS");
    spill();
    B.CreateBr(s.end);
  }
  llvm::IRBuilder<>(s.test).CreateBr(s.dflt ? s.dflt : s.end);
  live_at(s.end);
  reload(s.shape);
}

void Gen::proc_return(const TqRecord& r) {
  drop_soft();
  if (!stack_.empty()) fail_at(r, "RET with %zu values on the stack", stack_.size());
  const Proc& pr = procs_[cur_];
  if (pr.ents.size() > 1 || result_ty_.k == Ty::VOID || sret_type(result_ty_)) B.CreateRetVoid();
  else if (pr.is_main) B.CreateRet(B.getInt32(0));
  else B.CreateRet(load(result_slot_, result_ty_));
  dead_block();
}

}  // namespace tqc
