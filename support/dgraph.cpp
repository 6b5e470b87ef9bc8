// Directed graph: node and edge arrays with free lists, the edge lists of
// every node, the dump, strongly connected components, the two topological
// orders and the reachability test.
#include "support/dgraph.h"

#include <algorithm>
#include <cstring>

#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// Chunk size for the short-lived lifetimes that hold the work arrays of the algorithms below.
constexpr uint32_t kTempChunk = 4096;

// Indexes start at 1. Record 0 exists in the arrays but stands for "none" in links and list heads,
// which is why loops can stop on 0.
bool node_in_range(const DIRECTED_GRAPH* g, int32_t n) { return n >= 1 && n <= g->max_nodes; }
bool edge_in_range(const DIRECTED_GRAPH* g, int32_t e) { return e >= 1 && e <= g->max_edges; }
bool node_in_use(const DIRECTED_GRAPH* g, int32_t n) {
  return node_in_range(g, n) && !g->nodes[n].free;
}

// The product is formed in 64 bits so that a large index times a large payload does not overflow.
// A graph without payloads gives a null pointer, which is therefore not a sign of failure.
void* payload(char* base, int32_t size, int32_t index) {
  return size > 0 ? base + (int64_t)index * size : nullptr;
}

// Bytes for count + 1 records of the given size; the allocator counts in
// 32 bits, so a graph that would pass that gives up as out of memory.
uint32_t array_bytes(int64_t count, int64_t record) {
  // One extra record pays for the unused index 0: 4 nodes of 4 bytes take 20 bytes.
  int64_t bytes = (count + 1) * record;
  if (count > INT32_MAX || bytes > (int64_t)UINT32_MAX) fatal_error("insufficient memory");
  return (uint32_t)bytes;
}

// Enlarges an array of (old + 1) records to (grown + 1) records and zeroes
// the records added (all of them when there was no array before).
char* grow_array(char* old, int32_t old_max, int32_t grown_max, int32_t record, int32_t lt,
                 const char* type) {
  // With no payload there is nothing to enlarge, and the pointer stays as it was.
  if (record <= 0) return old;
  uint32_t bytes = array_bytes(grown_max, record);
  char* p = static_cast<char*>(qrlrealloc(old, bytes, lt, __FILE__, __LINE__, type));
  // The old array had old_max + 1 records, including record 0, so zeroing starts right behind
  // them. Without an old array it starts at 0 to cover record 0 too.
  size_t from = old ? (size_t)(old_max + 1) * record : 0;
  memset(p + from, 0, bytes - from);
  return p;
}

// Gives 1 for an empty array and sticks at INT32_MAX; the growers take an unchanged result as the
// sign that no more room can be had.
int32_t doubled(int32_t m) { return m > 0 ? (int32_t)std::min<int64_t>(2 * (int64_t)m, INT32_MAX) : 1; }

// Called when the free list is empty, so resetting its head loses no node. The arrays may move:
// pointers and references to nodes or payloads taken earlier are no longer valid.
void grow_nodes(DIRECTED_GRAPH* g) {
  int32_t m = g->max_nodes;
  int32_t nm = doubled(m);
  if (nm == m) fatal_error("insufficient memory");
  g->nodes = reinterpret_cast<DIRECTED_GRAPH_NODE*>(
      grow_array(reinterpret_cast<char*>(g->nodes), m, nm, (int32_t)sizeof(DIRECTED_GRAPH_NODE),
                 g->lifetime, "DIRECTED_GRAPH_NODE"));
  g->node_payloads =
      grow_array(g->node_payloads, m, nm, g->user_node_size, g->lifetime, "char");
  // The new nodes form the free list, linked through first_in: growing from 4 to 8 gives 5, 6, 7,
  // 8 and then 0.
  for (int32_t j = m + 1; j <= nm; ++j) {
    g->nodes[j].free = 1;
    g->nodes[j].first_in = j < nm ? j + 1 : 0;
  }
  g->free_nodes = m + 1;
  g->max_nodes = nm;
}

