// Stream 2 into LLVM functions.  Each ENT ... END of the code stream is one
// procedure; its records are read in order against a typed stack of values.
// Values that cross a label are kept in per-depth slots in the frame (the
// optimizer's mem2reg makes registers of them again), so every path into a
// label must bring the same stack shape.
#include "backend/tq32/tqcode.h"
#include "backend/tq32/tqalias.h"
#include "backend/tq32/tqout.h"
#include "backend/tq32/tqprocs.h"
#include "backend/tq32/tqrecur.h"

#include <fcntl.h>
#include <signal.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "llvm/ADT/Triple.h"
#include "llvm/Analysis/ConstantFolding.h"
#include "llvm/Analysis/LoopInfo.h"
#include "llvm/Analysis/ScalarEvolution.h"
#include "llvm/Analysis/ScalarEvolutionExpressions.h"
#include "llvm/Analysis/ValueTracking.h"
#include "llvm/IR/CFG.h"
#include "llvm/IR/Constants.h"
#include "llvm/IR/DIBuilder.h"
#include "llvm/IR/DerivedTypes.h"
#include "llvm/IR/Function.h"
#include "llvm/IR/IRBuilder.h"
#include "llvm/IR/IntrinsicInst.h"
#include "llvm/IR/Intrinsics.h"
#include "llvm/IR/IntrinsicsX86.h"
#include "llvm/IR/LLVMContext.h"
#include "llvm/IR/LegacyPassManager.h"
#include "llvm/IR/MDBuilder.h"
#include "llvm/IR/Module.h"
#include "llvm/IR/OptBisect.h"
#include "llvm/IR/PassInstrumentation.h"
#include "llvm/IR/Verifier.h"
#include "llvm/MC/TargetRegistry.h"
#include "llvm/Pass.h"
#include "llvm/Passes/PassBuilder.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/TargetSelect.h"
#include "llvm/Support/raw_ostream.h"
#include "llvm/Target/TargetMachine.h"
#include "llvm/Target/TargetOptions.h"
#include "llvm/Transforms/Utils/Cloning.h"
#include "llvm/Transforms/Utils/Local.h"
#include "llvm/Transforms/Utils/LoopUtils.h"
#include "support/outpath.h"
#include "zcode/zcrec.h"

namespace {

using llvm::BasicBlock;
using llvm::Constant;
using llvm::Function;
using llvm::Value;

// A stream error at a record: thrown out of the translation.
struct CodeError {
  TqError e;
};

[[noreturn]] void fail_at(const TqRecord& r, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] void fail_at(const TqRecord& r, const char* fmt, ...) {
  char buf[300];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  throw CodeError{{r.stream, r.offset, buf}};
}

// The type of a stack value.  AGGR values are carried by their address.
using Ty = TqTy;

const char* ty_name(const Ty& t, char* buf) {
  static const char* names[] = {"void", "INTEGER", "UNSIGNED", "REAL", "COMPLEX", "address", "aggregate"};
  if (t.k == Ty::VOID || t.k == Ty::ADDR) return names[t.k];
  snprintf(buf, 32, "%s*%u", names[t.k], t.size);
  return buf;
}

struct Val {
  Value* v = nullptr;
  Ty t;
  bool lit = false;   // from LDC: takes the other operand's type
  bool soft = false;  // a status nobody asked for: dropped where it is in the way
  // Where an address comes from, for the alias information of the accesses
  // through it: LDA of symbol `lda` (plus an offset or index), or a pointer
  // word that an access of the INTEGER*4 class loaded (`ptr`).
  uint32_t lda = 0;
  bool ptr = false;
};

using ProcInfo = TqProcInfo;

// One ENT ... END of stream 2, and the function made of it.
struct Proc : TqProc {
  Function* body = nullptr;  // the function (a master function with ENTRY points)
};

bool sret_type(const Ty& t) { return t.k == Ty::CPX || (t.k == Ty::FLT && t.size == 16); }

class Gen {
 public:
  Gen(const TqUnit& u, const TqStorage& st, llvm::LLVMContext& c, llvm::Module& m)
      : u_(u), st_(st), C(c), M(m), B(c) {}

  void run();

  // Large initialised objects whose bytes go straight into the object file
  // (kTqStreamedDataBytes): while the module is optimized each is a
  // declaration, whose contents the optimizer cannot assume; before code
  // generation it becomes zero-filled storage in its own section (its
  // linkage and name then its own), which tq_fill_streamed_sections fills.
  // The optimizer deletes a declaration that nothing uses: each is found
  // again by the name it was made with.
  struct Streamed {
    llvm::GlobalVariable* g;
    std::string made_as;
    uint32_t id, align;
    llvm::GlobalValue::LinkageTypes link;
    std::string name;
  };
  bool stream_data = false;
  std::vector<Streamed> streamed;

 private:
  const TqUnit& u_;
  const TqStorage& st_;
  llvm::LLVMContext& C;
  llvm::Module& M;
  llvm::IRBuilder<> B;

  TqProcTables tables_;                         // BUILDE facts and SYMT types
  TqAliasClasses alias_;                        // the symbols' value classes
  llvm::MDNode* tbaa_root_ = nullptr;
  llvm::MDNode* tbaa_tags_[TQC_COUNT] = {};
  // Alias scopes of the elements of local allocatable arrays (symbols of
  // flag IMP_DEF1): by element symbol, its scope list and the list of the
  // other arrays' scopes, which its accesses do not touch.
  std::map<uint32_t, std::pair<llvm::MDNode*, llvm::MDNode*>> scopes_;
  void make_scopes();
  void scope(llvm::Instruction* i, uint32_t id) {
    auto it = scopes_.find(id);
    if (it == scopes_.end()) return;
    i->setMetadata(llvm::LLVMContext::MD_alias_scope, it->second.first);
    i->setMetadata(llvm::LLVMContext::MD_noalias, it->second.second);
  }
  std::vector<Constant*> gsym_, glit_;          // addresses of globals by id
  std::vector<Proc> procs_;
  std::map<uint32_t, int> proc_of_ent_;         // entry symbol -> procedure
  std::map<uint32_t, Function*> entry_fn_;      // entry symbol -> exported function
  std::map<uint32_t, std::set<uint32_t>> owned_;  // owner procedure -> its frame symbols

  // Per procedure.
  int cur_ = -1;
  Function* F = nullptr;
  BasicBlock* alloca_bb_ = nullptr;
  std::vector<Val> stack_;
  std::map<uint32_t, Value*> local_;   // symbol -> address in this function
  std::vector<Value*> heap_blocks_;    // the heap temporaries' blocks, in the order taken
  std::vector<Value*> alloca_slots_;   // of each "_alloca": the heap block it took, or null
  bool moved_ = false;                 // the record's aggregate is stored by the next ones (see load)
  std::map<std::pair<Value*, llvm::Type*>, std::pair<BasicBlock*, Value*>> typed_;  // see typed()
  Value* frame_ = nullptr;       // this procedure's frame block (hosts)
  Value* host_frame_ = nullptr;  // the host's frame (internal procedures)
  Value* result_slot_ = nullptr;
  Ty result_ty_;
  Value* entry_index_ = nullptr;  // master functions: which entry was called
  std::vector<Value*> args_;      // the parameters PSTR takes, by entry
  size_t pstr_k_ = 0;
  struct Label {
    BasicBlock* bb = nullptr;
    bool placed = false, shaped = false;
    std::vector<Ty> shape;
    TqRecord first_use{};
  };
  std::map<uint32_t, Label> labels_;
  // Labels of statements (a LOC follows them): the statement begins with an
  // empty stack, so what a jump to one leaves is dropped.
  std::set<uint32_t> stmt_labels_;
  std::map<std::pair<size_t, llvm::Type*>, Value*> slots_;
  struct Switch {
    Val v;
    BasicBlock* test = nullptr;  // where the next CASE's comparison goes
    BasicBlock* end = nullptr;
    BasicBlock* dflt = nullptr;
    std::vector<Ty> shape;
  };
  std::vector<Switch> switches_;
  // Debugging lines.
  llvm::DIBuilder* dib_ = nullptr;
  llvm::DIFile* difile_ = nullptr;
  llvm::DISubprogram* disp_ = nullptr;
  llvm::DICompileUnit* dicu_ = nullptr;
  // The static variables in the debugging tables: the globals by symbol,
  // the type records and the types made of them.
  std::vector<llvm::GlobalVariable*> gvar_;
  bool dbg_read_ = false;
  TqDbgTypeRecords dbg_types_;
  std::map<std::tuple<uint32_t, uint32_t, uint32_t, bool>, llvm::DIType*> dbg_memo_;
  llvm::DIType* di_type(uint32_t type_id, uint32_t ftype, uint32_t esize, bool is_array, int depth = 0);
  std::vector<int> dbg_hosts_;  // the host of each procedure, for tq_dbg_visible
  const std::vector<int>& dbg_hosts() {
    if (dbg_hosts_.size() != procs_.size()) {
      dbg_hosts_.clear();
      for (const Proc& p : procs_) dbg_hosts_.push_back(p.host);
    }
    return dbg_hosts_;
  }
  std::set<std::string> dbg_seen_;
  std::set<std::tuple<std::string, uint32_t, uint32_t>> dbg_unit_statics_;  // hosts' statics in the unit's scope  // the variable names this procedure's tables have
  unsigned dbg_line_ = 0;           // the line of the procedure's first statement
  void describe_statics(const Proc& pr);
  std::string dbg_name(const TqRecord& r) const {
    uint32_t len = r.v[8], off = r.v[9];
    return off <= u_.pool.size() && len <= u_.pool.size() - off ? u_.pool.substr(off, len) : std::string();
  }
  void describe_frame(const Proc& pr);

