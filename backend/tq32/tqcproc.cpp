// The LLVM path's unit and procedures: the tables, globals and functions of
// the unit, the translation of each ENT ... END of stream 2 record by
// record (each record to its handler by the table of tqops.def), the
// stubs of ENTRY points, and the run over the unit.
#include "backend/tq32/tqcgen.h"

namespace tqc {

void Gen::read_tables() {
  TqError e;
  if (!tq_read_proc_tables(u_, st_, &tables_, &e)) throw CodeError{e};
}

void Gen::make_globals() {
  gsym_.assign(st_.symbols.size(), nullptr);
  glit_.assign(st_.literals.size(), nullptr);
  // Global names first, so that data local to the object never takes one.
  std::vector<const TqSymbol*> order;
  for (int pass = 0; pass < 2; ++pass)
    for (const TqSymbol& s : st_.symbols)
      if ((s.place == TQ_INTERNAL) == (pass == 1)) order.push_back(&s);
  for (const TqSymbol* sp : order) {
    const TqSymbol& s = *sp;
    if (s.id == 0 || s.dt == ZC_DT_FUNC) continue;
    if (s.place != TQ_INTERNAL && s.place != TQ_DEFINED && s.place != TQ_COMMON && s.place != TQ_EXTERNAL)
      continue;
    auto* at = llvm::ArrayType::get(i8(), s.size);
    llvm::GlobalValue::LinkageTypes link = llvm::GlobalValue::ExternalLinkage;
    Constant* init = nullptr;
    if (s.place != TQ_EXTERNAL) {
      // Storage without initial values is never built: a zero
      // initializer goes to .bss as it stands.
      if (tq_object_is_zero(st_, s.id)) init = Constant::getNullValue(at);
      else if (!stream_data || s.size < kTqStreamedDataBytes)
        init = llvm::ConstantDataArray::getRaw(tq_object_image(st_, s.id), s.size, i8());
      if (s.place == TQ_INTERNAL) link = llvm::GlobalValue::InternalLinkage;
      else if (s.place == TQ_COMMON && !s.has_data) link = llvm::GlobalValue::CommonLinkage;
      // A block holding a pointer's descriptor: every object of a unit
      // that names it defines it alike, and the link keeps one.
      else if (s.place == TQ_COMMON && (s.flags2 & ZC_F2_CONTAINS_PTR)) link = llvm::GlobalValue::WeakAnyLinkage;
      if (link == llvm::GlobalValue::CommonLinkage) init = Constant::getNullValue(at);
    }
    const bool streams = s.place != TQ_EXTERNAL && !init;
    auto* g = streams ? new llvm::GlobalVariable(M, at, false, llvm::GlobalValue::ExternalLinkage, nullptr,
                                                 link == llvm::GlobalValue::ExternalLinkage
                                                     ? s.name
                                                     : "yf90.streamed." + std::to_string(s.id))
                      : new llvm::GlobalVariable(M, at, false, link, init, s.name);
    // Arrays this object defines start on a 32-byte boundary, so that the
    // vector loops over them never split a load across two cache lines.
    // Common storage keeps its natural alignment: another object (a BLOCK
    // DATA unit of the template generator) may be the one that defines it.
    uint32_t align = tq_alignment(s);
    if ((s.place == TQ_INTERNAL || s.place == TQ_DEFINED) && s.size >= 64 && align < 32) align = 32;
    g->setAlignment(llvm::Align(align));
    if (streams) streamed.push_back({g, g->getName().str(), s.id, align, link, s.name});
    gsym_[s.id] = llvm::ConstantExpr::getBitCast(g, ptr());
    if (gvar_.size() <= s.id) gvar_.resize(st_.symbols.size() + 1, nullptr);
    gvar_[s.id] = g;
  }
  for (const TqSymbol& s : st_.symbols) {
    if (s.id == 0 || s.place != TQ_INSIDE || s.base == s.id || !gsym_[s.base]) continue;
    gsym_[s.id] = llvm::ConstantExpr::getGetElementPtr(i8(), gsym_[s.base], B.getInt32(s.base_offset));
  }
  for (const TqLiteral& l : st_.literals) {
    if (l.id == 0) continue;
    auto* at = llvm::ArrayType::get(i8(), l.bytes.size());
    auto* init = llvm::ConstantDataArray::getRaw(l.bytes, l.bytes.size(), i8());
    auto* g = new llvm::GlobalVariable(M, at, !l.writable, llvm::GlobalValue::PrivateLinkage, init,
                                       "lit." + std::to_string(l.id));
    if (!l.writable) g->setUnnamedAddr(llvm::GlobalValue::UnnamedAddr::Global);
    Ty t;
    uint32_t a = ty_of(l.dt, l.length, &t) && t.k != Ty::AGGR && t.k != Ty::CPX ? l.length : 4;
    if (t.k == Ty::CPX) a = l.length / 2;
    g->setAlignment(llvm::Align(a > 8 ? 8 : a ? a : 1));
    glit_[l.id] = llvm::ConstantExpr::getBitCast(g, ptr());
  }
}

// Groups stream 2 into procedures and finds hosts and frames.
void Gen::scan_procs() {
  TqProcs found;
  TqError e;
  if (!tq_scan_procs(u_, st_, tables_, &found, &e)) throw CodeError{e};
  for (TqProc& p : found.procs) {
    procs_.emplace_back();
    static_cast<TqProc&>(procs_.back()) = std::move(p);
  }
  proc_of_ent_ = std::move(found.proc_of_ent);
  owned_ = std::move(found.owned);
}

// The exported function of entry k of procedure p: a hidden result pointer
// for COMPLEX and REAL(16) results, the host's frame, then the parameters.
llvm::FunctionType* Gen::entry_type(int p, size_t k) {
  const Proc& pr = procs_[p];
  if (pr.is_main && pr.ents.size() == 1)
    return llvm::FunctionType::get(i32(), {i32(), ptr()->getPointerTo()}, false);
  const ProcInfo& info = tables_.info[pr.ents[k]];
  std::vector<llvm::Type*> ps;
  llvm::Type* res = lt(info.result);
  if (sret_type(info.result)) {
    ps.push_back(res->getPointerTo());
    res = B.getVoidTy();
  }
  if (pr.frame_param) ps.push_back(ptr());
  TqRecord none{2, (uint32_t)0, 0, 0, 0, {}, 0};
  none.offset = u_.records[2][pr.entpos[k]].offset;
  for (uint32_t s : pr.params[k]) ps.push_back(lt(sym_ty(none, s)));
  return llvm::FunctionType::get(res, ps, false);
}

void Gen::declare_functions() {
  // The global names that a procedure of the streams defines: a second
  // definition would take the first one's function away.
  std::set<std::string> defined;
  for (size_t p = 0; p < procs_.size(); ++p) {
    Proc& pr = procs_[p];
    for (size_t k = 0; k < pr.ents.size(); ++k) {
      const TqSymbol& s = st_.symbols[pr.ents[k]];
      llvm::FunctionType* ft = entry_type((int)p, k);
      bool local = s.storage_class == ZC_PT_INT || pr.internal || s.storage_class == ZC_MT_STATIC;
      if (!local && !defined.insert(s.name).second)
        fail_at(u_.records[2][pr.entpos[k]], "procedure %s is defined twice", s.name.c_str());
      Function* f = Function::Create(ft, local ? Function::InternalLinkage : Function::ExternalLinkage,
                                     s.name, M);
      if (f->getName() != s.name && !local) {
        // An earlier declaration of the same name (a call met first).
        llvm::GlobalValue* old = M.getNamedValue(s.name);
        if (!llvm::isa<Function>(old) && !old->hasLocalLinkage())
          fail_at(u_.records[2][pr.entpos[k]], "%s is the name of a procedure and of data", s.name.c_str());
        if (llvm::isa<Function>(old) && old->hasLocalLinkage()) {
          // A procedure local to the object (an internal procedure of the
          // same name): it keeps its body under another name.
          old->setName(s.name + ".local");
          f->setName(s.name);
        } else if (llvm::isa<Function>(old)) {
          f->takeName(old);
          old->replaceAllUsesWith(llvm::ConstantExpr::getBitCast(f, old->getType()));
          old->eraseFromParent();
        } else {
          // Data local to the object gives its name up to the procedure.
          old->setName(s.name + ".data");
          f->setName(s.name);
        }
      }
      if (sret_type(tables_.info[pr.ents[k]].result))
        f->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(tables_.info[pr.ents[k]].result)));
      if (pr.ents.size() == 1) mark_noalias_params((int)p, f);
      // A procedure that is not RECURSIVE may not be entered again while
      // it runs, directly or through other procedures.  Knowing that, the
      // optimizer keeps in registers the static storage that each call
      // sets before it reads it (the run-time descriptors of its arrays)
      // across the calls it makes.
      if (pr.ents.size() == 1 && (s.flags1 & ZC_F1_NOT_RECURSIVE)) f->addFnAttr(llvm::Attribute::NoRecurse);
      f->addFnAttr(llvm::Attribute::NoUnwind);
      f->addFnAttr("frame-pointer", "all");
      entry_fn_[pr.ents[k]] = f;
    }
    if (pr.ents.size() == 1) {
      pr.body = entry_fn_[pr.ents[0]];
    } else {
      // A master function: the entry's index, its result's place, the
      // host's frame, then as many addresses as the longest entry takes.
      size_t n = 0;
      for (auto& ps : pr.params) n = std::max(n, ps.size());
      std::vector<llvm::Type*> ps = {i32(), ptr()};
      if (pr.frame_param) ps.push_back(ptr());
      for (size_t i = 0; i < n; ++i) ps.push_back(ptr());
      pr.body = Function::Create(llvm::FunctionType::get(B.getVoidTy(), ps, false), Function::InternalLinkage,
                                 st_.symbols[pr.ents[0]].name + ".master", M);
      pr.body->addFnAttr(llvm::Attribute::NoUnwind);
      pr.body->addFnAttr("frame-pointer", "all");
    }
  }
}

