// Transformation steps and the unimodular algebra: constructors, copies,
// composition, matrices, and the mappings of dependence vectors, loop sets
// and iteration counts through a step or a sequence.
#include "opt/trans/trstep.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "opt/trans/trlst.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Zeroed n by n matrix in row-major order, element (row, column) at m[row * n + column]. Callers
// rely on the zeroes and write just the entries that differ. For n = 0 the request is still one
// int.
int32_t* new_matrix(int32_t n) {
  return static_cast<int32_t*>(QRL_CALLOC((uint32_t)(n * n * 4 > 0 ? n * n * 4 : 4), LT_ASTI_T, "int"));
}

bool is_distance(DepVectorElem e) { return DepElemIsDistance(e); }

}  // namespace

// The caller owns the result. Only the diagonal is written, the other entries being zero from
// new_matrix.
int32_t* allocIdentityMatrix(int32_t n) {
  int32_t* m = new_matrix(n);
  if (!m) {
    TR_INTERNAL("allocIdentityMatrix: unable to allocate storage\n");
    return nullptr;
  }
  for (int32_t i = 0; i < n; ++i) m[i * n + i] = 1;
  return m;
}

// A fresh single step with Next null and no matrices. It starts with equal loop counts before and
// after, so a constructor of a step that adds or removes loops must set NewNumLoops itself.
Transformation* NewTransformation(int16_t tag, int32_t n) {
  auto* t = static_cast<Transformation*>(QRL_CALLOC(sizeof(Transformation), LT_ASTI_T, "Transformation"));
  t->Tag = tag;
  t->OldNumLoops = t->NewNumLoops = n;
  // PermutationMap[old position] = new position. Starting from the identity map lets a caller
  // write only the loops that move.
  for (int32_t i = 0; i < 128; ++i) t->PermutationMap[i] = (uint8_t)i;
  return t;
}

Transformation* NewIdentityTransformation(int32_t n) { return NewTransformation(TR_IDENTITY, n); }

Transformation* NewReversalTransformation(int32_t n, int32_t k) {
  Transformation* t = NewTransformation(TR_REVERSE_PERMUTE, n);
  // A loop number out of range sets no mask entry, which leaves a step that changes nothing.
  if (k >= 0 && k < TR_MAX_STEP_LOOPS) ReverseMask(t, k) = 1;
  return t;
}

// Moves loop k to position k - s, outwards for positive s, and closes the gap by moving the loops
// in between one place. With n = 4, k = 3, s = 2 the map becomes 3 to 1, 1 to 2 and 2 to 3, so the
// new order is 0, 3, 1, 2.
Transformation* NewLoopShiftTransformation(int32_t n, int32_t k, int32_t s) {
  Transformation* t = NewTransformation(TR_REVERSE_PERMUTE, n);
  // A target outside the nest yields the identity permutation, not a null pointer.
  if (k - s < 0 || k - s >= n) return t;
  t->PermutationMap[k] = (uint8_t)(k - s);
  if (s >= 0)
    for (int32_t i = k - s; i < k; ++i) t->PermutationMap[i] = (uint8_t)(i + 1);
  else
    for (int32_t i = k + 1; i <= k - s; ++i) t->PermutationMap[i] = (uint8_t)(i - 1);
  return t;
}

// Adds f times loop j to loop k: row k of the matrix gets f in column j, so element k of a
// dependence vector becomes v[k] + f * v[j]. With k = 1, j = 0, f = 1 the distances (1, -1) become
// (1, 0). j must differ from k, or the 1 on the diagonal is overwritten.
Transformation* NewSkewTransformation(int32_t n, int32_t k, int32_t j, int32_t f) {
  Transformation* t = NewTransformation(TR_UNIMODULAR, n);
  t->Matrix = allocIdentityMatrix(n);
  t->Matrix[k * n + j] = f;
  // ComputeNewloopSet reads the inverse, so a unimodular step needs both matrices.
  t->InvMatrix = invertMatrix(n, t->Matrix);
  return t;
}

Transformation* NewParallelTransformation(int32_t n) { return NewTransformation(TR_PARALLEL, n); }

// Blocks the loops first to last, both included, which adds one loop for each: n = 3 with loops 1
// to 2 gives 5 loops.
Transformation* NewBlockingTransformation(int32_t n, int32_t first, int32_t last, const int32_t* sizes) {
  Transformation* t = NewTransformation(TR_BLOCKING, n);
  FirstBlocked(t) = first;
  LastBlocked(t) = last;
  // sizes counts from the first blocked loop, while the step stores a size under the loop's own
  // number, read back as Data[i + 2]. Without sizes each stored size is 1.
  for (int32_t i = first; i <= last && i + 2 < 32; ++i) BlockSize(t, i) = sizes ? sizes[i - first] : 1;
  t->NewNumLoops = n + (last - first + 1);
  return t;
}

// The steps that a single integer matrix can express, and which can therefore be merged into one.
// A null step is not among them.
bool IsUnimodularClass(const Transformation* t) {
  return t && (t->Tag == TR_IDENTITY || t->Tag == TR_REVERSE_PERMUTE || t->Tag == TR_UNIMODULAR);
}

namespace {

// Copies one step with its own matrices, so that source and copy can be freed independently. Next
// stays null; CopyTransformation links the copies.
Transformation* copy_step(const Transformation* s) {
  Transformation* d = NewTransformation(s->Tag, s->OldNumLoops);
  int32_t n = s->OldNumLoops;
  d->NewNumLoops = s->NewNumLoops;
  memcpy(d->Data, s->Data, sizeof d->Data);
  memcpy(d->PermutationMap, s->PermutationMap, sizeof d->PermutationMap);
  d->NumCoalesceNests = s->NumCoalesceNests;
  if (s->Tag == TR_UNIMODULAR) {
    d->Matrix = new_matrix(n);
    d->InvMatrix = new_matrix(n);
    if (s->Matrix) CopyMatrix(n, s->Matrix, d->Matrix);
    if (s->InvMatrix) CopyMatrix(n, s->InvMatrix, d->InvMatrix);
  }
  return d;
}

}  // namespace

// With all = 0 just the first step is copied and the rest of the sequence is dropped from the
// copy.
Transformation* CopyTransformation(const Transformation* t, int all) {
  if (!t) return nullptr;
  Transformation* head = copy_step(t);
  Transformation* tail = head;
  if (all)
    for (const Transformation* s = t->Next; s; s = s->Next) tail = tail->Next = copy_step(s);
  return head;
}

// Overwrites d in place and leaves d->Next as it was, so a step can be replaced inside a sequence.
// Unlike copy_step it requires a unimodular source to have both matrices.
void CopyUnimodularClassTransformation(int32_t n, const Transformation* s, Transformation* d) {
  if (s == d) return;
  if (!IsUnimodularClass(s)) {
    TR_INTERNAL("CopyUnimodularClassTransformation: bad value of T->TransformationTag ???");
    return;
  }
  d->Tag = s->Tag;
  d->OldNumLoops = s->OldNumLoops;
  d->NewNumLoops = s->NewNumLoops;
  memcpy(d->Data, s->Data, sizeof d->Data);
  memcpy(d->PermutationMap, s->PermutationMap, sizeof d->PermutationMap);
  if (s->Tag == TR_UNIMODULAR) {
    d->Matrix = new_matrix(n);
    d->InvMatrix = new_matrix(n);
    CopyMatrix(n, s->Matrix, d->Matrix);
    CopyMatrix(n, s->InvMatrix, d->InvMatrix);
  } else {
    d->Matrix = d->InvMatrix = nullptr;
  }
}

