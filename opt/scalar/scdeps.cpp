// Dependences of an array assignment: the direction vectors between the
// left side and every right-side reference of the same array, aliasing
// rules for other variables, and the loop order (reversal, interchange)
// or the level from which a temporary is needed.
#include <cstdlib>
#include <numeric>
#include <cstring>
#include <vector>

#include "hil/hiltext.h"
#include "hil/hilutil.h"
#include "opt/analyze/ivatab.h"
#include "opt/dd/ddbox.h"
#include "opt/scalar/scopt.h"
#include "opt/scalar/scpriv.h"
#include "support/phasetimer.h"
#include "support/trace.h"

namespace {

constexpr int8_t END = -128;
constexpr int8_t STAR = (int8_t)129;

int8_t* buf() { return reinterpret_cast<int8_t*>(sc.DepVectors); }

void append(const int8_t* bytes, int32_t n) {
  if (sc.DepVecUsed + n + 1 > sc.DepVecCap) {
    int32_t cap = sc.DepVecCap + ((n + 1) / 100 + 1) * 100;
    sc.DepVectors = static_cast<uint32_t*>(realloc(sc.DepVectors, (size_t)cap));
    sc.DepVecCap = cap;
  }
  memcpy(buf() + sc.DepVecUsed, bytes, (size_t)n);
  sc.DepVecUsed += n;
}

HilDictId var_of(HilTextId t) { return HilDictId(ScO(t)[0]); }

bool has_ptr_operand(HilTextId t) {
  uint32_t op = ScOp(t);
  if (op != OP_L_SUBSCRIPT && op != OP_R_SUBSCRIPT && op != OP_L_INDIRECT && op != OP_R_INDIRECT) return false;
  HilTextId p(ScO(t)[1]);
  return p && ScT(p)->TxResultType == DT_POINTER;
}

bool is_ref(uint32_t op) {
  return op == OP_L_VAL || op == OP_R_VAL || op == OP_L_SUBSCRIPT || op == OP_R_SUBSCRIPT || op == OP_L_INDIRECT ||
         op == OP_R_INDIRECT;
}

// The pointer variable a reference through a pointer is based on, when its
// pointer operand reads a plain pointer variable; else 0.
uint32_t pointer_base(HilTextId t) {
  if (!has_ptr_operand(t)) return 0;
  HilTextId p(ScO(t)[1]);
  uint32_t op = ScOp(p);
  if (op != OP_R_VAL && op != OP_L_VAL) return 0;
  HilVariable* v = hilVar(ScO(p)[0]);
  return v && v->h.DictKind == DICT_KIND_VARIABLE && v->h.DictType == DT_POINTER ? ScO(p)[0] : 0;
}

// A scalar variable whose storage a pointer's target may not share: not a
// TARGET or a pointer, not storage-associated (COMMON, EQUIVALENCE, module
// data): a local, a temporary that holds a hoisted scalar of the
// statement, or a dummy (its actual may be changed only through it while
// it is associated, so an assignment through a pointer cannot change it).
bool unaliased_scalar(HilTextId t, HilVariable* v) {
  if (ScOp(t) != OP_R_VAL || v->h.DictRank != 0 || v->h.DictType == DT_POINTER) return false;
  if (v->Flags & (HV_IsTarget | HV_IsAllocatable | HV_IsModuleData)) return false;
  if (v->CLASS != CLASS_AUTO && v->CLASS != CLASS_STATIC && v->CLASS != CLASS_STACKED && v->CLASS != CLASS_DUMMY_ARG)
    return false;
  HilDict* o = v->Owner ? hilDict(v->Owner) : nullptr;
  return !o || (o->DictType != DT_COMMON && o->DictType != DT_EQUIVALENCE);
}

// An inquiry of bounds or extents: it reads an array's descriptor, never
// its elements.
bool bound_inquiry(HilTextId t) {
  if (ScOp(t) != OP_INTRINSIC) return false;
  switch (ScGetIntrinsicId(t)) {
    case IF_F_LBOUND:
    case IF_F_UBOUND:
    case IF_F_SIZE:
    case IF_F_SHAPE:
      return true;
    default:
      return false;
  }
}

bool equiv_overlap(HilDictId a, HilDictId b) {
  HilVariable* x = hilVar(a.raw());
  HilVariable* y = hilVar(b.raw());
  if (!x || !y || !x->Owner || !y->Owner) return false;
  HilDict* ox = hilDict(x->Owner);
  HilDict* oy = hilDict(y->Owner);
  return ox && oy && ox->DictType == DT_EQUIVALENCE && oy->DictType == DT_EQUIVALENCE;
}

// The range (low, high) of a section, when known.
bool section_range(HilTextId s, HilTextId* low, HilTextId* high, int32_t* step_out, int* step_known) {
  HilTextId start(ScO(s)[1]), end(ScO(s)[2]), step(ScO(s)[3]), ext(ScO(s)[0]);
  if (!start || !step || (!ext && !end)) return false;
  int k = 0;
  int32_t st = ScConst(step, &k);
  *step_known = k;
  *step_out = st;
  if (k) {
    HilTextId first = start;
    HilTextId last = ext ? ScBin(OP_ADD, ScCopy(start), ScBin(OP_MUL, ScBin(OP_SUB, ScCopy(ext), hilCreateIntImm(1)),
                                                             hilCreateIntImm(st)))
                         : end;
    if (!last) last = hilCreateIntImm(0);
    if (st > 0) {
      *low = first;
      *high = last;
    } else {
      *low = last;
      *high = first;
    }
    return true;
  }
  if (!end) return false;
  int c = hilCompareIntExpr(start, end);
  if (c == 3) return false;
  if (c == 2) {
    *low = end;
    *high = start;
  } else {
    *low = start;
    *high = end;
  }
  return true;
}

int cmp(HilTextId a, HilTextId b) { return hilCompareIntExpr(a, b); }

// Compares section G of one reference with subscript H of the other.
// Returns true when independent; sets the vector byte for two sections.
bool compare_pair(HilTextId G, HilTextId H, int32_t gloop, int32_t hloop, int8_t* vec, int32_t U, bool swapped) {
  HilTextId gl{}, gh{};
  int32_t gs = 0;
  int gk = 0;
  if (!section_range(G, &gl, &gh, &gs, &gk)) return false;
  if (ScOp(H) == OP_SECTION) {
    HilTextId hl{}, hh{};
    int32_t hs = 0;
    int hk = 0;
    if (!section_range(H, &hl, &hh, &hs, &hk)) return false;
    if (cmp(gl, gh) == 2 || cmp(hl, hh) == 2 || cmp(gh, hl) == 0 || cmp(gl, hh) == 2) return true;
    if (gk && hk) {
      int32_t g = std::gcd(gs, hs);
      if (g != 1 && g != 0) {
        int k = 0;
        HilTextId diff = SimplifyExpr(ScBin(OP_SUB, ScCopy(HilTextId(ScO(G)[1])), ScCopy(HilTextId(ScO(H)[1]))));
        int32_t dv = diff ? ScConst(diff, &k) : 0;
        if (!diff) k = 1;
        if (k && dv % g != 0) return true;
      }
      if (gs == hs && gloop == hloop && gloop > 0) {
        int c = cmp(HilTextId(ScO(swapped ? H : G)[1]), HilTextId(ScO(swapped ? G : H)[1]));
        int8_t b = STAR;
        if (gs > 0) b = c == 0 ? (int8_t)131 : c == 1 ? (int8_t)0 : c == 2 ? (int8_t)125 : STAR;
        else b = c == 0 ? (int8_t)125 : c == 1 ? (int8_t)0 : c == 2 ? (int8_t)131 : STAR;
        vec[U + gloop - 1] = b;
      }
    }
    return false;
  }
  if (ScRank(H) > 0) return false;
  if (cmp(gl, gh) == 2 || cmp(gh, H) == 0 || cmp(gl, H) == 2) return true;
  return false;
}

int32_t loop_of(ScSaTable* tb, int32_t pos) {
  for (int32_t i = 0; i < ScSaNumSections(tb); ++i)
    if (ScSaSectionAt(tb, i).Pos == pos) return ScSaSectionAt(tb, i).Loop;
  return 0;
}

// Whether a text refers to variable v.
bool mentions(uint32_t t, uint32_t v) {
  if (!t) return false;
  HilTextId x(t);
  uint32_t op = ScOp(x);
  if (is_ref(op) && ScO(x)[0] == v) return true;
  uint32_t m = hilTxNumOpnds(x);
  for (uint32_t i = 0; i < m; ++i)
    if (hilTxOpndKind(x, (int32_t)i) == DATA_TYPE_TX_INDEX && mentions(ScO(x)[i], v)) return true;
  return false;
}

// A copy of a reference's table over its e enclosing DO loops and the N
// scalarization loops, every section's column moved to its loop's column
// (e + loop - 1), so that both references of a pair number their loops
// alike; none when the table cannot be aligned.  Both references are read
// in one run of the statement, in the same trip of each enclosing loop,
// where no scalar changes while the statement's own loops run: every
// symbolic term counts as invariant in the tested loops.
SA_TABLE* aligned_table(HilTextId ref, SA_TABLE* tb, int32_t e, int32_t N, uint32_t var) {
  if ((tb->TableFlags & (SAT_NOT_ANALYZABLE | SAT_SPREAD))) return nullptr;
  int32_t d = tb->Dims;
  if ((uint32_t)d != ScNumSubs(ref) || ScSaEnclosing(tb) != e || tb->Loops < e) return nullptr;
  int32_t M = e + N;
  SA_TABLE* t = NewSubscriptTable(d, M);
  t->RefText = tb->RefText;
  t->RefStmt = tb->RefStmt;
  // assume(deps) speaks of DO loops, not of the loops of an array
  // assignment.
  t->TableFlags = (uint16_t)((tb->TableFlags & ~SAT_SECTION) | SAT_NO_DEPS);
  auto take = [&](SA_TABLE_ENTRY& to, const SA_TABLE_ENTRY& from) {
    to = from;
    to.Level = 0;
    // A part that reads the assigned array itself may change while the
    // loops run: it is not known.
    if (to.Sym && mentions(to.Sym, var)) to.Flags |= SAE_UNKNOWN;
  };
  for (int32_t p = 0; p < d; ++p) {
    take(t->Rows[p][M], tb->Rows[p][tb->Loops]);
    for (int32_t k = 0; k < e; ++k) take(t->Rows[p][k], tb->Rows[p][k]);
    HilTextId s = ScSub(ref, (uint32_t)p);
    if (ScOp(s) != OP_SECTION && ScRank(s) > 0) t->Rows[p][M].Flags |= SAE_UNKNOWN;  // a vector subscript
  }
  for (int32_t k = 0; k < e; ++k) t->LoopBounds[k] = tb->LoopBounds[k];
  for (int32_t i = 0; i < ScSaNumSections(tb); ++i) {
    const ScSaSection& sec = ScSaSectionAt(tb, i);
    int32_t col = e + sec.Loop - 1;
    if (col < e || col >= M || sec.Pos < 0 || sec.Pos >= d || e + i >= tb->Loops) return nullptr;
    take(t->Rows[sec.Pos][col], tb->Rows[sec.Pos][e + i]);
    t->LoopBounds[col] = tb->LoopBounds[e + i];
  }
  return t;
}

void trace_list(const int8_t* v, int32_t n) {
  listing_printf("From ScDDBOX \n");
  for (const int8_t* p = v; p[0] != END; p += n) DepVectorPrint(n, p);
}

}  // namespace