// The edge counterpart of grow_nodes, with the same effect on earlier pointers. Free edges are
// chained through source instead of first_in.
void grow_edges(DIRECTED_GRAPH* g) {
  int32_t m = g->max_edges;
  int32_t nm = doubled(m);
  if (nm == m) fatal_error("insufficient memory");
  g->edges = reinterpret_cast<DIRECTED_GRAPH_EDGE*>(
      grow_array(reinterpret_cast<char*>(g->edges), m, nm, (int32_t)sizeof(DIRECTED_GRAPH_EDGE),
                 g->lifetime, "DIRECTED_GRAPH_EDGE"));
  g->edge_payloads =
      grow_array(g->edge_payloads, m, nm, g->user_edge_size, g->lifetime, "char");
  for (int32_t j = m + 1; j <= nm; ++j) {
    g->edges[j].free = 1;
    g->edges[j].source = j < nm ? j + 1 : 0;
  }
  g->free_edges = m + 1;
  g->max_edges = nm;
}

// Edge-list surgery.  Every edge in use is on its source's out-list and its
// destination's in-list.
void link_out(DIRECTED_GRAPH* g, int32_t e, int32_t src) {
  // The edge goes to the head of the list, so out-edges are walked with the newest first. The
  // traversals and the dump inherit that order.
  DIRECTED_GRAPH_EDGE& E = g->edges[e];
  DIRECTED_GRAPH_NODE& N = g->nodes[src];
  E.source = src;
  E.prev_out = 0;
  E.next_out = N.first_out;
  if (E.next_out) g->edges[E.next_out].prev_out = e;
  N.first_out = e;
  N.out_degree++;
}

// Mirrors link_out for the destination. An edge from a node to itself sits on both lists of that
// node and counts once in each degree.
void link_in(DIRECTED_GRAPH* g, int32_t e, int32_t dst) {
  DIRECTED_GRAPH_EDGE& E = g->edges[e];
  DIRECTED_GRAPH_NODE& N = g->nodes[dst];
  E.dest = dst;
  E.prev_in = 0;
  E.next_in = N.first_in;
  if (E.next_in) g->edges[E.next_in].prev_in = e;
  N.first_in = e;
  N.in_degree++;
}

// Finds the list through E.source, so source must still hold the old node. The edge's own link
// fields are left stale; a link_out or the release of the edge has to follow.
void unlink_out(DIRECTED_GRAPH* g, int32_t e) {
  DIRECTED_GRAPH_EDGE& E = g->edges[e];
  DIRECTED_GRAPH_NODE& N = g->nodes[E.source];
  if (E.prev_out)
    g->edges[E.prev_out].next_out = E.next_out;
  else
    N.first_out = E.next_out;
  if (E.next_out) g->edges[E.next_out].prev_out = E.prev_out;
  N.out_degree--;
}

// Needs E.dest unchanged, as unlink_out needs the source; link_in or the release of the edge
// follows.
void unlink_in(DIRECTED_GRAPH* g, int32_t e) {
  DIRECTED_GRAPH_EDGE& E = g->edges[e];
  DIRECTED_GRAPH_NODE& N = g->nodes[E.dest];
  if (E.prev_in)
    g->edges[E.prev_in].next_in = E.next_in;
  else
    N.first_in = E.next_in;
  if (E.next_in) g->edges[E.next_in].prev_in = E.prev_in;
  N.in_degree--;
}

// Both unlinks come first because source is then reused as the free-list link. The edge freed last
// is the first one handed out again.
void delete_edge(DIRECTED_GRAPH* g, int32_t e) {
  unlink_out(g, e);
  unlink_in(g, e);
  g->edges[e].free = 1;
  g->edges[e].source = g->free_edges;
  g->free_edges = e;
}

// Checks an edge argument of the delete and move operations.
bool edge_ok(DIRECTED_GRAPH* g, int32_t e, const char* free_text) {
  // The range test has to precede the look at the free flag, which would otherwise read outside
  // the array.
  if (!edge_in_range(g, e)) {
    INTERNAL_CHECK_REPORT("EdgeIndex = %d is out of range ??", e);
    return false;
  }
  if (g->edges[e].free) {
    INTERNAL_CHECK_REPORT("%s", free_text);
    return false;
  }
  return true;
}

// --- strongly connected components ---------------------------------------

struct SccEntry {
  // This field is indexed by stack depth, the other three by node number; one table serves both
  // since the stack holds no more entries than there are nodes.
  int32_t stack_slot;  // the node at this stack depth
  int32_t on_stack;
  // The smallest visit number found so far to be reachable within the component being built.
  int32_t low_link;
  // Order of first visit, from 1; 0 means not visited yet.
  int32_t visit;
};