// Puts the effect of t1 followed by t2 into d, which may be t1 or t2 itself. Both must be single
// steps over the same loops. Two reverse-permute steps stay one; any other mix of non-identity
// steps is multiplied out as matrices.
void ComposeUnimodularClassTransformations(const Transformation* t1, const Transformation* t2, Transformation* d) {
  if (!IsUnimodularClass(t1) || !IsUnimodularClass(t2) || t1->Next || t2->Next) {
    TR_INTERNAL("ComposeUnimodularClassTransformations: T2 or T1 has a bad value ???");
    return;
  }
  int32_t n = t1->OldNumLoops;
  if (t1->Tag == TR_IDENTITY) {
    Transformation tmp = *t2;
    CopyUnimodularClassTransformation(n, &tmp, d);
    d->Next = nullptr;
    return;
  }
  if (t2->Tag == TR_IDENTITY) {
    if (t1 != d) CopyUnimodularClassTransformation(n, t1, d);
    return;
  }
  if (t1->Tag == TR_REVERSE_PERMUTE && t2->Tag == TR_REVERSE_PERMUTE) {
    uint8_t map[128];
    int32_t mask[32];
    for (int32_t i = 0; i < n; ++i) {
      // Built in locals because d may be t1 or t2. t1 moves loop i to a position, and t2's map and
      // mask are read at that position: 0 to 1 followed by 1 to 2 gives 0 to 2. Two reversals of
      // the same loop cancel, hence the exclusive or.
      map[i] = t2->PermutationMap[t1->PermutationMap[i]];
      mask[i] = (t1->Data[i] != 0) ^ (t2->Data[t1->PermutationMap[i]] != 0);
    }
    d->Tag = TR_REVERSE_PERMUTE;
    for (int32_t i = 0; i < n; ++i) {
      d->PermutationMap[i] = map[i];
      d->Data[i] = mask[i];
    }
    d->Matrix = d->InvMatrix = nullptr;
  } else {
    int32_t* m1 = t1->Tag == TR_UNIMODULAR ? t1->Matrix : ComputeUnimodularMatrix(t1);
    int32_t* m2 = t2->Tag == TR_UNIMODULAR ? t2->Matrix : ComputeUnimodularMatrix(t2);
    int32_t* p = new_matrix(n);
    // Dependence vectors are columns multiplied from the left, so the step applied first, t1,
    // stands on the right of the product.
    MultiplyMatrices(n, m2, m1, p);
    d->Tag = TR_UNIMODULAR;
    // d may have held a reverse-permute step, so its mask and map are reset to neutral values.
    memset(d->Data, 0, sizeof d->Data);
    for (int32_t i = 0; i < 128; ++i) d->PermutationMap[i] = (uint8_t)i;
    d->Matrix = p;
    d->InvMatrix = invertMatrix(n, p);
  }
  d->OldNumLoops = d->NewNumLoops = n;
}

Transformation* LastStep(Transformation* t) {
  while (t && t->Next) t = t->Next;
  return t;
}

// Adds a copy of s at the end of t and returns the head of the sequence; the caller keeps s. If
// the last step is of the unimodular class too, s is folded into it, so repeated small moves do
// not lengthen the sequence. s must be a single step. When the loop counts do not fit, t comes
// back unchanged.
Transformation* AppendUnimodularClassTransformation(const Transformation* s, Transformation* t) {
  if (!IsUnimodularClass(s)) {
    TR_INTERNAL("Expect T2 to be a unimodular-class transformation ???");
    return t;
  }
  if (!t) return CopyTransformation(s, 0);
  Transformation* last = LastStep(t);
  if (last->NewNumLoops != s->OldNumLoops) {
    TR_INTERNAL("AppendUnimodularClassTransformation: T1 and T2 are incompatible ???");
    return t;
  }
  if (IsUnimodularClass(last)) {
    Transformation* keep = last->Next;
    ComposeUnimodularClassTransformations(last, s, last);
    last->Next = keep;
  } else {
    last->Next = CopyTransformation(s, 0);
  }
  return t;
}

// Links step itself and not a copy, so step becomes part of the sequence and goes when the
// sequence is freed.
Transformation* AppendTransformation(Transformation* t, Transformation* step) {
  if (!t) return step;
  LastStep(t)->Next = step;
  return t;
}

// Frees the step and all that follow it. The tag decides whether matrices are freed, so it has to
// agree with what the step holds.
void FreeTransformation(Transformation* t) {
  while (t) {
    Transformation* n = t->Next;
    if (t->Tag == TR_UNIMODULAR) {
      QRL_FREE(t->Matrix);
      QRL_FREE(t->InvMatrix);
    }
    QRL_FREE(t);
    t = n;
  }
}

namespace {

// Tells whether the step leaves loops and order as they are. Parallel, blocking and coalescing
// steps do not count as identity, even a parallel step with no loop marked.
bool step_is_identity(const Transformation* t) {
  int32_t n = t->OldNumLoops;
  switch (t->Tag) {
    case TR_IDENTITY: return true;
    case TR_REVERSE_PERMUTE:
      for (int32_t i = 0; i < n; ++i)
        if (t->Data[i] || t->PermutationMap[i] != i) return false;
      return true;
    case TR_UNIMODULAR: return t->Matrix && IsIdentityMatrix(n, t->Matrix);
    default: return false;
  }
}

}  // namespace

void RemoveIdentitySteps(Transformation** t) {
  // p points at the link that leads to the current step, so removing the first step works like
  // removing a later one. *t becomes null when all steps are identities.
  Transformation** p = t;
  while (*p) {
    if (step_is_identity(*p)) {
      Transformation* s = *p;
      *p = s->Next;
      // FreeTransformation follows Next, so the step must be cut loose first or the rest of the
      // sequence would be freed with it.
      s->Next = nullptr;
      FreeTransformation(s);
    } else {
      p = &(*p)->Next;
    }
  }
}

bool IsIdentityTransformation(const Transformation* t) {
  if (!t) return true;
  // Two or more steps do not count as the identity, even if each is one; RemoveIdentitySteps
  // reduces such a sequence first.
  if (t->Next) return false;
  return step_is_identity(t);
}

// Compares step by step, tags included, so an identity step differs from a reverse-permute step
// that moves nothing. Mask entries count as equal when both are zero or both nonzero. Two null
// sequences are equal.
bool TransformationsEqual(const Transformation* a, const Transformation* b) {
  for (; a && b; a = a->Next, b = b->Next) {
    if (a->Tag != b->Tag || a->OldNumLoops != b->OldNumLoops || a->NewNumLoops != b->NewNumLoops) return false;
    int32_t n = a->OldNumLoops;
    switch (a->Tag) {
      case TR_REVERSE_PERMUTE:
        for (int32_t i = 0; i < n; ++i)
          if ((a->Data[i] != 0) != (b->Data[i] != 0) || a->PermutationMap[i] != b->PermutationMap[i]) return false;
        break;
      case TR_UNIMODULAR:
        // The inverse is not compared because the matrix determines it.
        if (memcmp(a->Matrix, b->Matrix, sizeof(int32_t) * (size_t)(n * n)) != 0) return false;
        break;
      case TR_BLOCKING:
        if (a->Data[0] != b->Data[0] || a->Data[1] != b->Data[1]) return false;
        break;
      case TR_PARALLEL:
        for (int32_t i = 0; i < n; ++i)
          if ((a->Data[i] != 0) != (b->Data[i] != 0)) return false;
        break;
      case TR_COALESCE:
        if (a->NumCoalesceNests != b->NumCoalesceNests) return false;
        for (int32_t k = 0; k < 2 * a->NumCoalesceNests; ++k)
          if (a->Data[k] != b->Data[k]) return false;
        break;
      default: break;
    }
  }
  // Both sequences must end together; a sequence that is a prefix of the other is not equal to it.
  return !a && !b;
}