  llvm::Type* i8() { return B.getInt8Ty(); }
  llvm::PointerType* ptr() { return B.getInt8PtrTy(); }
  llvm::Type* i32() { return B.getInt32Ty(); }

  llvm::Type* dd() { return llvm::StructType::get(C, {B.getDoubleTy(), B.getDoubleTy()}); }
  llvm::Type* lt(const Ty& t) {
    switch (t.k) {
      case Ty::VOID: return B.getVoidTy();
      case Ty::INT: case Ty::UINT: return B.getIntNTy(t.size * 8);
      case Ty::FLT: return t.size == 4 ? B.getFloatTy() : t.size == 8 ? B.getDoubleTy() : dd();
      case Ty::CPX: {
        llvm::Type* p = t.size == 8 ? B.getFloatTy() : t.size == 16 ? B.getDoubleTy() : dd();
        return llvm::StructType::get(C, {p, p});
      }
      case Ty::ADDR: case Ty::AGGR: return ptr();
    }
    return ptr();
  }
  // The type of a ZC_DT of `size` bytes; VOID when it has no value type.
  static bool ty_of(uint32_t dt, uint32_t size, Ty* t) { return tq_ty_of(dt, size, t); }
  Ty sym_ty(const TqRecord& r, uint32_t id) {
    const TqSymbol& s = sym(r, id);
    Ty t;
    if (s.dt == ZC_DT_FUNC) return {Ty::ADDR, 4};
    if (!ty_of(s.dt, s.size, &t) || t.k == Ty::VOID)
      fail_at(r, "symbol %u has no value type (data type %u, %u bytes)", id, s.dt, s.size);
    return t;
  }
  const TqSymbol& sym(const TqRecord& r, uint32_t id) {
    if (id == 0 || id >= st_.symbols.size() || st_.symbols[id].id == 0)
      fail_at(r, "symbol %u is not defined", id);
    return st_.symbols[id];
  }
  const TqLiteral& lit(const TqRecord& r, uint32_t id) {
    if (id == 0 || id >= st_.literals.size() || st_.literals[id].id == 0)
      fail_at(r, "literal %u is not defined", id);
    return st_.literals[id];
  }

  void read_tables();
  void make_globals();
  void scan_procs();
  void declare_functions();
  Function* function_for(const TqRecord& r, uint32_t id, llvm::FunctionType* ft);
  void mark_noalias_params(int p, Function* f);
  llvm::FunctionType* entry_type(int p, size_t k);
  void translate(int p);
  void record(const TqRecord& r);
  void entry_stubs(int p);

  // The stack.
  // A status nobody asked for is a value like any other until a statement,
  // a label, a jump or the end of the procedure drops it.
  Val pop(const TqRecord& r) {
    if (stack_.empty()) fail_at(r, "stack underflow at %s", zc_name_trimmed(0, r.opcode));
    Val v = stack_.back();
    stack_.pop_back();
    return v;
  }
  Val pop_any(const TqRecord& r) {
    if (stack_.empty()) fail_at(r, "stack underflow at %s", zc_name_trimmed(0, r.opcode));
    Val v = stack_.back();
    stack_.pop_back();
    return v;
  }
  void push(Value* v, Ty t, bool lit = false) { stack_.push_back({v, t, lit, false}); }
  // An address made from address FROM: where it comes from too.
  void push_address(Value* v, const Val& from) {
    push(v, {Ty::ADDR, 4});
    stack_.back().lda = from.lda;
    stack_.back().ptr = from.ptr;
  }
  void drop_soft() {
    while (!stack_.empty() && stack_.back().soft) stack_.pop_back();
  }

