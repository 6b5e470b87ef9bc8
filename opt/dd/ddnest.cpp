// The dependence vectors of whole loop nests, built from the IO lists: of
// a perfect nest, of one variable in a nest, and of two nests taken as one
// for fusion; and the test whether a nest depends on an earlier one within
// one iteration of the loops that enclose both.
#include <cstring>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilopts.h"
#include "opt/dd/ddbox.h"
#include "opt/dd/ddio.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// The builder of one computation (not re-entrant).
int32_t g_begin = 0, g_end = 0, g_n = 0;
DepVectorElem g_work[2 * DV_MAX_LEN];
DepVectorElem* g_buf = nullptr;
int32_t g_cap = 0, g_fill = 0;

bool trace_t() { return hilComP && hil_opt_bit(hilComP, hilopt::astitrace_t); }

// A nest deeper than a vector can describe: one vector of '*', a
// dependence in every direction.
DepVectorElem* every_direction(int32_t n) {
  DD_ERROR("Dep vector size, n = %d is too large ???", n);
  auto* l = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)(2 * n), LT_ASTI_T, "DepVectorElem"));
  memset(l, DV_STAR, (size_t)n);
  memset(l + n, DV_END, (size_t)n);
  return l;
}

void setup(int32_t n) {
  g_n = n;
  g_cap = 40 * n;
  g_fill = 0;
  g_buf = static_cast<DepVectorElem*>(QRL_CALLOC((uint32_t)g_cap, LT_ASTI_T, "DepVectorElem"));
  memset(g_work, DV_STAR, (size_t)n);
  memset(g_work + n, DV_END, (size_t)n);
}

void CollectUniqueDepVector(int32_t n, const DepVectorElem* v) {
  bool all_eq = true;
  for (int32_t i = 0; i < n; ++i)
    if (v[i] != DV_EQ) all_eq = false;
  if (all_eq) return;
  for (int32_t p = 0; p < g_fill; p += n)
    if (memcmp(g_buf + p, v, (size_t)n) == 0) return;
  if (g_cap < g_fill + 2 * n) {
    g_buf = static_cast<DepVectorElem*>(QRL_REALLOC(g_buf, (uint32_t)(g_cap + 40 * n), LT_ASTI_T, "char"));
    g_cap += 40 * n;
  }
  memcpy(g_buf + g_fill, v, (size_t)n);
  g_fill += n;
}

DepVectorElem* finish(int32_t n) {
  if (g_cap < g_fill + n) {
    g_buf = static_cast<DepVectorElem*>(QRL_REALLOC(g_buf, (uint32_t)(g_fill + n), LT_ASTI_T, "char"));
    g_cap = g_fill + n;
  }
  memset(g_buf + g_fill, DV_END, (size_t)n);
  int32_t count = DepVectorListLength(g_buf, n);
  for (int32_t i = 0; i < count; ++i) NormalizeDepVector(n, g_buf + (size_t)i * n);
  return g_buf;
}

uint32_t text_of(const IOListRef* r) {
  uint32_t t = DDSsa.GetText ? DDSsa.GetText(r->Ref) : 0;
  if (t && DDSsa.RefKind && (DDSsa.RefKind(r->Ref) & DDR_DEF) && DDSsa.AssignLhs) {
    uint32_t l = DDSsa.AssignLhs(t);
    if (l) t = l;
  }
  return t;
}
uint32_t var_of(const IOListRef* r) { return DDSsa.GetVar ? DDSsa.GetVar(r->Ref) : 0; }

// A table whose columns are the loops around the reference: not one the
// Scalarizer made for an array section (its columns are the section's
// implicit loops), which a reference keeps when the Scalarizer left its
// statement as it was.
bool nest_table(const SA_TABLE* t) { return t && !(t->TableFlags & SAT_SECTION); }