// Inverts the single step t into a new step that the caller owns. t->Next is not followed.
Transformation* InvertUnimodularClassTransformation(const Transformation* t) {
  if (!IsUnimodularClass(t)) {
    TR_INTERNAL("Expected T to be a unimodular class transformation ???");
    return nullptr;
  }
  int32_t n = t->OldNumLoops;
  Transformation* r = NewTransformation(t->Tag, n);
  if (t->Tag == TR_REVERSE_PERMUTE) {
    for (int32_t i = 0; i < n; ++i) {
      // The loop now at position PermutationMap[i] goes back to i, and the reversal is recorded at
      // the position where the inverse finds that loop. If loop 0 went to 2 reversed, the inverse
      // sends 2 to 0 and reverses 2.
      r->PermutationMap[t->PermutationMap[i]] = (uint8_t)i;
      r->Data[t->PermutationMap[i]] = t->Data[i];
    }
  } else if (t->Tag == TR_UNIMODULAR) {
    r->Matrix = invertMatrix(n, t->Matrix);
    r->InvMatrix = new_matrix(n);
    CopyMatrix(n, t->Matrix, r->InvMatrix);
  }
  return r;
}

// Returns a new matrix even for a unimodular step, so the caller may keep or change it.
int32_t* ComputeUnimodularMatrix(const Transformation* t) {
  int32_t n = t->OldNumLoops;
  int32_t* m = new_matrix(n);
  switch (t->Tag) {
    case TR_IDENTITY:
      for (int32_t i = 0; i < n; ++i) m[i * n + i] = 1;
      break;
    case TR_REVERSE_PERMUTE:
      // The row is the new position and the column the old loop. Swapping two loops with loop 0
      // reversed gives the rows (0, 1) and (-1, 0), which turns the vector (a, b) into (b, -a).
      for (int32_t i = 0; i < n; ++i) m[t->PermutationMap[i] * n + i] = t->Data[i] ? -1 : 1;
      break;
    case TR_UNIMODULAR: CopyMatrix(n, t->Matrix, m); break;
    default:
      TR_INTERNAL("Expected T to be a unimodular-class transformation ???");
      TR_INTERNAL("ComputeUnimodularMatrix: unknown transformation type\n");
      break;
  }
  return m;
}

// Returns a new sequence, t1 and then t2, and leaves both inputs untouched. A null input stands
// for no steps.
Transformation* ComposeTransformations(const Transformation* t1, const Transformation* t2) {
  if (!t1) return CopyTransformation(t2, 1);
  if (!t2) return CopyTransformation(t1, 1);
  const Transformation* last = t1;
  while (last->Next) last = last->Next;
  if (last->NewNumLoops != t2->OldNumLoops) TR_INTERNAL("ComposeTransformations: T1 and T2 are incompatible ???");
  if (!t1->Next && t1->Tag == TR_IDENTITY) return CopyTransformation(t2, 1);
  if (!t2->Next && t2->Tag == TR_IDENTITY) return CopyTransformation(t1, 1);
  // A lone identity has returned above, so a leading identity here has a successor and t1 and t2
  // stay non-null.
  if (t1->Tag == TR_IDENTITY) t1 = t1->Next;
  if (t2->Tag == TR_IDENTITY) t2 = t2->Next;
  if (!t1->Next && !t2->Next && IsUnimodularClass(t1) && IsUnimodularClass(t2)) {
    Transformation* d = CopyTransformation(t1, 0);
    // d is both the first operand and the target, which the composition permits. Copying one step
    // left its Next null, as required there.
    ComposeUnimodularClassTransformations(d, t2, d);
    return d;
  }
  Transformation* r = CopyTransformation(t1, 1);
  LastStep(r)->Next = CopyTransformation(t2, 1);
  return r;
}

// Integer matrices.

int64_t matrixDeterminant(const int32_t* m, int32_t n) {
  auto M = [&](int32_t i, int32_t j) -> int64_t { return m[i * n + j]; };
  // The empty matrix has determinant 1.
  if (n <= 0) return 1;
  if (n == 1) return M(0, 0);
  if (n == 2) return M(0, 0) * M(1, 1) - M(0, 1) * M(1, 0);
  if (n == 3)
    return (M(0, 0) * M(1, 1) - M(0, 1) * M(1, 0)) * M(2, 2) - M(0, 2) * (M(1, 1) * M(2, 0) - M(1, 0) * M(2, 1)) -
           M(1, 2) * (M(0, 0) * M(2, 1) - M(0, 1) * M(2, 0));
  // Expansion along row 0: for each nonzero entry the minor without row 0 and column i, with
  // alternating sign. The cost grows factorially with n, and skipping zeroes keeps it low for the
  // sparse matrices of skews and permutations.
  int64_t det = 0;
  std::vector<int32_t> minor((size_t)((n - 1) * (n - 1)));
  for (int32_t i = 0; i < n; ++i) {
    if (M(0, i) == 0) continue;
    size_t k = 0;
    for (int32_t r = 1; r < n; ++r)
      for (int32_t c = 0; c < n; ++c)
        if (c != i) minor[k++] = m[r * n + c];
    int64_t sub = matrixDeterminant(minor.data(), n - 1);
    det += (i % 2 ? -1 : 1) * M(0, i) * sub;
  }
  return det;
}

// Inverse of an integer matrix whose determinant must be 1 or -1. The inverse is then the
// transposed matrix of cofactors, negated for -1, and needs no division. The determinant is not
// checked: a value other than these gives a result that is not the inverse.
int32_t* invertMatrix(int32_t n, const int32_t* m) {
  int32_t* r = new_matrix(n);
  if (n == 1) {
    // 1 and -1 are their own inverses.
    r[0] = m[0];
    return r;
  }
  if (n == 2) {
    // Any determinant but 1 is taken as -1. The swap (0, 1), (1, 0) has determinant -1 and comes
    // back as itself.
    int64_t d = (int64_t)m[3] * m[0] - (int64_t)m[1] * m[2];
    if (d == 1) {
      r[0] = m[3]; r[1] = -m[1]; r[2] = -m[2]; r[3] = m[0];
    } else {
      r[0] = -m[3]; r[1] = m[1]; r[2] = m[2]; r[3] = -m[0];
    }
    return r;
  }
  std::vector<int32_t> minor((size_t)((n - 1) * (n - 1)));
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      size_t k = 0;
      for (int32_t a = 0; a < n; ++a) {
        if (a == i) continue;
        for (int32_t b = 0; b < n; ++b)
          if (b != j) minor[k++] = m[a * n + b];
      }
      int64_t c = matrixDeterminant(minor.data(), n - 1);
      // The cofactor of row i and column j goes to row j and column i, which does the
      // transposition in the same pass.
      r[j * n + i] = (int32_t)(((i + j) % 2 ? -1 : 1) * c);
    }
  int64_t det = 0;
  // Column 0 of r holds the cofactors of row 0 of m, so this sum is the determinant without a
  // further expansion. It must be taken before the signs are changed.
  for (int32_t i = 0; i < n; ++i) det += (int64_t)m[i] * r[i * n];
  if (det == -1)
    for (int32_t i = 0; i < n * n; ++i) r[i] = -r[i];
  return r;
}

