// Directed graph: nodes and edges numbered from 1 in arrays that double
// when full, each with a payload of a size fixed at creation.  The control
// flow graph, the loop graphs and the call graph are all made of it.
//
// Every node in use heads two doubly linked edge lists (out-edges and
// in-edges, newest first) threaded through the edge records.  Free nodes
// and free edges form singly linked lists through their second field;
// numbers are reused last-freed first.  Number 0 means none throughout.
#pragma once
#include <cstdint>

#include "support/lnklist.h"

struct DIRECTED_GRAPH_NODE {
  int32_t free;           // 1 free, 0 in use
  int32_t first_in;       // first in-edge; for a free node the next free node
  int32_t first_out;      // first out-edge
  int32_t next_node;      // list of nodes in use
  int32_t prev_node;
  int32_t in_degree;
  int32_t out_degree;
  int32_t sort_key;       // set by the user; orders ready nodes in DgraphTopSort
  int32_t next_in_order;  // topological order
  int32_t prev_in_order;
  int32_t order_number;   // 1-based position in the order of DgraphTopSort
};

struct DIRECTED_GRAPH_EDGE {
  int32_t free;      // 1 free, 0 in use
  int32_t source;    // for a free edge the next free edge
  int32_t dest;
  int32_t next_out;  // next out-edge of the source
  int32_t next_in;   // next in-edge of the destination
  int32_t prev_out;
  int32_t prev_in;
};

struct DIRECTED_GRAPH {
  int32_t max_nodes;  // nodes 1 .. max_nodes
  int32_t max_edges;  // edges 1 .. max_edges
  int32_t free_nodes;  // first free node
  int32_t free_edges;  // first free edge
  int32_t node_count;  // nodes in use
  int32_t first_node;  // head of the list of nodes in use
  DIRECTED_GRAPH_NODE* nodes;  // max_nodes + 1 records; record 0 unused
  DIRECTED_GRAPH_EDGE* edges;  // max_edges + 1 records; record 0 unused
  int32_t user_node_size;
  int32_t user_edge_size;
  char* node_payloads;  // node n's payload at n * user_node_size
  char* edge_payloads;  // edge e's payload at e * user_edge_size
  int32_t entry_node;      // where DgraphDfsTopSort starts
  int32_t user_node;       // kept for the user; not read here
  int32_t first_in_order;  // first node of the last order computed
  int32_t lifetime;
};

// One strongly connected component in the list of DgraphStrongComponents.
struct DGRAPH_COMPONENT {
  LINKED_LIST_NODE link;
  LINKED_LIST* members;  // of DGRAPH_COMPONENT_MEMBER
  int32_t self_cycle;    // a single node with an edge to itself
  int32_t single;        // a single node without such an edge
};
struct DGRAPH_COMPONENT_MEMBER {
  LINKED_LIST_NODE link;
  int32_t node;
};

// After a failed argument check (an internal-check report) DgraphCreate
// still returns a usable graph, with the bad counts and sizes raised to the
// nearest sane value; the other operations return without touching the graph
// (the add operations return NULL and number 0).
DIRECTED_GRAPH* DgraphCreate(int32_t num_nodes, int32_t max_nodes, int32_t max_edges,
                             int32_t user_node_size, int32_t user_edge_size, int32_t lifetime);
void DgraphFree(DIRECTED_GRAPH* graph);
void* DgraphAddNode(DIRECTED_GRAPH* graph, int32_t* out_node);
void DgraphDeleteNode(DIRECTED_GRAPH* graph, int32_t node);
void* DgraphAddEdge(DIRECTED_GRAPH* graph, int32_t source, int32_t dest, int32_t* out_edge);
void DgraphDeleteEdge(DIRECTED_GRAPH* graph, int32_t edge);
void DgraphMoveEdgeDest(DIRECTED_GRAPH* graph, int32_t edge, int32_t new_dest);
void DgraphMoveEdgeSource(DIRECTED_GRAPH* graph, int32_t edge, int32_t new_source);
void DgraphDeleteOutEdges(DIRECTED_GRAPH* graph, int32_t node);
void DgraphDeleteInEdges(DIRECTED_GRAPH* graph, int32_t node);
void DgraphIsolateNode(DIRECTED_GRAPH* graph, int32_t node);

// Writes the edges to the listing.
void DgraphDump(DIRECTED_GRAPH* graph);
// The strongly connected components, a list of DGRAPH_COMPONENT in the
// graph's lifetime; DgraphDumpComponents prints the last list computed.
// `trace` is the current unit's trace option (the HIL's astitrace_t):
// without it the dump and the orders below print nothing.
LINKED_LIST* DgraphStrongComponents(DIRECTED_GRAPH* graph);
void DgraphDumpComponents(bool trace);
// Topological order through next_in_order from first_in_order: ready nodes
// by ascending sort key, numbered in order_number; the order is traced to
// the listing under `trace`.
void DgraphTopSort(DIRECTED_GRAPH* graph, bool trace);
// Depth-first topological order of the nodes reachable from entry_node.
void DgraphDfsTopSort(DIRECTED_GRAPH* graph, bool trace);
// 1 when a path leads from `from` to `to` (or they are the same), else 0.
int32_t DgraphIsReachable(DIRECTED_GRAPH* graph, int32_t from, int32_t to);

