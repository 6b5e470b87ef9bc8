// Loop fusion: adjacent conformable nests that the dependences allow are
// merged into one nest, and the loop structures follow the merge.
#pragma once
#include <cstdint>
#include <vector>

#include "opt/trans/trlst.h"
#include "support/lnklist.h"

// The transitive closure of a growing directed graph on nodes 1..n, kept
// up to date as edges are added one at a time.
struct TransClosure {
  int32_t n;
  struct EdgeMatrix {
    int32_t bytes;
    uint8_t* bits;
  }* matrix;
  struct NodeList {
    int32_t count;
    int32_t* nodes;
  } *succ, *pred;  // n + 1 entries, indexed from 1
  struct Worklist {
    int32_t count;
    struct Pair {
      int32_t from, to;
    }* pairs;
  }* work;
};

TransClosure* NewTransClosure(int32_t n, int32_t lifetime);
int Reaches(int32_t i, int32_t j, const TransClosure* c);
int compute_trans_closure(int32_t i, int32_t j, TransClosure* c);
int add_to_worklist(int32_t i, int32_t j, TransClosure* c);
int process_worklist(TransClosure* c);

// A member of a conformability set: the outermost loop of its nest.
struct FusionMember {
  LINKED_LIST_NODE link;
  LstNode* loop;
  int32_t cluster;  // 0 until clustered
  int32_t node;     // its node in the set's graph
};
// A set of conformable sibling nests and their fusion dependence graph.
struct FusionSet {
  LINKED_LIST_NODE link;
  LINKED_LIST* members;
  DIRECTED_GRAPH* graph;
  LstNode* parent;
};
// The payload of a node of the fusion dependence graph.
struct FusionNode {
  int32_t from_b, to_b;  // longest path lengths from and to the cluster head
  FusionMember* member;
  int32_t stmt;  // a statement node (never made here)
};

void trfuse(TREE* lst, TREE_NODE* root);
void FuseLevel(TREE* lst, LstNode* node);
LINKED_LIST* findFusionSetsAndFuse(TREE* lst, LstNode* node);
bool LoopsConformable(TREE* lst, LstNode* a, LstNode* b);
void buildDataDepGraph(TREE* lst, LINKED_LIST* sets);
void findMaximalClusters(TREE* lst, LINKED_LIST* sets, int flag);

// The merge of the clusters in the loop structures and in the HIL.
void modifyLST(LINKED_LIST* sets, TREE* lst);
void fuseChildren(TREE* lst, LstNode* keep, LstNode* del);
// The header statements of a loop during the fusion pass: its header
// block's first statement, then those of the loops fused into it.
std::vector<uint32_t>& TrFuseHeaderStmts(LstNode* loop);
// Whether nest `del` (depth n) can be moved into nest `keep` in the HIL
// as plainly the same program: perfect DO nests of plain statements, each
// level's loops adjacent, every branch inside its own body.
bool TrFuseCanMergeHil(LstNode* keep, LstNode* del, int32_t n);