int8_t* ScDDBOX(HilTextId L, HilTextId F, int32_t* len) {
  PhaseTimerStart("Scalarizer.DDBox");
  ScSaTable* TL = ScSaTableOf(L);
  ScSaTable* TF = ScSaTableOf(F);
  auto nodep = [&](int32_t n) {
    auto* v = static_cast<int8_t*>(malloc((size_t)n));
    memset(v, END, (size_t)n);
    *len = n;
    PhaseTimerStop("Scalarizer.DDBox");
    return v;
  };
  if (scopt::loopeq() == 2 || !TL || !TF) return nodep(20);
  int32_t U = 0;
  int32_t V = ScSaNumSections(TL) > ScSaNumSections(TF) ? ScSaNumSections(TL) : ScSaNumSections(TF);
  int32_t N = V + U;
  if (N == 0) return nodep(1);
  auto* res = static_cast<int8_t*>(malloc((size_t)(2 * N)));
  memset(res, STAR, (size_t)N);
  memset(res + N, END, (size_t)N);
  *len = 2 * N;
  if ((TL->TableFlags & SAT_NOT_ANALYZABLE) || (TF->TableFlags & SAT_NOT_ANALYZABLE)) {
    // A reference marked not analysable: every direction.
    PhaseTimerStop("Scalarizer.DDBox");
    return res;
  }
  uint32_t nsub = ScNumSubs(L);
  if (ScNumSubs(F) != nsub) {
    PhaseTimerStop("Scalarizer.DDBox");
    return res;
  }
  std::vector<char> done(nsub, 0);
  for (uint32_t p = 0; p < nsub; ++p) {
    HilTextId G = ScSub(L, p), H = ScSub(F, p);
    if (ScOp(G) != OP_SECTION) continue;
    done[p] = 1;
    if (compare_pair(G, H, loop_of(TL, (int32_t)p), loop_of(TF, (int32_t)p), res, U, false)) {
      free(res);
      return nodep(N);
    }
  }
  for (uint32_t p = 0; p < nsub; ++p) {
    if (done[p]) continue;
    HilTextId G = ScSub(F, p), H = ScSub(L, p);
    if (ScOp(G) != OP_SECTION) continue;
    done[p] = 1;
    if (compare_pair(G, H, loop_of(TF, (int32_t)p), loop_of(TL, (int32_t)p), res, U, true)) {
      free(res);
      return nodep(N);
    }
  }
  for (uint32_t p = 0; p < nsub; ++p) {
    if (done[p]) continue;
    HilTextId G = ScSub(L, p), H = ScSub(F, p);
    if (ScRank(G) > 0 || ScRank(H) > 0) continue;
    int c = cmp(G, H);
    if (c == 0 || c == 2) {
      free(res);
      return nodep(N);
    }
  }
  // The dependence test on the aligned tables: independence it proves
  // needs no temporary; otherwise its vectors, narrowed by what the
  // subscript comparison found, are the answer.
  // The DO loops around the statement are the outer loops of the test:
  // the pair meets in one of their trips, and the vectors speak of the
  // scalarization loops alone.
  int32_t E = ScSaEnclosing(TL);
  SA_TABLE* a = aligned_table(L, TL, E, N, var_of(L).raw());
  SA_TABLE* b = a ? aligned_table(F, TF, E, N, var_of(L).raw()) : nullptr;
  if (a && b && N <= DV_MAX_LEN) {
    std::vector<int8_t> in((size_t)(2 * N), STAR);
    memset(in.data() + N, END, (size_t)N);
    DDBox(a, b, E + N, E, E + N - 1, in.data(), 0, 0);
    int32_t count = DepVectorListLength(DDBoxResultList, N);
    if (count == 0) {
      free(res);
      if (scopt::trace()) trace_list(DDBoxResultList, N);
      return nodep(N);
    }
    int8_t* found = DDBoxResultList;
    int8_t* narrowed = nullptr;
    int32_t size = 0;
    if (ConstrainDepVectorList(found, res, N, &narrowed, &size)) found = narrowed;
    else size = (count + 1) * N;
    auto* out = static_cast<int8_t*>(malloc((size_t)size + (size_t)N));
    memcpy(out, found, (size_t)size);
    memset(out + size, END, (size_t)N);
    free(res);
    res = out;
    *len = size + N;
    if (scopt::trace()) trace_list(res, N);
  }
  PhaseTimerStop("Scalarizer.DDBox");
  return res;
}