void PairDepVectors(const IOListRef* x, const IOListRef* y, int kind) {
  SA_TABLE* tx = GetArrayCoeffs(text_of(x));
  SA_TABLE* ty = GetArrayCoeffs(text_of(y));
  int32_t n = g_end - g_begin + 1;
  // Nests whose levels are not consecutive: the vectors of the pair tests
  // do not fit the list's, and every direction stands.  So for a section's
  // table, whose columns are the section's own loops, not the nest's.
  // A table over fewer loops than the nest (a reference the scalarizer
  // placed outside some of them) is read the same way.
  if (!tx || !ty || n != g_n || !nest_table(tx) || !nest_table(ty) || tx->Loops <= g_end || ty->Loops <= g_end) {
    ExpandDepVector(g_n, g_work, kind, CollectUniqueDepVector);
    return;
  }
  if (var_of(x) != var_of(y)) {
    int32_t word = 0;
    SA_TABLE *ox = nullptr, *oy = nullptr;
    if (!DDEquiv(var_of(x), tx, var_of(y), ty, &word, &ox, &oy)) return;
    tx = ox;
    ty = oy;
  }
  // Tables of other shapes cannot be compared subscript by subscript.
  if (!tx || !ty || tx->Dims != ty->Dims) {
    ExpandDepVector(g_n, g_work, kind, CollectUniqueDepVector);
    return;
  }
  std::vector<DepVectorElem> in((size_t)(2 * n), DV_STAR);
  memset(in.data() + n, DV_END, (size_t)n);
  DDBox(tx, ty, g_end + 1, g_begin, g_end, in.data(), kind == 1 ? 1 : 0, 0);
  std::vector<DepVectorElem> res(DDBoxResultList, DDBoxResultList + (DepVectorListLength(DDBoxResultList, n) + 1) * n);
  for (const DepVectorElem* v = res.data(); v[0] != DV_END; v += n) ExpandDepVector(n, v, kind, CollectUniqueDepVector);
}

// The definitions of one variable against each other.  A definition with
// itself meets its own elements in both orders alike, so its vectors in the
// non-negative orientation are all there is.  Two different definitions
// may meet in either order (the second one's iteration before the
// first's), and a vector found negative is the dependence from the second
// to the first, listed negated like a use's.
void pair_def_list(IOHeader* d) {
  for (LINKED_LIST_NODE* x = LnkListFirst(d->Refs); x; x = LnkListNext(d->Refs, x))
    for (LINKED_LIST_NODE* y = x; y; y = LnkListNext(d->Refs, y))
      PairDepVectors(reinterpret_cast<IOListRef*>(x), reinterpret_cast<IOListRef*>(y), x == y ? 1 : 2);
}

IOHeader* header_of(LINKED_LIST* list, uint32_t var) {
  if (!list) return nullptr;
  for (LINKED_LIST_NODE* p = LnkListFirst(list); p; p = LnkListNext(list, p))
    if (reinterpret_cast<IOHeader*>(p)->Var == var) return reinterpret_cast<IOHeader*>(p);
  return nullptr;
}

template <class F>
void each_ref(IOHeader* h, F f) {
  for (LINKED_LIST_NODE* p = LnkListFirst(h->Refs); p; p = LnkListNext(h->Refs, p)) f(reinterpret_cast<IOListRef*>(p));
}
template <class F>
void each_header(LINKED_LIST* l, F f) {
  if (!l) return;
  for (LINKED_LIST_NODE* p = LnkListFirst(l); p; p = LnkListNext(l, p)) f(reinterpret_cast<IOHeader*>(p));
}

// The header of an EQUIVALENCE group whose listed references are all to
// arrays.  Its references (each listed under its own variable too) go to
// the scalar lists; they are paired as array references, the storage-
// association test answering for two different members, instead of being
// taken as one scalar that carries its value from trip to trip.  A group
// that also lists a scalar member stays a scalar.
// The EQUIVALENCE group a variable belongs to (its owner), or 0.
uint32_t equivalence_group(uint32_t var) {
  HilDict* d = var ? hilDict(var) : nullptr;
  if (!d || d->DictKind != DICT_KIND_VARIABLE) return 0;
  uint32_t o = hilVar(var)->Owner;
  HilDict* od = o ? hilDict(o) : nullptr;
  return od && od->DictType == DT_EQUIVALENCE ? o : 0;
}