struct SccState {
  DIRECTED_GRAPH* graph;
  SccEntry* table;
  int32_t depth;
  int32_t counter;
  LINKED_LIST* result;
};
// Shared by scc_visit and scc_pop instead of being passed down, so only one computation can run at
// a time.
SccState g_scc;                         // the computation in progress
LINKED_LIST* g_last_components = nullptr;  // what DgraphDumpComponents prints

// The record is cast from the list's node, so link has to stay the first member; the dump casts
// back the same way.
DGRAPH_COMPONENT_MEMBER* add_member(DGRAPH_COMPONENT* comp, int32_t node) {
  auto* m = reinterpret_cast<DGRAPH_COMPONENT_MEMBER*>(
      LnkListNewNode(comp->members, sizeof(DGRAPH_COMPONENT_MEMBER)));
  m->node = node;
  LnkListAppend(comp->members, &m->link);
  return m;
}

// Clearing on_stack closes the node off: later edges into a finished component no longer affect
// low_link.
int32_t scc_pop() {
  SccEntry* t = g_scc.table;
  int32_t n = t[g_scc.depth].stack_slot;
  g_scc.depth--;
  t[n].on_stack = 0;
  return n;
}

// Depth-first visit after Tarjan's method. It recurses once per newly found node, so a long chain
// of nodes means equally deep recursion.
void scc_visit(int32_t v) {
  DIRECTED_GRAPH* g = g_scc.graph;
  SccEntry* t = g_scc.table;
  t[++g_scc.depth].stack_slot = v;
  t[v].on_stack = 1;
  t[v].visit = t[v].low_link = ++g_scc.counter;
  for (int32_t e = g->nodes[v].first_out; e; e = g->edges[e].next_out) {
    int32_t w = g->edges[e].dest;
    if (t[w].visit == 0) {
      scc_visit(w);
      t[v].low_link = std::min(t[v].low_link, t[w].low_link);
    } else if (t[w].visit < t[v].visit && t[w].on_stack) {
      t[v].low_link = std::min(t[v].low_link, t[w].low_link);
    }
  }
  // Unequal numbers mean v can reach an earlier open node; it stays on the stack for that node's
  // component to collect.
  if (t[v].low_link != t[v].visit) return;

  auto* comp = reinterpret_cast<DGRAPH_COMPONENT*>(
      LnkListNewNode(g_scc.result, sizeof(DGRAPH_COMPONENT)));
  // A component is finished after those it leads to, so prepending puts sources first: for the
  // edge 1 to 2, node 2 finishes first and the list becomes [1], [2].
  LnkListPrepend(g_scc.result, &comp->link);
  comp->members = LnkListCreate(g->lifetime);
  // With v on top nothing else belongs to the component. Its out-edges then decide between a plain
  // single node and one with an edge to itself.
  if (t[g_scc.depth].stack_slot == v) {
    add_member(comp, v);
    int32_t self = 0;
    for (int32_t e = g->nodes[v].first_out; e; e = g->edges[e].next_out)
      if (g->edges[e].dest == v) self = 1;
    comp->self_cycle = self;
    comp->single = !self;
    scc_pop();
    return;
  }
  // Both flags stay 0 for a component of several nodes, even if one of them has an edge to itself.
  comp->self_cycle = 0;
  comp->single = 0;
  while (t[t[g_scc.depth].stack_slot].visit > t[v].visit) add_member(comp, scc_pop());
  // The nodes above v on the stack were visited later and have been popped by now; v itself
  // becomes the last member.
  add_member(comp, scc_pop());
}

// --- topological orders -----------------------------------------------------

// Writes the order from first_in_order as numbers separated by ","; with
// `number` also gives each node its position.  Returns how many nodes it met.
int32_t walk_order(DIRECTED_GRAPH* g, bool number, bool trace) {
  // Link 0 ends the walk because node 0 is not in range. The bound by max_nodes keeps a circular
  // chain from looping forever. Positions count from 1.
  int32_t count = 0;
  for (int32_t n = g->first_in_order; node_in_use(g, n) && count < g->max_nodes;
       n = g->nodes[n].next_in_order) {
    ++count;
    if (number) g->nodes[n].order_number = count;
    if (trace) listing_printf(count > 1 ? ",%d" : "%d", n);
  }
  return count;
}