// A dummy argument passed by address whose storage no other name may reach
// while the procedure runs (one that is neither TARGET nor POINTER: the
// front end marks the others SHARED) is a noalias parameter: the language
// forbids defining such storage through the dummy and reaching it by any
// other name, another dummy or a global, or the reverse.  Read-only overlap
// stays allowed, as it does for noalias.
void Gen::mark_noalias_params(int p, Function* f) {
  const Proc& pr = procs_[p];
  if (pr.is_main || pr.fmt_eval) return;
  unsigned first = (sret_type(tables_.info[pr.ents[0]].result) ? 1 : 0) + (pr.frame_param ? 1 : 0);
  const std::vector<uint32_t>& ps = pr.params[0];
  for (size_t k = 0; k < ps.size() && first + k < f->arg_size(); ++k) {
    if (ps[k] == 0 || ps[k] >= st_.symbols.size()) continue;
    const TqSymbol& s = st_.symbols[ps[k]];
    if (s.dt != ZC_DT_ADDRESS || s.storage_class != ZC_MT_ARG || (s.flags2 & ZC_F2_SHARED)) continue;
    if (!f->getArg(first + (unsigned)k)->getType()->isPointerTy()) continue;
    f->addParamAttr(first + (unsigned)k, llvm::Attribute::NoAlias);
  }
}

