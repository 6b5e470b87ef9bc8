// The LLVM path's calls and arguments: the functions called, CUP and CFP
// (the arguments, the result through a place or a register), and the
// result of a function (RSTR).
#include "backend/tq32/tqcgen.h"

namespace tqc {

// Turns a call record into an LLVM call: the top n stack values become its arguments, and a result
// that is not void is pushed in their place. call() first lets __getstack, builtin() and
// open_coded() take a direct call; what they leave goes through function_for(), which finds or
// declares the callee. COMPLEX and REAL*16 results come back through a place the caller allocates.
// result() is the callee's side: it fills result_slot_.
Function* Gen::function_for(const TqRecord& r, uint32_t id, llvm::FunctionType* ft) {
  auto it = entry_fn_.find(id);
  if (it != entry_fn_.end()) return it->second;
  const TqSymbol& s = sym(r, id);
  if (llvm::GlobalValue* g = M.getNamedValue(s.name)) {
    if (auto* f = llvm::dyn_cast<Function>(g)) return f;
    if (!g->hasLocalLinkage()) fail_at(r, "procedure %s is also a data object", s.name.c_str());
    // A data object local to the module gives up its name, so that the external procedure can be
    // declared under it.
    g->setName(s.name + ".data");
  }
  Function* f = Function::Create(ft, Function::ExternalLinkage, s.name, M);
  entry_fn_[id] = f;
  return f;
}

void Gen::call(const TqRecord& r, bool indirect) {
  uint32_t id = r.v[0], n = r.v[1];
  const TqSymbol& s = sym(r, id);
  Value* target = nullptr;
  if (indirect) {
    // The callee's address lies above the arguments and must come off before they are counted and
    // taken.
    Val f = pop(r);
    if (f.t.k != Ty::ADDR && !f.t.integer()) fail_at(r, "CFP of a value that is not an address");
    target = as_ptr(f.v);
  } else if (s.dt != ZC_DT_FUNC) {
    fail_at(r, "CUP of symbol %u, which is not a procedure", id);
  }
  if (!indirect && s.name == "__getstack") {
    if (n > 1) fail_at(r, "__getstack with %u parameters", n);
    if (n == 1) pop(r);
    Ty rt = tables_.info[id].result.k == Ty::VOID ? Ty{Ty::INT, 4} : tables_.info[id].result;
    Value* f = frame_ ? frame_ : host_frame_ ? host_frame_ : llvm::ConstantPointerNull::get(ptr());
    push(conv(r, {f, {Ty::ADDR, 4}}, rt).v, rt);
    return;
  }
  // Both run while the parameters are still on the stack; the generic call below takes them off
  // itself.
  if (!indirect && builtin(r, s, n)) return;
  if (!indirect && open_coded(r, s, n)) return;
  if (stack_.size() < n) fail_at(r, "stack underflow at %s: %u parameters, %zu values", zc_name_trimmed(0, r.opcode), n, stack_.size());
  // The arguments keep the order they were pushed in: with a, b, c on the stack and n = 2, args is
  // b, c and a stays.
  std::vector<Val> args(stack_.end() - n, stack_.end());
  stack_.resize(stack_.size() - n);
  auto pe = proc_of_ent_.find(id);
  bool defined = pe != proc_of_ent_.end();
  bool soft;
  Ty res = tq_call_result(tables_.info[id], s, defined, &soft);
  std::vector<llvm::Type*> ps;
  std::vector<Value*> as;
  Value* out = nullptr;
  bool sret = sret_type(res);
  if (sret) {
    out = alloca_bytes(res.size, 8);
    ps.push_back(lt(res)->getPointerTo());
    as.push_back(B.CreateBitCast(out, lt(res)->getPointerTo()));
  }
  if (defined && procs_[pe->second].frame_param) {
    const Proc& callee = procs_[pe->second];
    // The callee wants its host's frame: ours if we are the host, else the one we were given. It
    // follows the result's place and precedes the arguments.
    Value* f = callee.host == cur_ ? frame_ : host_frame_;
    if (!f) f = llvm::ConstantPointerNull::get(ptr());
    ps.push_back(ptr());
    as.push_back(f);
  }
  for (Val& a : args) {
    if (a.t.k == Ty::VOID) fail_at(r, "void argument");
    ps.push_back(a.v->getType());
    as.push_back(a.v);
  }
  auto* ft = llvm::FunctionType::get(sret ? B.getVoidTy() : lt(res), ps, false);
  llvm::CallInst* c;
  if (indirect) {
    c = B.CreateCall(ft, B.CreateBitCast(target, ft->getPointerTo()), as);
  } else {
    Function* f = function_for(r, id, ft);
    if (sret && f->arg_size() > 0 && !f->hasParamAttribute(0, llvm::Attribute::StructRet) && f->isDeclaration() &&
        f->getFunctionType() == ft)
      f->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(res)));
    // The function may have been declared with another type, say by a call with other arguments;
    // this call then goes through a cast pointer.
    if (f->getFunctionType() == ft) c = B.CreateCall(f, as);
    else c = B.CreateCall(ft, llvm::ConstantExpr::getBitCast(f, ft->getPointerTo()), as);
  }
  if (sret) c->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(res)));
  if (res.k == Ty::VOID) return;
  Value* v = sret ? load(out, res) : c;
  stack_.push_back({v, res, false, soft});
}

void Gen::result(const TqRecord& r) {
  Val v = pop(r);
  if (procs_[cur_].ents.size() > 1) {
    // A master function: the result in the place the entry gave.
    Ty t = v.t;
    if (t.k == Ty::AGGR) fail_at(r, "RSTR of an aggregate");
    // No conversion to result_ty_ here: the value is stored in its own type.
    store(result_slot_, v, t);
    return;
  }
  if (!result_slot_) fail_at(r, "RSTR in a procedure without a result");
  if (v.t != result_ty_) v = conv(r, v, result_ty_);
  store(result_slot_, v, result_ty_);
}

}  // namespace tqc