bool storage_header(const IOHeader* h) {
  HilDict* d = h ? hilDict(h->Var) : nullptr;
  if (!d || d->DictType != DT_EQUIVALENCE || !h->Refs || !LnkListFirst(h->Refs)) return false;
  for (LINKED_LIST_NODE* p = LnkListFirst(h->Refs); p; p = LnkListNext(h->Refs, p)) {
    uint32_t v = var_of(reinterpret_cast<IOListRef*>(p));
    HilDict* e = v ? hilDict(v) : nullptr;
    if (!e || e->DictKind != DICT_KIND_VARIABLE || e->DictRank < 1) return false;
  }
  return true;
}

// The other nest lists the group with a scalar member: the pair stays a
// scalar one.
bool scalar_partner(const IOHeader* h, LINKED_LIST** other) {
  for (int k : {IO_SCALAR_DEFS, IO_SCALAR_USES})
    if (IOHeader* e = header_of(other[k], h->Var))
      if (!storage_header(e)) return true;
  return false;
}

bool any_scalar_def_carries_flow(IOHeader* h, int32_t hdr) {
  for (LINKED_LIST_NODE* p = LnkListFirst(h->Refs); p; p = LnkListNext(h->Refs, p)) {
    auto* r = reinterpret_cast<IOListRef*>(p);
    if (!DDSsa.RefKind || !(DDSsa.RefKind(r->Ref) & DDR_DEF)) continue;
    if (!(r->Flags & IOR_FLOW_KNOWN)) {
      // Without the flow test a definition is taken to carry its value on.
      int f = DDSsa.ScalarCarriesFlow ? DDSsa.ScalarCarriesFlow(r->Ref, hdr) : 1;
      if (f) r->Flags |= IOR_FLOW;
      else r->Flags &= (uint8_t)~IOR_FLOW;
      r->Flags |= IOR_FLOW_KNOWN;
    }
    if (r->Flags & IOR_FLOW) return true;
  }
  return false;
}

LST_NODE* innermost(TREE* tree, LST_NODE* outer, int32_t n) {
  LST_NODE* i = outer;
  for (int32_t k = 1; k < n && i; ++k) {
    LST_NODE* c = LSTFirstINodeChild(tree, i);
    if (!c) break;
    i = c;
  }
  return i;
}

void trace_list(int32_t n) {
  for (const DepVectorElem* v = g_buf; v[0] != DV_END; v += n) DepVectorPrint(n, v);
}

LINKED_LIST** lists_of(TREE* tree, LST_NODE* inner) {
  if (LSTFirstINodeChild(tree, inner)) {
    if (!inner->Nest[IO_ARRAY_DEFS]) BuildNestIOLists(tree, inner);
    return inner->Nest;
  }
  for (int i = 0; i < 4; ++i)
    if (!inner->Own[i]) inner->Own[i] = LnkListCreate(LT_ASTI_T);
  return inner->Own;
}

}  // namespace

DepVectorElem* ComputeNestDepVectors(TREE* tree, int32_t n, LST_NODE* outer) {
  if (n > DV_MAX_LEN) return every_direction(n);
  LST_NODE* in = innermost(tree, outer, n);
  g_end = in->Lvl;
  g_begin = outer->Lvl;
  LINKED_LIST** l = lists_of(tree, in);
  setup(n);
  bool carried = false;
  for (LINKED_LIST_NODE* p = LnkListFirst(l[IO_SCALAR_DEFS]); p && !carried; p = LnkListNext(l[IO_SCALAR_DEFS], p))
    if (!storage_header(reinterpret_cast<IOHeader*>(p)))
      carried = any_scalar_def_carries_flow(reinterpret_cast<IOHeader*>(p), in->Hdr);
  if (carried) {
    ExpandDepVector(n, g_work, 1, CollectUniqueDepVector);
  } else {
    auto pair_defs = [&](IOHeader* d, LINKED_LIST* uses) {
      pair_def_list(d);
      IOHeader* u = header_of(uses, d->Var);
      if (!u) return;
      each_ref(d, [&](IOListRef* x) { each_ref(u, [&](IOListRef* y) { PairDepVectors(x, y, 2); }); });
    };
    each_header(l[IO_ARRAY_DEFS], [&](IOHeader* d) { pair_defs(d, l[IO_ARRAY_USES]); });
    each_header(l[IO_SCALAR_DEFS], [&](IOHeader* d) {
      if (storage_header(d)) pair_defs(d, l[IO_SCALAR_USES]);
    });
  }
  finish(n);
  if (trace_t()) {
    listing_printf("*** START OF LOOP-CARRIED DEPENDENCES for Hdr=B.%04X ***\n", (unsigned)in->Hdr);
    trace_list(n);
    listing_printf("*** END OF LOOP-CARRIED DEPENDENCES ***\n");
  }
  return g_buf;
}

