// The LLVM path (see tqcode.h and tqcgen.h): the module of a unit made by
// class Gen, LLVM's O2 pipeline on it with the gates of very large
// procedures and the passes of our own, the fix-ups of the module after
// it, and the writing of the object or the listing (tq_generate).
#include "backend/tq32/tqcgen.h"
#include "backend/tq32/tqstate.h"

namespace tqc {
namespace {

// The code generator keeps a procedure's floating-point constants in a
// pool that it searches from the start for every use, which makes a
// procedure of many different constants quadratic.  Past a few dozen
// distinct constants in a procedure, each is loaded from a constant of the
// object instead (one per value for the whole module), which costs no more
// at run time: the pool is read from memory too.  Zero stays as it is, for
// it is made without memory.
constexpr size_t kPooledConstants = 64;

void unpool_fp_constants(llvm::Module& M) {
  // Constants are unique in their context: one global per constant.
  std::map<llvm::ConstantFP*, llvm::GlobalVariable*> globals;
  const llvm::DataLayout& DL = M.getDataLayout();
  auto global_for = [&](llvm::ConstantFP* c) {
    llvm::GlobalVariable*& g = globals[c];
    if (!g) {
      g = new llvm::GlobalVariable(M, c->getType(), true, llvm::GlobalValue::PrivateLinkage, c,
                                   "fpc." + std::to_string(globals.size()));
      g->setUnnamedAddr(llvm::GlobalValue::UnnamedAddr::Global);
      g->setAlignment(DL.getPrefTypeAlign(c->getType()));
    }
    return g;
  };
  auto pooled = [](Value* v) {
    auto* c = llvm::dyn_cast<llvm::ConstantFP>(v);
    return c && !c->getValueAPF().isPosZero() ? c : nullptr;
  };
  for (Function& F : M) {
    if (F.isDeclaration()) continue;
    std::set<llvm::ConstantFP*> distinct;
    for (BasicBlock& bb : F)
      for (llvm::Instruction& I : bb)
        for (Value* op : I.operands())
          if (auto* c = pooled(op)) distinct.insert(c);
    if (distinct.size() <= kPooledConstants) continue;
    for (BasicBlock& bb : F)
      for (llvm::Instruction& I : bb) {
        auto* call = llvm::dyn_cast<llvm::CallBase>(&I);
        for (unsigned i = 0; i < I.getNumOperands(); ++i) {
          auto* c = pooled(I.getOperand(i));
          if (!c) continue;
          if (call && i < call->arg_size() && call->paramHasAttr(i, llvm::Attribute::ImmArg)) continue;
          llvm::GlobalVariable* g = global_for(c);
          auto* phi = llvm::dyn_cast<llvm::PHINode>(&I);
          if (phi) {
            // A block that comes in twice must bring the same value both times.
            BasicBlock* from = phi->getIncomingBlock(i);
            Value* same = nullptr;
            for (unsigned k = 0; k < i && !same; ++k)
              if (phi->getIncomingBlock(k) == from) same = phi->getIncomingValue(k);
            if (same) {
              I.setOperand(i, same);
              continue;
            }
          }
          llvm::Instruction* at = phi ? phi->getIncomingBlock(i)->getTerminator() : &I;
          auto* ld = new llvm::LoadInst(c->getType(), g, "", false, g->getAlign().valueOrOne(), at);
          I.setOperand(i, ld);
        }
      }
  }
}


// The value of v, an expression of the block of cvt, when cvt is the
// constant k: null when it is not a constant then (or too deep to tell).
llvm::Constant* value_with(Value* v, llvm::Instruction* cvt, llvm::Constant* k, const llvm::DataLayout& DL,
                           int depth) {
  if (v == cvt) return k;
  if (auto* c = llvm::dyn_cast<llvm::Constant>(v)) return c;
  auto* I = llvm::dyn_cast<llvm::Instruction>(v);
  // Nothing that may trap or touch storage; no nsw either, for the folded
  // value would not say that it overflows.
  if (!I || depth > 8 || I->getParent() != cvt->getParent() || llvm::isa<llvm::PHINode>(I) ||
      !llvm::isSafeToSpeculativelyExecute(I) || I->hasPoisonGeneratingFlags())
    return nullptr;
  llvm::SmallVector<llvm::Constant*, 4> ops;
  for (Value* op : I->operands()) {
    llvm::Constant* c = value_with(op, cvt, k, DL, depth + 1);
    if (!c) return nullptr;
    ops.push_back(c);
  }
  return llvm::ConstantFoldInstOperands(I, ops, DL);
}

// A conversion of a REAL*8 or REAL*4 value to a 32-bit integer becomes the
// SSE2 conversion instruction (cvttsd2si and cvttss2si, of two doubles
// cvttpd2dq, of four floats cvttps2dq), which gives the most negative
// integer for a NaN or a value out of range by itself; a select between
// its result and what that integer would give, on the range test
// fp_to_int made, then goes: it is the same value for every operand.  This
// runs after the vectorizers, which know the generic conversion and not
// the instruction; it takes the compares and selects off the dependence
// chain of a loop such as a random number generator's.
void use_conversion_instruction(llvm::Module& M) {
  const llvm::DataLayout& DL = M.getDataLayout();
  llvm::LLVMContext& C = M.getContext();
  llvm::Type* i32t = llvm::Type::getInt32Ty(C);
  auto lanes = [](llvm::Type* t) {
    auto* v = llvm::dyn_cast<llvm::FixedVectorType>(t);
    return v ? v->getNumElements() : 1u;
  };
  auto is_limit = [](Value* v) {  // 2**31, or a vector of it
    auto* c = llvm::dyn_cast<llvm::Constant>(v);
    if (c && c->getType()->isVectorTy()) c = c->getSplatValue();
    auto* f = llvm::dyn_cast_or_null<llvm::ConstantFP>(c);
    return f && f->isExactlyValue(2147483648.0);
  };
  for (Function& F : M) {
    if (F.isDeclaration()) continue;
    std::vector<llvm::FPToSIInst*> convs;
    for (BasicBlock& bb : F)
      for (llvm::Instruction& I : bb)
        if (auto* c = llvm::dyn_cast<llvm::FPToSIInst>(&I)) {
          llvm::Type* ft = c->getOperand(0)->getType();
          unsigned n = lanes(ft);
          bool dbl = ft->getScalarType()->isDoubleTy(), flt = ft->getScalarType()->isFloatTy();
          // (A constant operand has users all over the module.)
          if (c->getType()->getScalarType() == i32t && !llvm::isa<llvm::Constant>(c->getOperand(0)) &&
              ((n == 1 && (dbl || flt)) || (n == 2 && dbl) || (n == 4 && flt)))
            convs.push_back(c);
        }
    for (llvm::FPToSIInst* c : convs) {
      Value* x = c->getOperand(0);
      unsigned n = lanes(x->getType());
      bool dbl = x->getType()->getScalarType()->isDoubleTy();
      llvm::IRBuilder<> b(c);
      Value* cvt;
      if (n == 1) {
        auto* vt = llvm::FixedVectorType::get(x->getType(), dbl ? 2 : 4);
        Value* vec = b.CreateInsertElement(llvm::UndefValue::get(vt), x, b.getInt32(0));
        auto id = dbl ? llvm::Intrinsic::x86_sse2_cvttsd2si : llvm::Intrinsic::x86_sse_cvttss2si;
        cvt = b.CreateCall(llvm::Intrinsic::getDeclaration(&M, id), {vec});
      } else if (dbl) {  // the two results in the low half
        cvt = b.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::x86_sse2_cvttpd2dq), {x});
        cvt = b.CreateShuffleVector(cvt, {0, 1});
      } else {
        cvt = b.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::x86_sse2_cvttps2dq), {x});
      }
      c->replaceAllUsesWith(cvt);
      c->eraseFromParent();
      llvm::Constant* most_negative = llvm::ConstantInt::get(cvt->getType(), llvm::APInt::getSignedMinValue(32));
      // The selects on the range test of x whose two values agree once the
      // conversion gives the most negative integer: where the test fails,
      // the instruction gives that integer.  (LLVM drops the magnitude of
      // a value that is never below zero, and the test of x itself fails
      // only out of range too.)
      std::vector<llvm::SelectInst*> sels;
      auto range_test = [&](Value* of) {
        for (llvm::User* u : of->users()) {
          auto* cmp = llvm::dyn_cast<llvm::FCmpInst>(u);
          if (!cmp || cmp->getPredicate() != llvm::FCmpInst::FCMP_OLT || cmp->getOperand(0) != of ||
              !is_limit(cmp->getOperand(1)))
            continue;
          for (llvm::User* cu : cmp->users())
            if (auto* sel = llvm::dyn_cast<llvm::SelectInst>(cu); sel && sel->getCondition() == cmp &&
                std::find(sels.begin(), sels.end(), sel) == sels.end())  // once, whatever it uses cmp for
              sels.push_back(sel);
        }
      };
      for (llvm::User* u : x->users())
        if (auto* fabs = llvm::dyn_cast<llvm::IntrinsicInst>(u); fabs && fabs->getIntrinsicID() == llvm::Intrinsic::fabs)
          range_test(fabs);
      range_test(x);
      auto* at = llvm::cast<llvm::Instruction>(cvt);
      for (llvm::SelectInst* sel : sels) {
        if (sel->getParent() != at->getParent()) continue;
        llvm::Constant* t = value_with(sel->getTrueValue(), at, most_negative, DL, 0);
        auto* f = llvm::dyn_cast<llvm::Constant>(sel->getFalseValue());
        if (!t || !f || t != f || t->containsUndefOrPoisonElement()) continue;
        sel->replaceAllUsesWith(sel->getTrueValue());
        llvm::RecursivelyDeleteTriviallyDeadInstructions(sel);
      }
    }
  }
}