// With numbers false the order_number values of an earlier DgraphTopSort survive, which is how
// DgraphDfsTopSort calls it.
void clear_order_links(DIRECTED_GRAPH* g, bool numbers) {
  for (int32_t n = 1; n <= g->max_nodes; ++n) {
    if (g->nodes[n].free) continue;
    g->nodes[n].next_in_order = 0;
    g->nodes[n].prev_in_order = 0;
    if (numbers) g->nodes[n].order_number = 0;
  }
}

// The ready list of DgraphTopSort: entries head .. tail - 1 of an array of
// 2 * max nodes + 2, both indexes starting at max nodes.  Every node enters
// it at most once, so it never runs off either end.
struct ReadyList {
  int32_t* slot;
  int32_t head;
  int32_t tail;
};

// Keeps the list ascending by sort_key. Inserting at either end needs no shifting; a key equal to
// the first goes in front of it.
void ready_insert(DIRECTED_GRAPH* g, ReadyList* r, int32_t w) {
  auto key = [g, r](int32_t i) { return g->nodes[r->slot[i]].sort_key; };
  int32_t k = g->nodes[w].sort_key;
  if (r->head == r->tail || k <= key(r->head)) {
    r->slot[--r->head] = w;
    return;
  }
  if (k >= key(r->tail - 1)) {
    r->slot[r->tail++] = w;
    return;
  }
  int32_t at = r->tail;  // where w goes
  for (int32_t i = r->head; i + 1 < r->tail; ++i) {
    // Finds the first gap that fits. With keys 10, 20, 40 a key of 30 lands between 20 and 40; an
    // equal key goes before the entries it matches here.
    if (key(i) <= k && key(i + 1) >= k) {
      at = i + 1;
      break;
    }
  }
  // Must precede the store, since it opens the slot that w takes; memmove copes with the overlap.
  memmove(&r->slot[at + 1], &r->slot[at], sizeof(int32_t) * (size_t)(r->tail - at));
  r->slot[at] = w;
  r->tail++;
}

int32_t g_dfs_last_finished;

// Links each node in front of the one finished before it, so the list grows backwards and the
// entry node, finishing last, heads it. Edges to visited nodes are skipped, including those that
// close a cycle.
void dfs_visit(DIRECTED_GRAPH* g, int32_t* visited, int32_t v) {
  visited[v] = 1;
  for (int32_t e = g->nodes[v].first_out; e; e = g->edges[e].next_out) {
    int32_t w = g->edges[e].dest;
    if (!visited[w]) dfs_visit(g, visited, w);
  }
  if (g->nodes[v].next_in_order != 0) INTERNAL_CHECK_REPORT("Topsort order ended in cycle \n");
  g->nodes[v].next_in_order = g_dfs_last_finished;
  if (g_dfs_last_finished) g->nodes[g_dfs_last_finished].prev_in_order = v;
  g_dfs_last_finished = v;
}

}  // namespace