// The members of one procedure back to their start.
void Gen::reset_procedure() {
  stack_.clear();
  local_.clear();
  heap_blocks_.clear();
  alloca_slots_.clear();
  typed_.clear();
  labels_.clear();
  slots_.clear();
  switches_.clear();
  frame_ = host_frame_ = result_slot_ = entry_index_ = nullptr;
  dead_ = false;
  args_.clear();
  pstr_k_ = 0;
}

void Gen::translate(int p) {
  Proc& pr = procs_[p];
  cur_ = p;
  F = pr.body;
  reset_procedure();
  alloca_bb_ = BasicBlock::Create(C, "entry", F);
  BasicBlock* body = BasicBlock::Create(C, "body", F);
  B.SetInsertPoint(body);
  // No line of the previous procedure may reach this one's first
  // instructions (the start-up call, a master function's dispatch).
  B.SetCurrentDebugLocation(llvm::DebugLoc());
  bool master = pr.ents.size() > 1;
  unsigned ai = 0;
  auto arg = [&](unsigned i) { return F->getArg(i); };
  if (master) {
    entry_index_ = arg(0);
    result_slot_ = arg(1);
    ai = 2;
    result_ty_ = {};
  } else {
    result_ty_ = tables_.info[pr.ents[0]].result;
    if (pr.is_main) result_ty_ = {Ty::INT, 4};
    if (sret_type(result_ty_)) result_slot_ = arg(ai++);
    else if (result_ty_.k != Ty::VOID) result_slot_ = alloca_bytes(result_ty_.size, 8);
  }
  if (pr.frame_param) host_frame_ = arg(ai++);
  for (; ai < F->arg_size(); ++ai) args_.push_back(arg(ai));
  if (pr.fmt_eval && !args_.empty()) {
    // The format function's one parameter is the frame (made in the entry
    // block, where the addresses of the host's symbols are made).
    llvm::IRBuilder<> A(alloca_bb_);
    Value* a = args_[0];
    host_frame_ = a->getType()->isPointerTy() ? A.CreateBitCast(a, ptr())
                                              : A.CreateIntToPtr(A.CreateZExtOrTrunc(a, i32()), ptr());
  }
  if (pr.is_host) {
    auto* a = llvm::IRBuilder<>(alloca_bb_).CreateAlloca(i8(), B.getInt32(pr.frame_size ? pr.frame_size : 1));
    a->setAlignment(llvm::Align(16));
    frame_ = a;
  }
  if (pr.is_main && !master) {
    // The run time starts first and sees the command line.
    llvm::FunctionCallee start =
        M.getOrInsertFunction("_qvfStart", B.getVoidTy(), i32(), ptr()->getPointerTo());
    B.CreateCall(start, {arg(0), arg(1)});
  }
  // A master function: entry k starts after its ENT record.
  llvm::SwitchInst* dispatch = nullptr;
  if (master) {
    BasicBlock* first = BasicBlock::Create(C, "entry.0", F);
    dispatch = B.CreateSwitch(entry_index_, first);
    B.SetInsertPoint(first);
  }
  size_t entry_k = 0;
  if (dib_) {
    const TqSymbol& s = st_.symbols[pr.ents[0]];
    std::string fortran = tq_proc_fortran_name(u_, pr.first, pr.last);
    // The procedure begins at its first statement's line.  The code before
    // that statement (the parameters' stores, the start-up call) has no
    // line of its own: it is the prologue, and "break name" stops after
    // it, at the first statement, where the dummies can be read.
    dbg_line_ = 0;
    for (size_t i = pr.first; i < pr.last && !dbg_line_; ++i)
      if (u_.records[2][i].opcode == ZC_OP_LOC) dbg_line_ = u_.records[2][i].v[1];
    auto* sty = dib_->createSubroutineType(dib_->getOrCreateTypeArray({}));
    disp_ = dib_->createFunction(difile_, fortran.empty() ? s.name : fortran, F->getName(), difile_, dbg_line_,
                                 sty, dbg_line_, llvm::DINode::FlagZero, llvm::DISubprogram::SPFlagDefinition);
    F->setSubprogram(disp_);
    dbg_seen_.clear();
    describe_statics(pr);
  }
  const auto& rs = u_.records[2];
  stmt_labels_.clear();
  for (size_t i = pr.first; i + 1 < pr.last; ++i)
    if (rs[i].opcode == ZC_OP_LAB && rs[i + 1].opcode == ZC_OP_LOC) stmt_labels_.insert(rs[i].v[0]);
  for (size_t i = pr.first; i < pr.last; ++i) {
    const TqRecord& r = rs[i];
    if (r.opcode == ZC_OP_ENT) {
      drop_soft();
      if (!stack_.empty()) fail_at(r, "ENT with %zu values on the stack", stack_.size());
      if (i != pr.first) {
        // A later entry point: the code before it has jumped over.
        if (!terminated()) fail_at(r, "the code before ENT of symbol %u runs into it", r.v[0]);
        BasicBlock* e = BasicBlock::Create(C, "entry." + st_.symbols[r.v[0]].name, F);
        live_at(e);
        ++entry_k;
      }
      if (dispatch) dispatch->addCase(B.getInt32((uint32_t)entry_k), B.GetInsertBlock());
      pstr_k_ = 0;
      continue;
    }
    cut_long_block(r);
    moved_ = tq_aggregate_stored_next(st_, rs, i, pr.last);
    record(r);
    moved_ = false;
  }
  const TqRecord& end = rs[pr.last];
  drop_soft();
  if (!stack_.empty()) fail_at(end, "END with %zu values on the stack", stack_.size());
  if (!switches_.empty()) fail_at(end, "SWE without ENDS");
  for (auto& [n, l] : labels_)
    if (!l.placed) fail_at(l.first_use, "label %u is used but not placed in this procedure", n);
  if (!terminated()) {
    // The code reaches END: it returns as at RET.
    TqRecord ret = end;
    ret.opcode = ZC_OP_RET;
    record(ret);
  }
  for (BasicBlock& bb : *F)
    if (&bb != alloca_bb_ && !bb.getTerminator()) llvm::IRBuilder<>(&bb).CreateUnreachable();
  // The heap temporaries' blocks go back before each return, the latest
  // first (the result is loaded by then).
  if (!heap_blocks_.empty() || !alloca_slots_.empty()) {
    llvm::FunctionCallee give = M.getOrInsertFunction("_qvfTempFree", B.getVoidTy(), ptr());
    for (BasicBlock& bb : *F) {
      auto* ret = llvm::dyn_cast_or_null<llvm::ReturnInst>(bb.getTerminator());
      if (!ret) continue;
      llvm::IRBuilder<> R(ret);
      R.SetCurrentDebugLocation(ret->getDebugLoc());
      for (auto it = alloca_slots_.rbegin(); it != alloca_slots_.rend(); ++it)
        R.CreateCall(give, {R.CreateLoad(ptr(), *it)});
      for (auto it = heap_blocks_.rbegin(); it != heap_blocks_.rend(); ++it) R.CreateCall(give, {*it});
    }
  }
  if (dib_ && disp_) describe_frame(pr);
  llvm::IRBuilder<>(alloca_bb_).CreateBr(body);
  // Blocks nobody reaches.
  for (auto it = F->begin(); it != F->end();) {
    BasicBlock& bb = *it++;
    if (&bb != alloca_bb_ && llvm::pred_empty(&bb) && &bb != body) {
      bb.dropAllReferences();
    }
  }
  for (auto it = F->begin(); it != F->end();) {
    BasicBlock& bb = *it++;
    if (&bb != alloca_bb_ && llvm::pred_empty(&bb) && &bb != body) bb.eraseFromParent();
  }
  if (master) entry_stubs(p);
}