// r = p * q. The product is gathered in a separate buffer, so r may be p or q. Sums are formed in
// 64 bits and then stored as 32.
void MultiplyMatrices(int32_t n, const int32_t* p, const int32_t* q, int32_t* r) {
  std::vector<int32_t> out((size_t)(n * n), 0);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      int64_t s = 0;
      for (int32_t k = 0; k < n; ++k) s += (int64_t)p[i * n + k] * q[k * n + j];
      out[(size_t)(i * n + j)] = (int32_t)s;
    }
  memcpy(r, out.data(), sizeof(int32_t) * (size_t)(n * n));
}

bool IsIdentityMatrix(int32_t n, const int32_t* m) {
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j)
      if (m[i * n + j] != (i == j ? 1 : 0)) return false;
  return true;
}

void CopyMatrix(int32_t n, const int32_t* m, int32_t* d) { memcpy(d, m, sizeof(int32_t) * (size_t)(n * n)); }

// Treats v as a row vector, v * m, unlike ApplyUnimodularMatrixToDepVector, which computes m * v.
// With the rows (1, 0) and (2, 1), v = (3, 4) becomes (11, 4).
void MultiplyIntVectorByMatrix(int32_t n, const int32_t* m, int32_t* v) {
  std::vector<int64_t> out((size_t)n, 0);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) out[(size_t)i] += (int64_t)v[j] * m[j * n + i];
  for (int32_t i = 0; i < n; ++i) v[i] = (int32_t)out[(size_t)i];
}

void MultiplyRealVectorByMatrix(int32_t n, const int32_t* m, double* v) {
  // The old v is read until the last sum is made, so results go to a buffer first.
  std::vector<double> out((size_t)n, 0.0);
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) out[(size_t)i] += v[j] * m[j * n + i];
  for (int32_t i = 0; i < n; ++i) v[i] = out[(size_t)i];
}

// One element of the transformed vector: the product of a matrix row with v. If the elements used
// are all distances, the result is exact; otherwise a lower and an upper bound are added up and
// turned into a direction. Row (1, 1) on ('<', -1) gives bounds 0 and infinity, hence '<='.
DepVectorElem ApplyUnimodularRowTransformation(int32_t n, const DepVectorElem* v, const int32_t* row) {
  bool all_dist = true;
  for (int32_t k = 0; k < n; ++k)
    if (row[k] && !is_distance(v[k])) all_dist = false;
  if (all_dist) {
    int64_t s = 0;
    for (int32_t k = 0; k < n; ++k) s += (int64_t)row[k] * v[k];
    // A distance too large for an element is reduced to its direction.
    if (s > DV_MAX_DIST) return DV_LT;
    if (s < -DV_MAX_DIST) return DV_GT;
    return (DepVectorElem)s;
  }
  // These two values act as infinity. A bound that reaches one of them stays there, whatever is
  // added later.
  constexpr int64_t NINF = -125, PINF = 125;
  int64_t lo = 0, hi = 0;
  auto clamp = [&](int64_t x) { return x <= NINF ? NINF : x >= PINF ? PINF : x; };
  for (int32_t k = 0; k < n; ++k) {
    int64_t c = row[k];
    DepVectorElem e = v[k];
    if (!c || e == 0) continue;
    if (is_distance(e)) {
      if (lo != NINF && lo != PINF) lo = clamp(lo + c * e);
      if (hi != NINF && hi != PINF) hi = clamp(hi + c * e);
    } else if (e == DV_LT || e == DV_LE) {
      // '<' means a distance of at least 1, so for c > 0 the term is at least c with no upper
      // limit, and for c < 0 at most c with no lower limit. '<=' includes 0 and so leaves the
      // finite bound alone.
      if (c > 0) {
        if (lo != NINF && lo != PINF && e == DV_LT) lo = clamp(lo + c);
        hi = PINF;
      } else {
        lo = NINF;
        if (hi != NINF && hi != PINF && e == DV_LT) hi = clamp(hi + c);
      }
    } else if (e == DV_GT || e == DV_GE) {
      // The mirror case: the distance is at most -1, or at most 0 for '>='.
      if (c > 0) {
        lo = NINF;
        if (hi != NINF && hi != PINF && e == DV_GT) hi = clamp(hi - c);
      } else {
        if (lo != NINF && lo != PINF && e == DV_GT) lo = clamp(lo - c);
        hi = PINF;
      }
    } else {
      // '<>' and '*' are unbounded on both sides; that '<>' excludes 0 cannot be expressed in the
      // bounds and is lost.
      lo = NINF;
      hi = PINF;
    }
  }
  if (lo > hi) TR_INTERNAL("ApplyUnimodularRowTransformation: lowerbound > upperbound ???");
  // Positive distances are '<', so a lower bound of 0 gives '<=' and a higher one '<'; the upper
  // bound is read the same way for '>=' and '>'.
  if (lo == 0) return DV_LE;
  if (lo > 0) return DV_LT;
  if (hi == 0) return DV_GE;
  if (hi < 0) return DV_GT;
  return DV_STAR;
}

void ApplyUnimodularMatrixToDepVector(int32_t n, const DepVectorElem* v, const int32_t* m, DepVectorElem* out) {
  // All rows must read the original vector, so the result is collected apart and out may be v. The
  // copy counts n bytes, which relies on an element being one byte.
  DepVectorElem tmp[DV_MAX_LEN];
  for (int32_t i = 0; i < n; ++i) tmp[i] = ApplyUnimodularRowTransformation(n, v, m + i * n);
  memcpy(out, tmp, (size_t)n);
}

// Coalescing of dependence elements: the classes and the combining table.
namespace {
// Classes: '<' 0, '>' 1, '=' 2, '<=' 3, '>=' 4, '<>' 5, '*' 6.
const DepVectorElem kClassElem[7] = {DV_LT, DV_GT, DV_EQ, DV_LE, DV_GE, DV_NE, DV_STAR};
// The row is the class of the outer loops so far, the column that of the next inner loop, both in
// the order of kClassElem. An outer direction that excludes '=' decides alone; after '=' the inner
// one decides. '<=' followed by '>' is '<>', since the result is positive through the outer loop
// or negative through the inner one.
const uint8_t kCombine[7][7] = {
    // next:  <  >  =  <= >= <> *
    {0, 0, 0, 0, 0, 0, 0},  // <
    {1, 1, 1, 1, 1, 1, 1},  // >
    {0, 1, 2, 3, 4, 5, 6},  // =
    {0, 5, 3, 3, 6, 5, 6},  // <=
    {5, 1, 4, 6, 4, 5, 6},  // >=
    {5, 5, 5, 5, 5, 5, 5},  // <>
    {6, 6, 6, 6, 6, 6, 6},  // *
};
}  // namespace

int CoalesceClass(DepVectorElem e) {
  // The size of a distance has no meaning once loops are merged, so only its sign is kept; 0 is
  // matched as '='.
  if (is_distance(e) && e != 0) e = e > 0 ? DV_LT : DV_GT;
  for (int c = 0; c < 7; ++c)
    if (kClassElem[c] == e) return c;
  TR_INTERNAL("Unexpected dependence vector elem ???");
  // An element that is not recognised counts as '*', which admits all directions.
  return 6;
}

// Example: '=' followed by the distance 3 gives '<'.
DepVectorElem CoalesceCombine(DepVectorElem so_far, DepVectorElem next) {
  return kClassElem[kCombine[CoalesceClass(so_far)][CoalesceClass(next)]];
}

// Blocking is the one step that can turn a vector into several, so sequences with it need
// ComputeNewDepVectorList. Without follow just the first step is looked at.
bool IsSingleDepVectTransformation(const Transformation* t, int follow) {
  for (; t; t = follow ? t->Next : nullptr)
    if (t->Tag == TR_BLOCKING) return false;
  return true;
}

