// The LLVM path's debugging tables under -g: the Fortran types, the static
// variables and the frame of each procedure, and the scopes.
#include "backend/tq32/tqcgen.h"

namespace tqc {

// A Fortran type for the debugging tables (nullptr: not described).
llvm::DIType* Gen::di_type(uint32_t type_id, uint32_t ftype, uint32_t esize, bool is_array, int depth) {
  if (!dbg_read_) {
    dbg_types_ = tq_read_debug_types(u_);
    dbg_read_ = true;
  }
  auto key = std::make_tuple(type_id, ftype, esize, is_array);
  if (auto it = dbg_memo_.find(key); it != dbg_memo_.end()) return it->second;
  llvm::DIType* t = nullptr;
  uint64_t bits = (uint64_t)esize * 8;
  if (is_array) {
    auto dims = dbg_types_.dims(type_id);
    llvm::DIType* elem = dims.empty() || ftype == ZC_DBG_DERIVED ? nullptr : di_type(0, ftype, esize, false, depth);
    if (elem) {
      std::vector<llvm::Metadata*> subs;
      uint64_t count = 1;
      for (auto [lo, hi] : dims) {
        int64_t n = (int64_t)hi - lo + 1;
        if (n < 0) n = 0;
        subs.push_back(dib_->getOrCreateSubrange(lo, n));
        count *= (uint64_t)n;
      }
      t = dib_->createArrayType(bits * count, 0, elem, dib_->getOrCreateArray(subs));
    }
  } else {
    std::string k = std::to_string(ftype == ZC_DBG_COMPLEX ? esize / 2 : esize);
    switch (ftype) {
      case ZC_DBG_INTEGER: t = dib_->createBasicType("integer(" + k + ")", bits, llvm::dwarf::DW_ATE_signed); break;
      case ZC_DBG_REAL: t = dib_->createBasicType("real(" + k + ")", bits, llvm::dwarf::DW_ATE_float); break;
      case ZC_DBG_COMPLEX:
        t = dib_->createBasicType("complex(" + k + ")", bits, llvm::dwarf::DW_ATE_complex_float);
        break;
      case ZC_DBG_LOGICAL: t = dib_->createBasicType("logical(" + k + ")", bits, llvm::dwarf::DW_ATE_boolean); break;
      case ZC_DBG_CHARACTER: t = dib_->createStringType("character(" + k + ")", bits); break;
      case ZC_DBG_DERIVED: {
        auto td = dbg_types_.tdef.find(type_id);
        auto rec = td == dbg_types_.tdef.end() ? dbg_types_.rec.end() : dbg_types_.rec.find(td->second.first);
        if (rec == dbg_types_.rec.end() || depth > 8) break;
        std::vector<llvm::Metadata*> members;
        for (const TqDbgTypeRecords::Member& m : rec->second.members) {
          bool arr = dbg_types_.arry.count(m.type) != 0;
          llvm::DIType* mt = di_type(m.type, m.ftype, m.esize, arr, depth + 1);
          if (!mt) continue;
          members.push_back(dib_->createMemberType(dicu_, m.name, difile_, 0, mt->getSizeInBits(), 0,
                                                   (uint64_t)m.offset * 8, llvm::DINode::FlagZero, mt));
        }
        t = dib_->createStructType(dicu_, td->second.second, difile_, 0, (uint64_t)rec->second.size * 8, 0,
                                   llvm::DINode::FlagZero, nullptr, dib_->getOrCreateArray(members));
        break;
      }
      default: break;
    }
    if (esize == 0 && ftype != ZC_DBG_DERIVED) t = nullptr;
  }
  dbg_memo_[key] = t;
  return t;
}

// The procedure's variables that live in the object's static storage
// (SAVEd and main-program variables, COMMON and module variables, and the
// dummies of a procedure with ENTRY points, whose addresses are kept in
// static slots): each global gets a debugging entry in the procedure's
// scope, at its offset.  The other variables of the frame and dummy
// arguments are described by describe_frame.
void Gen::describe_statics(const Proc& pr) {
  const auto& rs = u_.records[2];
  std::set<std::string>& seen = dbg_seen_;
  for (size_t i = pr.first; i < pr.last && i < rs.size(); ++i) {
    const TqRecord& r = rs[i];
    uint32_t kind = r.v[1];
    if (r.opcode != ZC_OP_TEST || kind == 129) continue;
    uint32_t id = r.v[3];
    if (id == 0 || id >= st_.symbols.size()) continue;
    if (!tq_dbg_visible(st_, proc_of_ent_, dbg_hosts(), cur_, id)) continue;
    const TqSymbol& s = st_.symbols[id];
    uint32_t base = s.place == TQ_INSIDE ? s.base : id, offset = s.place == TQ_INSIDE ? s.base_offset : 0;
    llvm::GlobalVariable* g = base < gvar_.size() ? gvar_[base] : nullptr;
    if (!g) continue;
    std::string name = dbg_name(r);
    if (name.empty() || name[0] == '.' || name.compare(0, 2, "__") == 0 || seen.count(name)) continue;
    llvm::DIType* t = di_type(r.v[0], r.v[4], r.v[5], (r.v[2] & (1u << 23)) != 0);
    if (!t) continue;
    seen.insert(name);
    llvm::SmallVector<uint64_t, 3> ops;
    if (offset) ops.append({llvm::dwarf::DW_OP_plus_uconst, offset});
    if (kind == ZC_DBG_KIND_BY_ADDRESS) ops.push_back(llvm::dwarf::DW_OP_deref);  // through the slot
    g->addDebugInfo(
        dib_->createGlobalVariableExpression(disp_, name, "", difile_, 0, t, true, true, dib_->createExpression(ops)));
    // A static variable of the host is described in the compile unit as
    // well (once): where the optimizer inlines an internal procedure into
    // its caller, a debugger looks a name up in the inlined procedure's
    // own scope and then in the unit's, never in the subprogram's scope
    // of the variables above, which then has no code.
    int owner = tq_dbg_owner(st_, proc_of_ent_, id);
    if (owner >= 0 && owner != cur_ && dbg_unit_statics_.insert({name, base, offset}).second)
      g->addDebugInfo(dib_->createGlobalVariableExpression(dicu_, name, "", difile_, 0, t, true, true,
                                                           dib_->createExpression(ops)));
  }
}

// The procedure's variables of its frame and its dummy arguments.  A frame
// variable is declared at its slot, which the optimizer follows where it
// makes a register of the slot; a dummy passed by address is read through
// the parameter its caller passed, a dummy passed by value from its own
// slot, and a variable of the host (an internal procedure's) through the
// host's frame.  A variable this procedure never reaches has no storage
// here and is left out, as is one on the heap.
void Gen::describe_frame(const Proc& pr) {
  if (pr.fmt_eval) return;
  const auto& rs = u_.records[2];
  llvm::DILocation* at = llvm::DILocation::get(C, dbg_line_, 0, disp_);
  auto expr = [&](std::initializer_list<uint64_t> ops) {
    return dib_->createExpression(llvm::SmallVector<uint64_t, 4>(ops));
  };
  unsigned argno = 0;
  for (size_t i = pr.first; i < pr.last && i < rs.size(); ++i) {
    const TqRecord& r = rs[i];
    uint32_t kind = r.v[1], id = r.v[3];
    if (r.opcode != ZC_OP_TEST || (kind != 1 && kind != ZC_DBG_KIND_VALUE_ARG && kind != ZC_DBG_KIND_BY_ADDRESS))
      continue;
    if (id == 0 || id >= st_.symbols.size()) continue;
    if (!tq_dbg_visible(st_, proc_of_ent_, dbg_hosts(), cur_, id)) continue;
    const TqSymbol& s = st_.symbols[id];
    uint32_t gbase = s.place == TQ_INSIDE ? s.base : id;
    if (gbase < gvar_.size() && gvar_[gbase]) continue;  // static storage: describe_statics
    std::string name = dbg_name(r);
    if (name.empty() || name[0] == '.' || name.compare(0, 2, "__") == 0 || dbg_seen_.count(name)) continue;
    llvm::DIType* t = di_type(r.v[0], r.v[4], r.v[5], (r.v[2] & (1u << 23)) != 0);
    if (!t) continue;
    bool through = kind == ZC_DBG_KIND_BY_ADDRESS;
    Value* param = nullptr;
    if (through && pr.ents.size() == 1) {
      // The address its caller passed: the parameter of its PSTR, which
      // the procedure never changes.
      const auto& ps = pr.params[0];
      size_t k = 0;
      while (k < ps.size() && ps[k] != id) ++k;
      if (k < ps.size() && k < args_.size()) param = args_[k];
    }
    Value* addr = nullptr;
    Value* base = nullptr;
    llvm::APInt offset(32, 0);
    if (!param) {
      auto it = local_.find(id);
      if (it == local_.end()) continue;
      addr = it->second;
      base = addr->stripAndAccumulateConstantOffsets(M.getDataLayout(), offset, true);
      if ((!llvm::isa<llvm::AllocaInst>(base) && !llvm::isa<llvm::Argument>(base)) || offset.isNegative()) continue;
    }
    dbg_seen_.insert(name);
    // A dummy of the host is a variable of this procedure, not one of its
    // arguments.
    auto po = proc_of_ent_.find(s.owner);
    bool own = po != proc_of_ent_.end() && po->second == cur_;
    llvm::DILocalVariable* var = kind != 1 && own
                                     ? dib_->createParameterVariable(disp_, name, ++argno, difile_, 0, t, true)
                                     : dib_->createAutoVariable(disp_, name, difile_, 0, t, true);
    if (param) {
      dib_->insertDbgValueIntrinsic(param, var, expr({llvm::dwarf::DW_OP_deref}), at, alloca_bb_);
    } else if (llvm::isa<llvm::Argument>(base)) {
      // In the host's frame: the address made from the frame parameter.
      // (A value's expression begins with its DW_OP_deref: the code
      // generator gets one of arithmetic first wrong where it keeps the
      // value in a stack slot.)
      dib_->insertDbgValueIntrinsic(addr, var,
                                    through ? expr({llvm::dwarf::DW_OP_deref, llvm::dwarf::DW_OP_deref})
                                            : expr({llvm::dwarf::DW_OP_deref}),
                                    at, alloca_bb_);
    } else {
      llvm::SmallVector<uint64_t, 3> ops;
      if (uint64_t off = offset.getZExtValue()) ops.append({llvm::dwarf::DW_OP_plus_uconst, off});
      if (through) ops.push_back(llvm::dwarf::DW_OP_deref);
      dib_->insertDeclare(base, var, dib_->createExpression(ops), at, alloca_bb_);
    }
  }
}

// One scope per local allocatable array's elements; an access of one is
// noalias with the scopes of all the others.  Beyond 64 such arrays in a
// file the lists would grow with the square of their number: none then.
void Gen::make_scopes() {
  std::vector<uint32_t> ids;
  for (const TqSymbol& s : st_.symbols)
    if (s.id && s.place == TQ_INSIDE && (s.flags2 & ZC_F2_IMP_DEF1) && tq_in_based_object(st_, s.id))
      ids.push_back(s.id);
  if (ids.size() < 2 || ids.size() > 64) return;
  llvm::MDBuilder mb(C);
  llvm::MDNode* domain = mb.createAnonymousAliasScopeDomain("yf90 allocatable arrays");
  std::vector<llvm::Metadata*> all;
  for (uint32_t id : ids) all.push_back(mb.createAnonymousAliasScope(domain, "array " + std::to_string(id)));
  for (size_t i = 0; i < ids.size(); ++i) {
    std::vector<llvm::Metadata*> others;
    for (size_t j = 0; j < ids.size(); ++j)
      if (j != i) others.push_back(all[j]);
    scopes_[ids[i]] = {llvm::MDNode::get(C, {all[i]}), llvm::MDNode::get(C, others)};
  }
}

}  // namespace tqc
