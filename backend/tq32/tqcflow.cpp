// The LLVM path's control flow: lines, labels and jumps (the stack in its
// slots where paths meet), SELECT CASE tables and returns.
#include "backend/tq32/tqcgen.h"

namespace tqc {

// Builds the blocks for jumps, labels, SELECT CASE and returns, and carries the value stack
// between them. Before an edge to a meeting point spill() stores the stack in its slots, and at
// that point reload() loads it again, so each path must bring the same list of types. Statement
// labels are exempt, as they start with an empty stack. After an unconditional branch dead_block()
// takes the records that follow, and terminated() stays true until live_at() opens a block that
// can be reached. On a conditional jump the fall-through path keeps its stack values as they are.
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
    // Nothing falls in and no earlier jump fixed the shape, so the stack left by the dead code
    // sets it; later jumps back must match.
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
  // The condition is popped first, so it is not part of the shape the label sees.
  jump_to(r, r.v[0], truth(r, c), r.opcode == ZC_OP_TJP);
}

void Gen::select_begin(const TqRecord& r) {
  char b1[32];
  Val v = pop(r);
  if (!v.t.integer()) fail_at(r, "SWE of %s", ty_name(v.t, b1));
  drop_soft();
  Switch s;
  // Converted once, before the branch to the first test, so that the value is available in the
  // whole chain of tests.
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
  // Tests are built in blocks of their own, apart from the case bodies. CASE 1 followed by CASE 3
  // to 5 gives v == 1, else on to the next test, v >= 3 and v <= 5 (signed, both ends included).
  llvm::IRBuilder<> T(s.test);
  if (kind == 1) {
    if (s.dflt) fail_at(r, "two default cases");
    // The default adds no test; select_end() branches to it after the last one, so it may stand
    // anywhere among the cases.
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
  // A copy, since pop_back() destroys the entry while its blocks and shape are still needed.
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
  // With several entries, or a result returned through a place, the function itself returns void:
  // RSTR has already stored the value.
  if (pr.ents.size() > 1 || result_ty_.k == Ty::VOID || sret_type(result_ty_)) B.CreateRetVoid();
  else if (pr.is_main) B.CreateRet(B.getInt32(0));
  else B.CreateRet(load(result_slot_, result_ty_));
  dead_block();
}

Value* Gen::truth(const TqRecord& r, const Val& v) {
  // A comparison's result widened to an integer is tested as the
  // comparison itself, which the code generator folds into the jump.
  if (auto* z = llvm::dyn_cast<llvm::ZExtInst>(v.v))
    if (z->getSrcTy()->isIntegerTy(1)) {
      Value* c = z->getOperand(0);
      // Left in place the widening would keep the comparison from folding.
      bool held = false;
      // The stack and the open switches hold bare pointers that LLVM does not count as uses, so
      // use_empty() alone would let a value still needed be erased.
      for (const Val& s : stack_) held |= s.v == z;
      for (const Switch& s : switches_) held |= s.v.v == z;
      if (!held && z->use_empty()) z->eraseFromParent();
      return c;
    }
  if (v.t.integer()) return B.CreateICmpNE(v.v, llvm::ConstantInt::get(v.v->getType(), 0));
  if (v.t.k == Ty::ADDR || v.t.k == Ty::AGGR) return B.CreateIsNotNull(v.v);
  // The unordered comparison makes a NaN count as true.
  if (v.t.k == Ty::FLT && v.t.size <= 8) return B.CreateFCmpUNE(v.v, llvm::ConstantFP::get(v.v->getType(), 0.0));
  char b[32];
  fail_at(r, "%s condition", ty_name(v.t, b));
}

void Gen::check_shape(const TqRecord& r, Label& l, uint32_t n) {
  if (stmt_labels_.count(n)) return;
  std::vector<Ty> sh = shape();
  // The first path to arrive fixes the shape; the others are held to it.
  if (!l.shaped) {
    l.shaped = true;
    l.shape = sh;
  } else if (l.shape != sh) {
    fail_at(r, "stack shape mismatch at label %u: %zu values here, %zu there", n, sh.size(), l.shape.size());
  }
}

void Gen::cut_long_block(const TqRecord& r) {
  if (B.GetInsertBlock() != counted_bb_) {
    counted_bb_ = B.GetInsertBlock();
    counted_ = 0;
  }
  if (++counted_ < kStatementCut || terminated()) return;
  // From 1024 records on, the cut waits for the next LOC; at 4096 it is made at whatever record
  // comes.
  if (r.opcode != ZC_OP_LOC && counted_ < kRecordCut) return;
  BasicBlock* next = BasicBlock::Create(C, "", F);
  // The old block is the only way into the new one, so values on the stack stay usable without a
  // spill.
  B.CreateBr(next);
  B.SetInsertPoint(next);
  counted_bb_ = next;
  counted_ = 0;
}

}  // namespace tqc