  // Storage.
  Value* alloca_bytes(uint32_t size, uint32_t align) {
    // A byte count, not an array type: the alloca is then an i8* itself,
    // and the code generator reaches it as a frame slot (through the casts
    // next to each load and store) where a cast in the entry block would
    // make it a register kept across the whole procedure.
    llvm::IRBuilder<> A(alloca_bb_, alloca_bb_->begin());
    auto* a = A.CreateAlloca(i8(), B.getInt32(size ? size : 1));
    a->setAlignment(llvm::Align(align ? align : 1));
    return a;
  }
  Value* addr_of(const TqRecord& r, uint32_t id);
  Value* gep(Value* p, int64_t off) {
    if (off == 0) return p;
    return B.CreateGEP(i8(), p, B.getInt32((uint32_t)off));
  }
  // An integer or REAL literal that nothing can write is its value, not a
  // load from its constant: no memory operand and relocation at each use.
  // The value is decoded from the literal's little-endian bytes.
  Value* literal_value(const TqLiteral& l, const Ty& t) {
    if (!l.writable && (t.integer() || (t.k == Ty::FLT && t.size <= 8)) && l.bytes.size() >= t.size) {
      uint64_t bits = 0;
      for (uint32_t i = 0; i < t.size; ++i) bits |= (uint64_t)(unsigned char)l.bytes[i] << (8 * i);
      if (t.integer()) return llvm::ConstantInt::get(lt(t), bits);
      if (t.size == 4) return llvm::ConstantFP::get(C, llvm::APFloat(llvm::APFloat::IEEEsingle(), llvm::APInt(32, bits)));
      return llvm::ConstantFP::get(C, llvm::APFloat(llvm::APFloat::IEEEdouble(), llvm::APInt(64, bits)));
    }
    return load(glit_[l.id], t);
  }
  Value* load(Value* p, const Ty& t, llvm::MDNode* tag = nullptr) {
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
  // p as a pointer to ty for a load or store.  Most of them are of a few
  // variables, so the cast is made once per block and pointer type: the
  // casts would otherwise be a quarter of all instructions.  It stays in the
  // block of its use, where the code generator sees through it to a frame
  // slot or a global.
  Value* typed(Value* p, llvm::Type* ty) {
    llvm::Type* pt = ty->getPointerTo();
    if (p->getType() == pt || llvm::isa<Constant>(p)) return B.CreateBitCast(p, pt);
    auto& c = typed_[{p, pt}];
    if (c.first != B.GetInsertBlock() || !c.second) c = {B.GetInsertBlock(), B.CreateBitCast(p, pt)};
    return c.second;
  }
  llvm::Instruction* store(Value* p, const Val& v, const Ty& t, llvm::MDNode* tag = nullptr) {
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
  // Type-based alias information: the tag of the class of symbol ID for a
  // load or store of it, or null where its storage may be reached under
  // another class too.  AT is the address of an access through one (IND,
  // STO): a place in storage of the file is tagged only when the address
  // was made from the symbol or one that holds it, and a based object
  // (the target of a pointer, a dummy argument, a Cray pointee, the view
  // of TRANSFER) only when the address is a pointer word's, never a dummy
  // argument's or an INTEGER's (storage of the caller may be of another
  // type, as EQUIVALENCE makes it).
  llvm::MDNode* tbaa(uint32_t id, const Val* at) {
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
  // A value loaded by an access with TAG from symbol ID: a pointer word's
  // address when the access has a class and the word is no dummy's.
  void loaded_from(uint32_t id, llvm::MDNode* tag) {
    const TqSymbol& s = st_.symbols[id];
    if (tag && s.dt == ZC_DT_ADDRESS && s.storage_class != ZC_MT_ARG) stack_.back().ptr = true;
  }

  // Values.
  Val conv(const TqRecord& r, Val v, const Ty& to);
  // An address and a 4-byte integer hold the same bits: a store or a
  // comparison of one with the other needs no CONV.
  static bool addr_int(const Ty& a, const Ty& b) {
    auto addr = [](const Ty& t) { return t.k == Ty::ADDR || t.k == Ty::AGGR; };
    return (addr(a) && b.integer() && b.size == 4) || (a.integer() && a.size == 4 && b.k == Ty::ADDR) ||
           (addr(a) && b.k == Ty::ADDR);
  }
  Value* as_ptr(Value* v) {
    if (v->getType()->isPointerTy()) return B.CreateBitCast(v, ptr());
    if (v->getType()->isIntegerTy()) return B.CreateIntToPtr(B.CreateZExtOrTrunc(v, i32()), ptr());
    return v;
  }
  Value* truth(const TqRecord& r, const Val& v) {
    // A comparison's result widened to an integer is tested as the
    // comparison itself, which the code generator folds into the jump.
    if (auto* z = llvm::dyn_cast<llvm::ZExtInst>(v.v))
      if (z->getSrcTy()->isIntegerTy(1)) {
        Value* c = z->getOperand(0);
        // Left in place the widening would keep the comparison from folding.
        bool held = false;
        for (const Val& s : stack_) held |= s.v == z;
        for (const Switch& s : switches_) held |= s.v.v == z;
        if (!held && z->use_empty()) z->eraseFromParent();
        return c;
      }
    if (v.t.integer()) return B.CreateICmpNE(v.v, llvm::ConstantInt::get(v.v->getType(), 0));
    if (v.t.k == Ty::ADDR || v.t.k == Ty::AGGR) return B.CreateIsNotNull(v.v);
    if (v.t.k == Ty::FLT && v.t.size <= 8) return B.CreateFCmpUNE(v.v, llvm::ConstantFP::get(v.v->getType(), 0.0));
    char b[32];
    fail_at(r, "%s condition", ty_name(v.t, b));
  }
  void binary(const TqRecord& r);
  void compare(const TqRecord& r);
  void unary(const TqRecord& r);
  Value* idiv(Value* a, Value* b, bool sign, bool rem);
  Value* cmul(Value* a, Value* b);
  Value* cdiv(Value* a, Value* b);
  Value* r16_call(const char* name, std::vector<Val> args, const Ty& res);
  Value* fp_to_int(Value* x, unsigned bits);
  Value* round_inline(Value* x, bool half_away);
  void call(const TqRecord& r, bool indirect);
  bool builtin(const TqRecord& r, const TqSymbol& s, uint32_t n);
  bool open_coded(const TqRecord& r, const TqSymbol& s, uint32_t n);
  bool constant_operand(Value* addr, uint32_t size, double* value);

  // Control flow.
  Value* slot(size_t depth, llvm::Type* t) {
    auto key = std::make_pair(depth, t);
    auto it = slots_.find(key);
    if (it != slots_.end()) return it->second;
    llvm::IRBuilder<> A(alloca_bb_, alloca_bb_->begin());
    Value* a = A.CreateAlloca(t);
    slots_[key] = a;
    return a;
  }
  std::vector<Ty> shape() const {
    std::vector<Ty> s;
    for (const Val& v : stack_) s.push_back(v.t);
    return s;
  }
  void spill() {
    for (size_t i = 0; i < stack_.size(); ++i) B.CreateStore(stack_[i].v, slot(i, stack_[i].v->getType()));
  }
  void reload(const std::vector<Ty>& sh) {
    stack_.clear();
    for (size_t i = 0; i < sh.size(); ++i) {
      llvm::Type* t = lt(sh[i]);
      stack_.push_back({B.CreateLoad(t, slot(i, t)), sh[i], false, false});
    }
  }
  Label& label(const TqRecord& r, uint32_t n) {
    Label& l = labels_[n];
    if (!l.bb) {
      l.bb = BasicBlock::Create(C, "L" + std::to_string(n), F);
      l.first_use = r;
    }
    return l;
  }
  void check_shape(const TqRecord& r, Label& l, uint32_t n) {
    if (stmt_labels_.count(n)) return;
    std::vector<Ty> sh = shape();
    if (!l.shaped) {
      l.shaped = true;
      l.shape = sh;
    } else if (l.shape != sh) {
      fail_at(r, "stack shape mismatch at label %u: %zu values here, %zu there", n, sh.size(), l.shape.size());
    }
  }
  void jump_to(const TqRecord& r, uint32_t n, Value* cond, bool on_true);
  // After an unconditional jump the records up to the next label or case
  // are never reached: they go into a block of their own, which nothing
  // enters and which is removed at the end.
  bool dead_ = false;
  // The code generator's register allocation takes time that grows with
  // the square of a block's length, so a long run of code without labels
  // is cut into blocks that follow each other: at a statement once a block
  // holds kStatementCut records, anywhere at kRecordCut (one statement of
  // many terms; the values on the stack carry over as at a conditional
  // jump).
  static constexpr size_t kStatementCut = 1024, kRecordCut = 4096;
  BasicBlock* counted_bb_ = nullptr;
  size_t counted_ = 0;
  void cut_long_block(const TqRecord& r) {
    if (B.GetInsertBlock() != counted_bb_) {
      counted_bb_ = B.GetInsertBlock();
      counted_ = 0;
    }
    if (++counted_ < kStatementCut || terminated()) return;
    if (r.opcode != ZC_OP_LOC && counted_ < kRecordCut) return;
    BasicBlock* next = BasicBlock::Create(C, "", F);
    B.CreateBr(next);
    B.SetInsertPoint(next);
    counted_bb_ = next;
    counted_ = 0;
  }
  bool terminated() { return dead_ || B.GetInsertBlock()->getTerminator() != nullptr; }
  void dead_block() {
    B.SetInsertPoint(BasicBlock::Create(C, "dead", F));
    dead_ = true;
  }
  void live_at(BasicBlock* bb) {
    B.SetInsertPoint(bb);
    dead_ = false;
  }
  void finish_function();
};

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

Function* Gen::function_for(const TqRecord& r, uint32_t id, llvm::FunctionType* ft) {
  auto it = entry_fn_.find(id);
  if (it != entry_fn_.end()) return it->second;
  const TqSymbol& s = sym(r, id);
  if (llvm::GlobalValue* g = M.getNamedValue(s.name)) {
    if (auto* f = llvm::dyn_cast<Function>(g)) return f;
    if (!g->hasLocalLinkage()) fail_at(r, "procedure %s is also a data object", s.name.c_str());
    g->setName(s.name + ".data");
  }
  Function* f = Function::Create(ft, Function::ExternalLinkage, s.name, M);
  entry_fn_[id] = f;
  return f;
}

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

}  // namespace

namespace {

// Float to integer toward zero; a NaN or a value outside the 32-bit range
// gives the most negative integer, as the i386 conversion instruction does
// (narrower results are that value truncated, wider ones range-checked the
// same way at their own width).  One compare of the magnitude decides: a
// value from -2**31 - 1 to -2**31 that it sends to the most negative
// integer truncates to that integer anyway.  The conversion of a value out
// of range is never chosen, so its result does not matter.  After LLVM's
// passes the scalar 32-bit conversions left become the instruction itself
// (use_conversion_instruction); here they stay in a form that the
// vectorizers understand.
Value* Gen::fp_to_int(Value* x, unsigned bits) {
  unsigned w = bits < 32 ? 32 : bits;
  llvm::Type* it = B.getIntNTy(w);
  double lim = w == 32 ? 2147483648.0 : 9223372036854775808.0;
  llvm::Type* ft = x->getType();
  Value* ax = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft}), {x});
  Value* in = B.CreateFCmpOLT(ax, llvm::ConstantFP::get(ft, lim));
  Value* v = B.CreateSelect(in, B.CreateFPToSI(x, it),
                            llvm::ConstantInt::get(it, llvm::APInt::getSignedMinValue(w)));
  return bits < 32 ? B.CreateTrunc(v, B.getIntNTy(bits)) : v;
}

// The integer part of a REAL*4 or REAL*8 value (half_away: the nearest
// integer, halves away from zero) as the C library's trunc and round give
// it, without a call (SSE2 has no rounding instruction): below 2**52 (2**23)
// in magnitude, adding and taking away that power rounds the magnitude to
// an integer exactly, which is then corrected to the one below it; larger
// values, infinities and NaNs are their own integer part.  The sign is the
// value's (AINT(-0.5) is -0).
Value* Gen::round_inline(Value* x, bool half_away) {
  llvm::Type* ft = x->getType();
  bool f = ft->isFloatTy();
  Value* big = llvm::ConstantFP::get(ft, f ? 8388608.0 : 4503599627370496.0);
  Value* one = llvm::ConstantFP::get(ft, 1.0);
  Value* ax = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft}), {x});
  Value* r = B.CreateFSub(B.CreateFAdd(ax, big), big);
  r = B.CreateSelect(B.CreateFCmpOGT(r, ax), B.CreateFSub(r, one), r);  // trunc(|x|)
  if (half_away)  // |x| - trunc(|x|) is exact
    r = B.CreateSelect(B.CreateFCmpOGE(B.CreateFSub(ax, r), llvm::ConstantFP::get(ft, 0.5)), B.CreateFAdd(r, one), r);
  r = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::copysign, {ft}), {r, x});
  return B.CreateSelect(B.CreateFCmpOLT(ax, big), r, x);
}

