// The incremental transitive closure of loop fusion's dependence graph:
// a bit matrix answers reachability, and each added edge is propagated to
// every node that already reaches its source through a worklist of pairs.
#include <cstring>

#include "opt/trans/trfuse.h"
#include "support/qrlstor.h"

namespace {

// Keeps the transitive closure of a graph current while edges are added, one compute_trans_closure
// call per edge. Nodes are numbered from 1 to n. The bit matrix holds reachability, succ the
// direct edges, pred the nodes known to reach a node, and the worklist the pairs not yet extended
// by a further edge. A pair enters the matrix, pred and the worklist together through record,
// whose callers test Reaches first so that no pair is recorded twice.
void* zeroed(uint32_t size, int32_t lt, const char* type) {
  return qrlcalloc(size ? size : 1, lt, __FILE__, __LINE__, type);
}

// With n = 10 the pair (2, 3) is bit 10 * 1 + 2 = 12, which is bit 4 of byte 1.
int64_t bit_of(const TransClosure* c, int32_t i, int32_t j) { return (int64_t)c->n * (i - 1) + (j - 1); }

void set_bit(TransClosure* c, int32_t i, int32_t j) {
  int64_t k = bit_of(c, i, j);
  c->matrix->bits[k / 8] |= (uint8_t)(1u << (k % 8));
}

bool in_range(const TransClosure* c, int32_t i, int32_t j) { return c && i >= 1 && j >= 1 && i <= c->n && j <= c->n; }

void append(TransClosure::NodeList* l, int32_t node) { l->nodes[l->count++] = node; }

// Records that `from` reaches `to`: the matrix bit, `to`'s predecessors
// and a pair to propagate.
void record(TransClosure* c, int32_t from, int32_t to) {
  append(&c->pred[to], from);
  set_bit(c, from, to);
  if (add_to_worklist(from, to, c) != 1) TR_INTERNAL("error: add_to_worklist failed\n");
}

}  // namespace

TransClosure* NewTransClosure(int32_t n, int32_t lt) {
  if (n < 0) n = 0;
  auto* c = static_cast<TransClosure*>(zeroed(sizeof(TransClosure), lt, "trans_closure"));
  c->n = n;
  c->matrix = static_cast<TransClosure::EdgeMatrix*>(zeroed(sizeof(TransClosure::EdgeMatrix), lt, "edge_matrix"));
  // Rounds up to whole bytes: n = 3 needs 9 bits and gets 2 bytes.
  c->matrix->bytes = (int32_t)(((int64_t)n * n + 7) / 8);
  c->matrix->bits = static_cast<uint8_t*>(zeroed((uint32_t)c->matrix->bytes, lt, "edge_matrix"));
  for (TransClosure::NodeList** l : {&c->succ, &c->pred}) {
    *l = static_cast<TransClosure::NodeList*>(
        zeroed((uint32_t)sizeof(TransClosure::NodeList) * (uint32_t)(n + 1), lt, "node_list"));
    for (int32_t k = 1; k <= n; ++k)
      (*l)[k].nodes = static_cast<int32_t*>(zeroed((uint32_t)sizeof(int32_t) * (uint32_t)n, lt, "node_list"));
  }
  c->work = static_cast<TransClosure::Worklist*>(zeroed(sizeof(TransClosure::Worklist), lt, "worklist"));
  c->work->pairs = static_cast<TransClosure::Worklist::Pair*>(
      zeroed((uint32_t)(sizeof(TransClosure::Worklist::Pair) * (uint64_t)n * (uint64_t)n), lt, "edge"));
  return c;
}

// A node does not reach itself unless a cycle or self edge was recorded.
int Reaches(int32_t i, int32_t j, const TransClosure* c) {
  if (!in_range(c, i, j)) return 0;
  int64_t k = bit_of(c, i, j);
  return (c->matrix->bits[k / 8] >> (k % 8)) & 1;
}

int add_to_worklist(int32_t i, int32_t j, TransClosure* c) {
  if ((int64_t)c->work->count >= (int64_t)c->n * c->n) {
    TR_INTERNAL("error: worklist has too many edges\n");
    return 0;
  }
  c->work->pairs[c->work->count++] = {i, j};
  return 1;
}

int process_worklist(TransClosure* c) {
  while (c->work->count > 0) {
    TransClosure::Worklist::Pair p = c->work->pairs[--c->work->count];
    const TransClosure::NodeList& s = c->succ[p.to];
    // Since succ lists direct edges, a pair grows by one edge at a time. record appends to pred
    // and not to succ, so s stays steady during the walk.
    for (int32_t k = s.count; k-- > 0;) {
      int32_t z = s.nodes[k];
      if (!Reaches(p.from, z, c)) record(c, p.from, z);
    }
  }
  return 1;
}

int compute_trans_closure(int32_t i, int32_t j, TransClosure* c) {
  if (!in_range(c, i, j)) return 0;
  // A direct successor is listed once: the lists hold at most n entries.
  const TransClosure::NodeList& si = c->succ[i];
  bool listed = false;
  // The list is searched instead of the matrix because i may already reach j by a longer path
  // without having this edge.
  for (int32_t k = 0; k < si.count && !listed; ++k) listed = si.nodes[k] == j;
  if (!listed) append(&c->succ[i], j);
  if (!Reaches(i, j, c)) record(c, i, j);
  const TransClosure::NodeList& pi = c->pred[i];
  // With 1->2 and 3->4 present, adding 2->3 records (2, 3) and here (1, 3); the worklist then
  // follows 3->4 and adds (1, 4) and (2, 4).
  for (int32_t k = pi.count; k-- > 0;) {
    int32_t p = pi.nodes[k];
    if (!Reaches(p, j, c)) record(c, p, j);
  }
  int r = process_worklist(c);
  if (r != 1) TR_INTERNAL("error: process_worklist failed\n");
  return r;
}