// The frame's blocks are allocas of a byte count (see alloca_bytes).  The
// first InstCombine of the pipeline turns each into an alloca of a byte
// array and its address, inserted after the run of allocas it stands in;
// it finds that place by walking the run from the alloca on, which in a
// procedure of thousands of blocks (a few for each loop) takes time with
// the square of their number.  In a very large procedure this makes the
// same rewrite before the pipeline, in one walk: in each run, in order,
// the new alloca takes the old one's place and its address goes before the
// address made for the alloca before it (before the run's first other
// instruction for the first), as InstCombine leaves them.  SROA, which
// leaves an alloca of a count alone, can then take these blocks apart in
// its first run instead of its second.
void allocas_as_arrays(llvm::Function& f) {
  if (f.empty()) return;
  llvm::BasicBlock& entry = f.getEntryBlock();
  std::vector<llvm::Instruction*> insts;
  for (llvm::Instruction& in : entry) insts.push_back(&in);
  auto in_run = [](llvm::Instruction* in) {
    return llvm::isa<llvm::AllocaInst>(in) || llvm::isa<llvm::DbgInfoIntrinsic>(in);
  };
  llvm::Type* idx = llvm::Type::getInt32Ty(f.getContext());
  for (size_t i = 0; i < insts.size();) {
    if (!in_run(insts[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < insts.size() && in_run(insts[end])) ++end;
    if (end == insts.size()) break;  // no instruction after the run: left to InstCombine
    llvm::Instruction* before = insts[end];
    for (; i < end; ++i) {
      auto* ai = llvm::dyn_cast<llvm::AllocaInst>(insts[i]);
      if (!ai || !ai->isArrayAllocation()) continue;
      auto* c = llvm::dyn_cast<llvm::ConstantInt>(ai->getArraySize());
      if (!c || !c->getType()->isIntegerTy(32)) continue;
      llvm::Type* t = llvm::ArrayType::get(ai->getAllocatedType(), c->getZExtValue());
      auto* na = new llvm::AllocaInst(t, ai->getType()->getAddressSpace(), nullptr, ai->getAlign(), ai->getName(), ai);
      llvm::Value* zero = llvm::Constant::getNullValue(idx);
      llvm::Value* two[2] = {zero, zero};
      auto* g = llvm::GetElementPtrInst::CreateInBounds(t, na, two, na->getName() + ".sub", before);
      ai->replaceAllUsesWith(g);
      ai->eraseFromParent();
      before = g;
    }
  }
}

}  // namespace

namespace {

// Very large procedures.  Several of LLVM's passes take time that grows
// with the square of a procedure's size, not with its size: the loop
// passes through ScalarEvolution (each loop forgets values of the whole
// procedure), loop strength reduction (for each loop it looks at every use
// of every value the loop takes from outside), partial unrolling, the
// vectorizers and GVN (on a procedure of many loops side by side, with or
// without its analysis of loads and its partial redundancy elimination;
// EarlyCSE removes the redundancies within each block's dominators
// there).  A procedure of more than
// kTqLargeProcedure instructions as translated (a few times its size once
// its variables live in registers; about 1,400 lines of loops, the largest
// procedure of the NAS benchmarks has 14,000) gets only the passes of
// kTqLargeProcedurePasses, whose time grows with its size, and no loop
// strength reduction; every other procedure of the unit gets the whole
// pipeline.
constexpr unsigned kTqLargeProcedure = 40000;
const char* const kTqLargeProcedurePasses[] = {
    "SROAPass", "EarlyCSEPass", "SimplifyCFGPass",  "InstCombinePass", "LICMPass",      "DSEPass",
    "ADCEPass", "PromotePass",  "LoopSimplifyPass", "LCSSAPass",       "LoopRotatePass"};

// One of LLVM's registered command-line options, of value type T; none
// when this LLVM has no option of that name.
template <class T>
llvm::cl::opt<T>* llvm_option(llvm::StringRef name) {
  auto& opts = llvm::cl::getRegisteredOptions();
  auto it = opts.find(name);
  return it == opts.end() ? nullptr : static_cast<llvm::cl::opt<T>*>(it->second);
}

bool tq_large_procedure_pass(llvm::StringRef name) {
  for (const char* p : kTqLargeProcedurePasses)
    if (name == p) return true;
  return false;
}

// Passes of code generation that a very large procedure goes without.
// Machine CSE asks, for each candidate, about every use of the register it
// would reuse, and clears the kill flags of all of them on each reuse: a
// register used across thousands of blocks makes that the square of the
// procedure's size (the IR's CSE has run there already).  Block placement
// looks among all the blocks still to place for the best one to follow
// each chain.  The blocks then stay in the order of the source's loops.
// The machine schedulers (before and after register allocation) build the
// dependence graph of a whole block, the chain of its memory accesses
// among them: a straight run of thousands of statements is one block, and
// that graph takes time and memory with the square of its length (of a
// procedure of 20,000 assignments, nearly half the compile and over half
// its memory).
bool tq_large_procedure_skips(llvm::StringRef pass) {
  return pass == "Machine Common Subexpression Elimination" || pass == "Branch Probability Basic Block Placement" ||
         pass == "Machine Instruction Scheduler" || pass == "Post RA top-down list latency scheduler" ||
         pass == "PostRA Machine Instruction Scheduler";
}

// The legacy pass manager of code generation asks its gate before each
// loop pass on a loop, which finds the loop's procedure through the pass's
// loop information, and before each pass on a procedure, which it names in
// the text "function (NAME)".
struct TqLargeProcedureGate : llvm::OptPassGate {
  const std::set<const llvm::Function*>* large = nullptr;
  std::set<std::string> large_names;  // "function (NAME)" of each
  bool isEnabled() const override { return true; }
  bool shouldRunPass(const llvm::Pass* p, llvm::StringRef what) override {
    if (p->getPassKind() == llvm::PT_Function && tq_large_procedure_skips(p->getPassName()))
      return !large_names.count(what.str());
    if (p->getPassKind() != llvm::PT_Loop || !p->getResolver() ||
        p->getPassName() != "Loop Strength Reduction")
      return true;
    llvm::Pass* info = p->getResolver()->getAnalysisIfAvailable(&llvm::LoopInfoWrapperPass::ID);
    if (!info) return true;
    llvm::LoopInfo& li = static_cast<llvm::LoopInfoWrapperPass*>(info)->getLoopInfo();
    return li.empty() || !large->count((*li.begin())->getHeader()->getParent());
  }
};

// Before the loop vectorizer, in a unit that the Transformer has already
// worked on (-O: the streams' level 0 beside the back end's level 2), two
// choices that the form of a procedure's loops decides.
//
// Loop vectorization where it pays, in a large unit.  A loop whose trip
// count is neither a constant nor bounded by one gains little from a
// two-element SSE2 body, while the vector body, its scalar remainder and
// the checks before them double the code that every later pass and the
// code generator handle: in a unit of more than kTqLargeUnit instructions
// as translated (some 1,500 lines of loops; the largest file of the NAS
// benchmarks has half as many) that doubles a compile time of seconds.
// There such a loop is marked so that the loop vectorizer leaves it (nor
// interleaves it); a loop of a known trip count keeps the vectorizer, and
// smaller units keep it everywhere.  The largest trip count that
// ScalarEvolution gives can be the range of the induction variable's type:
// it counts as a bound only up to kTqVectorBound.
//
// Loop load elimination where it has work.  The pass carries the value
// that one iteration stores to the load of the next iteration that reads
// it back (a recurrence such as A(I) = A(I-1) + B(I)): it takes only a
// store and a load that step through memory by one element each
// iteration, the load one element below the store.  It asks for the loop
// access analysis of every innermost loop of the procedure, after
// vectorization (the vector loops and their remainders among them), and
// the Transformer has already carried most such values in scalars, so in
// most procedures it finds nothing at a high price.  A procedure joins
// `carried` when one of its innermost loops has a store whose address
// ScalarEvolution gives as stepping by its size each iteration, and a load
// from that address less the size; the pass runs on those procedures
// only.  The pass compares the same two addresses, from the same analysis
// (kept for the vectorizer); where it could assume a stride unknown until
// the loop runs to be one, to make the two differ by an element, the test
// does not, and such a loop keeps its loads.
constexpr unsigned kTqLargeUnit = 20000;
// The largest procedure of a unit the Transformer worked on that keeps
// LLVM's induction variable simplification (see the pass gate).
constexpr unsigned kTqIndVarsProcedure = 3000;
// The most members of an interleaved group of the loop vectorizer in a unit
// the Transformer has worked on (see tq_generate).
constexpr unsigned kTqTransformedGroupFactor = 4;
constexpr unsigned kTqVectorBound = 4096;
struct TqBeforeVectorizer : llvm::PassInfoMixin<TqBeforeVectorizer> {
  bool large_unit = false;
  std::set<const llvm::Function*>* carried = nullptr;
  TqBeforeVectorizer(bool large, std::set<const llvm::Function*>* c) : large_unit(large), carried(c) {}
  llvm::PreservedAnalyses run(llvm::Function& f, llvm::FunctionAnalysisManager& fam) {
    llvm::LoopInfo& li = fam.getResult<llvm::LoopAnalysis>(f);
    llvm::ScalarEvolution& se = fam.getResult<llvm::ScalarEvolutionAnalysis>(f);
    const llvm::DataLayout& dl = f.getParent()->getDataLayout();
    bool carries = false;
    std::set<const llvm::SCEV*> below;  // unit-stride stores' addresses less their size
    for (llvm::Loop* l : li.getLoopsInPreorder()) {
      if (carries && !large_unit) break;
      if (!l->isInnermost()) continue;  // both passes take innermost loops only
      std::vector<llvm::StoreInst*> stores;
      std::vector<llvm::LoadInst*> loads;
      for (llvm::BasicBlock* bb : l->blocks())
        for (llvm::Instruction& in : *bb) {
          if (auto* st = llvm::dyn_cast<llvm::StoreInst>(&in))
            stores.push_back(st);
          else if (auto* ld = llvm::dyn_cast<llvm::LoadInst>(&in))
            loads.push_back(ld);
        }
      if (!carries && !stores.empty() && !loads.empty()) {
        below.clear();
        for (llvm::StoreInst* st : stores) {
          auto* at = llvm::dyn_cast<llvm::SCEVAddRecExpr>(se.getSCEV(st->getPointerOperand()));
          if (!at || at->getLoop() != l) continue;
          const llvm::SCEV* size =
              se.getConstant(se.getEffectiveSCEVType(at->getType()), dl.getTypeAllocSize(st->getValueOperand()->getType()));
          if (at->getStepRecurrence(se) == size) below.insert(se.getMinusSCEV(at, size));
        }
        for (llvm::LoadInst* ld : loads)
          if (below.count(se.getSCEV(ld->getPointerOperand()))) {
            carries = true;
            break;
          }
      }
      if (!large_unit) continue;
      unsigned most = se.getSmallConstantMaxTripCount(l);
      if (se.getSmallConstantTripCount(l) != 0 || (most != 0 && most <= kTqVectorBound)) continue;
      llvm::addStringMetadataToLoop(l, "llvm.loop.vectorize.enable", 0);
    }
    if (carries) carried->insert(&f);
    return llvm::PreservedAnalyses::all();
  }
};

// A loop whose body, inner loops and all, stores constants only, and at
// least kTqConstantStores of them, in a unit that the Transformer has
// worked on: the nest of an initialization of whole arrays, after its
// innermost loop has been unrolled into it.  Such a loop is not unrolled
// in its turn: its stores go to memory at the same speed from a loop,
// while a straight run of hundreds of them takes the later passes (dead
// store elimination, the vectorizers, instruction selection and
// scheduling) time that grows with the square of their number.  Runs in
// the loop passes just before the full unrolling, innermost loops first;
// the mark keeps the later unrolling pass away too.
constexpr unsigned kTqConstantStores = 16;
struct TqKeepStoreLoops : llvm::PassInfoMixin<TqKeepStoreLoops> {
  llvm::PreservedAnalyses run(llvm::Loop& l, llvm::LoopAnalysisManager&, llvm::LoopStandardAnalysisResults&,
                              llvm::LPMUpdater&) {
    unsigned stores = 0;
    for (const llvm::BasicBlock* bb : l.blocks())
      for (const llvm::Instruction& in : *bb) {
        if (!in.mayReadOrWriteMemory()) continue;
        auto* st = llvm::dyn_cast<llvm::StoreInst>(&in);
        if (!st || !llvm::isa<llvm::Constant>(st->getValueOperand())) return llvm::PreservedAnalyses::all();
        ++stores;
      }
    if (stores >= kTqConstantStores) llvm::addStringMetadataToLoop(&l, "llvm.loop.unroll.disable", 1);
    return llvm::PreservedAnalyses::all();
  }
};

}  // namespace

}  // namespace tqc