// A double-double routine of the run-time library: operands by address,
// the result returned (REAL(16) through a hidden pointer).
Value* Gen::r16_call(const char* name, std::vector<Val> args, const Ty& res) {
  std::vector<llvm::Type*> ps;
  std::vector<Value*> as;
  bool sret = sret_type(res);
  Value* out = nullptr;
  if (sret) {
    out = alloca_bytes(16, 8);
    ps.push_back(lt(res)->getPointerTo());
    as.push_back(B.CreateBitCast(out, lt(res)->getPointerTo()));
  }
  for (Val& a : args) {
    Value* p = alloca_bytes(a.t.size, 8);
    store(p, a, a.t);
    ps.push_back(ptr());
    as.push_back(p);
  }
  auto* ft = llvm::FunctionType::get(sret ? B.getVoidTy() : lt(res), ps, false);
  llvm::FunctionCallee f = M.getOrInsertFunction(name, ft);
  if (auto* fn = llvm::dyn_cast<Function>(f.getCallee()); fn && sret && !fn->hasParamAttribute(0, llvm::Attribute::StructRet))
    fn->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(res)));
  llvm::CallInst* c = B.CreateCall(f, as);
  if (sret) {
    c->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(res)));
    return load(out, res);
  }
  return c;
}

Val Gen::conv(const TqRecord& r, Val v, const Ty& to) {
  const Ty& from = v.t;
  char b1[32], b2[32];
  auto bad = [&]() { fail_at(r, "no conversion of %s to %s", ty_name(from, b1), ty_name(to, b2)); };
  if (from == to) {
    v.t = to;
    v.lit = false;
    return v;
  }
  Value* x = v.v;
  Value* out = nullptr;
  auto part = [&](Value* c, unsigned i) { return B.CreateExtractValue(c, {i}); };
  auto make_cpx = [&](Value* re, Value* im, const Ty& t) {
    Value* c = llvm::UndefValue::get(lt(t));
    c = B.CreateInsertValue(c, re, {0});
    return B.CreateInsertValue(c, im, {1});
  };
  if (from.integer() && to.integer()) {
    out = from.k == Ty::UINT ? B.CreateZExtOrTrunc(x, lt(to)) : B.CreateSExtOrTrunc(x, lt(to));
  } else if (from.integer() && to.k == Ty::ADDR) {
    out = B.CreateIntToPtr(B.CreateZExtOrTrunc(x, i32()), ptr());
  } else if ((from.k == Ty::ADDR || from.k == Ty::AGGR) && to.integer()) {
    out = B.CreateZExtOrTrunc(B.CreatePtrToInt(x, i32()), lt(to));
  } else if (from.k == Ty::AGGR && to.k == Ty::ADDR) {
    out = x;
  } else if (from.integer() && to.k == Ty::FLT) {
    if (to.size == 16) {
      Val w = conv(r, v, {Ty::INT, 8});
      out = r16_call("qvf_r16_from_i8", {w}, to);
    } else {
      out = from.k == Ty::UINT ? B.CreateUIToFP(x, lt(to)) : B.CreateSIToFP(x, lt(to));
    }
  } else if (from.k == Ty::FLT && to.integer()) {
    if (from.size == 16) {
      Val w{r16_call("qvf_r16_to_i8", {v}, {Ty::INT, 8}), {Ty::INT, 8}};
      if (to.size == 8) out = w.v;
      else {
        // As the 32-bit conversion does: out of its range the most negative.
        Value* in = B.CreateAnd(B.CreateICmpSGE(w.v, B.getInt64(INT32_MIN)), B.CreateICmpSLE(w.v, B.getInt64(INT32_MAX)));
        out = B.CreateSelect(in, B.CreateTrunc(w.v, i32()), B.getInt32((uint32_t)INT32_MIN));
        out = B.CreateSExtOrTrunc(out, lt(to));
      }
    } else {
      out = fp_to_int(x, to.size * 8);
    }
  } else if (from.k == Ty::FLT && to.k == Ty::FLT) {
    if (from.size == 16) {
      out = r16_call(to.size == 8 ? "qvf_r16_to_r8" : "qvf_r16_to_r4", {v}, to);
    } else if (to.size == 16) {
      Val d = conv(r, v, {Ty::FLT, 8});
      out = r16_call("qvf_r16_from_r8", {d}, to);
    } else {
      out = to.size > from.size ? B.CreateFPExt(x, lt(to)) : B.CreateFPTrunc(x, lt(to));
    }
  } else if (to.k == Ty::CPX && (from.integer() || from.k == Ty::FLT)) {
    Ty pt{Ty::FLT, to.size / 2};
    Val re = conv(r, v, pt);
    Value* zero = pt.size == 16 ? Constant::getNullValue(dd()) : llvm::ConstantFP::get(lt(pt), 0.0);
    out = make_cpx(re.v, zero, to);
  } else if (from.k == Ty::CPX && (to.integer() || to.k == Ty::FLT)) {
    Ty pt{Ty::FLT, from.size / 2};
    out = conv(r, {part(x, 0), pt}, to).v;
  } else if (from.k == Ty::CPX && to.k == Ty::CPX) {
    Ty pf{Ty::FLT, from.size / 2}, pto{Ty::FLT, to.size / 2};
    out = make_cpx(conv(r, {part(x, 0), pf}, pto).v, conv(r, {part(x, 1), pf}, pto).v, to);
  } else {
    bad();
  }
  return {out, to, false, false};
}

Value* Gen::idiv(Value* a, Value* b, bool sign, bool rem) {
  // A zero divisor gives 0; the most negative value divided by -1 wraps.
  llvm::Type* t = a->getType();
  // A constant divisor other than those needs no test (a DO loop's step).
  if (auto* c = llvm::dyn_cast<llvm::ConstantInt>(b); c && !c->isZero() && !(sign && c->isMinusOne()))
    return sign ? (rem ? B.CreateSRem(a, b) : B.CreateSDiv(a, b)) : (rem ? B.CreateURem(a, b) : B.CreateUDiv(a, b));
  Value* zero = llvm::ConstantInt::get(t, 0);
  Value* one = llvm::ConstantInt::get(t, 1);
  Value* isz = B.CreateICmpEQ(b, zero);
  Value* ism1 = sign ? B.CreateICmpEQ(b, llvm::ConstantInt::getSigned(t, -1)) : B.getFalse();
  Value* safe = B.CreateSelect(B.CreateOr(isz, ism1), one, b);
  Value* q = sign ? (rem ? B.CreateSRem(a, safe) : B.CreateSDiv(a, safe))
                  : (rem ? B.CreateURem(a, safe) : B.CreateUDiv(a, safe));
  if (sign) q = B.CreateSelect(ism1, rem ? zero : B.CreateSub(zero, a), q);
  return B.CreateSelect(isz, zero, q);
}

Value* Gen::cmul(Value* a, Value* b) {
  Value *ar = B.CreateExtractValue(a, {0}), *ai = B.CreateExtractValue(a, {1});
  Value *br = B.CreateExtractValue(b, {0}), *bi = B.CreateExtractValue(b, {1});
  Value *re, *im;
  if (ar->getType()->isDoubleTy()) {
    // COMPLEX(8) in pairs, two products at a time: (ar, ai) * (br, br) and
    // (ar, ai) * (bi, bi), the second with its halves swapped, then the
    // first lane of their difference and the second of their sum.  The
    // same products and sums as one at a time, so the same bits; LLVM's
    // vectorizers do not always find this form, and SSE2 does it in half
    // the multiplications (the pair (br, br), (bi, bi) of a factor that
    // the loop does not change is made once, outside it).
    auto* vt = llvm::FixedVectorType::get(ar->getType(), 2);
    Value* av = B.CreateInsertElement(B.CreateInsertElement(llvm::UndefValue::get(vt), ar, B.getInt32(0)), ai,
                                      B.getInt32(1));
    Value* p = B.CreateFMul(av, B.CreateVectorSplat(2, br));
    Value* q = B.CreateFMul(av, B.CreateVectorSplat(2, bi));
    q = B.CreateShuffleVector(q, q, llvm::ArrayRef<int>{1, 0});
    re = B.CreateExtractElement(B.CreateFSub(p, q), B.getInt32(0));
    im = B.CreateExtractElement(B.CreateFAdd(p, q), B.getInt32(1));
  } else {
    re = B.CreateFSub(B.CreateFMul(ar, br), B.CreateFMul(ai, bi));
    im = B.CreateFAdd(B.CreateFMul(ar, bi), B.CreateFMul(ai, br));
  }
  Value* c = llvm::UndefValue::get(a->getType());
  return B.CreateInsertValue(B.CreateInsertValue(c, re, {0}), im, {1});
}