int ScAssignDeps(HilTextId L, HilTextId R, int32_t n) {
  sc.DepVecUsed = 0;
  if (scopt::loopeq() == 2) return 0;
  HilTextId Lref = ScOp(L) == OP_L_SUBSTRING ? HilTextId(ScO(L)[0]) : L;
  HilDictId lv = var_of(Lref);
  bool P = has_ptr_operand(Lref);
  HilVariable* lvar = hilVar(lv.raw());
  int answer = 0;
  // A left side through a plain pointer: the reads of that pointer itself
  // (the pointer operand of a reference to its target, the argument of a
  // bound inquiry) read its target's address and bounds, which assigning
  // the target's elements does not change.  The elements two references
  // through the one pointer address are then compared by their subscripts
  // alone, as for any one array.
  uint32_t lbase = pointer_base(Lref);
  struct Item {
    HilTextId t;
    bool descriptor;  // a read of the pointer here reads its descriptor
  };
  std::vector<Item> work{{R, false}};
  while (!work.empty() && !answer) {
    HilTextId f = work.back().t;
    bool descriptor = work.back().descriptor;
    work.pop_back();
    if (!f) continue;
    uint32_t op = ScOp(f);
    HilTextId own_pointer{};
    if (lbase && (op == OP_R_VAL || op == OP_L_VAL) && ScO(f)[0] == lbase && descriptor) continue;
    if (ScIsSubscript(f) && var_of(f) == lv) {
      if (lbase && pointer_base(f) == lbase) own_pointer = HilTextId(ScO(f)[1]);
      int32_t len = 0;
      int8_t* v = ScDDBOX(Lref, f, &len);
      int32_t k = 0;
      while (k < len && v[k] != END) k += n > 0 ? n : len;
      if (k > len) k = len;
      if (k > 0) append(v, k);
      free(v);
    } else if (is_ref(op)) {
      HilVariable* rv = hilVar(ScO(f)[0]);
      if (rv && rv->h.DictKind == DICT_KIND_VARIABLE && lvar) {
        bool fptr = has_ptr_operand(f);
        bool rall = rv->Flags & HV_IsAllocatable, lall = lvar->Flags & HV_IsAllocatable;
        // A TARGET dummy may be associated with a TARGET actual that the
        // procedure also reaches by another name (a module or host
        // array), and that array may then be changed other than through
        // the dummy.
        bool target_dummy = (rv->Flags & HV_IsTarget) && (lvar->Flags & HV_IsTarget) &&
                            (rv->CLASS == CLASS_DUMMY_ARG || lvar->CLASS == CLASS_DUMMY_ARG);
        bool und = target_dummy || ((rv->Flags & HV_IsTarget) && P && !lall) || ((lvar->Flags & HV_IsTarget) && fptr && !rall) ||
                   (fptr && !rall) || (!fptr && P && !lall && !unaliased_scalar(f, rv)) || equiv_overlap(lv, HilDictId(ScO(f)[0]));
        if (und) {
          std::vector<int8_t> star((size_t)(n > 0 ? n : 1), STAR);
          append(star.data(), (int32_t)star.size());
          answer = 1;
        }
      }
    }
    uint32_t m = hilTxNumOpnds(f);
    bool inquiry = descriptor || bound_inquiry(f);
    for (uint32_t i = m; i-- > 0;) {
      if (hilTxOpndKind(f, (int32_t)i) != DATA_TYPE_TX_INDEX) continue;
      HilTextId o(ScO(f)[i]);
      work.push_back({o, inquiry || (own_pointer && o == own_pointer)});
    }
  }
  if (sc.DepVecCap > 0 || sc.DepVecUsed > 0) {
    int8_t e = END;
    if (sc.DepVecUsed + 1 > sc.DepVecCap) {
      sc.DepVectors = static_cast<uint32_t*>(realloc(sc.DepVectors, (size_t)(sc.DepVecCap + 100)));
      sc.DepVecCap += 100;
    }
    buf()[sc.DepVecUsed] = e;
  }
  return answer;
}