// Nodes 1 to num_nodes exist at once; the rest of the nodes and all edges start on the free lists.
// The records are zeroed, so counts, links and payloads begin at 0.
DIRECTED_GRAPH* DgraphCreate(int32_t num_nodes, int32_t max_nodes, int32_t max_edges,
                             int32_t user_node_size, int32_t user_edge_size, int32_t lifetime) {
  if (num_nodes < 0) INTERNAL_CHECK_REPORT("NumNodes=%d is < 0 ??", num_nodes);
  if (max_nodes <= 0) INTERNAL_CHECK_REPORT("MaxNodes=%d is <= 0 ??", max_nodes);
  if (num_nodes > max_nodes)
    INTERNAL_CHECK_REPORT("NumNodes=%d is > MaxNodes=%d ??", num_nodes, max_nodes);
  if (max_edges <= 0) INTERNAL_CHECK_REPORT("MaxEdges=%d is <= 0 ??", max_edges);
  if (user_node_size < 0) INTERNAL_CHECK_REPORT("UserNodeSize=%d is < 0 ??", user_node_size);
  if (user_edge_size < 0) INTERNAL_CHECK_REPORT("UserEdgeSize=%d is < 0 ??", user_edge_size);
  // Go on with the nearest sane graph.
  num_nodes = std::max(num_nodes, 0);
  // The node limit is raised to the node count, not the reverse: 5 nodes with a limit of 3 give a
  // limit of 5.
  max_nodes = std::max({max_nodes, num_nodes, 1});
  max_edges = std::max(max_edges, 1);
  user_node_size = std::max(user_node_size, 0);
  user_edge_size = std::max(user_edge_size, 0);

  auto* g = static_cast<DIRECTED_GRAPH*>(
      qrlcalloc(sizeof(DIRECTED_GRAPH), lifetime, __FILE__, __LINE__, "DIRECTED_GRAPH"));
  g->lifetime = lifetime;
  g->max_nodes = max_nodes;
  g->max_edges = max_edges;
  g->user_node_size = user_node_size;
  g->user_edge_size = user_edge_size;
  g->nodes = static_cast<DIRECTED_GRAPH_NODE*>(
      qrlcalloc(array_bytes(max_nodes, sizeof(DIRECTED_GRAPH_NODE)), lifetime, __FILE__,
                __LINE__, "DIRECTED_GRAPH_NODE"));
  g->edges = static_cast<DIRECTED_GRAPH_EDGE*>(
      qrlcalloc(array_bytes(max_edges, sizeof(DIRECTED_GRAPH_EDGE)), lifetime, __FILE__,
                __LINE__, "DIRECTED_GRAPH_EDGE"));
  g->node_payloads = static_cast<char*>(qrlcalloc(array_bytes(max_nodes, user_node_size),
                                                  lifetime, __FILE__, __LINE__, "char"));
  g->edge_payloads = static_cast<char*>(qrlcalloc(array_bytes(max_edges, user_edge_size),
                                                  lifetime, __FILE__, __LINE__, "char"));
  // The initial nodes are listed in ascending order with 0 at both ends. Nodes added later go to
  // the front.
  for (int32_t j = 1; j <= num_nodes; ++j) {
    g->nodes[j].next_node = j < num_nodes ? j + 1 : 0;
    g->nodes[j].prev_node = j - 1;
  }
  g->first_node = num_nodes >= 1 ? 1 : 0;
  g->node_count = num_nodes;
  for (int32_t j = num_nodes + 1; j <= max_nodes; ++j) {
    g->nodes[j].free = 1;
    g->nodes[j].first_in = j < max_nodes ? j + 1 : 0;
  }
  // When all nodes are in use from the start this is 0, and the first DgraphAddNode enlarges the
  // arrays.
  g->free_nodes = num_nodes < max_nodes ? num_nodes + 1 : 0;
  for (int32_t j = 1; j <= max_edges; ++j) {
    g->edges[j].free = 1;
    g->edges[j].source = j < max_edges ? j + 1 : 0;
  }
  g->free_edges = 1;
  return g;
}

// Releases the arrays but not the header. With the limits at 0 every index is out of range, and
// with empty free lists a later DgraphAddNode starts over from one node.
void DgraphFree(DIRECTED_GRAPH* g) {
  qrlfree(g->nodes, __FILE__, __LINE__);
  qrlfree(g->edges, __FILE__, __LINE__);
  qrlfree(g->node_payloads, __FILE__, __LINE__);
  qrlfree(g->edge_payloads, __FILE__, __LINE__);
  g->nodes = nullptr;
  g->edges = nullptr;
  g->node_payloads = nullptr;
  g->edge_payloads = nullptr;
  g->max_nodes = g->max_edges = 0;
  g->free_nodes = g->free_edges = 0;
  g->node_count = 0;
  g->first_node = 0;
  g->first_in_order = 0;
}

void* DgraphAddNode(DIRECTED_GRAPH* g, int32_t* out_node) {
  // Growing has to come before the reference N is taken, as the array may move.
  if (!g->free_nodes) grow_nodes(g);
  int32_t n = g->free_nodes;
  DIRECTED_GRAPH_NODE& N = g->nodes[n];
  g->free_nodes = N.first_in;
  N.free = 0;
  N.first_in = N.first_out = 0;
  N.in_degree = N.out_degree = 0;
  N.prev_node = 0;
  N.next_node = g->first_node;
  if (g->first_node) g->nodes[g->first_node].prev_node = n;
  g->first_node = n;
  g->node_count++;
  if (out_node) *out_node = n;
  // The payload pointer holds until the node arrays grow; keep the index instead. A recycled node
  // still has the payload and sort_key of its former use.
  return payload(g->node_payloads, g->user_node_size, n);
}