DepVectorElem* ComputeVarDepVectors(TREE* tree, int32_t n, LST_NODE* outer, uint32_t var) {
  if (n > DV_MAX_LEN) return every_direction(n);
  LST_NODE* in = innermost(tree, outer, n);
  g_end = in->Lvl;
  g_begin = outer->Lvl;
  LINKED_LIST** l = lists_of(tree, in);
  setup(n);
  if (IOHeader* d = header_of(l[IO_ARRAY_DEFS], var)) {
    pair_def_list(d);
    each_header(l[IO_ARRAY_USES], [&](IOHeader* u) {
      if (u->Var != var) return;
      each_ref(d, [&](IOListRef* x) { each_ref(u, [&](IOListRef* y) { PairDepVectors(x, y, 2); }); });
    });
  }
  // An array of an EQUIVALENCE group shares its storage with the group's
  // other arrays: the group's references are paired as well (the storage-
  // association test answering for two members), whether or not this
  // array is defined in the nest.
  uint32_t group = equivalence_group(var);
  if (group && hilDict(var)->DictRank >= 1)
    if (IOHeader* g = header_of(l[IO_SCALAR_DEFS], group)) {
      if (storage_header(g)) {
        pair_def_list(g);
        if (IOHeader* u = header_of(l[IO_SCALAR_USES], g->Var))
          each_ref(g, [&](IOListRef* x) { each_ref(u, [&](IOListRef* y) { PairDepVectors(x, y, 2); }); });
      } else {
        ExpandDepVector(n, g_work, 1, CollectUniqueDepVector);
      }
    }
  finish(n);
  if (trace_t()) {
    listing_printf("*** START OF LOOP-CARRIED DEPENDENCES for Hdr=B.%04X, Di=%d ***\n", (unsigned)outer->Hdr, (int)var);
    trace_list(n);
    listing_printf("*** END OF LOOP-CARRIED DEPENDENCES ***\n");
  }
  return g_buf;
}

namespace {

LINKED_LIST** nest_lists(TREE* tree, LST_NODE* node) {
  if (!node->Nest[IO_ARRAY_DEFS]) BuildNestIOLists(tree, node);
  return node->Nest;
}

bool same_levels(int32_t len, LST_NODE** a, LST_NODE** b) {
  if (b[0]->Lvl != a[0]->Lvl || b[len - 1]->Lvl != a[len - 1]->Lvl) {
    DD_ERROR("Expect LoopArray1 and LoopArray2 to have same size and level ???");
    return false;
  }
  return true;
}

}  // namespace