namespace {

// One step on one vector (not blocking); returns the new length.
int32_t map_vector_step(int32_t n, const DepVectorElem* v, const Transformation* t, DepVectorElem* out) {
  // ComputeNewDepVector passes the same array as v and out, so the step writes here first.
  DepVectorElem tmp[DV_MAX_LEN * 2];
  switch (t->Tag) {
    case TR_IDENTITY: memcpy(tmp, v, (size_t)n); break;
    case TR_REVERSE_PERMUTE:
      for (int32_t i = 0; i < n; ++i) tmp[t->PermutationMap[i]] = t->Data[i] ? DepElemNegate(v[i]) : v[i];
      break;
    case TR_UNIMODULAR: ApplyUnimodularMatrixToDepVector(n, v, t->Matrix, tmp); break;
    case TR_PARALLEL:
      // The iterations of a parallel loop have no order among them, so a dependence may run in
      // either direction.
      for (int32_t i = 0; i < n; ++i) tmp[i] = t->Data[i] ? DV_STAR : v[i];
      break;
    case TR_COALESCE: {
      // i walks the old loops and o the new ones. The (first, last) pairs must be in ascending
      // order and not overlap, because i does not go back. With one pair 1 to 2, the vector (1, 0,
      // -3, 2) becomes (1, '>', 2).
      int32_t o = 0, i = 0;
      for (int32_t k = 0; k < t->NumCoalesceNests; ++k) {
        int32_t f = t->Data[2 * k], l = t->Data[2 * k + 1];
        for (; i < f && i < n; ++i) tmp[o++] = v[i];
        DepVectorElem c = kClassElem[CoalesceClass(v[f])];
        for (int32_t j = f + 1; j <= l && j < n; ++j) c = CoalesceCombine(c, v[j]);
        tmp[o++] = c;
        i = l + 1;
      }
      for (; i < n; ++i) tmp[o++] = v[i];
      if (o != t->NewNumLoops) TR_INTERNAL("new_n=%d and T->NewNumLoops=%d are not the same ???", o, t->NewNumLoops);
      memcpy(out, tmp, (size_t)o);
      return o;
    }
    default:
      TR_INTERNAL("ComputeNewDepVector: bad value of T->TransformationTag ???");
      memcpy(tmp, v, (size_t)n);
      break;
  }
  memcpy(out, tmp, (size_t)n);
  return n;
}

}  // namespace

// Returns the length of the new vector, which coalescing makes shorter; out may be v. If there is
// a blocking step to apply, it reports an error and hands back v unchanged with length n.
int32_t ComputeNewDepVector(int32_t n, const DepVectorElem* v, const Transformation* t, int follow,
                            DepVectorElem* out) {
  if (!t) {
    memcpy(out, v, (size_t)n);
    return n;
  }
  if (n != t->OldNumLoops) TR_INTERNAL("ComputeNewDepVector: n=%d and T->OldNumLoops=%d ???", n, t->OldNumLoops);
  if (!IsSingleDepVectTransformation(t, follow)) {
    TR_INTERNAL("ComputeNewDepVector:  IsSingleDepVectTransformation(T) = FALSE ???");
    memcpy(out, v, (size_t)n);
    return n;
  }
  DepVectorElem cur[DV_MAX_LEN];
  memcpy(cur, v, (size_t)n);
  int32_t len = n;
  for (const Transformation* s = t; s; s = follow ? s->Next : nullptr) len = map_vector_step(len, cur, s, cur);
  memcpy(out, cur, (size_t)len);
  return len;
}

// The vectors of one blocking step applied to v, appended to out.
void BlockDepVector(int32_t n, const DepVectorElem* v, const Transformation* t, std::vector<DepVectorElem>& out) {
  // The b block loops take positions f to l, the loops inside the blocks f + b to l + b, and loops
  // after l move inwards by b. For n = 3 and blocked loops 1 to 2, b is 2 and N is 5.
  int32_t f = t->Data[0], l = t->Data[1], b = l - f + 1, N = n + b;
  std::vector<int32_t> varied;
  // '=' and '*' give the same element in both loops of a pair; any other element splits into two
  // cases and doubles the number of vectors.
  for (int32_t i = f; i <= l; ++i)
    if (v[i] != DV_EQ && v[i] != DV_STAR) varied.push_back(i);
  // Too many blocked distances for one vector per combination: one
  // vector with every direction in the blocked loops stands for them.
  if (varied.size() > 16) {
    std::vector<DepVectorElem> w((size_t)N, DV_STAR);
    for (int32_t i = 0; i < f; ++i) w[(size_t)i] = v[i];
    for (int32_t i = l + 1; i < n; ++i) w[(size_t)(i + b)] = v[i];
    out.insert(out.end(), w.begin(), w.end());
    return;
  }
  uint32_t combos = 1u << varied.size();
  for (uint32_t c = 0; c < combos; ++c) {
    std::vector<DepVectorElem> w((size_t)N, DV_EQ);
    for (int32_t i = 0; i < f; ++i) w[(size_t)i] = v[i];
    for (int32_t i = l + 1; i < n; ++i) w[(size_t)(i + b)] = v[i];
    for (int32_t i = f; i <= l; ++i)
      if (v[i] == DV_EQ || v[i] == DV_STAR) w[(size_t)i] = w[(size_t)(i + b)] = v[i];
    for (size_t j = 0; j < varied.size(); ++j) {
      int32_t i = varied[j];
      DepVectorElem e = v[i];
      // A set bit means that both ends lie in the same block: the block loop sees '=' and the
      // inner loop the full element. A clear bit means that the dependence crosses blocks, where
      // the inner loop can see any direction. The distance 5 yields ('<', '*') and ('=', 5).
      if (c & (1u << j)) {
        w[(size_t)i] = DV_EQ;
        w[(size_t)(i + b)] = e;
      } else {
        w[(size_t)(i + b)] = DV_STAR;
        // A distance of 1 crosses at most one block boundary, so it stays exact in the block loop.
        // A longer one may cross several, so just its direction is known.
        if (!is_distance(e) || e == 1 || e == -1) w[(size_t)i] = e;
        else w[(size_t)i] = e > 0 ? DV_LT : DV_GT;
      }
    }
    out.insert(out.end(), w.begin(), w.end());
  }
}

namespace {

// True if some element admits more than one of the three signs; such lists are expanded after each
// step.
bool has_fuzzy(const std::vector<DepVectorElem>& l) {
  for (DepVectorElem e : l)
    if (e == DV_LE || e == DV_GE || e == DV_NE || e == DV_STAR) return true;
  return false;
}

// Packs the vectors back to back and ends them with a full vector of DV_END. Readers stop at a
// vector whose first element is DV_END, so an empty list still needs this terminator.
DepVectorElem* to_list(const std::vector<DepVectorElem>& l, int32_t n) {
  auto* out = static_cast<DepVectorElem*>(QRL_ALLOC((uint32_t)(l.size() + (size_t)n + 1), LT_ASTI_T, "DepVectorElem"));
  if (!l.empty()) memcpy(out, l.data(), l.size());
  memset(out + l.size(), DV_END, (size_t)n);
  return out;
}

}  // namespace