// Smith's method: the larger part of the divisor scales the other.
Value* Gen::cdiv(Value* a, Value* b) {
  Value *ar = B.CreateExtractValue(a, {0}), *ai = B.CreateExtractValue(a, {1});
  Value *br = B.CreateExtractValue(b, {0}), *bi = B.CreateExtractValue(b, {1});
  llvm::Type* ft = ar->getType();
  Function* fabs = llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft});
  Value* big_re = B.CreateFCmpOGE(B.CreateCall(fabs, {br}), B.CreateCall(fabs, {bi}));
  // |br| >= |bi|: r = bi/br, d = br + bi*r, re = (ar + ai*r)/d, im = (ai - ar*r)/d
  Value* r1 = B.CreateFDiv(bi, br);
  Value* d1 = B.CreateFAdd(br, B.CreateFMul(bi, r1));
  Value* re1 = B.CreateFDiv(B.CreateFAdd(ar, B.CreateFMul(ai, r1)), d1);
  Value* im1 = B.CreateFDiv(B.CreateFSub(ai, B.CreateFMul(ar, r1)), d1);
  // otherwise: r = br/bi, d = bi + br*r, re = (ar*r + ai)/d, im = (ai*r - ar)/d
  Value* r2 = B.CreateFDiv(br, bi);
  Value* d2 = B.CreateFAdd(bi, B.CreateFMul(br, r2));
  Value* re2 = B.CreateFDiv(B.CreateFAdd(B.CreateFMul(ar, r2), ai), d2);
  Value* im2 = B.CreateFDiv(B.CreateFSub(B.CreateFMul(ai, r2), ar), d2);
  Value* c = llvm::UndefValue::get(a->getType());
  c = B.CreateInsertValue(c, B.CreateSelect(big_re, re1, re2), {0});
  return B.CreateInsertValue(c, B.CreateSelect(big_re, im1, im2), {1});
}