DepVectorElem* ComputeFusionDepVectors(TREE* tree, int32_t len, LST_NODE** a1, LST_NODE** a2) {
  if (len > DV_MAX_LEN || a1[len - 1]->Lvl - a1[0]->Lvl + 1 > DV_MAX_LEN) return every_direction(len);
  g_begin = a1[0]->Lvl;
  g_end = a1[len - 1]->Lvl;
  same_levels(len, a1, a2);
  LINKED_LIST** f = nest_lists(tree, a1[0]);
  LINKED_LIST** s = nest_lists(tree, a2[0]);
  setup(len);
  bool carried = false;
  for (LINKED_LIST_NODE* p = LnkListFirst(f[IO_SCALAR_DEFS]); p && !carried; p = LnkListNext(f[IO_SCALAR_DEFS], p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    if (storage_header(h) && !scalar_partner(h, s)) continue;
    if (header_of(s[IO_SCALAR_DEFS], h->Var) || header_of(s[IO_SCALAR_USES], h->Var))
      carried = any_scalar_def_carries_flow(h, a1[len - 1]->Hdr);
  }
  for (LINKED_LIST_NODE* p = LnkListFirst(s[IO_SCALAR_DEFS]); p && !carried; p = LnkListNext(s[IO_SCALAR_DEFS], p)) {
    auto* h = reinterpret_cast<IOHeader*>(p);
    if (storage_header(h) && !scalar_partner(h, f)) continue;
    if (header_of(f[IO_SCALAR_DEFS], h->Var) || header_of(f[IO_SCALAR_USES], h->Var))
      carried = any_scalar_def_carries_flow(h, a2[len - 1]->Hdr);
  }
  if (carried) {
    ExpandDepVector(len, g_work, 0, CollectUniqueDepVector);
  } else {
    each_header(f[IO_ARRAY_DEFS], [&](IOHeader* d) {
      if (IOHeader* e = header_of(s[IO_ARRAY_DEFS], d->Var))
        each_ref(d, [&](IOListRef* x) { each_ref(e, [&](IOListRef* y) { PairDepVectors(x, y, 0); }); });
    });
    each_header(f[IO_ARRAY_DEFS], [&](IOHeader* d) {
      if (IOHeader* u = header_of(s[IO_ARRAY_USES], d->Var))
        each_ref(d, [&](IOListRef* x) { each_ref(u, [&](IOListRef* y) { PairDepVectors(x, y, 0); }); });
    });
    each_header(s[IO_ARRAY_DEFS], [&](IOHeader* d) {
      if (IOHeader* u = header_of(f[IO_ARRAY_USES], d->Var))
        each_ref(d, [&](IOListRef* dr) { each_ref(u, [&](IOListRef* ur) { PairDepVectors(ur, dr, 0); }); });
    });
    // EQUIVALENCE storage of arrays: the same pairs over the groups.
    each_header(f[IO_SCALAR_DEFS], [&](IOHeader* d) {
      if (!storage_header(d)) return;
      for (int k : {IO_SCALAR_DEFS, IO_SCALAR_USES})
        if (IOHeader* e = header_of(s[k], d->Var))
          each_ref(d, [&](IOListRef* x) { each_ref(e, [&](IOListRef* y) { PairDepVectors(x, y, 0); }); });
    });
    each_header(s[IO_SCALAR_DEFS], [&](IOHeader* d) {
      if (!storage_header(d)) return;
      if (IOHeader* u = header_of(f[IO_SCALAR_USES], d->Var))
        each_ref(d, [&](IOListRef* dr) { each_ref(u, [&](IOListRef* ur) { PairDepVectors(ur, dr, 0); }); });
    });
  }
  finish(len);
  if (trace_t()) {
    listing_printf("*** START OF FUSION DEPENDENCES for Hdr1=B.%04X and Hdr2=B.%04X ***\n", (unsigned)a1[0]->Hdr,
                   (unsigned)a2[0]->Hdr);
    trace_list(len);
    listing_printf("*** END OF FUSION DEPENDENCES ***\n");
  }
  return g_buf;
}

namespace {

int32_t g_outer_level = 0;

int PairHasLoopIndependentDep(const IOListRef* x, const IOListRef* y) {
  SA_TABLE* tx = GetArrayCoeffs(text_of(x));
  SA_TABLE* ty = GetArrayCoeffs(text_of(y));
  if (!nest_table(tx) || !nest_table(ty)) return 1;
  if (var_of(x) != var_of(y)) {
    int32_t word = 0;
    SA_TABLE *ox = nullptr, *oy = nullptr;
    if (!DDEquiv(var_of(x), tx, var_of(y), ty, &word, &ox, &oy)) return 0;
    tx = ox;
    ty = oy;
  }
  int32_t L = g_outer_level;
  if (L == 0 || !tx || !ty || tx->Dims != ty->Dims) return 1;
  DepVectorElem in[2] = {DV_STAR, DV_END};
  DDBox(tx, ty, L, L - 1, L - 1, in, 0, 0);
  for (const DepVectorElem* v = DDBoxResultList; v[0] != DV_END; ++v)
    if (DepElemAdmitsEqual(v[0])) return 1;
  return 0;
}

}  // namespace

bool IOStorageHeader(const IOHeader* h) { return storage_header(h); }

bool IOStorageMember(uint32_t var) {
  if (!equivalence_group(var) || hilDict(var)->DictRank < 1) return false;
  HilVariable* v = hilVar(var);
  return v->CLASS != CLASS_DUMMY_ARG && !(v->Flags & (HV_IsTarget | HV_IsVolatile | HV_IsAddress));
}

bool IOStorageUnlisted(LINKED_LIST* const* lists) {
  for (int k : {IO_ARRAY_DEFS, IO_ARRAY_USES}) {
    LINKED_LIST* l = lists[k];
    for (LINKED_LIST_NODE* p = l ? LnkListFirst(l) : nullptr; p; p = LnkListNext(l, p)) {
      auto* h = reinterpret_cast<IOHeader*>(p);
      if (!equivalence_group(h->Var)) continue;
      for (LINKED_LIST_NODE* r = LnkListFirst(h->Refs); r; r = LnkListNext(h->Refs, r))
        if (!DDSsa.RefKind || !(DDSsa.RefKind(reinterpret_cast<IOListRef*>(r)->Ref) & DDR_HAS_ALIAS)) return true;
    }
  }
  return false;
}

int FindFusionPreventingDep(TREE* tree, int32_t len, LST_NODE** a1, LST_NODE** a2) {
  g_outer_level = a1[0]->Lvl;
  same_levels(len, a1, a2);
  LINKED_LIST** f = nest_lists(tree, a1[0]);
  LINKED_LIST** s = nest_lists(tree, a2[0]);
  bool dep = false;
  each_header(f[IO_SCALAR_DEFS], [&](IOHeader* h) {
    if (storage_header(h) && !scalar_partner(h, s)) return;
    if (header_of(s[IO_SCALAR_DEFS], h->Var) || header_of(s[IO_SCALAR_USES], h->Var)) dep = true;
  });
  each_header(s[IO_SCALAR_DEFS], [&](IOHeader* h) {
    if (storage_header(h) && !scalar_partner(h, f)) return;
    if (header_of(f[IO_SCALAR_USES], h->Var)) dep = true;
  });
  if (dep) return 1;
  auto pairs = [&](IOHeader* a, IOHeader* b) {
    each_ref(a, [&](IOListRef* x) {
      each_ref(b, [&](IOListRef* y) {
        if (!dep && PairHasLoopIndependentDep(x, y)) dep = true;
      });
    });
  };
  each_header(f[IO_ARRAY_DEFS], [&](IOHeader* d) {
    if (IOHeader* e = header_of(s[IO_ARRAY_DEFS], d->Var)) pairs(d, e);
  });
  each_header(f[IO_ARRAY_DEFS], [&](IOHeader* d) {
    if (IOHeader* u = header_of(s[IO_ARRAY_USES], d->Var)) pairs(d, u);
  });
  each_header(s[IO_ARRAY_DEFS], [&](IOHeader* d) {
    if (IOHeader* u = header_of(f[IO_ARRAY_USES], d->Var)) pairs(u, d);
  });
  // EQUIVALENCE storage of arrays: the same pairs over the groups.
  each_header(f[IO_SCALAR_DEFS], [&](IOHeader* d) {
    if (!storage_header(d)) return;
    for (int k : {IO_SCALAR_DEFS, IO_SCALAR_USES})
      if (IOHeader* e = header_of(s[k], d->Var)) pairs(d, e);
  });
  each_header(s[IO_SCALAR_DEFS], [&](IOHeader* d) {
    if (!storage_header(d)) return;
    if (IOHeader* u = header_of(f[IO_SCALAR_USES], d->Var)) pairs(u, d);
  });
  return dep ? 1 : 0;
}