// Maps a whole list through the steps and can handle blocking, where one vector becomes several. A
// null list counts as empty. out_count receives the new length of a vector, not the number of
// vectors; callers need it as the stride through the result.
DepVectorElem* ComputeNewDepVectorList(int32_t n, const DepVectorElem* list, const Transformation* t, int follow,
                                       int32_t* out_count) {
  int32_t count = list ? DepVectorListLength(list, n) : 0;
  std::vector<DepVectorElem> cur(list ? list : nullptr, list ? list + (size_t)count * n : nullptr);
  if (!t) {
    if (out_count) *out_count = n;
    return to_list(cur, n);
  }
  if (n != t->OldNumLoops) TR_INTERNAL("ComputeNewDepVectorList: n=%d and T->OldNumLoops=%d ???", n, t->OldNumLoops);
  int32_t len = n;
  for (const Transformation* s = t; s; s = follow ? s->Next : nullptr) {
    std::vector<DepVectorElem> next;
    int32_t N = s->NewNumLoops;
    if (s->Tag < 0 || s->Tag > TR_COALESCE) TR_INTERNAL("Bad value of TransformationTag ???");
    for (size_t p = 0; p + (size_t)len <= cur.size(); p += (size_t)len) {
      if (s->Tag == TR_BLOCKING) {
        BlockDepVector(len, cur.data() + p, s, next);
      } else {
        DepVectorElem w[DV_MAX_LEN * 2];
        int32_t m = map_vector_step(len, cur.data() + p, s, w);
        next.insert(next.end(), w, w + m);
      }
    }
    len = N;
    // Expansion happens after each step, so the next step starts from the expanded list.
    if (has_fuzzy(next)) {
      DepVectorElem* tmp = to_list(next, len);
      DepVectorElem* ex = ExpandDepVectorList(len, tmp);
      int32_t c = DepVectorListLength(ex, len);
      next.assign(ex, ex + (size_t)c * len);
    }
    cur.swap(next);
  }
  if (out_count) *out_count = len;
  return to_list(cur, len);
}

// A transformed vector that may be negative would let the later access run before the one it
// depends on, so one such vector rejects the transformation. An empty list is legal.
bool DepVectorsStayLegal(int32_t n, const DepVectorElem* list, const Transformation* t, int follow) {
  int32_t m = n;
  DepVectorElem* l = ComputeNewDepVectorList(n, list, t, follow, &m);
  for (const DepVectorElem* v = l; v[0] != DV_END; v += m)
    if (DepVectorMayBeNegative(m, v)) return false;
  return true;
}

namespace {
// Bit k of a loop set; loops from 32 on have none.
uint32_t bit(int32_t k) { return k >= 0 && k < 32 ? 1u << k : 0u; }
}  // namespace

// Maps a set of loops, one bit per loop, through the steps. Sets hold 16 loops: the result of each
// step is cut to the low 16 bits.
uint32_t ComputeNewloopSet(int32_t n, uint32_t set, const Transformation* t, int follow) {
  for (; t; t = follow ? t->Next : nullptr) {
    if (n != t->OldNumLoops) TR_INTERNAL("ComputeNewloopSet: n=%d and T->OldNumLoops=%d ???", n, t->OldNumLoops);
    uint32_t r = 0;
    switch (t->Tag) {
      case TR_IDENTITY:
      case TR_PARALLEL: r = set; break;
      case TR_REVERSE_PERMUTE:
        for (int32_t i = 0; i < n && i < 16; ++i)
          if (set & bit(i)) r |= bit(t->PermutationMap[i]);
        break;
      case TR_UNIMODULAR:
        // Row k of the inverse expresses old loop k by the new loops, so a use of loop k becomes a
        // use of each new loop with a nonzero entry. After adding loop 0 to loop 1 the inverse row
        // of loop 1 is (-1, 1), and the set {1} becomes {0, 1}.
        for (int32_t k = 0; k < n && k < 16; ++k)
          if (set & bit(k))
            for (int32_t j = 0; j < n; ++j)
              if (t->InvMatrix[k * n + j]) r |= bit(j);
        break;
      case TR_BLOCKING: {
        // A blocked loop ends up in the set twice, as block loop and as inner loop, while loops
        // after l are just moved by b. With f = l = 1 the set {1, 2} becomes {1, 2, 3}.
        int32_t f = t->Data[0], l = t->Data[1], b = l - f + 1;
        r = l + 1 >= 32 ? set : set & (bit(l + 1) - 1);
        for (int32_t j = f; j < n; ++j)
          if (set & bit(j)) r |= bit(j + b);
        break;
      }
      case TR_COALESCE: {
        // shift counts the loops merged away so far. A merged loop is in the new set only if all
        // its old loops were: merging 1 to 2 turns {1, 3} into {2}.
        int32_t shift = 0, k = 0;
        for (int32_t c = 0; c < t->NumCoalesceNests; ++c) {
          int32_t f = t->Data[2 * c], l = t->Data[2 * c + 1];
          for (; k < f; ++k)
            if (set & bit(k)) r |= bit(k - shift);
          bool all = true;
          for (int32_t j = f; j <= l; ++j)
            if (!(set & bit(j))) all = false;
          if (all) r |= bit(f - shift);
          shift += l - f;
          k = l + 1;
        }
        for (; k < n; ++k)
          if (set & bit(k)) r |= bit(k - shift);
        if (n - shift != t->NewNumLoops)
          TR_INTERNAL("n-TotalShift=%d and T->NewNumLoops=%d are not the same ???", n - shift, t->NewNumLoops);
        break;
      }
      default: TR_INTERNAL("ComputeNewloopSet: bad value of T->TransformationTag ???"); r = set;
    }
    set = r & 0xFFFFu;
    n = t->NewNumLoops;
  }
  return set;
}

// A new loop's count is estimated as the sum of the old counts weighted by the absolute entries of
// its row: row (1, 1) over counts 10 and 20 gives 30. The count is constant only if all counts
// that enter it are.
void UnimodularIterationCounts(int32_t n, const int32_t* m, double* ic, int32_t* ic_const) {
  std::vector<double> oi(ic, ic + n);
  std::vector<int32_t> oc(ic_const, ic_const + n);
  for (int32_t p = 0; p < n; ++p) {
    double s = 0.0;
    int32_t c = 1;
    for (int32_t q = 0; q < n; ++q) {
      int32_t e = m[p * n + q];
      if (!e) continue;
      s += std::abs(e) * oi[(size_t)q];
      c = c && oc[(size_t)q];
    }
    ic[p] = s;
    ic_const[p] = c;
  }
}