int ScDepVectorCount(const int8_t* v, int32_t n) {
  int c = 0;
  if (!v || n <= 0) return 0;
  while (v[(size_t)c * n] != END) ++c;
  return c;
}

int ScGetMinTmp(const int8_t* vecs, int32_t n, int32_t a, int32_t* order) {
  bool inc = scopt::loopeq() == 1;
  int32_t m = ScDepVectorCount(vecs, n);
  std::vector<int8_t> col((size_t)m * n);
  if (m) memcpy(col.data(), vecs, (size_t)m * n);
  std::vector<char> carried((size_t)m, 0);
  for (int32_t i = 0; i < n; ++i) order[i] = i + 1;
  int32_t lastFixed = a - 1;
  int result = 0, changed = 0;
  bool strict = (scopt::parallel() && sc.HaveAnalysis) || sc.InWhere;
  auto fwd = [](int8_t e) { return e > 0 || e == STAR; };
  auto bwd = [](int8_t e) { return (e < 0 && e != END) || e == 127; };
  auto classes = [&](int32_t lvl, bool* f, bool* b) {
    *f = *b = false;
    for (int32_t v = 0; v < m && !(*f && *b); ++v) {
      if (carried[(size_t)v]) continue;
      int8_t e = col[(size_t)v * n + lvl];
      if (fwd(e)) *f = true;
      if (bwd(e)) *b = true;
    }
  };
  for (int32_t i = 0; i < n; ++i) {
    bool f = false, b = false;
    for (int32_t v = 0; v < m && !(f && b); ++v) {
      if (carried[(size_t)v]) continue;
      int8_t e = col[(size_t)v * n + i];
      if (fwd(e)) {
        f = true;
        if (strict && i >= a) return i + 1;
      }
      if (bwd(e)) b = true;
    }
    if (f && b && !inc) {
      if (result == 0 && i >= a) result = i + 1;
      continue;
    }
    if (!f && !b) continue;
    int32_t lvl = i;
    if (i < n - 1 && i >= a) {
      std::vector<int8_t> saved((size_t)m);
      for (int32_t v = 0; v < m; ++v) saved[(size_t)v] = col[(size_t)v * n + i];
      int32_t saved_order = order[i];
      int32_t k = i - 1, moved = 0;
      for (; k > lastFixed; --k) {
        bool kf, kb;
        classes(k, &kf, &kb);
        if (!(kf && kb)) break;
        for (int32_t v = 0; v < m; ++v) col[(size_t)v * n + k + 1] = col[(size_t)v * n + k];
        order[k + 1] = order[k];
        ++moved;
      }
      if (moved) {
        lvl = k + 1;
        for (int32_t v = 0; v < m; ++v) col[(size_t)v * n + lvl] = saved[(size_t)v];
        order[lvl] = saved_order;
        lastFixed = lvl;
        changed = 1;
        result = 0;
      }
    }
    for (int32_t v = 0; v < m; ++v) {
      if (carried[(size_t)v]) continue;
      int8_t e = col[(size_t)v * n + lvl];
      if (e >= -125 && e <= -1) {
        carried[(size_t)v] = 1;
      } else if ((e >= 1 && e <= 125) || (inc && e != 0)) {
        carried[(size_t)v] = 1;
        if (lvl >= a && order[lvl] > 0) {
          order[lvl] = -order[lvl];
          changed = 1;
        }
      } else if (e == 126) {
        // "<=": its "<" part reads elements a forward loop has already
        // written, so the loop runs backwards; its "=" part may still
        // be decided by an inner level, so the vector stays uncarried.
        if (lvl >= a && order[lvl] > 0) {
          order[lvl] = -order[lvl];
          changed = 1;
        }
      }
    }
  }
  if (changed && result == 0) result = -1;
  return result;
}
