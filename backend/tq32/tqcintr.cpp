// The LLVM path's intrinsics in line: the built-ins that the code calls,
// and the run-time library's intrinsic entries that a loop calls most,
// computed in line where the call would stand.
#include "backend/tq32/tqcgen.h"

namespace tqc {

// The few built-ins that the code uses: "_alloca" and "__memcpy" inline,
// "_clc" and "_dconcat" in the run-time library.  False: not a built-in.
bool Gen::builtin(const TqRecord& r, const TqSymbol& s, uint32_t n) {
  const ProcInfo& pi = tables_.info[s.id];
  (void)pi;
  if (!(s.flags1 & ZC_F1_IS_BIF)) return false;
  if (s.name == "_alloca") {
    if (n != 1) fail_at(r, "_alloca with %u parameters", n);
    Val size = pop(r);
    if (!size.t.integer()) fail_at(r, "_alloca of a size that is not an integer");
    // More than kTqHeapTempBytes come from the heap (the stack of a
    // program would not hold them): a block kept in a slot of this call,
    // null until then, given back at every return (a block the call took
    // before goes back first).
    Value* n = B.CreateZExtOrTrunc(size.v, i32());
    llvm::IRBuilder<> A(alloca_bb_);
    auto* hb = A.CreateAlloca(ptr());
    A.CreateStore(llvm::ConstantPointerNull::get(llvm::cast<llvm::PointerType>(ptr())), hb);
    alloca_slots_.push_back(hb);
    BasicBlock* heap = BasicBlock::Create(C, "alloca.heap", F);
    BasicBlock* stack = BasicBlock::Create(C, "alloca.stack", F);
    BasicBlock* done = BasicBlock::Create(C, "alloca.done", F);
    B.CreateCondBr(B.CreateICmpUGT(n, B.getInt32(kTqHeapTempBytes)), heap, stack);
    B.SetInsertPoint(heap);
    B.CreateCall(M.getOrInsertFunction("_qvfTempFree", B.getVoidTy(), ptr()), {B.CreateLoad(ptr(), hb)});
    Value* block = B.CreateCall(M.getOrInsertFunction("_qvfTempGet", ptr(), i32()), {n});
    B.CreateStore(block, hb);
    B.CreateBr(done);
    B.SetInsertPoint(stack);
    auto* a = B.CreateAlloca(i8(), n);
    a->setAlignment(llvm::Align(16));
    B.CreateBr(done);
    B.SetInsertPoint(done);
    llvm::PHINode* at = B.CreatePHI(ptr(), 2);
    at->addIncoming(block, heap);
    at->addIncoming(a, stack);
    push(at, {Ty::ADDR, 4});
    return true;
  }
  if (s.name == "__memcpy") {
    if (n != 3) fail_at(r, "__memcpy with %u parameters", n);
    Val len = pop(r), src = pop(r), dst = pop(r);
    if (!len.t.integer()) fail_at(r, "__memcpy of a length that is not an integer");
    Value* d = as_ptr(dst.v);
    B.CreateMemCpy(d, llvm::MaybeAlign(1), as_ptr(src.v), llvm::MaybeAlign(1), B.CreateZExtOrTrunc(len.v, i32()));
    push(d, {Ty::ADDR, 4});
    return true;
  }
  if (s.name == "_clc" || s.name == "_dconcat") return false;  // run-time routines
  fail_at(r, "built-in %s is not supported", s.name.c_str());
}

// The REAL value of kind `size` that an operand's address holds when it is
// known here: a constant literal of the unit, or a temporary of the
// current block whose last store before this point is a constant (the
// copy of a literal that an argument by reference gets).
bool Gen::constant_operand(Value* addr, uint32_t size, double* value) {
  Value* base = addr->stripPointerCasts();
  auto decode = [&](llvm::StringRef raw) {
    if (raw.size() != size) return false;
    if (size == 4) {
      float f;
      memcpy(&f, raw.data(), 4);
      *value = f;
    } else {
      memcpy(value, raw.data(), 8);
    }
    return true;
  };
  if (auto* g = llvm::dyn_cast<llvm::GlobalVariable>(base)) {
    if (!g->isConstant() || !g->hasInitializer()) return false;
    auto* init = llvm::dyn_cast<llvm::ConstantDataSequential>(g->getInitializer());
    return init && decode(init->getRawDataValues());
  }
  if (!llvm::isa<llvm::AllocaInst>(base)) return false;
  llvm::BasicBlock* bb = B.GetInsertBlock();
  if (!bb) return false;
  for (auto it = B.GetInsertPoint(); it != bb->begin();) {
    --it;
    if (auto* st = llvm::dyn_cast<llvm::StoreInst>(&*it)) {
      if (st->getPointerOperand()->stripPointerCasts() != base) continue;
      auto* c = llvm::dyn_cast<llvm::ConstantFP>(st->getValueOperand());
      if (!c || (size == 4) != c->getType()->isFloatTy()) return false;
      *value = size == 4 ? (double)c->getValueAPF().convertToFloat() : c->getValueAPF().convertToDouble();
      return true;
    }
    // Anything else that may write the temporary ends the search.
    if (llvm::isa<llvm::CallBase>(&*it) || llvm::isa<llvm::MemIntrinsic>(&*it)) return false;
  }
  return false;
}

// The intrinsic entries of the run-time library that a loop calls most,
// computed in line from the values their operands' addresses hold, with
// the library's results: IEEE square root, truncation and rounding, SIGN
// and DIM as the library forms them, NINT, FLOOR and CEILING with the
// library's most negative integer out of range, and EXP, LOG and LOG10 by
// the same functions the library's entries call: REAL(8) EXP, LOG and LOG10
// and REAL(4) EXP the library's own by value (operand and result in XMM0,
// reading no storage that the program can change), the others the C
// library's (touching none of the program's storage); all marked so that
// nothing evaluates them at compile time, where the host could round
// differently.  False: the call stays a call.
bool Gen::open_coded(const TqRecord&, const TqSymbol& s, uint32_t n) {
  enum Op { SQRT, TRUNC, ROUND, NINT, SIGN, DIM, FLOOR, CEIL, LIBM, ROOT };
  struct Entry {
    const char* name;
    Op op;
    uint32_t size, nargs;  // the operands' REAL kind and count
    Ty result;
    const char* libm;
  };
  static const Entry kEntries[] = {
      {"_fkrssqt", SQRT, 4, 1, {Ty::FLT, 4}, nullptr},   {"_fkrdsqt", SQRT, 8, 1, {Ty::FLT, 8}, nullptr},
      {"_fkrsint", TRUNC, 4, 1, {Ty::FLT, 4}, nullptr},  {"_fkrdint", TRUNC, 8, 1, {Ty::FLT, 8}, nullptr},
      {"_fkrsnwn", ROUND, 4, 1, {Ty::FLT, 4}, nullptr},  {"_fkrdnwn", ROUND, 8, 1, {Ty::FLT, 8}, nullptr},
      {"_fkrsnin", NINT, 4, 1, {Ty::INT, 4}, nullptr},   {"_fkrdnin", NINT, 8, 1, {Ty::INT, 4}, nullptr},
      {"_fkrssgn", SIGN, 4, 2, {Ty::FLT, 4}, nullptr},   {"_fkrdsgn", SIGN, 8, 2, {Ty::FLT, 8}, nullptr},
      {"_fkrsdim", DIM, 4, 2, {Ty::FLT, 4}, nullptr},    {"_fkrddim", DIM, 8, 2, {Ty::FLT, 8}, nullptr},
      {"_qvirflr", FLOOR, 4, 1, {Ty::INT, 4}, nullptr},  {"_qvidflr", FLOOR, 8, 1, {Ty::INT, 4}, nullptr},
      {"_qvirclg", CEIL, 4, 1, {Ty::INT, 4}, nullptr},   {"_qvidclg", CEIL, 8, 1, {Ty::INT, 4}, nullptr},
      {"_fkrsexp", LIBM, 4, 1, {Ty::FLT, 8}, "expf"},    {"_fkrdexp", LIBM, 8, 1, {Ty::FLT, 8}, "exp"},
      {"_fkrslog", LIBM, 4, 1, {Ty::FLT, 8}, "logf"},    {"_fkrdlog", LIBM, 8, 1, {Ty::FLT, 8}, "log"},
      {"_fkrslg1", LIBM, 4, 1, {Ty::FLT, 8}, "log10f"},  {"_fkrdlg1", LIBM, 8, 1, {Ty::FLT, 8}, "log10"},
      {"_fkrsxps", ROOT, 4, 2, {Ty::FLT, 4}, nullptr},   {"_fkrdxpd", ROOT, 8, 2, {Ty::FLT, 8}, nullptr},
  };
  if (s.place != TQ_NONE || proc_of_ent_.count(s.id) || s.name.size() != 8 || s.name[0] != '_') return false;
  const Entry* e = nullptr;
  for (const Entry& k : kEntries)
    if (s.name == k.name) e = &k;
  if (!e || n != e->nargs || stack_.size() < n || tables_.info[s.id].result != e->result) return false;
  for (size_t i = stack_.size() - n; i < stack_.size(); ++i)
    if (stack_[i].t.k != Ty::ADDR && stack_[i].t.k != Ty::AGGR) return false;
  Ty at{Ty::FLT, e->size};
  llvm::Type* ft = lt(at);
  // A REAL power in line only for an exponent that is a constant 0.5, 0.25
  // or 1.5 (a literal of the unit): square roots, as the library's entry
  // computes them for those exponents.
  double root = 0;
  if (e->op == ROOT) {
    if (!constant_operand(stack_.back().v, e->size, &root)) return false;
    if (root != 0.5 && root != 0.25 && root != 1.5) return false;
  }
  // The C functions whose place the library's own REAL(8) functions by
  // value take (REAL(4) EXP is the REAL(8) one rounded, as its entry
  // computes it).
  static const std::pair<std::string_view, const char*> kOwn[] = {
      {"exp", "_qvdexp"}, {"log", "_qvdlog"}, {"log10", "_qvdlg1"}, {"expf", "_qvdexp"}};
  const char* own = nullptr;
  if (e->op == LIBM)
    for (const auto& [c_name, own_name] : kOwn)
      if (c_name == e->libm) own = own_name;
  llvm::Type* dt = B.getDoubleTy();
  // A procedure of the program with the C function's name (or the
  // library's) keeps the call.
  if (e->op == LIBM)
    for (const char* name : {e->libm, own})
      if (llvm::GlobalValue* g = name ? M.getNamedValue(name) : nullptr) {
        auto* f = llvm::dyn_cast<Function>(g);
        llvm::Type* t = name == own ? dt : ft;
        if (!f || !f->isDeclaration() || f->getFunctionType() != llvm::FunctionType::get(t, {t}, false))
          return false;
      }
  std::vector<Value*> x;
  for (size_t i = stack_.size() - n; i < stack_.size(); ++i) x.push_back(load(as_ptr(stack_[i].v), at));
  stack_.resize(stack_.size() - n);
  auto intr = [&](llvm::Intrinsic::ID id, Value* v, llvm::Type* t) {
    return B.CreateCall(llvm::Intrinsic::getDeclaration(&M, id, {t}), {v});
  };
  Value* v = nullptr;
  switch (e->op) {
    case SQRT: v = intr(llvm::Intrinsic::sqrt, x[0], ft); break;
    case TRUNC: v = round_inline(x[0], false); break;
    case ROUND: v = round_inline(x[0], true); break;
    case NINT: {
      Value* d = e->size == 4 ? B.CreateFPExt(x[0], dt) : x[0];
      v = fp_to_int(round_inline(d, true), 32);
      break;
    }
    case FLOOR: case CEIL: {
      // The integer part, one less below (FLOOR) or one more above
      // (CEILING) a value that is not an integer.
      Value* d = e->size == 4 ? B.CreateFPExt(x[0], dt) : x[0];
      Value* t = round_inline(d, false);
      Value* one = llvm::ConstantFP::get(dt, 1.0);
      v = e->op == FLOOR ? B.CreateSelect(B.CreateFCmpOGT(t, d), B.CreateFSub(t, one), t)
                         : B.CreateSelect(B.CreateFCmpOLT(t, d), B.CreateFAdd(t, one), t);
      v = fp_to_int(v, 32);
      break;
    }
    case SIGN: {
      Function* cs = llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::copysign, {ft});
      v = B.CreateCall(cs, {intr(llvm::Intrinsic::fabs, x[0], ft), x[1]});
      break;
    }
    case DIM:
      v = B.CreateSelect(B.CreateFCmpOGT(x[0], x[1]), B.CreateFSub(x[0], x[1]), llvm::ConstantFP::get(ft, 0.0));
      break;
    case ROOT: {
      // sqrt(x), sqrt(sqrt(x)) or x * sqrt(x), with pow's results for
      // the special bases: +0 for -0, +Inf for -Inf, the invalid
      // operation's NaN for a negative base (sqrt's own).
      Value* s = intr(llvm::Intrinsic::sqrt, x[0], ft);
      Value* r = root == 0.5 ? s : root == 0.25 ? intr(llvm::Intrinsic::sqrt, s, ft) : B.CreateFMul(x[0], s);
      Value* zero = llvm::ConstantFP::get(ft, 0.0);
      r = B.CreateSelect(B.CreateFCmpOEQ(x[0], zero), zero, r);
      Value* minus_inf = llvm::ConstantFP::getInfinity(ft, true);
      v = B.CreateSelect(B.CreateFCmpOEQ(x[0], minus_inf), llvm::ConstantFP::getInfinity(ft, false), r);
      break;
    }
    case LIBM: {
      llvm::Type* ct = own ? dt : ft;
      llvm::FunctionCallee f = M.getOrInsertFunction(own ? own : e->libm, ct, ct);
      llvm::CallInst* c = B.CreateCall(f, {ct == ft ? x[0] : B.CreateFPExt(x[0], dt)});
      c->addFnAttr(llvm::Attribute::NoBuiltin);
      c->addFnAttr(llvm::Attribute::NoUnwind);
      c->addFnAttr(llvm::Attribute::WillReturn);
      if (own) {
        // The library's own function reads only its constant tables and
        // sets no errno: the program's variables stay in registers across
        // the call, and equal operands give equal results.  Its operand and
        // result pass in XMM0 (its sseregparm declaration).
        c->addFnAttr(llvm::Attribute::ReadNone);
        c->addParamAttr(0, llvm::Attribute::InReg);
        c->addRetAttr(llvm::Attribute::InReg);
        if (auto* fn = llvm::dyn_cast<Function>(f.getCallee())) {
          fn->addParamAttr(0, llvm::Attribute::InReg);
          fn->addRetAttr(llvm::Attribute::InReg);
        }
      } else {
        // It reads and writes no storage of the program (errno is the C
        // library's own), so the program's variables stay in registers
        // across the call.
        c->addFnAttr(llvm::Attribute::InaccessibleMemOnly);
      }
      v = c;
      if (e->size == 4) v = B.CreateFPExt(ct == ft ? v : B.CreateFPTrunc(v, ft), dt);
      break;
    }
  }
  push(v, e->result);
  return true;
}

}  // namespace tqc
