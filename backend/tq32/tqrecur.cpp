// Unfolding of small self-recursive procedures (see tqrecur.h).
//
// LLVM's inliner never inlines a procedure into itself, and at this level
// it does not promote arguments passed by address, so a recursive function
// such as
//     recursive integer function fib(n) result(r)
//       integer, intent(in) :: n
//       if (n < 2) then; r = n; else; r = fib(n - 1) + fib(n - 2); end if
// keeps one call per node of its tree of calls.  This pass, run once on
// the module before the inliner, does three things to each procedure that
// calls itself and whose every call is known (local to the object, its
// address never taken):
//   1. A dummy passed by address that the procedure only reads, as one
//      scalar, becomes a value loaded by each caller.  The dummy must be
//      one that no other name may reach while the procedure runs (the
//      front end marks those noalias), so its value cannot change during
//      the call; and each caller must be able to read it (its storage is
//      known to be there, or the procedure reads it on entry in any case).
//      Where the procedure passes the dummy on to itself, in its place,
//      the call passes the value on.
//   2. A procedure whose instructions then touch no memory (besides calls
//      of itself) is marked readnone; one that only reads, readonly.  The
//      calls of either with equal arguments compute the same value.
//   3. A small procedure gets copies of its own body in place of its
//      recursive calls, level after level: each level replaces every call
//      of itself by a copy, whose calls make the next level's.  After each
//      level the body is tidied (instruction combining, jump threading,
//      which separates the copies' base cases from the recursive paths,
//      and common-subexpression elimination), which merges the calls of
//      equal arguments of a readnone or readonly procedure; so for fib the
//      calls stay few while the tree they stand for grows with each level.
// The unfolding stops after a few levels, and before a level that could
// take the body past a budget of instructions.  A procedure that
// does anything else than read (I/O, a counter in a module or COMMON, an
// INTENT(INOUT) dummy) keeps all its calls: only their overhead goes, and
// the budget bounds the code.  Procedures that do not call themselves are
// left as they are.
#include "backend/tq32/tqrecur.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "llvm/Analysis/Loads.h"
#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/Attributes.h"
#include "llvm/IR/DebugInfo.h"
#include "llvm/IR/DebugInfoMetadata.h"
#include "llvm/IR/Function.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/InstIterator.h"
#include "llvm/IR/Instructions.h"
#include "llvm/IR/IntrinsicInst.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/PassManager.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Transforms/InstCombine/InstCombine.h"
#include "llvm/Transforms/Scalar/EarlyCSE.h"
#include "llvm/Transforms/Scalar/JumpThreading.h"
#include "llvm/Transforms/Scalar/SROA.h"
#include "llvm/Transforms/Scalar/SimplifyCFG.h"
#include "llvm/Transforms/Utils/Cloning.h"

