// The LLVM path's memory and descriptors: the addresses of symbols and
// literals, loads and stores of variables and through addresses (based
// objects, descriptors), and element addresses.
#include "backend/tq32/tqcgen.h"

namespace tqc {

Value* Gen::addr_of(const TqRecord& r, uint32_t id) {
  const TqSymbol& s = sym(r, id);
  if (s.dt == ZC_DT_FUNC) {
    auto pe = proc_of_ent_.find(id);
    if (pe != proc_of_ent_.end() && procs_[pe->second].frame_param)
      fail_at(r, "the address of %s, which needs its host's frame, is not supported", s.name.c_str());
    auto it = entry_fn_.find(id);
    Function* f = it != entry_fn_.end() ? it->second
                                        : function_for(r, id, llvm::FunctionType::get(B.getVoidTy(), false));
    return llvm::ConstantExpr::getBitCast(f, ptr());
  }
  if (gsym_[id]) return gsym_[id];
  auto found = local_.find(id);
  if (found != local_.end()) return found->second;
  Value* a = nullptr;
  llvm::IRBuilder<> A(alloca_bb_);  // addresses are made once, in the entry block
  if (s.place == TQ_INSIDE && s.base != id) {
    // A place inside a frame object, or inside a based object without
    // storage of its own (which gets a hidden slot).
    Value* base = addr_of(r, s.base);
    a = A.CreateGEP(i8(), base, B.getInt32(s.base_offset));
  } else {
    auto po = proc_of_ent_.find(s.owner);
    int owner = po == proc_of_ent_.end() ? -1 : po->second;
    const Proc& pr = procs_[cur_];
    if (owner >= 0 && owner != cur_ && owner == pr.host && procs_[owner].frame_off.count(id)) {
      if (!host_frame_) fail_at(r, "symbol %u of the host reached without its frame", id);
      a = A.CreateGEP(i8(), host_frame_, B.getInt32(procs_[owner].frame_off.at(id)));
    } else if (owner == cur_ && frame_ && pr.frame_off.count(id)) {
      a = A.CreateGEP(i8(), frame_, B.getInt32(pr.frame_off.at(id)));
    } else if (s.heap && owner == cur_) {
      // A large temporary: a block of the heap for this activation, given
      // back at every return (at the end of translate).
      llvm::FunctionCallee get = M.getOrInsertFunction("_qvfTempGet", ptr(), i32());
      a = A.CreateCall(get, {B.getInt32(s.size)});
      heap_blocks_.push_back(a);
    } else {
      a = alloca_bytes(s.size, tq_alignment(s));
    }
  }
  local_[id] = a;
  return a;
}

void Gen::literal(const TqRecord& r) {
  const TqLiteral& l = lit(r, r.v[0]);
  Ty t;
  if (!ty_of(l.dt, l.length, &t) || t.k == Ty::VOID) fail_at(r, "literal %u has no value type", l.id);
  if (t.k == Ty::AGGR) push(glit_[l.id], t, true);
  else push(literal_value(l, t), t, true);
}

void Gen::literal_addr(const TqRecord& r) {
  lit(r, r.v[0]);
  push(glit_[r.v[0]], {Ty::ADDR, 4});
}

void Gen::address(const TqRecord& r) {
  push(addr_of(r, r.v[0]), {Ty::ADDR, 4});
  stack_.back().lda = r.v[0];
}

void Gen::load_var(const TqRecord& r) {
  Ty t = sym_ty(r, r.v[0]);
  llvm::MDNode* tag = tbaa(r.v[0], nullptr);
  push(load(addr_of(r, r.v[0]), t, tag), t);
  loaded_from(r.v[0], tag);
}

void Gen::store_var(const TqRecord& r) {
  char b1[32], b2[32];
  Val v = pop(r);
  Ty t = sym_ty(r, r.v[0]);
  if (v.t != t) {
    if ((t.k == Ty::AGGR && (v.t.k == Ty::AGGR || v.t.k == Ty::ADDR)) || v.lit || addr_int(v.t, t)) {
      if (t.k != Ty::AGGR) v = conv(r, v, t);
    } else {
      fail_at(r, "type mismatch at STR: %s into %s", ty_name(v.t, b1), ty_name(t, b2));
    }
  }
  store(addr_of(r, r.v[0]), v, t, tbaa(r.v[0], nullptr));
}

void Gen::param_store(const TqRecord& r) {
  Ty t = sym_ty(r, r.v[0]);
  if (pstr_k_ >= args_.size()) fail_at(r, "PSTR of parameter %zu of %zu", pstr_k_ + 1, args_.size());
  Value* a = args_[pstr_k_++];
  Val v{a, t};
  if (a->getType() != lt(t)) {
    if (a->getType()->isPointerTy() && t.integer()) v.v = B.CreateZExtOrTrunc(B.CreatePtrToInt(a, i32()), lt(t));
    else if (a->getType()->isPointerTy()) v.v = B.CreateBitCast(a, lt(t));
    else fail_at(r, "PSTR of a parameter of another type");
  }
  store(addr_of(r, r.v[0]), v, t, tbaa(r.v[0], nullptr));
}

void Gen::indirect(const TqRecord& r) {
  char b1[32], b2[32];
  // A STO of form BUDR names the type it stores (CHAR's one byte into
  // a CHARACTER variable); the symbol still gives the place.
  Ty t;
  if (r.form == ZC_FORM_BUDR) {
    auto it = tables_.types.find(r.v[1]);
    if (it == tables_.types.end() || it->second.k == Ty::VOID || it->second.k == Ty::AGGR)
      fail_at(r, "STO of type %u, which has no value type", r.v[1]);
    t = it->second;
  } else {
    t = sym_ty(r, r.v[0]);
  }
  Val v;
  if (r.opcode == ZC_OP_STO) v = pop(r);
  Val a = pop(r);
  if (a.t.k != Ty::ADDR && a.t.k != Ty::AGGR && !a.t.integer())
    fail_at(r, "%s through %s", zc_name_trimmed(0, r.opcode), ty_name(a.t, b1));
  Value* p = as_ptr(a.v);
  sym(r, r.v[0]);  // defined, or a stream error
  int64_t off = tq_based_offset(st_, r);
  p = gep(p, off);
  // The type a record of form BUDR names is not its symbol's.
  llvm::MDNode* tag = r.form == ZC_FORM_BUDR ? nullptr : tbaa(r.v[0], &a);
  if (r.opcode == ZC_OP_IND) {
    push(load(p, t, tag), t);
    if (r.form != ZC_FORM_BUDR)
      if (auto* ld = llvm::dyn_cast<llvm::LoadInst>(stack_.back().v)) scope(ld, r.v[0]);
    loaded_from(r.v[0], tag);
  } else {
    if (v.t != t) {
      if (t.k == Ty::AGGR && (v.t.k == Ty::AGGR || v.t.k == Ty::ADDR)) {
      } else if (v.lit || addr_int(v.t, t)) {
        v = conv(r, v, t);
      } else {
        fail_at(r, "type mismatch at STO: %s into %s", ty_name(v.t, b1), ty_name(t, b2));
      }
    }
    llvm::Instruction* st = store(p, v, t, tag);
    if (st && r.form != ZC_FORM_BUDR) scope(st, r.v[0]);
  }
}

void Gen::index(const TqRecord& r) {
  char b1[32];
  Val idx = pop(r), a = pop(r);
  if (!idx.t.integer()) fail_at(r, "IXA of a %s index", ty_name(idx.t, b1));
  if (a.t.k != Ty::ADDR && a.t.k != Ty::AGGR) fail_at(r, "IXA of %s", ty_name(a.t, b1));
  Value* n = idx.t.k == Ty::UINT ? B.CreateZExtOrTrunc(idx.v, i32()) : B.CreateSExtOrTrunc(idx.v, i32());
  push_address(B.CreateGEP(i8(), a.v, B.CreateMul(n, B.getInt32(r.v[0]))), a);
}

Value* Gen::alloca_bytes(uint32_t size, uint32_t align) {
  // A byte count, not an array type: the alloca is then an i8* itself,
  // and the code generator reaches it as a frame slot (through the casts
  // next to each load and store) where a cast in the entry block would
  // make it a register kept across the whole procedure.
  llvm::IRBuilder<> A(alloca_bb_, alloca_bb_->begin());
  auto* a = A.CreateAlloca(i8(), B.getInt32(size ? size : 1));
  a->setAlignment(llvm::Align(align ? align : 1));
  return a;
}

Value* Gen::literal_value(const TqLiteral& l, const Ty& t) {
  if (!l.writable && (t.integer() || (t.k == Ty::FLT && t.size <= 8)) && l.bytes.size() >= t.size) {
    uint64_t bits = 0;
    for (uint32_t i = 0; i < t.size; ++i) bits |= (uint64_t)(unsigned char)l.bytes[i] << (8 * i);
    if (t.integer()) return llvm::ConstantInt::get(lt(t), bits);
    if (t.size == 4) return llvm::ConstantFP::get(C, llvm::APFloat(llvm::APFloat::IEEEsingle(), llvm::APInt(32, bits)));
    return llvm::ConstantFP::get(C, llvm::APFloat(llvm::APFloat::IEEEdouble(), llvm::APInt(64, bits)));
  }
  return load(glit_[l.id], t);
}

Value* Gen::load(Value* p, const Ty& t, llvm::MDNode* tag) {
  if (t.k == Ty::AGGR) {
    // A large aggregate that the next records store is moved from place
    // to place (tq_aggregate_stored_next), never copied onto the stack.
    if (moved_ && t.size > kTqHeapTempBytes) return p;
    // An aggregate value is a copy whose address is carried.
    Value* tmp = alloca_bytes(t.size, 8);
    B.CreateMemCpy(tmp, llvm::MaybeAlign(1), p, llvm::MaybeAlign(1), t.size);
    return tmp;
  }
  llvm::Type* ty = lt(t);
  llvm::LoadInst* l = B.CreateAlignedLoad(ty, typed(p, ty), llvm::Align(1));
  if (tag) l->setMetadata(llvm::LLVMContext::MD_tbaa, tag);
  return l;
}

llvm::Instruction* Gen::store(Value* p, const Val& v, const Ty& t, llvm::MDNode* tag) {
  if (t.k == Ty::AGGR) {
    if (v.t.k != Ty::AGGR && v.t.k != Ty::ADDR) {
      // A scalar stored into an aggregate: its bytes.
      B.CreateAlignedStore(v.v, typed(p, lt(v.t)), llvm::Align(1));
      return nullptr;
    }
    // Never more than the value holds (a shorter literal).
    uint32_t n = v.t.k == Ty::AGGR && v.t.size < t.size ? v.t.size : t.size;
    if (n > kTqHeapTempBytes) B.CreateMemMove(p, llvm::MaybeAlign(1), v.v, llvm::MaybeAlign(1), n);  // moved_
    else B.CreateMemCpy(p, llvm::MaybeAlign(1), v.v, llvm::MaybeAlign(1), n);
    return nullptr;
  }
  llvm::StoreInst* s = B.CreateAlignedStore(v.v, typed(p, lt(t)), llvm::Align(1));
  if (tag) s->setMetadata(llvm::LLVMContext::MD_tbaa, tag);
  return s;
}

llvm::MDNode* Gen::tbaa(uint32_t id, const Val* at) {
  if (id >= alias_.cls.size() || alias_.cls[id] == TQC_NONE) return nullptr;
  if (at && tq_in_based_object(st_, id) && (!at->ptr || !alias_.pointers)) return nullptr;
  if (at && !tq_in_based_object(st_, id) && (!at->lda || !tq_inside(st_, id, at->lda))) return nullptr;
  uint8_t c = alias_.cls[id];
  if (!tbaa_tags_[c]) {
    static const char* const names[TQC_COUNT] = {"", "INTEGER*2", "INTEGER*4", "INTEGER*8", "REAL*4", "REAL*8"};
    llvm::MDBuilder mb(C);
    if (!tbaa_root_) tbaa_root_ = mb.createTBAARoot("yf90 value classes");
    llvm::MDNode* node = mb.createTBAAScalarTypeNode(names[c], tbaa_root_);
    tbaa_tags_[c] = mb.createTBAAStructTagNode(node, node, 0);
  }
  return tbaa_tags_[c];
}

}  // namespace tqc
