// The LLVM path's own types, shared by its files: the stack values, the
// procedures and class Gen, the translation of one unit into an LLVM
// module (tqcode.h is its interface; the files tqcode.cpp and tqc*.cpp
// hold the members by concern).  Each ENT ... END of the code stream is
// one procedure; its records are read in order against a typed stack of
// values.  Values that cross a label are kept in per-depth slots in the
// frame (the optimizer's mem2reg makes registers of them again), so every
// path into a label must bring the same stack shape.
#pragma once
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

namespace tqc {

using llvm::BasicBlock;
using llvm::Constant;
using llvm::Function;
using llvm::Value;

// A stream error at a record: thrown out of the translation.
struct CodeError {
  TqError e;
};

[[noreturn]] inline void fail_at(const TqRecord& r, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
[[noreturn]] inline void fail_at(const TqRecord& r, const char* fmt, ...) {
  char buf[300];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  throw CodeError{{r.stream, r.offset, buf}};
}

// The type of a stack value.  AGGR values are carried by their address.
using Ty = TqTy;

inline const char* ty_name(const Ty& t, char* buf) {
  static const char* const names[] = {"void", "INTEGER", "UNSIGNED", "REAL", "COMPLEX", "address", "aggregate"};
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

inline bool sret_type(const Ty& t) { return t.k == Ty::CPX || (t.k == Ty::FLT && t.size == 16); }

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

  // Per procedure (set back by reset_procedure, or set by translate).
  void reset_procedure();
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
  // SWE ... CASE ... BRK ... ENDS (tqcflow.cpp).
  void select_begin(const TqRecord& r);
  void select_case(const TqRecord& r);
  void select_break(const TqRecord& r);
  void select_end(const TqRecord& r);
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
  const std::vector<int>& dbg_hosts() { return tq_dbg_hosts(procs_, &dbg_hosts_); }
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
  // The handlers of record() (tqops.def) stand beside what they use below;
  // here those of the records of no code and of the opcodes of no handler.
  void skip(const TqRecord&) {}
  [[noreturn]] void unhandled(const TqRecord& r) { fail_at(r, "%s is not supported", zc_name_trimmed(0, r.opcode)); }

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
  // DUP, SWP, POP, OVER (tqcstack.cpp).
  void dup(const TqRecord& r);
  void swap_top(const TqRecord& r);
  void drop(const TqRecord& r) { pop_any(r); }
  void over(const TqRecord& r);

  // Storage.
  Value* alloca_bytes(uint32_t size, uint32_t align);
  Value* addr_of(const TqRecord& r, uint32_t id);
  // The records of literals, addresses, loads and stores, element
  // addresses (tqcmem.cpp).
  void literal(const TqRecord& r);
  void literal_addr(const TqRecord& r);
  void address(const TqRecord& r);
  void load_var(const TqRecord& r);
  void store_var(const TqRecord& r);
  // PSTR: a parameter into its variable; IND and STO: through an address.
  void param_store(const TqRecord& r);
  void indirect(const TqRecord& r);
  void index(const TqRecord& r);
  Value* gep(Value* p, int64_t off) {
    if (off == 0) return p;
    return B.CreateGEP(i8(), p, B.getInt32((uint32_t)off));
  }
  // An integer or REAL literal that nothing can write is its value, not a
  // load from its constant: no memory operand and relocation at each use.
  // The value is decoded from the literal's little-endian bytes.
  Value* literal_value(const TqLiteral& l, const Ty& t);
  Value* load(Value* p, const Ty& t, llvm::MDNode* tag = nullptr);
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
  llvm::Instruction* store(Value* p, const Val& v, const Ty& t, llvm::MDNode* tag = nullptr);
  // Type-based alias information: the tag of the class of symbol ID for a
  // load or store of it, or null where its storage may be reached under
  // another class too.  AT is the address of an access through one (IND,
  // STO): a place in storage of the file is tagged only when the address
  // was made from the symbol or one that holds it, and a based object
  // (the target of a pointer, a dummy argument, a Cray pointee, the view
  // of TRANSFER) only when the address is a pointer word's, never a dummy
  // argument's or an INTEGER's (storage of the caller may be of another
  // type, as EQUIVALENCE makes it).
  llvm::MDNode* tbaa(uint32_t id, const Val* at);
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
  Value* truth(const TqRecord& r, const Val& v);
  void binary(const TqRecord& r);
  void compare(const TqRecord& r);
  void unary(const TqRecord& r);
  void convert(const TqRecord& r);
  void rnd(const TqRecord& r);
  Value* idiv(Value* a, Value* b, bool sign, bool rem);
  Value* cmul(Value* a, Value* b);
  Value* cdiv(Value* a, Value* b);
  Value* r16_call(const char* name, std::vector<Val> args, const Ty& res);
  Value* fp_to_int(Value* x, unsigned bits);
  Value* round_inline(Value* x, bool half_away);
  void call(const TqRecord& r, bool indirect);
  void call_record(const TqRecord& r) { call(r, r.opcode == ZC_OP_CFP); }
  void result(const TqRecord& r);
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
  void check_shape(const TqRecord& r, Label& l, uint32_t n);
  void jump_to(const TqRecord& r, uint32_t n, Value* cond, bool on_true);
  // The records of lines, labels and jumps (tqcflow.cpp).
  void line(const TqRecord& r);
  void place_label(const TqRecord& r);
  void jump_always(const TqRecord& r);
  void jump_if(const TqRecord& r);
  void proc_return(const TqRecord& r);  // RET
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
  void cut_long_block(const TqRecord& r);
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

}  // namespace tqc