void Gen::binary(const TqRecord& r) {
  Val b = pop(r), a = pop(r);
  int op = r.opcode;
  char b1[32], b2[32];
  // Addresses: ADDA/SUBA add or take away bytes; SUB of two addresses
  // gives the bytes between them.
  if (op == ZC_OP_ADDA || op == ZC_OP_SUBA) {
    if (a.t.k != Ty::ADDR && a.t.k != Ty::AGGR) {
      if (op == ZC_OP_ADDA && (b.t.k == Ty::ADDR || b.t.k == Ty::AGGR)) std::swap(a, b);
      else if (a.t.integer()) a = conv(r, a, {Ty::ADDR, 4});
      else fail_at(r, "%s of %s", zc_name_trimmed(0, op), ty_name(a.t, b1));
    }
    if (!b.t.integer()) fail_at(r, "%s of %s bytes", zc_name_trimmed(0, op), ty_name(b.t, b1));
    Value* n = b.t.k == Ty::UINT ? B.CreateZExtOrTrunc(b.v, i32()) : B.CreateSExtOrTrunc(b.v, i32());
    if (op == ZC_OP_SUBA) n = B.CreateNeg(n);
    push_address(B.CreateGEP(i8(), a.v, n), a);
    return;
  }
  bool aa = a.t.k == Ty::ADDR || a.t.k == Ty::AGGR, ba = b.t.k == Ty::ADDR || b.t.k == Ty::AGGR;
  if (aa || ba) {
    if (op == ZC_OP_SUB && aa && ba) {
      push(B.CreateSub(B.CreatePtrToInt(a.v, i32()), B.CreatePtrToInt(b.v, i32())), {Ty::INT, 4});
      return;
    }
    if ((op == ZC_OP_ADD || op == ZC_OP_SUB) && aa && b.t.integer()) {
      Value* n = B.CreateSExtOrTrunc(b.v, i32());
      if (op == ZC_OP_SUB) n = B.CreateNeg(n);
      push_address(B.CreateGEP(i8(), a.v, n), a);
      return;
    }
    if (op == ZC_OP_ADD && ba && a.t.integer()) {
      push_address(B.CreateGEP(i8(), b.v, B.CreateSExtOrTrunc(a.v, i32())), b);
      return;
    }
    // Bit operations on addresses work on their integer value.
    if (op == ZC_OP_ANDI || op == ZC_OP_ORI || op == ZC_OP_XORI) {
      if (aa) a = conv(r, a, {Ty::INT, 4});
      if (ba) b = conv(r, b, {Ty::INT, 4});
      aa = ba = false;
    } else {
      fail_at(r, "%s of %s and %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
    }
  }
  bool shift = op == ZC_OP_SLA || op == ZC_OP_SRA || op == ZC_OP_SLL || op == ZC_OP_SRL;
  if (shift) {
    if (!a.t.integer() || !b.t.integer())
      fail_at(r, "%s of %s by %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
    unsigned w = a.t.size * 8;
    llvm::Type* t = lt(a.t);
    Value* n = B.CreateZExtOrTrunc(b.v, B.getInt64Ty());
    if (b.t.k == Ty::INT) n = B.CreateSExtOrTrunc(b.v, B.getInt64Ty());
    Value* wide = B.CreateICmpUGE(n, B.getInt64(w));
    Value* cnt = B.CreateTrunc(B.CreateSelect(wide, B.getInt64(0), n), t);
    Value* v;
    if (op == ZC_OP_SRA) {
      // Width or more: the sign in every bit.
      cnt = B.CreateSelect(wide, llvm::ConstantInt::get(t, w - 1), cnt);
      v = B.CreateAShr(a.v, cnt);
    } else {
      v = op == ZC_OP_SRL ? B.CreateLShr(a.v, cnt) : B.CreateShl(a.v, cnt);
      v = B.CreateSelect(wide, llvm::ConstantInt::get(t, 0), v);
    }
    push(v, a.t);
    return;
  }
  if (a.t != b.t) {
    // A literal operand takes the other operand's type.
    if (b.lit && !a.lit) b = conv(r, b, a.t);
    else if (a.lit && !b.lit) a = conv(r, a, b.t);
    else if (a.lit && b.lit) b = conv(r, b, a.t);
    else fail_at(r, "type mismatch at %s: %s and %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
  }
  const Ty t = a.t;
  Value* v = nullptr;
  if (t.integer()) {
    bool s = t.k == Ty::INT;
    switch (op) {
      case ZC_OP_ADD: v = B.CreateAdd(a.v, b.v); break;
      case ZC_OP_SUB: v = B.CreateSub(a.v, b.v); break;
      case ZC_OP_MPY: v = B.CreateMul(a.v, b.v); break;
      case ZC_OP_DIV: v = idiv(a.v, b.v, s, false); break;
      case ZC_OP_MOD: v = idiv(a.v, b.v, s, true); break;
      case ZC_OP_ANDI: v = B.CreateAnd(a.v, b.v); break;
      case ZC_OP_ORI: v = B.CreateOr(a.v, b.v); break;
      case ZC_OP_XORI: v = B.CreateXor(a.v, b.v); break;
    }
  } else if (t.k == Ty::FLT && t.size <= 8) {
    switch (op) {
      case ZC_OP_ADD: v = B.CreateFAdd(a.v, b.v); break;
      case ZC_OP_SUB: v = B.CreateFSub(a.v, b.v); break;
      case ZC_OP_MPY: v = B.CreateFMul(a.v, b.v); break;
      case ZC_OP_DIV: v = B.CreateFDiv(a.v, b.v); break;
      case ZC_OP_MOD: v = B.CreateFRem(a.v, b.v); break;
    }
  } else if (t.k == Ty::FLT) {
    switch (op) {
      case ZC_OP_ADD: v = r16_call("qvf_r16_add", {a, b}, t); break;
      case ZC_OP_SUB: v = r16_call("qvf_r16_sub", {a, b}, t); break;
      case ZC_OP_MPY: v = r16_call("qvf_r16_mul", {a, b}, t); break;
      case ZC_OP_DIV: v = r16_call("qvf_r16_div", {a, b}, t); break;
    }
  } else if (t.k == Ty::CPX && t.size <= 16) {
    auto parts = [&](auto fn) {
      Value* c = llvm::UndefValue::get(lt(t));
      c = B.CreateInsertValue(c, fn(B.CreateExtractValue(a.v, {0}), B.CreateExtractValue(b.v, {0})), {0});
      return B.CreateInsertValue(c, fn(B.CreateExtractValue(a.v, {1}), B.CreateExtractValue(b.v, {1})), {1});
    };
    switch (op) {
      case ZC_OP_ADD: v = parts([&](Value* x, Value* y) { return B.CreateFAdd(x, y); }); break;
      case ZC_OP_SUB: v = parts([&](Value* x, Value* y) { return B.CreateFSub(x, y); }); break;
      case ZC_OP_MPY: v = cmul(a.v, b.v); break;
      case ZC_OP_DIV: v = cdiv(a.v, b.v); break;
    }
  }
  if (!v && t.k == Ty::CPX && t.size == 32 && op == ZC_OP_DIV) {
    // Smith's method on the double-double parts.
    Ty pt{Ty::FLT, 16};
    auto dd = [&](const char* f, Value* x, Value* y) { return r16_call(f, {Val{x, pt}, Val{y, pt}}, pt); };
    auto mag = [&](Value* x) {
      Value *hi = B.CreateExtractValue(x, {0}), *lo = B.CreateExtractValue(x, {1});
      Value* zero = llvm::ConstantFP::get(B.getDoubleTy(), 0.0);
      Value* neg = B.CreateOr(B.CreateFCmpOLT(hi, zero),
                              B.CreateAnd(B.CreateFCmpOEQ(hi, zero), B.CreateFCmpOLT(lo, zero)));
      return B.CreateSelect(neg, r16_call("qvf_r16_neg", {Val{x, pt}}, pt), x);
    };
    Value *ar = B.CreateExtractValue(a.v, {0}), *ai = B.CreateExtractValue(a.v, {1});
    Value *br = B.CreateExtractValue(b.v, {0}), *bi = B.CreateExtractValue(b.v, {1});
    Value* k = r16_call("qvf_r16_cmp", {Val{mag(br), pt}, Val{mag(bi), pt}}, {Ty::INT, 4});
    Value* big_re = B.CreateOr(B.CreateICmpEQ(k, B.getInt32(0)), B.CreateICmpEQ(k, B.getInt32(1)));
    Value* r1 = dd("qvf_r16_div", bi, br);
    Value* d1 = dd("qvf_r16_add", br, dd("qvf_r16_mul", bi, r1));
    Value* re1 = dd("qvf_r16_div", dd("qvf_r16_add", ar, dd("qvf_r16_mul", ai, r1)), d1);
    Value* im1 = dd("qvf_r16_div", dd("qvf_r16_sub", ai, dd("qvf_r16_mul", ar, r1)), d1);
    Value* r2 = dd("qvf_r16_div", br, bi);
    Value* d2 = dd("qvf_r16_add", bi, dd("qvf_r16_mul", br, r2));
    Value* re2 = dd("qvf_r16_div", dd("qvf_r16_add", dd("qvf_r16_mul", ar, r2), ai), d2);
    Value* im2 = dd("qvf_r16_div", dd("qvf_r16_sub", dd("qvf_r16_mul", ai, r2), ar), d2);
    Value* c = llvm::UndefValue::get(lt(t));
    c = B.CreateInsertValue(c, B.CreateSelect(big_re, re1, re2), {0});
    v = B.CreateInsertValue(c, B.CreateSelect(big_re, im1, im2), {1});
  }
  if (!v && t.k == Ty::CPX && t.size == 32 && (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY)) {
    // COMPLEX(32): the double-double parts through the run-time routines.
    Ty pt{Ty::FLT, 16};
    auto part = [&](const Val& c, unsigned i) { return Val{B.CreateExtractValue(c.v, {i}), pt}; };
    auto dd = [&](const char* f, Value* x, Value* y) { return r16_call(f, {Val{x, pt}, Val{y, pt}}, pt); };
    Value *re, *im;
    if (op == ZC_OP_MPY) {
      Value *ar = part(a, 0).v, *ai = part(a, 1).v, *br = part(b, 0).v, *bi = part(b, 1).v;
      re = dd("qvf_r16_sub", dd("qvf_r16_mul", ar, br), dd("qvf_r16_mul", ai, bi));
      im = dd("qvf_r16_add", dd("qvf_r16_mul", ar, bi), dd("qvf_r16_mul", ai, br));
    } else {
      const char* f = op == ZC_OP_ADD ? "qvf_r16_add" : "qvf_r16_sub";
      re = dd(f, part(a, 0).v, part(b, 0).v);
      im = dd(f, part(a, 1).v, part(b, 1).v);
    }
    Value* c = llvm::UndefValue::get(lt(t));
    v = B.CreateInsertValue(B.CreateInsertValue(c, re, {0}), im, {1});
  }
  if (!v) fail_at(r, "%s of %s is not supported", zc_name_trimmed(0, op), ty_name(t, b1));
  push(v, t);
}

void Gen::compare(const TqRecord& r) {
  Val b = pop(r), a = pop(r);
  char b1[32], b2[32];
  int op = r.opcode;
  if (a.t != b.t) {
    if (b.lit && !a.lit) b = conv(r, b, a.t);
    else if (a.lit) a = conv(r, a, b.t);
    else if ((a.t.k == Ty::ADDR || a.t.k == Ty::AGGR) && (b.t.k == Ty::ADDR || b.t.k == Ty::AGGR)) {
    } else if (addr_int(b.t, a.t) && a.t.integer()) {
      b = conv(r, b, a.t);
    } else if (addr_int(a.t, b.t) && b.t.integer()) {
      a = conv(r, a, b.t);
    } else fail_at(r, "type mismatch at %s: %s and %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
  }
  Value* c = nullptr;
  const Ty t = a.t;
  if (t.integer() || t.k == Ty::ADDR || t.k == Ty::AGGR) {
    bool s = t.k == Ty::INT;
    Value *x = a.v, *y = b.v;
    if (!t.integer()) {
      x = B.CreatePtrToInt(x, i32());
      y = B.CreatePtrToInt(y, i32());
      s = false;
    }
    switch (op) {
      case ZC_OP_EQU: c = B.CreateICmpEQ(x, y); break;
      case ZC_OP_NEQ: c = B.CreateICmpNE(x, y); break;
      case ZC_OP_LES: c = s ? B.CreateICmpSLT(x, y) : B.CreateICmpULT(x, y); break;
      case ZC_OP_LEQ: c = s ? B.CreateICmpSLE(x, y) : B.CreateICmpULE(x, y); break;
      case ZC_OP_GRT: c = s ? B.CreateICmpSGT(x, y) : B.CreateICmpUGT(x, y); break;
      case ZC_OP_GEQ: c = s ? B.CreateICmpSGE(x, y) : B.CreateICmpUGE(x, y); break;
    }
  } else if (t.k == Ty::FLT && t.size <= 8) {
    switch (op) {
      case ZC_OP_EQU: c = B.CreateFCmpOEQ(a.v, b.v); break;
      case ZC_OP_NEQ: c = B.CreateFCmpUNE(a.v, b.v); break;
      case ZC_OP_LES: c = B.CreateFCmpOLT(a.v, b.v); break;
      case ZC_OP_LEQ: c = B.CreateFCmpOLE(a.v, b.v); break;
      case ZC_OP_GRT: c = B.CreateFCmpOGT(a.v, b.v); break;
      case ZC_OP_GEQ: c = B.CreateFCmpOGE(a.v, b.v); break;
    }
  } else if (t.k == Ty::FLT) {
    Value* k = r16_call("qvf_r16_cmp", {a, b}, {Ty::INT, 4});  // -1, 0, 1; 2 unordered
    switch (op) {
      case ZC_OP_EQU: c = B.CreateICmpEQ(k, B.getInt32(0)); break;
      case ZC_OP_NEQ: c = B.CreateICmpNE(k, B.getInt32(0)); break;
      case ZC_OP_LES: c = B.CreateICmpEQ(k, B.getInt32(-1)); break;
      case ZC_OP_LEQ: c = B.CreateOr(B.CreateICmpEQ(k, B.getInt32(-1)), B.CreateICmpEQ(k, B.getInt32(0))); break;
      case ZC_OP_GRT: c = B.CreateICmpEQ(k, B.getInt32(1)); break;
      case ZC_OP_GEQ: c = B.CreateOr(B.CreateICmpEQ(k, B.getInt32(1)), B.CreateICmpEQ(k, B.getInt32(0))); break;
    }
  } else if (t.k == Ty::CPX && t.size <= 16 && (op == ZC_OP_EQU || op == ZC_OP_NEQ)) {
    Value* re = B.CreateFCmpOEQ(B.CreateExtractValue(a.v, {0}), B.CreateExtractValue(b.v, {0}));
    Value* im = B.CreateFCmpOEQ(B.CreateExtractValue(a.v, {1}), B.CreateExtractValue(b.v, {1}));
    c = B.CreateAnd(re, im);
    if (op == ZC_OP_NEQ) c = B.CreateNot(c);
  } else if (t.k == Ty::CPX && (op == ZC_OP_EQU || op == ZC_OP_NEQ)) {
    Ty pt{Ty::FLT, 16};
    Value* re = r16_call("qvf_r16_cmp", {Val{B.CreateExtractValue(a.v, {0}), pt}, Val{B.CreateExtractValue(b.v, {0}), pt}},
                         {Ty::INT, 4});
    Value* im = r16_call("qvf_r16_cmp", {Val{B.CreateExtractValue(a.v, {1}), pt}, Val{B.CreateExtractValue(b.v, {1}), pt}},
                         {Ty::INT, 4});
    c = B.CreateAnd(B.CreateICmpEQ(re, B.getInt32(0)), B.CreateICmpEQ(im, B.getInt32(0)));
    if (op == ZC_OP_NEQ) c = B.CreateNot(c);
  }
  if (!c) fail_at(r, "%s of %s is not supported", zc_name_trimmed(0, op), ty_name(t, b1));
  push(B.CreateZExt(c, i32()), {Ty::INT, 4});
}

void Gen::unary(const TqRecord& r) {
  Val a = pop(r);
  char b1[32];
  const Ty t = a.t;
  Value* v = nullptr;
  Ty rt = t;
  int op = r.opcode;
  if (t.integer()) {
    llvm::Type* it = lt(t);
    switch (op) {
      case ZC_OP_NEG: v = B.CreateNeg(a.v); break;
      case ZC_OP_ABS:
        v = t.k == Ty::UINT ? a.v
                            : B.CreateSelect(B.CreateICmpSLT(a.v, llvm::ConstantInt::get(it, 0)), B.CreateNeg(a.v), a.v);
        break;
      case ZC_OP_NOT: v = B.CreateXor(a.v, llvm::ConstantInt::get(it, 1)); break;
      case ZC_OP_COM: v = B.CreateNot(a.v); break;
      case ZC_OP_RND: v = a.v; break;
      case ZC_OP_INC: v = B.CreateAdd(a.v, llvm::ConstantInt::get(it, r.v[0])); break;
      case ZC_OP_DEC: v = B.CreateSub(a.v, llvm::ConstantInt::get(it, r.v[0])); break;
    }
  } else if (t.k == Ty::ADDR || t.k == Ty::AGGR) {
    rt = {Ty::ADDR, 4};
    if (op == ZC_OP_INC || op == ZC_OP_DEC) {
      Value* n = B.getInt32(r.v[0]);
      push_address(B.CreateGEP(i8(), a.v, op == ZC_OP_INC ? n : B.CreateNeg(n)), a);
      return;
    }
  } else if (t.k == Ty::FLT && t.size <= 8) {
    llvm::Type* ft = lt(t);
    switch (op) {
      case ZC_OP_NEG: v = B.CreateFNeg(a.v); break;
      case ZC_OP_ABS: v = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft}), {a.v}); break;
      case ZC_OP_RND: v = round_inline(a.v, true); break;
      case ZC_OP_INC: v = B.CreateFAdd(a.v, llvm::ConstantFP::get(ft, (double)r.v[0])); break;
      case ZC_OP_DEC: v = B.CreateFSub(a.v, llvm::ConstantFP::get(ft, (double)r.v[0])); break;
    }
  } else if (t.k == Ty::FLT) {
    if (op == ZC_OP_NEG || op == ZC_OP_ABS) v = r16_call("qvf_r16_neg", {a}, t);
    if (op == ZC_OP_ABS) {
      // The sign of a double-double is its larger part's (or the smaller's at 0).
      Value *hi = B.CreateExtractValue(a.v, {0}), *lo = B.CreateExtractValue(a.v, {1});
      Value* zero = llvm::ConstantFP::get(B.getDoubleTy(), 0.0);
      Value* neg = B.CreateOr(B.CreateFCmpOLT(hi, zero),
                              B.CreateAnd(B.CreateFCmpOEQ(hi, zero), B.CreateFCmpOLT(lo, zero)));
      v = B.CreateSelect(neg, v, a.v);
    }
  } else if (t.k == Ty::CPX && t.size == 32 && op == ZC_OP_NEG) {
    Ty pt{Ty::FLT, 16};
    Value* re = r16_call("qvf_r16_neg", {Val{B.CreateExtractValue(a.v, {0}), pt}}, pt);
    Value* im = r16_call("qvf_r16_neg", {Val{B.CreateExtractValue(a.v, {1}), pt}}, pt);
    Value* c = llvm::UndefValue::get(lt(t));
    v = B.CreateInsertValue(B.CreateInsertValue(c, re, {0}), im, {1});
  } else if (t.k == Ty::CPX && t.size <= 16) {
    Value *re = B.CreateExtractValue(a.v, {0}), *im = B.CreateExtractValue(a.v, {1});
    if (op == ZC_OP_NEG) {
      Value* c = llvm::UndefValue::get(lt(t));
      v = B.CreateInsertValue(B.CreateInsertValue(c, B.CreateFNeg(re), {0}), B.CreateFNeg(im), {1});
    } else if (op == ZC_OP_ABS) {
      // The magnitude, without overflow in the squares.
      bool f = t.size == 8;
      llvm::Type* ft = f ? B.getFloatTy() : B.getDoubleTy();
      llvm::FunctionCallee h = M.getOrInsertFunction(f ? "hypotf" : "hypot", ft, ft, ft);
      v = B.CreateCall(h, {re, im});
      rt = {Ty::FLT, t.size / 2};
    }
  }
  if (!v) fail_at(r, "%s of %s is not supported", zc_name_trimmed(0, op), ty_name(t, b1));
  push(v, rt);
}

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

void Gen::call(const TqRecord& r, bool indirect) {
  uint32_t id = r.v[0], n = r.v[1];
  const TqSymbol& s = sym(r, id);
  Value* target = nullptr;
  if (indirect) {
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
  if (!indirect && builtin(r, s, n)) return;
  if (!indirect && open_coded(r, s, n)) return;
  if (stack_.size() < n) fail_at(r, "stack underflow at %s: %u parameters, %zu values", zc_name_trimmed(0, r.opcode), n, stack_.size());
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
    if (f->getFunctionType() == ft) c = B.CreateCall(f, as);
    else c = B.CreateCall(ft, llvm::ConstantExpr::getBitCast(f, ft->getPointerTo()), as);
  }
  if (sret) c->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(res)));
  if (res.k == Ty::VOID) return;
  Value* v = sret ? load(out, res) : c;
  stack_.push_back({v, res, false, soft});
}

}  // namespace

