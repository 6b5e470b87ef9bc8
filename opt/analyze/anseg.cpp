// Segment lists: for every CFG node the text trees at which the aliasing
// state can change (calls of user procedures, pointer assignment,
// allocation, nullify), and for every text item the segment it lies in.
#include <vector>

#include "hil/hilenums.h"
#include "hil/hiltext.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

int32_t* g_root_map;
uint32_t g_root_max;
// Carried from statement to statement and from block to block: texts visited after a segment point
// get that point as root until the next one. Only AuxSegList resets it.
uint32_t g_current_root;

void set_root(uint32_t t) {
  if (g_root_map && t <= g_root_max) g_root_map[t] = (int32_t)g_current_root;
}

// A call of a procedure of the user: not an I/O or profiler routine, not
// built in.
bool user_call(uint32_t t) {
  HilText* x = hilText(t);
  if (!x || x->OpCode != OP_CALL) return false;
  HilVariable* fn = hilVar(hilTxOpnds(x)[0]);
  // A callee that cannot be identified counts as a user procedure, since it might change the
  // aliasing state. The same holds below when the descriptor is missing or is not a procedure's.
  if (!fn) return true;
  HilDesc* d = hilDesc(fn->Descriptor);
  if (!d || d->DESC_KIND != DESC_KIND_PROCEDURE) return true;
  uint32_t flags = reinterpret_cast<HilProcDesc*>(d)->Flags;
  return !(flags & (HP_IS_IO_ROUTINE | HP_IS_PROFILER_ROUTINE | HP_IS_BUILTIN));
}

// Walks the tree in pre-order giving each item the current segment root;
// the first user call becomes the root and ends the walk with yes.
bool has_point(uint32_t t) {
  if (!t || !hilText(t)) return false;
  std::vector<uint32_t> stack{t};
  while (!stack.empty()) {
    uint32_t x = stack.back();
    stack.pop_back();
    if (!x || !hilText(x)) continue;
    set_root(x);
    if (user_call(x)) {
      g_current_root = x;
      set_root(x);
      return true;
    }
    uint32_t n = hilTxNumOpnds(HilTextId(x));
    // Only operands that are text indices are followed, pushed right to left so that they are
    // visited left to right.
    for (uint32_t i = n; i-- > 0;)
      if (hilTxOpndKind(HilTextId(x), (int32_t)i) == DATA_TYPE_TX_INDEX) stack.push_back(hilTxOpnds(hilText(x))[i]);
  }
  return false;
}

// Only text goes into the segment list; stmt serves the trace output.
struct Point {
  uint32_t stmt, text;
};

// Appends the segment points of one statement to out in the order they are found, and updates the
// root map on the way. Statement kinds not listed here contribute none.
void collect(uint32_t s, std::vector<Point>& out) {
  HilStmt* h = hilStmt(s);
  if (!h) return;
  auto add_if = [&](uint32_t t) {
    if (has_point(t)) out.push_back({s, t});
  };
  switch (h->STMT_KIND) {
    case STMT_KIND_EVAL: {
      uint32_t e = AnSt<HilEvalStmt>(s)->EvalExpr;
      HilText* x = hilText(e);
      if (!x) break;
      switch (x->OpCode) {
        case OP_ASSIGN:
          // The two sides are tested separately, left first, so one assignment can give two
          // points.
          add_if(hilTxOpnds(x)[0]);
          add_if(hilTxOpnds(hilText(e))[1]);
          break;
        case OP_PTR_ASSIGN:
        case OP_ALLOCATE:
        case OP_DEALLOCATE:
        case OP_NULLIFY:
          // These operations are points in themselves, so the root is set without searching their
          // operands.
          g_current_root = e;
          set_root(e);
          out.push_back({s, e});
          ++AnPointerOpCount;
          break;
        case OP_CALL:
          if (user_call(e)) {
            g_current_root = e;
            set_root(e);
            out.push_back({s, e});
          }
          break;
        case OP_SAVE_STACK_STATUS:
        case OP_GET_STACK_STORAGE:
        // Stack bookkeeping joins the current segment and does not start a new one.
        case OP_RESTORE_STACK_STATUS: set_root(e); break;
        default: break;
      }
      break;
    }
    case STMT_KIND_FLOW: add_if(AnSt<HilFlowStmt>(s)->FlowExpr); break;
    case STMT_KIND_IO: {
      auto* io = AnSt<HilIOStmt>(s);
      uint32_t size = io->SizeOfIOList, start = io->StartOfItemList;
      // The list begins with pairs of keyword and value, followed by the items from start on. With
      // start 4 and size 6, the pairs are at 0 and 2 and the items at 4 and 5. The low byte of the
      // first word selects the keyword, whose kind tells whether the value is a text to search.
      for (uint32_t k = 0; k + 1 < size && k < start; k += 2) {
        uint32_t kw = hilTail(AnSt<HilIOStmt>(s))[k] & 0xFF;
        if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_TX_INDEX) add_if(hilTail(AnSt<HilIOStmt>(s))[k + 1]);
      }
      for (uint32_t k = start; k < size; ++k) add_if(hilTail(AnSt<HilIOStmt>(s))[k]);
      break;
    }
    case STMT_KIND_LOOP:
      // Reads the seven fields that follow IndexVar as an array, so it depends on their layout in
      // HilLoopStmt. The first one with a point ends the search: a loop statement gives at most
      // one.
      for (int k = 1; k < 8; ++k)
        if (has_point((&AnSt<HilLoopStmt>(s)->IndexVar)[k])) {
          out.push_back({s, (&AnSt<HilLoopStmt>(s)->IndexVar)[k]});
          break;
        }
      break;
    default: break;
  }
}

}  // namespace