namespace {

using llvm::Argument;
using llvm::CallInst;
using llvm::Function;
using llvm::Instruction;
using llvm::Value;

// A procedure of at most kUnfoldBody instructions (once its dummies are
// values and it is tidied; fib's body has ten) is unfolded, at most
// kUnfoldLevels levels deep, and a level is made only while the body with
// a copy for each of its recursive calls stays within kUnfoldBudget
// instructions.  For fib, whose calls merge, each level adds about one call
// and one test: after four levels fib(n) calls fib(n-5) ... fib(n-10), and
// fib(46) makes some tens of thousands of calls instead of six thousand
// million (1 ms; three levels take 2 ms, two 9 ms).  Each level costs the
// kernel's compilation a few milliseconds more, through this pass and the
// larger body after it (about 13 ms without the unfolding, 24 ms with four
// levels, 50 ms with eight), while gains beyond four levels cannot be
// measured.  A procedure whose calls cannot merge doubles its calls with
// each level (two recursive calls): a body of ten instructions reaches 310
// after four levels, one of forty stops after two (280), a couple of KB of
// code at most.  Each level tidies a body within the budget, so the
// unfolding adds a bounded time per recursive procedure of the unit.  A
// copy's local storage joins the frame of the procedure it is unfolded
// into: one that keeps more than kUnfoldFrame bytes in memory is not
// unfolded, so that the frames of a deep recursion stay small.
//
// A procedure of more than kConsidered instructions is left as it is: its
// dummies' loads cost it little beside its size, tidying it early would
// cost time, and the code generator knows the very large procedures of a
// unit (over 40,000) by their functions, which must not be replaced.
constexpr unsigned kConsidered = 10000;
constexpr unsigned kUnfoldBody = 40;
constexpr unsigned kUnfoldLevels = 4;
constexpr unsigned kUnfoldBudget = 400;
constexpr uint64_t kUnfoldFrame = 64;

// The instructions of a procedure that become code (no debugging
// intrinsics, so that -g unfolds as without it).
unsigned size_of(const Function& f) {
  unsigned n = 0;
  for (const Instruction& i : llvm::instructions(f))
    if (!llvm::isa<llvm::DbgInfoIntrinsic>(i)) ++n;
  return n;
}

// The bytes of the procedure's own storage in memory, or more than
// kUnfoldFrame for storage of a size known only at run time.
uint64_t frame_of(const Function& f) {
  const llvm::DataLayout& dl = f.getParent()->getDataLayout();
  uint64_t bytes = 0;
  for (const Instruction& i : llvm::instructions(f))
    if (const auto* a = llvm::dyn_cast<llvm::AllocaInst>(&i)) {
      llvm::Optional<llvm::TypeSize> bits = a->getAllocationSizeInBits(dl);
      if (!bits || bits->isScalable()) return kUnfoldFrame + 1;
      bytes += bits->getFixedSize() / 8;
    }
  return bytes;
}

bool calls_itself(const CallInst* c, const Function& f) {
  return c->getCalledOperand() == &f && c->getFunctionType() == f.getFunctionType();
}

// A procedure that calls itself and whose every use is a call: its callers
// can all be changed.
bool is_candidate(const Function& f) {
  if (f.isDeclaration() || !f.hasLocalLinkage() || f.isVarArg()) return false;
  bool recursive = false;
  for (const llvm::Use& u : f.uses()) {
    const auto* c = llvm::dyn_cast<CallInst>(u.getUser());
    if (!c || !c->isCallee(&u) || !calls_itself(c, f) || c->isMustTailCall()) return false;
    if (c->getFunction() == &f) recursive = true;
  }
  return recursive && f.getInstructionCount() <= kConsidered;
}

std::vector<CallInst*> calls_of(Function& f) {
  std::vector<CallInst*> calls;
  for (llvm::Use& u : f.uses()) calls.push_back(llvm::cast<CallInst>(u.getUser()));
  return calls;
}

// The loads of a pointer dummy, through pointer casts, when that is all
// the dummy is used for and they read one scalar type; the dummy may also
// be passed on, in its own place, to a call of the procedure itself.
bool only_loads(const Argument& a, Value* v, llvm::Type*& ty, llvm::Align& align,
                std::vector<llvm::LoadInst*>& loads, std::vector<Instruction*>& casts) {
  for (llvm::Use& u : v->uses()) {
    llvm::User* user = u.getUser();
    if (auto* l = llvm::dyn_cast<llvm::LoadInst>(user)) {
      llvm::Type* t = l->getType();
      if (!l->isSimple() || !(t->isIntegerTy() || t->isFloatingPointTy()) || (ty && ty != t)) return false;
      ty = t;
      align = std::min(align, l->getAlign());
      loads.push_back(l);
    } else if (auto* b = llvm::dyn_cast<llvm::BitCastInst>(user)) {
      casts.push_back(b);
      if (!only_loads(a, b, ty, align, loads, casts)) return false;
    } else if (auto* c = llvm::dyn_cast<CallInst>(user)) {
      if (!calls_itself(c, *a.getParent()) || !c->isArgOperand(&u) || c->getArgOperandNo(&u) != a.getArgNo())
        return false;
    } else {
      return false;
    }
  }
  return true;
}

// Whether the procedure reads its dummy whenever it is called: a load in
// the entry block that nothing before it can keep from running.
bool read_on_entry(Function& f, const std::vector<llvm::LoadInst*>& loads) {
  for (Instruction& i : f.getEntryBlock()) {
    if (auto* l = llvm::dyn_cast<llvm::LoadInst>(&i))
      if (std::find(loads.begin(), loads.end(), l) != loads.end()) return true;
    if (!llvm::isGuaranteedToTransferExecutionToSuccessor(&i)) return false;
  }
  return false;
}

struct Promoted {
  bool promote = false;
  llvm::Type* ty = nullptr;
  llvm::Align align{16};
  std::vector<llvm::LoadInst*> loads;
  std::vector<Instruction*> casts;
};

// Whether a call passes the procedure's own dummy on in its place.
bool passes_on(const CallInst* c, unsigned k) {
  const auto* a = llvm::dyn_cast<Argument>(c->getArgOperand(k)->stripPointerCasts());
  return a && a->getParent() == c->getFunction() && a->getArgNo() == k && calls_itself(c, *a->getParent());
}

// Whether a caller may read a value of type ty at v before the call: v is
// known to address that much storage (the front end's local storage is
// allocated as so many bytes, which LLVM's own test does not take).
bool readable_at(Value* v, llvm::Type* ty, const llvm::DataLayout& dl, const CallInst* c) {
  if (llvm::isDereferenceableAndAlignedPointer(v, ty, llvm::Align(1), dl, c)) return true;
  llvm::APInt offset(dl.getIndexTypeSizeInBits(v->getType()), 0);
  const auto* a = llvm::dyn_cast<llvm::AllocaInst>(v->stripAndAccumulateConstantOffsets(dl, offset, true));
  if (!a || offset.isNegative()) return false;
  llvm::Optional<llvm::TypeSize> bits = a->getAllocationSizeInBits(dl);
  return bits && !bits->isScalable() && offset.getZExtValue() + dl.getTypeStoreSize(ty) <= bits->getFixedSize() / 8;
}

// Step 1: a new function with the read-only scalar dummies as values; the
// callers load them.  Returns the function that now stands for f.
Function* promote_dummies(Function& f, llvm::FunctionAnalysisManager& fam) {
  const llvm::DataLayout& dl = f.getParent()->getDataLayout();
  std::vector<CallInst*> calls = calls_of(f);
  std::vector<Promoted> args(f.arg_size());
  bool any = false;
  for (Argument& a : f.args()) {
    Promoted& p = args[a.getArgNo()];
    if (!a.getType()->isPointerTy() || !a.hasNoAliasAttr() || a.hasStructRetAttr() || a.hasByValAttr() ||
        a.hasInAllocaAttr() || a.hasPreallocatedAttr() || a.use_empty())
      continue;
    if (!only_loads(a, &a, p.ty, p.align, p.loads, p.casts) || !p.ty) continue;
    // A dummy passed on is read by the callee only if it is readable here.
    bool readable = read_on_entry(f, p.loads);
    if (!readable) {
      readable = true;
      for (CallInst* c : calls)
        if (!passes_on(c, a.getArgNo()) && !readable_at(c->getArgOperand(a.getArgNo()), p.ty, dl, c))
          readable = false;
    }
    if (!readable) continue;
    p.promote = true;
    any = true;
  }
  if (!any) return &f;

  llvm::LLVMContext& ctx = f.getContext();
  std::vector<llvm::Type*> params;
  std::vector<llvm::AttributeSet> param_attrs;
  llvm::AttributeList attrs = f.getAttributes();
  for (Argument& a : f.args()) {
    const Promoted& p = args[a.getArgNo()];
    params.push_back(p.promote ? p.ty : a.getType());
    param_attrs.push_back(p.promote ? llvm::AttributeSet() : attrs.getParamAttrs(a.getArgNo()));
  }
  llvm::FunctionType* ft = llvm::FunctionType::get(f.getReturnType(), params, false);
  Function* nf = Function::Create(ft, f.getLinkage(), f.getAddressSpace(), "", f.getParent());
  nf->copyAttributesFrom(&f);
  nf->setAttributes(llvm::AttributeList::get(ctx, attrs.getFnAttrs(), attrs.getRetAttrs(), param_attrs));
  nf->setSubprogram(f.getSubprogram());
  f.setSubprogram(nullptr);
  f.getParent()->getFunctionList().remove(nf);
  f.getParent()->getFunctionList().insert(f.getIterator(), nf);
  nf->takeName(&f);
  nf->getBasicBlockList().splice(nf->begin(), f.getBasicBlockList());
  for (Argument& a : f.args()) {
    nf->getArg(a.getArgNo())->takeName(&a);
    if (!args[a.getArgNo()].promote) a.replaceAllUsesWith(nf->getArg(a.getArgNo()));
  }

  // The calls: each loads what it passed the address of, and a call of the
  // procedure inside itself passes on the value it was given.
  for (CallInst* c : calls) {
    llvm::IRBuilder<> b(c);
    std::vector<Value*> actuals;
    std::vector<llvm::AttributeSet> actual_attrs;
    llvm::AttributeList cattrs = c->getAttributes();
    for (unsigned k = 0; k < c->arg_size(); ++k) {
      Value* v = c->getArgOperand(k);
      const Promoted& p = args[k];
      if (p.promote && v->stripPointerCasts() == f.getArg(k)) {
        v = nf->getArg(k);
      } else if (p.promote) {
        Value* at = b.CreateBitCast(v, p.ty->getPointerTo(v->getType()->getPointerAddressSpace()));
        v = b.CreateAlignedLoad(p.ty, at, p.align);
      }
      actuals.push_back(v);
      actual_attrs.push_back(p.promote ? llvm::AttributeSet() : cattrs.getParamAttrs(k));
    }
    CallInst* nc = b.CreateCall(ft, nf, actuals);
    nc->setCallingConv(c->getCallingConv());
    nc->setAttributes(llvm::AttributeList::get(ctx, cattrs.getFnAttrs(), cattrs.getRetAttrs(), actual_attrs));
    nc->setDebugLoc(c->getDebugLoc());
    if (c->getTailCallKind() == CallInst::TCK_NoTail) nc->setTailCallKind(CallInst::TCK_NoTail);
    c->replaceAllUsesWith(nc);
    nc->takeName(c);
    c->eraseFromParent();
  }

  for (Argument& a : f.args()) {
    const Promoted& p = args[a.getArgNo()];
    if (!p.promote) continue;
    Argument* na = nf->getArg(a.getArgNo());
    // The value a dummy had on entry is the value every load of it reads.
    for (llvm::LoadInst* l : p.loads) {
      l->replaceAllUsesWith(na);
      l->eraseFromParent();
    }
    for (auto it = p.casts.rbegin(); it != p.casts.rend(); ++it) (*it)->eraseFromParent();
    // The debugging tables described the dummy as the value at its address.
    llvm::SmallVector<llvm::DbgVariableIntrinsic*, 2> dbg;
    llvm::findDbgUsers(dbg, &a);
    for (llvm::DbgVariableIntrinsic* d : dbg) {
      llvm::DIExpression* e = d->getExpression();
      if (llvm::isa<llvm::DbgValueInst>(d) && e->getNumElements() >= 1 &&
          e->getElement(0) == llvm::dwarf::DW_OP_deref && d->getNumVariableLocationOps() == 1) {
        d->replaceVariableLocationOp(&a, na);
        d->setExpression(llvm::DIExpression::get(ctx, e->getElements().drop_front()));
      } else {
        d->replaceVariableLocationOp(&a, llvm::UndefValue::get(a.getType()));
      }
    }
  }
  fam.clear(f, f.getName());
  f.eraseFromParent();
  return nf;
}

// Step 2: readnone when nothing but calls of itself touches memory,
// readonly when nothing but they may write.
void mark_memory(Function& f) {
  bool reads = false;
  for (Instruction& i : llvm::instructions(f)) {
    if (!i.mayReadOrWriteMemory()) continue;
    auto* c = llvm::dyn_cast<CallInst>(&i);
    if (c && calls_itself(c, f)) continue;
    if (c && c->doesNotAccessMemory()) continue;
    if (i.mayWriteToMemory() || i.mayThrow() || (c && !c->onlyReadsMemory())) return;
    reads = true;
  }
  f.addFnAttr(reads ? llvm::Attribute::ReadOnly : llvm::Attribute::ReadNone);
}

std::vector<CallInst*> self_calls(Function& f) {
  std::vector<CallInst*> calls;
  for (Instruction& i : llvm::instructions(f))
    if (auto* c = llvm::dyn_cast<CallInst>(&i))
      if (calls_itself(c, f)) calls.push_back(c);
  return calls;
}

void tidy(Function& f, llvm::FunctionAnalysisManager& fam, bool thread) {
  fam.invalidate(f, llvm::PreservedAnalyses::none());
  llvm::FunctionPassManager fpm;
  // Instruction combining first: it makes the front end's allocas of so
  // many bytes into typed ones, which scalar replacement then takes.
  fpm.addPass(llvm::InstCombinePass());
  fpm.addPass(llvm::SROAPass());
  if (thread) fpm.addPass(llvm::JumpThreadingPass());
  fpm.addPass(llvm::SimplifyCFGPass());
  fpm.addPass(llvm::EarlyCSEPass(true));
  fpm.run(f, fam);
}

// Step 3: the copies of the body, level by level.
void unfold(Function& f, llvm::FunctionAnalysisManager& fam) {
  unsigned body = size_of(f);
  if (body > kUnfoldBody || frame_of(f) > kUnfoldFrame) return;
  llvm::ValueToValueMapTy vmap;
  Function* copy = llvm::CloneFunction(&f, vmap);  // its calls are of f
  for (unsigned level = 0; level < kUnfoldLevels; ++level) {
    std::vector<CallInst*> calls = self_calls(f);
    if (calls.empty() || size_of(f) + calls.size() * body > kUnfoldBudget) break;
    for (CallInst* c : calls) {
      c->setCalledFunction(copy);
      llvm::InlineFunctionInfo ifi;
      if (!llvm::InlineFunction(*c, ifi).isSuccess()) c->setCalledFunction(&f);
    }
    tidy(f, fam, true);
  }
  fam.clear(*copy, copy->getName());
  copy->eraseFromParent();
}

struct TqUnfoldRecursion : llvm::PassInfoMixin<TqUnfoldRecursion> {
  llvm::PreservedAnalyses run(llvm::Module& m, llvm::ModuleAnalysisManager& mam) {
    llvm::FunctionAnalysisManager& fam = mam.getResult<llvm::FunctionAnalysisManagerModuleProxy>(m).getManager();
    std::vector<Function*> candidates;
    for (Function& f : m)
      if (is_candidate(f)) candidates.push_back(&f);
    if (candidates.empty()) return llvm::PreservedAnalyses::all();
    for (Function* f : candidates) {
      tidy(*f, fam, false);
      Function* nf = promote_dummies(*f, fam);
      if (nf != f) tidy(*nf, fam, false);
      mark_memory(*nf);
      unfold(*nf, fam);
    }
    return llvm::PreservedAnalyses::none();
  }
};

}  // namespace

void tq_register_recursion_unfolding(llvm::PassBuilder& pb) {
  pb.registerPipelineEarlySimplificationEPCallback(
      [](llvm::ModulePassManager& mpm, llvm::OptimizationLevel) { mpm.addPass(TqUnfoldRecursion()); });
}
