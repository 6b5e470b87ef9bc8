// Subscript tables, loop-bounds records and their registry.
#include "opt/analyze/ivatab.h"

#include <cstring>

#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "opt/analyze/aniva.h"
#include "support/qrlstor.h"

namespace {

// Allocates subscript tables and bounds records as single zeroed blocks, numbers the tables in a
// growing registry, and lists the loops around a node. The registry array, the tables and
// IvaState.Table share one lifetime, so reset and release drop them together and clear the
// pointers kept here. A table pointer taken earlier is dead after either call.
constexpr int32_t kRegistryStep = 500;

void* zero_block(size_t size, const char* type) {
  return qrlcalloc((uint32_t)size, LT_IVALBASA, __FILE__, __LINE__, type);
}

}  // namespace

void SubscriptRegistryReset() {
  qrlfreeLifetime(LT_IVALBASA, 1, __FILE__, __LINE__);
  // The IVA table lived there too: the analysis's results are gone.
  IvaState.Table = nullptr;
  SubscriptTableRegistry.Capacity = kRegistryStep;
  SubscriptTableRegistry.Count = 1;
  SubscriptTableRegistry.Tables =
      static_cast<SA_TABLE**>(zero_block(sizeof(SA_TABLE*) * (kRegistryStep + 1), "void *"));
}

void SubscriptRegistryRelease() {
  qrlfreeLifetime(LT_IVALBASA, 1, __FILE__, __LINE__);
  IvaState.Table = nullptr;
  SubscriptTableRegistry = SA_REGISTRY{};
}

SA_TABLE* SubscriptTableAt(int32_t index) {
  const SA_REGISTRY& r = SubscriptTableRegistry;
  if (!r.Tables || index <= 0 || index >= r.Count) return nullptr;
  return r.Tables[index];
}

SA_TABLE* NewSubscriptTable(int32_t d, int32_t n) {
  SA_REGISTRY& r = SubscriptTableRegistry;
  if (!r.Tables) SubscriptRegistryReset();
  size_t terms = (size_t)d * (size_t)(n + 1);
  // One block holds the header, the row pointers, the terms and the loop words, in that order.
  // With d = 2 and n = 3 there are 8 terms: row 1 starts at first + 4 and LoopBounds at first + 8.
  size_t size = sizeof(SA_TABLE) + sizeof(SA_TABLE_ENTRY*) * (size_t)d + sizeof(SA_TABLE_ENTRY) * terms +
                sizeof(void*) * (size_t)n;
  auto* block = static_cast<char*>(zero_block(size, "char"));
  auto* t = reinterpret_cast<SA_TABLE*>(block);
  t->Rows = reinterpret_cast<SA_TABLE_ENTRY**>(block + sizeof(SA_TABLE));
  auto* first = reinterpret_cast<SA_TABLE_ENTRY*>(t->Rows + d);
  for (int32_t k = 0; k < d; ++k) t->Rows[k] = first + (size_t)k * (size_t)(n + 1);
  t->LoopBounds = reinterpret_cast<void**>(first + terms);
  t->Dims = d;
  t->Loops = n;
  r.Tables[r.Count] = t;
  r.Count += 1;
  // Growing after the store keeps slot Count free for the next table. At capacity 500 the slots
  // are 0 to 500; once Count is 501 a 1001-slot array takes over those 501 entries, and the old
  // array stays until its lifetime is freed.
  if (r.Count > r.Capacity) {
    r.Capacity += kRegistryStep;
    auto* grown = static_cast<SA_TABLE**>(zero_block(sizeof(SA_TABLE*) * (size_t)(r.Capacity + 1), "void *"));
    memcpy(grown, r.Tables, sizeof(SA_TABLE*) * (size_t)r.Count);
    r.Tables = grown;
  }
  return t;
}

LBA_TABLE* IVANewBounds(int32_t n) {
  size_t size = sizeof(LBA_TABLE) + 2 * sizeof(SA_TABLE_ENTRY) * (size_t)(n + 1);
  auto* block = static_cast<char*>(zero_block(size, "char"));
  auto* b = reinterpret_cast<LBA_TABLE*>(block);
  b->Lower = reinterpret_cast<SA_TABLE_ENTRY*>(block + sizeof(LBA_TABLE));
  b->Upper = b->Lower + (n + 1);
  b->Loops = n;
  return b;
}

LINKED_LIST* IVAEnclosingLoops(TREE* tree, TREE_NODE* node) {
  LINKED_LIST* list = LnkListCreate(LT_IVALBASA);
  for (TREE_NODE* p = node ? TreeGetParent(tree, node) : nullptr; p; p = TreeGetParent(tree, p)) {
    if (!TreeGetParent(tree, p)) break;  // the root stands for no loop
    auto* loop = reinterpret_cast<INODE*>(p);
    if (!(loop->Flags & INODE_LOOP)) continue;
    auto* ln = reinterpret_cast<IVA_LOOP_NODE*>(LnkListNewNode(list, sizeof(IVA_LOOP_NODE)));
    ln->Loop = loop;
    HilText* c = loop->CounterRef ? hilText(loop->CounterRef) : nullptr;
    ln->Counter = c ? hilTxOpnds(c)[0] : 0;
    // The climb meets the innermost loop first, so prepending puts the outermost at the head.
    // Levels need the second pass because the depth is unknown until the climb ends.
    LnkListPrepend(list, &ln->Links);
  }
  int32_t level = 0;
  for (LINKED_LIST_NODE* p = LnkListFirst(list); p; p = LnkListNext(list, p))
    reinterpret_cast<IVA_LOOP_NODE*>(p)->Level = level++;
  return list;
}