// Returns one array holding offsets and texts: entry a is where the texts of node a start, entry a
// + 1 where they end. For two nodes, the first with texts 50 and 51 and the second with none, it
// is 0, 4, 6, 6, 50, 51. build_segment_graph takes the difference of neighbouring entries as the
// count.
int32_t* AuxSegList(DIRECTED_GRAPH* g) {
  g_current_root = 0;
  AnPointerOpCount = 0;
  g_root_max = (uint32_t)hilComP->Tables[HIL_TABLE_TX].MaxIndex;
  // Zero-filled and one larger than the highest text index, so texts index it directly; 0 means no
  // segment point came before.
  g_root_map = static_cast<int32_t*>(QRL_CALLOC((uint32_t)(sizeof(int32_t) * (g_root_max + 1)), LT_ASTI_A, "int"));
  int32_t nodes = g->max_nodes;
  bool trace = AnTraceA();
  std::vector<int32_t> shelf((size_t)nodes + 2, 0);
  for (int32_t a = 1; a <= nodes; ++a) {
    if (!CfgNodeInUse(g, a)) {
      // An unused node still needs its offset, because the end of the node before it is read from
      // here.
      shelf[(size_t)a] = (int32_t)shelf.size();
      continue;
    }
    std::vector<Point> list;
    CFG_NODE* c = CfgNode(g, a);
    for (int32_t i = 0; i < c->nstmts; ++i) collect(CfgNode(g, a)->stmts[i], list);
    if (trace) {
      listing_printf(" \n");
      listing_printf("AuxSegList for CFG Node %d\n", a);
    }
    // Taken before the texts are appended, so it is the position of the first one.
    shelf[(size_t)a] = (int32_t)shelf.size();
    for (const Point& p : list) {
      shelf.push_back((int32_t)p.text);
      if (!trace) continue;
      if (p.stmt) listing_printf("  Stmt Index = %04d ", (int)p.stmt);
      else listing_printf("  Text Index = %04d ", (int)p.text);
    }
  }
  // Closes the last node's range; without it the last count could not be computed.
  shelf[(size_t)nodes + 1] = (int32_t)shelf.size();
  auto* out = static_cast<int32_t*>(ckcalloc((int32_t)shelf.size(), (int32_t)sizeof(int32_t), "anseg.c", __LINE__));
  if (trace) listing_printf(" \n");
  for (size_t i = 0; i < shelf.size(); ++i) {
    out[i] = shelf[i];
    if (trace) listing_printf("  i= %d Stmt Index = %d ", (int)i, shelf[i]);
  }
  // The previous list is released and the global cleared. The new array is returned, not stored
  // here, so keeping and later freeing it falls to the caller.
  if (AnSegList) ckfree(AnSegList, "anseg.c", __LINE__);
  AnSegList = nullptr;
  return out;
}