// Each entry of a master function: passes its index, its result's place
// and its parameters, and returns its own result.
void Gen::entry_stubs(int p) {
  Proc& pr = procs_[p];
  for (size_t k = 0; k < pr.ents.size(); ++k) {
    Function* f = entry_fn_[pr.ents[k]];
    BasicBlock* bb = BasicBlock::Create(C, "", f);
    llvm::IRBuilder<> S(bb);
    Ty res = tables_.info[pr.ents[k]].result;
    unsigned ai = 0;
    Value* place;
    if (sret_type(res)) {
      place = S.CreateBitCast(f->getArg(ai++), ptr());
    } else {
      auto* a = S.CreateAlloca(llvm::ArrayType::get(i8(), 32));
      a->setAlignment(llvm::Align(8));
      place = S.CreateBitCast(a, ptr());
    }
    std::vector<Value*> as = {S.getInt32((uint32_t)k), place};
    if (pr.frame_param) as.push_back(f->getArg(ai++));
    for (; ai < f->arg_size(); ++ai) {
      Value* v = f->getArg(ai);
      if (v->getType()->isPointerTy()) v = S.CreateBitCast(v, ptr());
      else if (v->getType()->isIntegerTy()) v = S.CreateIntToPtr(S.CreateZExtOrTrunc(v, i32()), ptr());
      else {
        TqRecord at{2, u_.records[2][pr.entpos[k]].offset, 0, 0, 0, {}, 0};
        fail_at(at, "entry %s takes a value that is not an integer or address", f->getName().str().c_str());
      }
      as.push_back(v);
    }
    while (as.size() < pr.body->arg_size()) as.push_back(llvm::ConstantPointerNull::get(ptr()));
    S.CreateCall(pr.body, as);
    if (res.k == Ty::VOID || sret_type(res)) S.CreateRetVoid();
    else S.CreateRet(S.CreateAlignedLoad(lt(res), S.CreateBitCast(place, lt(res)->getPointerTo()), llvm::Align(8)));
  }
}