// Updates ic and ic_const in place. Blocking adds loops, so both arrays need room for the largest
// number of loops within the sequence, not just for n.
void ComputeNewIterationCounts(int32_t n, const Transformation* t, int follow, double* ic, int32_t* ic_const,
                               int32_t* out_count) {
  bool tr = TrTraceOn();
  if (tr) {
    listing_printf("ComputeNewIterationCounts: \n");
    listing_printf("    Input IC = ");
    for (int32_t i = 0; i < n; ++i) listing_printf(" %1f", ic[i]);
    listing_printf("\n");
    listing_printf("    Input IC_const = ");
    for (int32_t i = 0; i < n; ++i) listing_printf(" %d", ic_const[i]);
    listing_printf("\n");
    PrintTransformationSequence(t, 1);
  }
  if (t && n != t->OldNumLoops)
    TR_INTERNAL("ComputeNewIterationCounts: n=%d and T->OldNumLoops=%d ???", n, t->OldNumLoops);
  for (const Transformation* s = t; s; s = follow ? s->Next : nullptr) {
    // Each step reads the old counts from copies, since it writes to positions that it has yet to
    // read.
    std::vector<double> oi(ic, ic + n);
    std::vector<int32_t> oc(ic_const, ic_const + n);
    switch (s->Tag) {
      case TR_IDENTITY:
      case TR_PARALLEL: break;
      case TR_REVERSE_PERMUTE:
        for (int32_t i = 0; i < n; ++i) {
          ic[s->PermutationMap[i]] = oi[(size_t)i];
          ic_const[s->PermutationMap[i]] = oc[(size_t)i];
        }
        break;
      case TR_UNIMODULAR: UnimodularIterationCounts(n, s->Matrix, ic, ic_const); break;
      case TR_BLOCKING: {
        int32_t f = s->Data[0], l = s->Data[1], b = l - f + 1;
        for (int32_t i = l + 1; i < n; ++i) {
          ic[i + b] = oi[(size_t)i];
          ic_const[i + b] = oc[(size_t)i];
        }
        for (int32_t i = f; i <= l; ++i) {
          int32_t bs = s->Data[i + 2] > 0 ? s->Data[i + 2] : 1;
          // The number of blocks, rounded up, and then the average number of iterations in a
          // block. A count of 100 with block size 32 gives 4 blocks of 25. As the second figure is
          // an average, neither count is marked constant.
          ic[i] = (double)((int32_t)((oi[(size_t)i] - 1.0) / bs) + 1);
          ic[i + b] = ic[i] != 0.0 ? oi[(size_t)i] / ic[i] : 0.0;
          ic_const[i] = ic_const[i + b] = 0;
        }
        break;
      }
      case TR_COALESCE: {
        // The first loop of a nest takes the product of the counts; the others are marked -1.0 and
        // squeezed out below. Counts 10, 20, 5 with loops 0 to 1 merged become 200, 5. An input
        // count must therefore not be -1.0 itself.
        for (int32_t k = 0; k < s->NumCoalesceNests; ++k) {
          int32_t f = s->Data[2 * k], l = s->Data[2 * k + 1];
          for (int32_t j = f + 1; j <= l; ++j) {
            ic[f] *= oi[(size_t)j];
            ic_const[f] = ic_const[f] && oc[(size_t)j];
            ic[j] = -1.0;
          }
        }
        int32_t o = 0;
        for (int32_t i = 0; i < n; ++i)
          if (ic[i] != -1.0) {
            ic[o] = ic[i];
            ic_const[o] = ic_const[i];
            ++o;
          }
        if (o != s->NewNumLoops) TR_INTERNAL("nn=%d and T->NewNumLoops=%d are not the same ???", o, s->NewNumLoops);
        break;
      }
      default: TR_INTERNAL("Bad value of TransformationTag ???");
    }
    n = s->NewNumLoops;
  }
  if (out_count) *out_count = n;
  if (tr) {
    listing_printf("    Output IC = ");
    for (int32_t i = 0; i < n; ++i) listing_printf(" %1f", ic[i]);
    listing_printf("\n");
    listing_printf("    Output IC_const = ");
    for (int32_t i = 0; i < n; ++i) listing_printf(" %d", ic_const[i]);
    listing_printf("\n");
  }
}

// Loop movement.

bool MoveLoopOutwards(int32_t n, const DepVectorElem* list, int32_t k, int32_t d, int skew, int build, int permute,
                      Transformation** t) {
  // Decides whether loop k, numbered as after *t, can move out by d places, as it is, reversed, or
  // with outer loops skewed into it. Its element must be non-negative in each vector that the
  // loops outside the target do not already carry. If it works and build is set, the steps are
  // appended to *t; otherwise *t stays unchanged. With permute = 0 loop k is prepared but left in
  // place.
  int32_t m = n;
  DepVectorElem* L = ComputeNewDepVectorList(n, list, *t, 1, &m);
  for (const DepVectorElem* w = L; w[0] != DV_END; w += m)
    if (DepVectorMayBeNegative(m, w)) {
      TR_INTERNAL("MoveLoopOutwards: expect all transformed dep vectors to be non-negative ???");
      break;
    }
  if (k < 0 || k >= m || d < 0 || d > k) return false;
  // Index 0 is loop k as it is and index 1 is loop k reversed; F holds how often each outer loop
  // is added to loop k in that case.
  std::vector<int32_t> F[2] = {std::vector<int32_t>((size_t)m, 0), std::vector<int32_t>((size_t)m, 0)};
  bool can[2] = {true, true};
  bool may_pos = false, may_neg = false;
  for (const DepVectorElem* w = L; w[0] != DV_END; w += m) {
    // A vector that cannot be '=' in all loops outside position k - d is carried there and puts no
    // constraint on the move.
    if (!DepPrefixAdmitsEqual(m, w, k - d)) continue;
    DepVectorElem e = w[k];
    if (e == 0) continue;
    if (e > 0 || e == DV_STAR) may_pos = true;
    if (e < 0 || e == DV_NE) may_neg = true;
    bool fuzzy_pos = e == DV_LT || e == DV_LE || e == DV_NE || e == DV_STAR;
    bool fuzzy_neg = e == DV_GT || e == DV_GE || e == DV_NE || e == DV_STAR;
    // The vector may be carried by loop k itself. Reversal would make it negative, and the outer
    // elements being zero, no skew could repair it.
    bool carried_pos = ((is_distance(e) && e > 0) || e == DV_LT) && DepPrefixAdmitsEqual(m, w, k);
    // A direction that may be arbitrarily negative cannot be lifted to zero by a constant factor,
    // whereas a negative distance can.
    if (fuzzy_neg) can[0] = false;
    if (fuzzy_pos || carried_pos) can[1] = false;
  }
  if (can[0] && !may_neg) {
    // When one orientation needs no skew, the other is dropped.
    can[1] = false;
  } else if (can[1] && !may_pos) {
    can[0] = false;
  } else {
    if ((!can[0] && !can[1]) || !skew) return false;
    for (int32_t p = k - 1; p >= k - d; --p) {
      for (const DepVectorElem* w = L; w[0] != DV_END; w += m) {
        // Just vectors that loop p may carry matter here. Their element p is nonzero, so adding
        // loop p often enough raises element k.
        if (!DepPrefixAdmitsEqual(m, w, p) || DepElemAdmitsEqual(w[p])) continue;
        for (int o = 0; o < 2; ++o) {
          if (!can[o]) continue;
          DepVectorElem x[DV_MAX_LEN];
          memcpy(x, w, (size_t)m);
          if (o == 1) x[k] = DepElemNegate(x[k]);
          if ((x[k] < 0 && x[k] != DV_STAR) || x[k] == DV_NE) {
            if (!is_distance(x[k])) TR_INTERNAL("Expect a negative distance value ???");
          }
          // The row of loop k with the factors found so far, so g is the element after those skews
          // and F grows only by what is still missing.
          std::vector<int32_t> r((size_t)m, 0);
          for (int32_t q = 0; q < k; ++q) r[(size_t)q] = F[o][(size_t)q];
          r[(size_t)k] = 1;
          DepVectorElem g = ApplyUnimodularRowTransformation(m, x, r.data());
          // A skewed element of any sign may still be negative, and no
          // skew factor makes it otherwise: the loop cannot move.
          if (g == DV_STAR) return false;
          if (g < 0 || g == DV_NE) {
            if (!is_distance(g)) return false;
            int32_t h = is_distance(x[p]) && x[p] != 0 ? x[p] : 1;
            if (h < 0) h = -h;
            // The smallest factor that brings g to 0 or more, which is -g / h rounded up. For g =
            // -3 and h = 2 it is 2, and the element becomes 1. A direction has h = 1, its smallest
            // distance.
            F[o][(size_t)p] += (-g - 1) / h + 1;
          }
        }
      }
    }
    if (!can[0] && !can[1]) return false;
  }
  if (!build) return true;
  Transformation* S = NewIdentityTransformation(m);
  // If both orientations work, the one with the smaller sum of skew factors wins, and a tie goes
  // to the loop as it is.
  int32_t sp = 0, sr = 0;
  for (int32_t p = 0; p < k; ++p) {
    sp += F[0][(size_t)p];
    sr += F[1][(size_t)p];
  }
  // Each step is composed after those already in S, so the order of the calls is the order of
  // application: reversal, skews, then the shift, which must come last because the skews use the
  // old loop numbers.
  auto add = [&](Transformation* step) { ComposeUnimodularClassTransformations(S, step, S); };
  if (can[0] && (!can[1] || sr >= sp)) {
    if (skew)
      for (int32_t p = 0; p < k; ++p)
        if (F[0][(size_t)p]) add(NewSkewTransformation(m, k, p, F[0][(size_t)p]));
  } else {
    add(NewReversalTransformation(m, k));
    if (skew)
      for (int32_t p = 0; p < k; ++p)
        if (F[1][(size_t)p]) add(NewSkewTransformation(m, k, p, F[1][(size_t)p]));
  }
  if (permute) add(NewLoopShiftTransformation(m, k, d));
  *t = AppendUnimodularClassTransformation(S, *t);
  return true;
}