namespace {

void Gen::translate(int p) {
  Proc& pr = procs_[p];
  cur_ = p;
  F = pr.body;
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

void Gen::record(const TqRecord& r) {
  char b1[32], b2[32];
  switch (r.opcode) {
    // Hints and debugging records.
    case ZC_OP_PALI: case ZC_OP_TEST: case ZC_OP_BB: case ZC_OP_EB: case ZC_OP_ENDP: case ZC_OP_PRIM:
    case ZC_OP_ARRY: case ZC_OP_REC: case ZC_OP_RMEM: case ZC_OP_ENDR: case ZC_OP_TDEF: case ZC_OP_FUNC:
    case ZC_OP_LEX: case ZC_OP_DEF: case ZC_OP_BGN:
      return;
    case ZC_OP_RND:
      if (r.form == ZC_FORM_BUT) return;  // the rounding mode
      unary(r);
      return;
    case ZC_OP_LOC:
      // A statement begins: a value left by the previous one is dropped.
      stack_.clear();
      if (dib_ && disp_ && r.v[1] != 0) B.SetCurrentDebugLocation(llvm::DILocation::get(C, r.v[1], 0, disp_));
      return;
    case ZC_OP_LDC: {
      const TqLiteral& l = lit(r, r.v[0]);
      Ty t;
      if (!ty_of(l.dt, l.length, &t) || t.k == Ty::VOID) fail_at(r, "literal %u has no value type", l.id);
      if (t.k == Ty::AGGR) push(glit_[l.id], t, true);
      else push(literal_value(l, t), t, true);
      return;
    }
    case ZC_OP_LCA:
      lit(r, r.v[0]);
      push(glit_[r.v[0]], {Ty::ADDR, 4});
      return;
    case ZC_OP_LDA:
      push(addr_of(r, r.v[0]), {Ty::ADDR, 4});
      stack_.back().lda = r.v[0];
      return;
    case ZC_OP_LOD: {
      Ty t = sym_ty(r, r.v[0]);
      llvm::MDNode* tag = tbaa(r.v[0], nullptr);
      push(load(addr_of(r, r.v[0]), t, tag), t);
      loaded_from(r.v[0], tag);
      return;
    }
    case ZC_OP_STR: {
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
      return;
    }
    case ZC_OP_PSTR: {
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
      return;
    }
    case ZC_OP_IND: case ZC_OP_STO: {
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
      return;
    }
    case ZC_OP_ADD: case ZC_OP_SUB: case ZC_OP_MPY: case ZC_OP_DIV: case ZC_OP_MOD: case ZC_OP_ANDI:
    case ZC_OP_ORI: case ZC_OP_XORI: case ZC_OP_SLA: case ZC_OP_SRA: case ZC_OP_SLL: case ZC_OP_SRL:
    case ZC_OP_ADDA: case ZC_OP_SUBA:
      binary(r);
      return;
    case ZC_OP_EQU: case ZC_OP_NEQ: case ZC_OP_LES: case ZC_OP_LEQ: case ZC_OP_GRT: case ZC_OP_GEQ:
      compare(r);
      return;
    case ZC_OP_ABS: case ZC_OP_NEG: case ZC_OP_NOT: case ZC_OP_COM: case ZC_OP_INC: case ZC_OP_DEC:
      unary(r);
      return;
    case ZC_OP_IXA: {
      Val idx = pop(r), a = pop(r);
      if (!idx.t.integer()) fail_at(r, "IXA of a %s index", ty_name(idx.t, b1));
      if (a.t.k != Ty::ADDR && a.t.k != Ty::AGGR) fail_at(r, "IXA of %s", ty_name(a.t, b1));
      Value* n = idx.t.k == Ty::UINT ? B.CreateZExtOrTrunc(idx.v, i32()) : B.CreateSExtOrTrunc(idx.v, i32());
      push_address(B.CreateGEP(i8(), a.v, B.CreateMul(n, B.getInt32(r.v[0]))), a);
      return;
    }
    case ZC_OP_DUP: {
      Val v = pop(r);
      stack_.push_back(v);
      stack_.push_back(v);
      return;
    }
    case ZC_OP_SWP: {
      Val b = pop(r), a = pop(r);
      stack_.push_back(b);
      stack_.push_back(a);
      return;
    }
    case ZC_OP_POP:
      pop_any(r);
      return;
    case ZC_OP_OVER: {
      // OVER (1, 1): a copy of the entry below the top.
      if (r.v[0] != 1 || r.v[1] != 1) fail_at(r, "OVER (%u, %u) is not supported", r.v[0], r.v[1]);
      if (stack_.size() < 2) fail_at(r, "stack underflow at OVER");
      stack_.push_back(stack_[stack_.size() - 2]);
      return;
    }
    case ZC_OP_CONV: {
      Ty t;
      if (!ty_of(r.v[1], r.v[0], &t) || t.k == Ty::VOID || t.k == Ty::AGGR)
        fail_at(r, "CONV to data type %u of %u bytes", r.v[1], r.v[0]);
      Val v = pop(r);
      stack_.push_back(conv(r, v, t));
      return;
    }
    case ZC_OP_LAB: {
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
      return;
    }
    case ZC_OP_UJP:
      drop_soft();
      jump_to(r, r.v[0], nullptr, false);
      return;
    case ZC_OP_FJP: case ZC_OP_TJP: {
      Val c = pop(r);
      jump_to(r, r.v[0], truth(r, c), r.opcode == ZC_OP_TJP);
      return;
    }
    case ZC_OP_SWE: {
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
      return;
    }
    case ZC_OP_CASE: {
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
      return;
    }
    case ZC_OP_BRK: {
      if (switches_.empty()) fail_at(r, "BRK outside SWE ... ENDS");
      drop_soft();
      if (shape() != switches_.back().shape) fail_at(r, "stack shape mismatch at BRK");
      spill();
      B.CreateBr(switches_.back().end);
      dead_block();
      return;
    }
    case ZC_OP_ENDS: {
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
      return;
    }
    case ZC_OP_CUP: case ZC_OP_CFP:
      call(r, r.opcode == ZC_OP_CFP);
      return;
    case ZC_OP_RSTR: {
      Val v = pop(r);
      if (procs_[cur_].ents.size() > 1) {
        // A master function: the result in the place the entry gave.
        Ty t = v.t;
        if (t.k == Ty::AGGR) fail_at(r, "RSTR of an aggregate");
        store(result_slot_, v, t);
        return;
      }
      if (!result_slot_) fail_at(r, "RSTR in a procedure without a result");
      if (v.t != result_ty_) v = conv(r, v, result_ty_);
      store(result_slot_, v, result_ty_);
      return;
    }
    case ZC_OP_RET: {
      drop_soft();
      if (!stack_.empty()) fail_at(r, "RET with %zu values on the stack", stack_.size());
      const Proc& pr = procs_[cur_];
      if (pr.ents.size() > 1 || result_ty_.k == Ty::VOID || sret_type(result_ty_)) B.CreateRetVoid();
      else if (pr.is_main) B.CreateRet(B.getInt32(0));
      else B.CreateRet(load(result_slot_, result_ty_));
      dead_block();
      return;
    }
    default:
      fail_at(r, "%s is not supported", zc_name_trimmed(0, r.opcode));
  }
}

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

TqResult tq_generate(const TqUnit& unit, const TqStorage& st, const TqOutput& out, TqError* err,
                     std::string* why) {
  LLVMInitializeX86TargetInfo();
  LLVMInitializeX86Target();
  LLVMInitializeX86TargetMC();
  LLVMInitializeX86AsmPrinter();
  // The LLVM objects of a unit outlive the call: tq32.exe ends right after
  // it, and taking back the pages at once costs nothing, while freeing a
  // large unit's module value by value takes several per cent of its
  // compilation.  A later call frees the previous unit's first.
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
  static Work* last = nullptr;
  delete last;
  last = nullptr;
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
    static llvm::cl::opt<bool>* store_merging = llvm_option<bool>("combiner-store-merging");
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
    static llvm::cl::opt<unsigned>* group_factor = llvm_option<unsigned>("max-interleave-group-factor");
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
    pic.registerShouldRunOptionalPassCallback([&large, &carried, transformed](llvm::StringRef name, llvm::Any ir) {
      const llvm::Function* f = nullptr;
      if (llvm::any_isa<const llvm::Function*>(ir))
        f = llvm::any_cast<const llvm::Function*>(ir);
      else if (llvm::any_isa<const llvm::Loop*>(ir))
        f = llvm::any_cast<const llvm::Loop*>(ir)->getHeader()->getParent();
      if (transformed && f && name == "LoopLoadEliminationPass" && !carried.count(f)) return false;
      // The induction variable simplification, in a unit the Transformer
      // has worked on.  Most of its time goes to proving, for each use of
      // an induction variable in the subscript arithmetic, that the
      // operation cannot wrap (the arithmetic wraps, so none is marked):
      // ScalarEvolution's proofs climb the guards above each loop, and on
      // the loop nests of the NAS benchmarks they take a tenth to a fifth
      // of the whole compile.  The code gains little from it there: the
      // Transformer has given the loops their form and loop strength
      // reduction rewrites the induction variables after it.  Of the NAS
      // programs only EP runs more instructions without it (2.4 per cent
      // at class S: a small loop keeps both its counter and its DO
      // variable), and it runs in the time of -O2.
      if (transformed && f && name == "IndVarSimplifyPass") return false;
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
          [large_unit = unit_size > kTqLargeUnit, &carried](llvm::FunctionPassManager& fpm, llvm::OptimizationLevel) {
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
  last = work.release();
  return TQ_OK;
}