// One record of stream 2, by its handler in the table of opcodes.
void Gen::record(const TqRecord& r) {
#define TQ_HANDLER(fast, gen) gen
#include "backend/tq32/tqrecord.inc"
}

void Gen::run() {
  read_tables();
  tq_alias_classes(st_, &alias_);
  make_scopes();
  make_globals();
  scan_procs();
  declare_functions();
  bool debug = u_.header.dbg_blocks > 0 || u_.header.dbg_symbols > 0;
  std::unique_ptr<llvm::DIBuilder> dib;
  if (debug) {
    dib = std::make_unique<llvm::DIBuilder>(M);
    std::string base, d;
    tq_debug_source(u_, &d, &base);
    difile_ = dib->createFile(base, d);
    dicu_ = dib->createCompileUnit(llvm::dwarf::DW_LANG_Fortran90, difile_, "yf90", false, "", 0);
    dib_ = dib.get();
    M.addModuleFlag(llvm::Module::Warning, "Dwarf Version", 4);
    M.addModuleFlag(llvm::Module::Warning, "Debug Info Version", llvm::DEBUG_METADATA_VERSION);
  }
  for (size_t p = 0; p < procs_.size(); ++p) translate((int)p);
  if (dib) {
    // A call of a procedure of this unit in a prologue (a bound of an
    // automatic object), which has no line of its own, needs one for the
    // inliner: its procedure's first statement's.
    for (Function& f : M)
      if (llvm::DISubprogram* sp = f.getSubprogram())
        for (BasicBlock& bb : f)
          for (llvm::Instruction& I : bb)
            if (auto* call = llvm::dyn_cast<llvm::CallBase>(&I))
              if (!call->getDebugLoc() && call->getCalledFunction() && call->getCalledFunction()->getSubprogram())
                call->setDebugLoc(llvm::DILocation::get(C, sp->getScopeLine(), 0, sp));
    dib->finalize();
  }
  dib_ = nullptr;
}

}  // namespace tqc