void DgraphDeleteNode(DIRECTED_GRAPH* g, int32_t n) {
  if (!node_in_range(g, n)) {
    INTERNAL_CHECK_REPORT("NodeIndex = %d is out of range ??", n);
    return;
  }
  if (g->nodes[n].free) {
    INTERNAL_CHECK_REPORT("DgraphDeleteNode: non-existent node ??");
    return;
  }
  // Must happen while first_in still heads the in-edges; below, the same field becomes the
  // free-list link.
  DgraphIsolateNode(g, n);
  DIRECTED_GRAPH_NODE& N = g->nodes[n];
  if (N.prev_node)
    g->nodes[N.prev_node].next_node = N.next_node;
  else
    g->first_node = N.next_node;
  if (N.next_node) g->nodes[N.next_node].prev_node = N.prev_node;
  N.free = 1;
  N.first_in = g->free_nodes;
  g->free_nodes = n;
  g->node_count--;
}

// Parallel edges and edges from a node to itself are accepted. A null result can also mean a graph
// without edge payloads; the index, 0 on failure, tells the two apart.
void* DgraphAddEdge(DIRECTED_GRAPH* g, int32_t source, int32_t dest, int32_t* out_edge) {
  if (out_edge) *out_edge = 0;
  bool ok = true;
  if (!node_in_range(g, source)) {
    INTERNAL_CHECK_REPORT("SourceNode = %d is out of range", source);
    ok = false;
  }
  if (!node_in_range(g, dest)) {
    INTERNAL_CHECK_REPORT("DestNode = %d is out of range", dest);
    ok = false;
  }
  if (!ok) return nullptr;
  // A free node keeps the free list where an edge list would be.
  if (g->nodes[source].free || g->nodes[dest].free) {
    INTERNAL_CHECK_REPORT("Non-existent node ??");
    return nullptr;
  }
  if (!g->free_edges) grow_edges(g);
  int32_t e = g->free_edges;
  g->free_edges = g->edges[e].source;
  g->edges[e].free = 0;
  link_out(g, e, source);
  link_in(g, e, dest);
  if (out_edge) *out_edge = e;
  return payload(g->edge_payloads, g->user_edge_size, e);
}

void DgraphDeleteEdge(DIRECTED_GRAPH* g, int32_t e) {
  if (!edge_ok(g, e, "DgraphDeleteEdge: non-existent edge ??")) return;
  delete_edge(g, e);
}

// The edge keeps its index, payload and place in the out-list, but moves to the head of the new
// in-list. All checks come before the unlinking, so a rejected call changes nothing.
void DgraphMoveEdgeDest(DIRECTED_GRAPH* g, int32_t e, int32_t new_dest) {
  if (!edge_ok(g, e, "Non-existent edge ??")) return;
  if (!node_in_range(g, new_dest)) {
    INTERNAL_CHECK_REPORT("NewDestNode = %d is out of range", new_dest);
    return;
  }
  if (g->nodes[new_dest].free) {
    INTERNAL_CHECK_REPORT("Non-existent node ??");
    return;
  }
  unlink_in(g, e);
  link_in(g, e, new_dest);
}

// The same move at the other end: the in-list is untouched, and the edge becomes the first
// out-edge of the new source.
void DgraphMoveEdgeSource(DIRECTED_GRAPH* g, int32_t e, int32_t new_source) {
  if (!edge_ok(g, e, "Non-existent edge ??")) return;
  if (!node_in_range(g, new_source)) {
    INTERNAL_CHECK_REPORT("NewSourceNode = %d is out of range", new_source);
    return;
  }
  if (g->nodes[new_source].free) {
    INTERNAL_CHECK_REPORT("Non-existent node ??");
    return;
  }
  unlink_out(g, e);
  link_out(g, e, new_source);
}

void DgraphDeleteOutEdges(DIRECTED_GRAPH* g, int32_t n) {
  if (!node_in_range(g, n)) {
    INTERNAL_CHECK_REPORT("SourceNode = %d is out of range ??", n);
    return;
  }
  if (g->nodes[n].free) return;  // a free node has no edges
  for (int32_t e = g->nodes[n].first_out; e;) {
    int32_t next = g->edges[e].next_out;
    delete_edge(g, e);
    e = next;
  }
}

void DgraphDeleteInEdges(DIRECTED_GRAPH* g, int32_t n) {
  if (!node_in_range(g, n)) {
    INTERNAL_CHECK_REPORT("DestNode = %d is out of range ??", n);
    return;
  }
  if (g->nodes[n].free) return;  // its first_in is the free list, not edges
  for (int32_t e = g->nodes[n].first_in; e;) {
    int32_t next = g->edges[e].next_in;
    delete_edge(g, e);
    e = next;
  }
}