// Brings the loops as close to order as the dependences allow, order[i] being the loop wanted at
// position i. Moves already made stay in *t even when the result is false; achieved then tells the
// order reached.
bool PermuteLoops(int32_t n, const DepVectorElem* list, const int32_t* order, int skew, Transformation** t,
                  int32_t* achieved) {
  int32_t m = *t ? LastStep(*t)->NewNumLoops : n;
  std::vector<int32_t> rank((size_t)m, 0), position((size_t)m), at((size_t)m);
  for (int32_t i = 0; i < m; ++i) {
    // rank is the wanted place of a loop, at the loop now at a position, and position the reverse
    // of at.
    rank[(size_t)order[i]] = i;
    position[(size_t)i] = at[(size_t)i] = i;
  }
  bool result = true;
  for (int32_t i = 0; i < m; ++i) {
    int32_t x = order[i], p = position[(size_t)x];
    // The loop should move to just inside the nearest outer loop that ranks before it, or to the
    // outermost place if there is none. For order 2, 0, 1 loop 2 moves by 2, after which loops 0
    // and 1 need no move.
    int32_t D = p;
    for (int32_t q = p - 1; q >= 0; --q)
      if (rank[(size_t)at[(size_t)q]] < rank[(size_t)x]) {
        D = p - q - 1;
        break;
      }
    int32_t moved = 0;
    // Tries the full move first and then shorter ones, taking the longest that is possible.
    for (int32_t d = D; d >= 1; --d)
      if (MoveLoopOutwards(n, list, p, d, skew, 1, 1, t)) {
        // Mirrors the shift just appended to *t; the next call to MoveLoopOutwards takes positions
        // in this new order.
        for (int32_t q = p; q > p - d; --q) {
          at[(size_t)q] = at[(size_t)(q - 1)];
          position[(size_t)at[(size_t)q]] = q;
        }
        at[(size_t)(p - d)] = x;
        position[(size_t)x] = p - d;
        moved = d;
        break;
      }
    if (moved < D) result = false;
  }
  if (achieved)
    for (int32_t i = 0; i < m; ++i) achieved[i] = at[(size_t)i];
  return result;
}

// Finds how many loops, counted outwards from hi, can be freely interchanged within lo to hi. Each
// loop is tested against the outermost position it could reach, without being moved. With build,
// the reversals and skews needed for that are added to *t. An empty range gives 0 and a single
// loop 1.
int32_t FindLargestFullyPermutableLoopNest(int32_t n, const DepVectorElem* list, int32_t lo, int32_t hi, int skew,
                                           int build, Transformation** t) {
  if (hi < lo) return 0;
  for (int32_t i = hi; i > lo; --i) {
    bool found = false;
    for (int32_t j = lo; j <= i; ++j)
      if (MoveLoopOutwards(n, list, i, i - j, skew, build, 0, t)) {
        // A loop that reaches no further than j limits the nest for the remaining loops, so lo
        // only grows.
        lo = j;
        found = true;
        break;
      }
    // For j = i the distance is 0, and that move is expected to succeed.
    if (!found) TR_INTERNAL("MoveLoopOutwards did not return TRUE ???");
  }
  return hi - lo + 1;
}

// Lists the steps on the trace listing, numbered from 1; with all = 0 just the first.
void PrintTransformationSequence(const Transformation* t, int all) {
  listing_printf("START OF TRANSFORMATION SEQUENCE\n");
  int step = 1;
  for (; t; t = all ? t->Next : nullptr, ++step) {
    int32_t n = t->OldNumLoops;
    listing_printf("  STEP %d: (%d loops ---> %d loops)\n", step, t->OldNumLoops, t->NewNumLoops);
    switch (t->Tag) {
      case TR_IDENTITY: listing_printf("    IDENTITY TRANSFORMATION\n"); break;
      case TR_REVERSE_PERMUTE:
        listing_printf("    REVERSE-PERMUTE TRANSFORMATION\n");
        listing_printf("    ReverseMask = ");
        for (int32_t i = 0; i < n; ++i) listing_printf("%c ", t->Data[i] ? 'T' : 'F');
        listing_printf("\n");
        listing_printf("    PermutationMap = ");
        for (int32_t i = 0; i < n; ++i) listing_printf("%d ", t->PermutationMap[i]);
        listing_printf("\n");
        break;
      case TR_UNIMODULAR:
        listing_printf("    UNIMODULAR TRANSFORMATION\n");
        for (int w = 0; w < 2; ++w) {
          const int32_t* m = w ? t->InvMatrix : t->Matrix;
          listing_printf(w ? "    InvTransformationMatrix = \n" : "    TransformationMatrix = \n");
          for (int32_t i = 0; i < n; ++i) {
            listing_printf("    | ");
            // A matrix that the step does not have is printed as zeroes.
            for (int32_t j = 0; j < n; ++j) listing_printf("%2d ", m ? m[i * n + j] : 0);
            listing_printf("|\n");
          }
        }
        break;
      case TR_BLOCKING:
        listing_printf("    LOOP BLOCKING TRANSFORMATION\n");
        listing_printf("    Set of blocked loops =");
        for (int32_t i = t->Data[0]; i <= t->Data[1]; ++i) listing_printf("%4d", i);
        listing_printf("\n");
        listing_printf("             Block sizes =");
        for (int32_t i = t->Data[0]; i <= t->Data[1]; ++i) listing_printf("%4d", t->Data[i + 2]);
        listing_printf("\n");
        break;
      case TR_PARALLEL:
        listing_printf("    LOOP PARALLELIZATION TRANSFORMATION\n");
        listing_printf("    Set of parallel loops = { ");
        for (int32_t i = 0; i < n; ++i)
          if (t->Data[i]) listing_printf("%d ", i);
        listing_printf("}\n");
        break;
      case TR_COALESCE:
        listing_printf("    LOOP COALESCING TRANSFORMATION\n");
        listing_printf("    Coalesce nests = ");
        for (int32_t k = 0; k < t->NumCoalesceNests; ++k) listing_printf("{ %d ... %d } ", t->Data[2 * k], t->Data[2 * k + 1]);
        listing_printf("\n");
        break;
      default: break;
    }
  }
  listing_printf("END OF TRANSFORMATION SEQUENCE\n");
}