using namespace tqc;

TqResult tq_generate(const TqUnit& unit, const TqStorage& st, const TqOutput& out, TqError* err,
                     std::string* why) {
  LLVMInitializeX86TargetInfo();
  LLVMInitializeX86Target();
  LLVMInitializeX86TargetMC();
  LLVMInitializeX86AsmPrinter();
  // The LLVM objects of a unit outlive the call: tq32.exe ends right after
  // it, and taking back the pages at once costs nothing, while freeing a
  // large unit's module value by value takes several per cent of its
  // compilation.  A later call frees the previous unit's first
  // (tq_reset_unit).
  struct Work {
    llvm::LLVMContext ctx;
    std::unique_ptr<llvm::TargetMachine> tm;
    std::unique_ptr<llvm::Module> mod, copy;
    llvm::SmallVector<char, 0> buf[2];  // the listing's and the object's bytes
    std::unique_ptr<llvm::raw_svector_ostream> os[2];
    std::unique_ptr<llvm::raw_fd_ostream> object_os;  // the object's file, with streamed objects
    llvm::legacy::PassManager pm[2];
    std::set<const llvm::Function*> large;  // the very large procedures
    std::set<const llvm::Function*> carried;  // procedures whose loops carry a stored value to a load
    TqLargeProcedureGate gate;
    llvm::PassInstrumentationCallbacks pic;
  };
  tq_reset_unit();
  auto work = std::make_unique<Work>();
  llvm::LLVMContext& ctx = work->ctx;
  // Names of local values only show in the listing's comments.
  ctx.setDiscardValueNames(!out.listing);
  work->mod = std::make_unique<llvm::Module>("zcode", ctx);
  std::unique_ptr<llvm::Module>& mod = work->mod;
  const std::string triple = "i686-pc-linux-gnu";
  std::string terr;
  const llvm::Target* target = llvm::TargetRegistry::lookupTarget(triple, terr);
  if (!target) {
    *why = "no i386 target: " + terr;
    return TQ_NO_OUTPUT;
  }
  llvm::TargetOptions topt;
  topt.AllowFPOpFusion = llvm::FPOpFusion::Strict;  // no contraction
  // SSE2 floating point, never x87 double rounding.
  std::unique_ptr<llvm::TargetMachine>& tm = work->tm;
  tm.reset(target->createTargetMachine(triple, "pentium4", "+sse2", topt, llvm::Reloc::Static, llvm::None,
                                       out.optimize ? llvm::CodeGenOpt::Default : llvm::CodeGenOpt::None));
  mod->setTargetTriple(triple);
  mod->setDataLayout(tm->createDataLayout());
  // The .comment section names the compiler, as the template generator's
  // objects do.
  mod->getOrInsertNamedMetadata("llvm.ident")
      ->addOperand(llvm::MDNode::get(ctx, llvm::MDString::get(ctx, std::string(kTqComment + 1))));
  std::vector<Gen::Streamed> streamed;
  try {
    Gen g(unit, st, ctx, *mod);
    // An object written to a device or a FIFO is made in memory, where
    // it cannot be filled in afterwards.
    g.stream_data = out.object && output_replaceable(out.object);
    g.run();
    streamed = std::move(g.streamed);
  } catch (const CodeError& e) {
    *err = e.e;
    return TQ_BAD_STREAM;
  }
  std::string verr;
  llvm::raw_string_ostream vs(verr);
  if (llvm::verifyModule(*mod, &vs)) {
    *err = {2, 0, "the code of the streams does not form valid procedures: " + vs.str().substr(0, 200)};
    for (char& c : err->what)
      if (c == '\n') c = ' ';
    return TQ_BAD_STREAM;
  }
  if (out.optimize) {
    // The DAG combiner's merging of consecutive stores looks, for each
    // store of a block, at the other stores of its chain: a block of a few
    // hundred (a constant memset that the loop-idiom pass made, expanded
    // beside the element stores of a small array) takes seconds.  The
    // vectorizers have merged the stores that gain from it before.
    static llvm::cl::opt<bool>* const store_merging = llvm_option<bool>("combiner-store-merging");
    if (store_merging) store_merging->setValue(false);
    // The loop vectorizer's interleaved groups, in a unit the Transformer
    // has worked on, of at most four members.  A loop over the five
    // components of a point (A(M,I,J,K), M = 1, 5, unrolled into the loop
    // over I) becomes a vector body that loads ten elements at once and
    // takes them apart and back together with shuffles: it runs no fewer
    // instructions than the scalar loop on the NAS benchmarks, and its
    // shuffles take the later passes and the code generator a quarter of
    // the compile time of such a file.  Groups of two to four (strided
    // and paired accesses) keep their vector bodies.
    static llvm::cl::opt<unsigned>* const group_factor = llvm_option<unsigned>("max-interleave-group-factor");
    static const unsigned default_group_factor = group_factor ? (unsigned)*group_factor : 0;
    if (group_factor) group_factor->setValue(unit.unit_level < 2 ? kTqTransformedGroupFactor : default_group_factor);
    std::set<const llvm::Function*>& large = work->large;
    unsigned unit_size = 0;  // instructions of the whole unit
    for (const llvm::Function& f : *mod) {
      unsigned n = f.getInstructionCount();
      unit_size += n;
      if (n > kTqLargeProcedure) {
        large.insert(&f);
        work->gate.large_names.insert("function (" + f.getName().str() + ")");
        if (out.verbose)
          fprintf(stderr,
                  "tq32.exe: %s is a very large procedure (%u instructions): the reduced pipeline, "
                  "without the machine schedulers\n",
                  f.getName().str().c_str(), n);
      }
    }
    work->gate.large = &large;
    ctx.setOptPassGate(work->gate);
    llvm::PassInstrumentationCallbacks& pic = work->pic;
    const bool transformed = unit.unit_level < 2;
    std::set<const llvm::Function*>& carried = work->carried;
    const bool large_unit = unit_size > kTqLargeUnit;
    pic.registerShouldRunOptionalPassCallback([&large, &carried, transformed, large_unit](llvm::StringRef name,
                                                                                          llvm::Any ir) {
      const llvm::Function* f = nullptr;
      if (llvm::any_isa<const llvm::Function*>(ir))
        f = llvm::any_cast<const llvm::Function*>(ir);
      else if (llvm::any_isa<const llvm::Loop*>(ir))
        f = llvm::any_cast<const llvm::Loop*>(ir)->getHeader()->getParent();
      if (transformed && f && name == "LoopLoadEliminationPass" && !carried.count(f)) return false;
      // The induction variable simplification, in a unit the Transformer
      // has worked on, for a procedure of more than kTqIndVarsProcedure
      // instructions or in a large unit.  Most of its time goes to
      // proving, for each use of an induction variable in the subscript
      // arithmetic, that the operation cannot wrap (the arithmetic wraps,
      // so none is marked): ScalarEvolution's proofs climb the guards
      // above each loop, and on the loop nests of the NAS benchmarks they
      // take a tenth to a fifth of the whole compile.  The code gains
      // little from it there: the Transformer has given the loops their
      // form and loop strength reduction rewrites the induction variables
      // after it.  A smaller procedure keeps it (EP's main program ran 2.7
      // per cent more instructions without it: a small loop kept both its
      // counter and its DO variable); in a large unit of many small
      // procedures it added a tenth to the compile.
      if (transformed && f && name == "IndVarSimplifyPass" &&
          (large_unit || f->getInstructionCount() > kTqIndVarsProcedure))
        return false;
      return !f || !large.count(f) || tq_large_procedure_pass(name);
    });
    // The loop vectorizer and the SLP vectorizer, for SSE2.  Neither may
    // reassociate floating-point operations: no instruction carries a
    // fast-math flag, so a floating-point reduction stays in order.
    // The SLP vectorizer keeps LLVM's cost threshold.  Its pairs in the
    // Jacobians of NAS LU (jacld, jacu: some 70 shuffles and spills of
    // XMM registers, as i386 has eight) still run fewer instructions and
    // take less time than the scalar code: without SLP those two routines
    // take 10 to 50 per cent more time beside blts and buts in the same
    // run, and a higher threshold packs less and runs more instructions.
    llvm::PipelineTuningOptions pto;
    pto.LoopVectorization = true;
    pto.SLPVectorization = true;
    llvm::PassBuilder pb(tm.get(), pto, llvm::None, &pic);
    tq_register_recursion_unfolding(pb);
    if (transformed)
      pb.registerLateLoopOptimizationsEPCallback(
          [](llvm::LoopPassManager& lpm, llvm::OptimizationLevel) { lpm.addPass(TqKeepStoreLoops()); });
    if (transformed)
      pb.registerVectorizerStartEPCallback(
          [large_unit, &carried](llvm::FunctionPassManager& fpm, llvm::OptimizationLevel) {
            fpm.addPass(TqBeforeVectorizer(large_unit, &carried));
          });
    llvm::LoopAnalysisManager lam;
    llvm::FunctionAnalysisManager fam;
    llvm::CGSCCAnalysisManager cam;
    llvm::ModuleAnalysisManager mam;
    pb.registerModuleAnalyses(mam);
    pb.registerCGSCCAnalyses(cam);
    pb.registerFunctionAnalyses(fam);
    pb.registerLoopAnalyses(lam);
    pb.crossRegisterProxies(lam, fam, cam, mam);
    for (const llvm::Function* f : large) allocas_as_arrays(*const_cast<llvm::Function*>(f));
    llvm::ModulePassManager mpm = pb.buildPerModuleDefaultPipeline(llvm::OptimizationLevel::O2);
    mpm.run(*mod, mam);
  }
  if (out.optimize) use_conversion_instruction(*mod);
  unpool_fp_constants(*mod);
  std::vector<uint32_t> streamed_ids;
  for (Gen::Streamed& x : streamed) {
    // An object of the unit that nothing uses: local storage is dropped,
    // as it would have been with its bytes; a global definition stays,
    // other objects may use it.
    x.g = mod->getNamedGlobal(x.made_as);
    if (!x.g && (x.link == llvm::GlobalValue::InternalLinkage || x.link == llvm::GlobalValue::PrivateLinkage))
      continue;
    if (!x.g) {
      x.g = new llvm::GlobalVariable(*mod, llvm::ArrayType::get(llvm::Type::getInt8Ty(ctx), st.symbols[x.id].size),
                                     false, x.link, nullptr, x.made_as);
      x.g->setAlignment(llvm::Align(x.align));
    }
    x.g->setLinkage(x.link);
    x.g->setInitializer(Constant::getNullValue(x.g->getValueType()));
    x.g->setSection(tq_streamed_section(x.id));
    if (x.g->getName() != x.name) x.g->setName(x.name);
    streamed_ids.push_back(x.id);
  }
  struct Want {
    const char* path;
    llvm::CodeGenFileType type;
  } wants[2] = {{out.listing, llvm::CGFT_AssemblyFile}, {out.object, llvm::CGFT_ObjectFile}};
  // With streamed objects the object is written into its file as it is
  // made, then their sections are filled in.
  TqOutputFile object_file;
  std::unique_ptr<llvm::raw_fd_ostream>& object_os = work->object_os;
  if (!streamed_ids.empty()) {
    if (!object_file.open(out.object, why)) return TQ_NO_OUTPUT;
    object_os = std::make_unique<llvm::raw_fd_ostream>(object_file.fd(), false);
  }
  for (int w = 0; w < 2; ++w) {
    if (!wants[w].path) continue;
    // The streamers inside the pass manager keep a reference to the stream.
    work->os[w] = std::make_unique<llvm::raw_svector_ostream>(work->buf[w]);
    llvm::raw_pwrite_stream& os = w == 1 && object_os ? static_cast<llvm::raw_pwrite_stream&>(*object_os) : *work->os[w];
    llvm::legacy::PassManager& pm = work->pm[w];
    if (tm->addPassesToEmitFile(pm, os, nullptr, wants[w].type)) {
      *why = "the i386 target cannot write this kind of file";
      return TQ_NO_OUTPUT;
    }
    // Code generation changes the module: the listing is made from a copy,
    // where the streamed objects show their bytes.
    std::unique_ptr<llvm::Module>& copy = work->copy;
    if (w == 0 && out.object) {
      copy = llvm::CloneModule(*mod);
      for (const Gen::Streamed& x : streamed)
        if (llvm::GlobalVariable* g = x.g ? copy->getNamedGlobal(x.g->getName()) : nullptr) {
          g->setSection("");
          g->setInitializer(llvm::ConstantDataArray::getRaw(tq_object_image(st, x.id), st.symbols[x.id].size,
                                                            llvm::Type::getInt8Ty(ctx)));
        }
    }
    pm.run(w == 0 && copy ? *copy : *mod);
  }
  if (wants[0].path && !tq_write_output(wants[0].path, work->buf[0].data(), work->buf[0].size(), why))
    return TQ_NO_OUTPUT;
  if (object_os) {
    object_os->flush();
    if (object_os->has_error()) {
      *why = std::string("cannot write ") + out.object + ": " + object_os->error().message();
      object_os->clear_error();
      return TQ_NO_OUTPUT;
    }
    if (!tq_fill_streamed_sections(object_file.fd(), st, streamed_ids, why)) {
      *why = std::string("cannot write ") + out.object + ": " + *why;
      return TQ_NO_OUTPUT;
    }
    if (!object_file.finish(why)) return TQ_NO_OUTPUT;
  } else if (wants[1].path && !tq_write_output(wants[1].path, work->buf[1].data(), work->buf[1].size(), why)) {
    return TQ_NO_OUTPUT;
  }
  tq_unit_leftover = {work.release(), [](void* p) { delete static_cast<Work*>(p); }};
  return TQ_OK;
}