// An edge from n to itself goes with the in-edges; delete_edge takes it off both lists, so the
// second call does not meet it again.
void DgraphIsolateNode(DIRECTED_GRAPH* g, int32_t n) {
  DgraphDeleteInEdges(g, n);
  DgraphDeleteOutEdges(g, n);
}

void DgraphDump(DIRECTED_GRAPH* g) {
  // Each edge is on one out-list, so the out-degrees add up to the edges printed. The count
  // suppresses the separator after the last edge, even across nodes.
  int32_t left = 0;  // edges still to print
  for (int32_t n = 1; n <= g->max_nodes; ++n)
    if (!g->nodes[n].free) left += g->nodes[n].out_degree;
  listing_printf("{\n");
  for (int32_t n = 1; n <= g->max_nodes; ++n) {
    if (g->nodes[n].free) continue;
    listing_printf("/* %d */  ", n);
    for (int32_t e = g->nodes[n].first_out; e; e = g->edges[e].next_out) {
      listing_printf("{%d, %d}", n, g->edges[e].dest);
      if (--left > 0) listing_printf(", ");
    }
    listing_printf("\n");
  }
  listing_printf("}\n");
}

// The result lives in the graph's lifetime, while the work table goes with the temporary one. The
// list is also remembered for DgraphDumpComponents, which must therefore run while that lifetime
// exists.
LINKED_LIST* DgraphStrongComponents(DIRECTED_GRAPH* g) {
  g_scc.graph = g;
  g_scc.result = LnkListCreate(g->lifetime);
  int32_t lt = qrlCreateLifetime(kTempChunk, __FILE__, __LINE__);
  g_scc.table = static_cast<SccEntry*>(
      qrlcalloc(array_bytes(g->max_nodes, sizeof(SccEntry)), lt, __FILE__, __LINE__, "T_"));
  g_scc.depth = 0;
  g_scc.counter = 0;
  for (int32_t n = 1; n <= g->max_nodes; ++n)
    if (!g->nodes[n].free && g_scc.table[n].visit == 0) scc_visit(n);
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
  g_scc.table = nullptr;
  g_last_components = g_scc.result;
  return g_scc.result;
}

// Prints the latest result, such as " [1,2] [*3]", where 3 is a single node with an edge to
// itself.
void DgraphDumpComponents(bool trace) {
  if (!trace) return;
  listing_printf(" ++++  (* indicates self-cycle)  ++++\n");
  LINKED_LIST* list = g_last_components;
  for (LINKED_LIST_NODE* c = list ? LnkListFirst(list) : nullptr; c; c = LnkListNext(list, c)) {
    auto* comp = reinterpret_cast<DGRAPH_COMPONENT*>(c);
    listing_printf(" [");
    const char* sep = "";
    for (LINKED_LIST_NODE* m = LnkListFirst(comp->members); m;
         m = LnkListNext(comp->members, m)) {
      listing_printf("%s%s%d", sep, comp->self_cycle ? "*" : "",
                     reinterpret_cast<DGRAPH_COMPONENT_MEMBER*>(m)->node);
      sep = ",";
    }
    listing_printf("]");
  }
  listing_printf("\n");
}

// Repeatedly takes the ready node with the smallest sort_key. With keys 5, 1 and 3 for nodes 1, 2
// and 3 and an edge from 2 to 3, the order is 2, 3, 1.
void DgraphTopSort(DIRECTED_GRAPH* g, bool trace) {
  if (g->node_count == 0) return;
  int32_t lt = qrlCreateLifetime(kTempChunk, __FILE__, __LINE__);
  int32_t m = g->max_nodes;
  auto* indeg = static_cast<int32_t*>(
      qrlcalloc(array_bytes(m, sizeof(int32_t)), lt, __FILE__, __LINE__, "int"));
  ReadyList r;
  r.slot = static_cast<int32_t*>(
      qrlcalloc(array_bytes(2 * (int64_t)m + 1, sizeof(int32_t)), lt, __FILE__, __LINE__, "int"));
  // Starting in the middle leaves room both ways: for 3 nodes there are 8 slots and both indexes
  // start at 3.
  r.head = r.tail = m;
  for (int32_t n = 1; n <= m; ++n) {
    if (g->nodes[n].free) continue;
    // Works on a copy of the in-degrees, so the graph's own counts stay intact.
    indeg[n] = g->nodes[n].in_degree;
    if (indeg[n] == 0) r.slot[r.tail++] = n;
  }
  // The stable sort leaves nodes with equal keys in ascending index order.
  if (r.tail - r.head >= 2)
    std::stable_sort(&r.slot[r.head], &r.slot[r.tail], [g](int32_t a, int32_t b) {
      return g->nodes[a].sort_key < g->nodes[b].sort_key;
    });
  clear_order_links(g, true);
  g->first_in_order = r.head < r.tail ? r.slot[r.head] : 0;

  int32_t prev = 0;
  while (r.head < r.tail) {
    int32_t v = r.slot[r.head++];
    if (g->nodes[v].next_in_order != 0) INTERNAL_CHECK_REPORT("Topsort order ended in cycle \n");
    if (prev) g->nodes[prev].next_in_order = v;
    g->nodes[v].prev_in_order = prev;
    prev = v;
    for (int32_t e = g->nodes[v].first_out; e; e = g->edges[e].next_out) {
      int32_t w = g->edges[e].dest;
      // The node becomes ready when its last incoming edge is accounted for. Nodes on a cycle, and
      // those behind it, do not get there.
      if (indeg[w] != 0 && --indeg[w] == 0) ready_insert(g, &r, w);
    }
  }

  if (trace) listing_printf("+++++ TopSort Output +++++   \n");
  // Runs without trace as well, because it also assigns the order numbers. Fewer nodes than
  // node_count means a cycle held some back; those keep order number 0.
  int32_t ordered = walk_order(g, true, trace);
  if (trace) listing_printf("\n");
  if (ordered != g->node_count) {
    listing_flush();
    INTERNAL_CHECK_REPORT("Topsort order ended in cycle \n");
  }
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
}

// Orders just the nodes reachable from entry_node. The others keep zero links, and an unused entry
// node gives an empty order.
void DgraphDfsTopSort(DIRECTED_GRAPH* g, bool trace) {
  clear_order_links(g, false);
  int32_t entry = g->entry_node;
  g->first_in_order = node_in_use(g, entry) ? entry : 0;
  if (g->first_in_order) {
    int32_t lt = qrlCreateLifetime(kTempChunk, __FILE__, __LINE__);
    auto* visited = static_cast<int32_t*>(
        qrlcalloc(array_bytes(g->max_nodes, sizeof(int32_t)), lt, __FILE__, __LINE__, "int"));
    // Has to be 0 before the visit, so that the first node finished ends the list.
    g_dfs_last_finished = 0;
    dfs_visit(g, visited, entry);
    qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
  }
  if (trace) {
    listing_printf("+++++ TopSort Output +++++   \n");
    walk_order(g, false, true);
  }
}

int32_t DgraphIsReachable(DIRECTED_GRAPH* g, int32_t from, int32_t to) {
  // A node reaches itself without any edge; this answer comes before the checks, so it holds for
  // any equal pair of numbers.
  if (from == to) return 1;
  if (!node_in_use(g, from) || !node_in_use(g, to)) return 0;
  int32_t lt = qrlCreateLifetime(kTempChunk, __FILE__, __LINE__);
  uint32_t bytes = array_bytes(g->max_nodes, sizeof(int32_t));
  auto* stack = static_cast<int32_t*>(qrlcalloc(bytes, lt, __FILE__, __LINE__, "int"));
  auto* seen = static_cast<int32_t*>(qrlcalloc(bytes, lt, __FILE__, __LINE__, "int"));
  int32_t depth = 0;
  int32_t found = 0;
  stack[depth++] = from;
  seen[from] = 1;
  while (depth > 0 && !found) {
    int32_t v = stack[--depth];
    if (v == to) {
      found = 1;
      break;
    }
    for (int32_t e = g->nodes[v].first_out; e; e = g->edges[e].next_out) {
      int32_t w = g->edges[e].dest;
      if (!seen[w]) {
        // Marking at the push, not at the pop, puts a node on the stack at most once, so max_nodes
        // + 1 slots are enough even with many parallel edges.
        seen[w] = 1;
        stack[depth++] = w;
      }
    }
  }
  qrlfreeLifetime(lt, 0, __FILE__, __LINE__);
  return found;
}
