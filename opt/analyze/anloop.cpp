// Interval analysis: the natural loops of the back edges, merged by
// header and nested into the loop tree; every CFG node hangs as a leaf
// under the innermost loop that holds it; every loop gets a pre-header,
// a new CFG node with a label and a CONTINUE where the loop has no single
// suitable predecessor.
#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilstmt.h"
#include "opt/analyze/analyze.h"
#include "opt/analyze/ancfg.h"
#include "opt/analyze/stmtinfo.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

constexpr const char* kUnit = "analyzer";

void numbered_error(const char* number) {
  internal_check_report("anloop", __LINE__, "%s%s", number, " - internal error, please report");
}

struct IrrEdge {
  int32_t edge;
  int32_t source, dest;
};

struct Loop {
  int32_t back_edge;
  int32_t header;
  int32_t header_rpo;
  INODE* inode = nullptr;
  // The body, by node number from `base` on: body[k - base] (see holds()).
  // The smallest and largest node numbers in it (lo > hi: none): the
  // walks over a body go from one to the other, and a body is stored
  // from about the one to the other, so that a unit of many small loops
  // neither walks nor keeps every node for each of them.
  std::vector<char> body;
  int32_t base = 0;
  int32_t lo = 1, hi = 0;
  std::vector<IrrEdge> irreducible;
  bool is_do = false;
  bool dropped = false;
};

// Whether node k is in the loop's body.
bool holds(const Loop& l, int32_t k) {
  return k >= l.base && (size_t)(k - l.base) < l.body.size() && l.body[(size_t)(k - l.base)];
}

// Puts node k in the loop's body.
void mark(Loop& l, int32_t k) {
  if (l.body.empty()) {
    l.base = k;
    l.body.assign(1, 0);
  } else if (k < l.base) {
    // Room in front for as much again, so that a body that grows
    // downwards node by node is not copied each time.
    int32_t room = std::max(l.base - k, (int32_t)l.body.size());
    int32_t nb = std::max(0, l.base - room);
    l.body.insert(l.body.begin(), (size_t)(l.base - nb), 0);
    l.base = nb;
  } else if ((size_t)(k - l.base) >= l.body.size()) {
    l.body.resize(std::max((size_t)(k - l.base) + 1, l.body.size() * 2), 0);
  }
  l.body[(size_t)(k - l.base)] = 1;
  if (l.lo > l.hi) {
    l.lo = l.hi = k;
  } else {
    l.lo = std::min(l.lo, k);
    l.hi = std::max(l.hi, k);
  }
}

// Puts the body of `from` in that of `into`.
void unite(Loop& into, const Loop& from) {
  for (int32_t k = from.lo; k <= from.hi; ++k)
    if (holds(from, k)) mark(into, k);
}

// Whether every node of a's body is in b's.
bool subset(const Loop& a, const Loop& b) {
  for (int32_t k = a.lo; k <= a.hi; ++k)
    if (holds(a, k) && !holds(b, k)) return false;
  return true;
}

// Whether the two bodies hold the same nodes.
bool same(const Loop& a, const Loop& b) {
  if (a.lo > a.hi || b.lo > b.hi) return a.lo > a.hi && b.lo > b.hi;
  if (a.lo != b.lo || a.hi != b.hi) return false;
  for (int32_t k = a.lo; k <= a.hi; ++k)
    if (holds(a, k) != holds(b, k)) return false;
  return true;
}

struct Run {
  DIRECTED_GRAPH* g;
  std::vector<uint32_t> para_edge;
  std::vector<int32_t> para_node;
  std::vector<Loop> loops;
  TREE* tree;
  int32_t next_id = 1;
};

int32_t rpo(DIRECTED_GRAPH* g, int32_t n) { return CfgNode(g, n)->rpoNumber; }

// The in-edges of the header whose source lies outside the body.
std::vector<int32_t> entry_edges(Run& r, const Loop& l) {
  std::vector<int32_t> out;
  for (int32_t e = r.g->nodes[l.header].first_in; e; e = r.g->edges[e].next_in) {
    // A node made after the bodies were found (another loop's new
    // pre-header) lies outside this body.
    if (!holds(l, r.g->edges[e].source)) out.push_back(e);
  }
  return out;
}

uint32_t last_stmt(DIRECTED_GRAPH* g, int32_t n) {
  CFG_NODE* c = CfgNode(g, n);
  return c->nstmts ? c->stmts[c->nstmts - 1] : 0;
}
uint32_t first_stmt(DIRECTED_GRAPH* g, int32_t n) {
  CFG_NODE* c = CfgNode(g, n);
  return c->nstmts ? c->stmts[0] : 0;
}

INODE* new_inode(TREE* t, bool loop) {
  auto* n = reinterpret_cast<INODE*>(TreeNewNode(t, sizeof(INODE)));
  if (loop) n->Flags |= INODE_LOOP;
  return n;
}

INODE* parent_of(INODE* n) { return reinterpret_cast<INODE*>(n->Links.parent); }

// The rpoNumber a child stands for among a loop's children.
int32_t child_rpo(DIRECTED_GRAPH* g, INODE* c) {
  if (c->Flags & INODE_LOOP) return c->Hdr ? rpo(g, c->Hdr) : 0;
  return rpo(g, c->Id);
}

// A loop's children with the rpoNumbers they stand for, while its leaves
// are hung: the list is kept here and linked into the tree once at the
// end, since a loop (the outermost level above all) may have thousands.
struct Children {
  std::vector<int32_t> rpo;
  std::vector<TREE_NODE*> node;
};


// Redirects the last statement of an entry edge's source from the
// header's first statement to the new label.
void redirect(DIRECTED_GRAPH* g, int32_t e, uint32_t f, uint32_t label) {
  CFG_EDGE* p = CfgEdge(g, e);
  uint32_t x = last_stmt(g, g->edges[e].source);
  HilStmt* h = hilStmt(x);
  if (!h) return;
  int32_t kind = p->kind;
  switch (h->STMT_KIND) {
    case STMT_KIND_EXIT: {
      auto* xe = AnSt<HilExitStmt>(x);
      if ((xe->EXIT_KIND == EXIT_KIND_NEXT_ITER || xe->EXIT_KIND == EXIT_KIND_LEAVE_FLOW) &&
          (kind == BR_FALLTHRU || kind == BR_NEXTSTMT)) {
        HilStmt* start = hilStmt(xe->StartStmt);
        if (start && start->StNext == f) {
          start->StNext = label;
          hilStmt(label)->StPrev = xe->StartStmt;
        }
      }
      break;
    }
    case STMT_KIND_FLOW: {
      auto* fl = AnSt<HilFlowStmt>(x);
      if (kind == BR_DEFAULTS) {
        if (fl->DefaultStmt == f) fl->DefaultStmt = label;
      } else if (kind == BR_NEXTSTMT) {
        if (fl->h.StNext == f) {
          fl->h.StNext = label;
          hilStmt(label)->StPrev = x;
        }
      } else if (kind >= BR_CASEZERO) {
        uint32_t i = (uint32_t)(kind - BR_CASEZERO);
        if (i < fl->NbrOfCases && hilFlowCases(fl)[i].TargetStmt == f) hilFlowCases(fl)[i].TargetStmt = label;
      } else {
        numbered_error("04");
      }
      break;
    }
    case STMT_KIND_IO: {
      auto* io = AnSt<HilIOStmt>(x);
      if (kind == BR_NEXTSTMT) {
        if (io->h.StNext == f) {
          io->h.StNext = label;
          hilStmt(label)->StPrev = x;
        }
      } else if (kind == BR_EXITIOST) {
        uint32_t size = io->SizeOfIOList, start = io->StartOfItemList;
        for (uint32_t k = 0; k + 1 < size && k < start; k += 2) {
          uint32_t kw = hilTail(io)[k] & 0xFF;
          if (kw <= IO_KEYWORD_LAST && hilIOKeywordKind[kw] == DATA_TYPE_ST_INDEX && hilTail(io)[k + 1] == f)
            hilTail(io)[k + 1] = label;
        }
      } else {
        numbered_error("05");
      }
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = AnSt<HilLoopStmt>(x);
      if (kind == BR_ZEROTRIP || kind == BR_NEXTSTMT) {
        if (l->h.StNext == f) {
          l->h.StNext = label;
          hilStmt(label)->StPrev = x;
        }
      } else if (kind == BR_FRSTITER) {
        if (l->BodyStmts == f) l->BodyStmts = label;
      } else {
        numbered_error("06");
      }
      break;
    }
    default:
      if (kind != BR_NEXTSTMT) numbered_error("07");
      break;
  }
}

}  // namespace

// The leaves of a loop's nodes among its child loops: each leaf, taken in
// the order of the leaves, goes before the first child (loop or leaf
// placed before it) whose number is 0 or larger than its own; one with
// number 0 goes last.  Placed one by one that would take time that grows
// with the square of the children (the outermost level of a unit of many
// loops has thousands); here, with a number 0 read as larger than any:
// a leaf goes in front of the first child loop whose number or an
// earlier child loop's is larger than its own (no leaf before that place
// is larger: it would stand in front of an earlier loop), and among the
// leaves in front of one child loop the smaller go first, equal ones in
// the order they came.
void AnPlaceLeaves(std::vector<int32_t>& rpos, std::vector<TREE_NODE*>& nodes,
                   const std::vector<std::pair<int32_t, TREE_NODE*>>& leaves) {
  constexpr int64_t kLast = INT64_MAX;
  auto key = [](int32_t nr) { return nr == 0 ? kLast : (int64_t)nr; };
  size_t n = nodes.size();
  std::vector<int64_t> most(n);  // the largest key of the child loops up to each
  for (size_t j = 0; j < n; ++j) most[j] = std::max(j ? most[j - 1] : INT64_MIN, key(rpos[j]));
  std::vector<std::vector<std::pair<int64_t, TREE_NODE*>>> before(n + 1);
  for (const auto& [nr, leaf] : leaves) {
    int64_t k = key(nr);
    size_t j = nr == 0 ? n : (size_t)(std::upper_bound(most.begin(), most.end(), k) - most.begin());
    before[j].push_back({k, leaf});
  }
  std::vector<int32_t> out_rpo;
  std::vector<TREE_NODE*> out_node;
  out_rpo.reserve(n + leaves.size());
  out_node.reserve(n + leaves.size());
  for (size_t j = 0; j <= n; ++j) {
    std::stable_sort(before[j].begin(), before[j].end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [k, leaf] : before[j]) {
      out_rpo.push_back(k == kLast ? 0 : (int32_t)k);
      out_node.push_back(leaf);
    }
    if (j < n) {
      out_rpo.push_back(rpos[j]);
      out_node.push_back(nodes[j]);
    }
  }
  rpos.swap(out_rpo);
  nodes.swap(out_node);
}

INODE* AnLoopRoot(TREE* tree) {
  if (!tree) return nullptr;
  for (TREE_NODE* n = tree->node_list; n; n = n->next_made)
    if (!n->parent) {
      TREE_NODE* r = n;
      return reinterpret_cast<INODE*>(r);
    }
  return nullptr;
}

namespace {

// Back edges.
void find_back_edges(Run& r, int32_t start) {
  DIRECTED_GRAPH* g = r.g;
  for (int32_t e = 1; e <= g->max_edges; ++e) {
    if (g->edges[e].free) continue;
    int32_t u = g->edges[e].source, v = g->edges[e].dest;
    if (u == start) continue;
    CFG_NODE* cu = CfgNode(g, u);
    CFG_NODE* cv = CfgNode(g, v);
    if (!cu->rpoNumber || !cv->rpoNumber) continue;
    // Only a retreating edge asks the dominator tree: the walk up from u
    // is as long as the tree is deep, and a unit of many loops in a row
    // has a deep one.
    bool retreating = cv->rpoNumber < cu->rpoNumber;
    bool dominated = retreating && cv->domNode && cu->domNode && TreeIsAncestor(nullptr, cv->domNode, cu->domNode);
    if (u == v || dominated) {
      Loop l;
      l.back_edge = e;
      l.header = v;
      l.header_rpo = cv->rpoNumber;
      r.loops.push_back(std::move(l));
      r.para_edge[(size_t)e] |= 2;
    } else if (retreating) {
      r.para_edge[(size_t)e] |= 1;
    }
  }
}

// Bodies.
void fill_bodies(Run& r, int32_t start) {
  DIRECTED_GRAPH* g = r.g;
  for (Loop& l : r.loops) {
    mark(l, l.header);
    r.para_node[(size_t)l.header]++;
    std::vector<int32_t> stack;
    int32_t src = g->edges[l.back_edge].source;
    if (!holds(l, src)) {
      mark(l, src);
      r.para_node[(size_t)src]++;
      stack.push_back(src);
    }
    while (!stack.empty()) {
      int32_t x = stack.back();
      stack.pop_back();
      for (int32_t e = g->nodes[x].first_in; e; e = g->edges[e].next_in) {
        int32_t p = g->edges[e].source;
        if (p == start) continue;
        if (rpo(g, p) > rpo(g, x) && (r.para_edge[(size_t)e] & 1)) l.irreducible.push_back({e, p, x});
        if (!holds(l, p)) {
          mark(l, p);
          r.para_node[(size_t)p]++;
          stack.push_back(p);
        }
      }
    }
  }
}

// Inner loops first: header number descending, a body inside the
// other's first; otherwise the order stays.  An insertion sort would
// give that order, but in time that grows with the square of the number
// of loops when they come in ascending order (a unit of many loops in a
// row); the stable sort by header number gives the same order but for
// the loops of one header, which are then sorted among themselves as
// the insertion sort would.
void order_inner_first(Run& r) {
  std::stable_sort(r.loops.begin(), r.loops.end(),
                   [](const Loop& a, const Loop& b) { return a.header_rpo > b.header_rpo; });
  for (size_t from = 0; from < r.loops.size();) {
    size_t to = from + 1;
    while (to < r.loops.size() && r.loops[to].header_rpo == r.loops[from].header_rpo) ++to;
    for (size_t i = from + 1; i < to; ++i) {
      for (size_t j = i; j > from; --j) {
        Loop& a = r.loops[j];
        Loop& b = r.loops[j - 1];
        if (!(subset(a, b) && !subset(b, a))) break;
        std::swap(a, b);
      }
    }
    from = to;
  }
}

// DO loops.
void mark_do_loops(Run& r) {
  DIRECTED_GRAPH* g = r.g;
  for (size_t i = 0; i < r.loops.size(); ++i) {
    Loop& l = r.loops[i];
    std::vector<int32_t> in = entry_edges(r, l);
    if (in.size() != 1) continue;
    int32_t s = g->edges[in[0]].source;
    uint32_t x = last_stmt(g, s);
    HilStmt* h = hilStmt(x);
    if (!h || h->STMT_KIND != STMT_KIND_LOOP) continue;
    if (h->SRC_KIND == SRC_KIND_F_DO) l.is_do = true;
    for (size_t j = i + 1; j < r.loops.size(); ++j) {
      Loop& o = r.loops[j];
      if (!holds(o, s)) continue;
      if (!subset(l, o)) unite(o, l);
      break;
    }
  }
}

// Merge by header.
void merge_by_header(Run& r) {
  DIRECTED_GRAPH* g = r.g;
  std::vector<Loop> kept;
  for (Loop& l : r.loops) {
    std::vector<int32_t> in = entry_edges(r, l);
    if (!l.is_do && in.size() >= 2) {
      uint32_t f = first_stmt(g, l.header);
      uint32_t before = hilStmt(f) ? hilStmt(f)->StPrev : 0;
      StmtInfo* bi = before ? AnStmtInfo(HilStmtId(before)) : nullptr;
      if (bi && bi->CfgNode && holds(l, (int32_t)bi->CfgNode)) continue;
    }
    while (!kept.empty() && kept.back().header == l.header) {
      Loop& p = kept.back();
      if (same(p, l)) {
        kept.pop_back();
        continue;
      }
      if (subset(p, l)) break;
      unite(l, p);
      l.irreducible.insert(l.irreducible.end(), p.irreducible.begin(), p.irreducible.end());
      kept.pop_back();
    }
    kept.push_back(std::move(l));
  }
  r.loops.swap(kept);
}

// Nesting.
void nest_loops(Run& r) {
  DIRECTED_GRAPH* g = r.g;
  r.tree = TreeCreate(LT_ASTI);
  std::vector<size_t> pending;
  for (size_t i = 0; i < r.loops.size(); ++i) {
    Loop& l = r.loops[i];
    l.inode = new_inode(r.tree, true);
    l.inode->Id = r.next_id++;
    l.inode->Hdr = l.header;
    CfgNode(g, l.header)->flags |= CFG_LOOP_HEADER;
    for (size_t k = 0; k < pending.size();) {
      Loop& p = r.loops[pending[k]];
      if (subset(p, l)) {
        if (p.inode->Links.parent) numbered_error("01");
        TreeInsertChild(r.tree, &l.inode->Links, &p.inode->Links, 1);
        r.para_node[(size_t)p.header]--;
        pending.erase(pending.begin() + (long)k);
      } else {
        ++k;
      }
    }
    if (r.para_node[(size_t)l.header] > 1) pending.push_back(i);
  }
}

// The root.
INODE* make_root(Run& r) {
  INODE* root = new_inode(r.tree, true);
  for (Loop& l : r.loops)
    if (!l.inode->Links.parent) TreeInsertChild(r.tree, &root->Links, &l.inode->Links, 1);
  return root;
}

// Levels and the loop links.
void set_levels(INODE* root) {
  std::vector<INODE*> stack{root};
  root->NstLvl = -1;
  while (!stack.empty()) {
    INODE* n = stack.back();
    stack.pop_back();
    INODE* first = reinterpret_cast<INODE*>(n->Links.first_child);
    n->LChild = first;
    for (TREE_NODE* c = n->Links.first_child; c; c = c->next_sibling) {
      auto* ci = reinterpret_cast<INODE*>(c);
      ci->NstLvl = n->NstLvl + 1;
      ci->RSibling = reinterpret_cast<INODE*>(c->next_sibling);
      stack.push_back(ci);
    }
  }
}

// Leaves.
void hang_all_leaves(Run& r, INODE* root, int32_t maxn) {
  DIRECTED_GRAPH* g = r.g;
  Loop all{};  // every node in use, for the root
  all.body.assign((size_t)maxn + 1, 0);
  for (int32_t k = 1; k <= maxn; ++k) all.body[(size_t)k] = CfgNodeInUse(g, k) ? 1 : 0;
  all.lo = 1;
  all.hi = maxn;
  std::unordered_map<const INODE*, std::vector<const Loop*>> loop_of;  // the loops' records, by node
  for (const Loop& l : r.loops) loop_of[l.inode].push_back(&l);
  // The nodes of `body` from lo to hi that no child loop holds hang
  // under the owner.
  auto hang_leaves = [&](INODE* owner, const Loop& body, int32_t lo, int32_t hi, const std::vector<IrrEdge>* irr) {
    lo = std::max(lo, 1);
    hi = std::min(hi, maxn);
    // own[k - lo]: node k is the owner's own.
    std::vector<char> own(hi >= lo ? (size_t)(hi - lo + 1) : 0, 0);
    for (int32_t k = lo; k <= hi; ++k) own[(size_t)(k - lo)] = holds(body, k);
    auto own_at = [&](int32_t k) { return k >= lo && k <= hi && own[(size_t)(k - lo)]; };
    for (TREE_NODE* c = owner->Links.first_child; c; c = c->next_sibling) {
      auto* ci = reinterpret_cast<INODE*>(c);
      if (!(ci->Flags & INODE_LOOP)) continue;
      if (ci->Flags & (INODE_I | INODE_N)) owner->Flags |= INODE_N;
      auto it = loop_of.find(ci);
      if (it != loop_of.end())
        for (const Loop* l : it->second)
          for (int32_t k = std::max(l->lo, lo); k <= l->hi && k <= hi; ++k)
            if (holds(*l, k)) own[(size_t)(k - lo)] = 0;
    }
    Children kids;
    for (TREE_NODE* c = owner->Links.first_child; c; c = c->next_sibling) {
      kids.rpo.push_back(child_rpo(r.g, reinterpret_cast<INODE*>(c)));
      kids.node.push_back(c);
    }
    size_t had = kids.node.size();
    std::vector<std::pair<int32_t, TREE_NODE*>> leaves;
    for (int32_t k = lo; k <= hi; ++k) {
      if (!own[(size_t)(k - lo)] || !CfgNodeInUse(g, k)) continue;
      INODE* leaf = new_inode(r.tree, false);
      leaf->Id = k;
      CfgNode(g, k)->loopLeaf = leaf;
      leaves.push_back({rpo(g, k), &leaf->Links});
    }
    if (!leaves.empty()) AnPlaceLeaves(kids.rpo, kids.node, leaves);
    if (kids.node.size() != had) TreeSetChildren(r.tree, &owner->Links, kids.node.data(), kids.node.size());
    if (irr)
      for (const IrrEdge& ie : *irr)
        if (own_at(ie.source) && own_at(ie.dest)) owner->Flags |= INODE_I;
  };
  for (Loop& l : r.loops) hang_leaves(l.inode, l, l.lo, l.hi, &l.irreducible);
  hang_leaves(root, all, 1, maxn, nullptr);
}

// Pre-headers.
bool add_preheaders(Run& r) {
  DIRECTED_GRAPH* g = r.g;
  bool added = false;
  for (Loop& l : r.loops) {
    std::vector<int32_t> in = entry_edges(r, l);
    if (in.empty()) {
      numbered_error("03");
      continue;
    }
    if (in.size() == 1) {
      int32_t s = g->edges[in[0]].source;
      INODE* leaf = CfgNode(g, s)->loopLeaf;
      if (leaf && leaf->Links.parent == l.inode->Links.parent) {
        l.inode->PreHdr = s;
        if (l.is_do) {
          l.inode->Flags |= INODE_D;
          if (StmtInfo* i = AnStmtInfo(HilStmtId(last_stmt(g, s)))) l.inode->DoTag = i->ScalarizerWord;
        }
        continue;
      }
    }
    added = true;
    uint32_t f = first_stmt(g, l.header);
    uint32_t label = hilCreateNewLabelStmt(SRC_KIND_F_LABEL).raw();
    uint32_t null_stmt = hilCreateNullStmt(SRC_KIND_F_CONTINUE).raw();
    // The pre-header takes the place of the header's first statement, and
    // its source position: a statement label without one would not be known
    // to the back end as the place where every branch leaves the stack
    // empty (an arithmetic IF branches with its value still on it).
    if (StmtLoc* locs = hilStmtLocs(); locs && f)
      locs[label] = locs[null_stmt] = locs[f];
    int32_t p = 0;
    DgraphAddNode(g, &p);
    if ((size_t)g->max_edges + 1 > r.para_edge.size()) r.para_edge.resize((size_t)g->max_edges * 2 + 2, 0);
    CFG_NODE* pc = CfgNode(g, p);
    *pc = CFG_NODE{};
    // The pre-header is reached whenever the loop is entered: it is live
    // when one of the edges it takes over comes from a live node, so that
    // the walks that skip dead nodes still pass through it.
    for (int32_t e : in)
      if (CfgNode(g, g->edges[e].source)->flags & CFG_LIVE) pc->flags |= CFG_LIVE;
    pc->nstmts = 2;
    pc->stmts = static_cast<uint32_t*>(QRL_CALLOC(2 * sizeof(uint32_t), AnState.CfgLifetime, "ST_INDEX"));
    pc->stmts[0] = label;
    pc->stmts[1] = null_stmt;
    for (uint32_t s : {label, null_stmt})
      if (StmtInfo* i = AnStmtInfo(HilStmtId(s))) i->CfgNode = (uint32_t)p;
    for (int32_t e : in) {
      int32_t s = g->edges[e].source;
      redirect(g, e, f, label);
      CFG_EDGE old = *CfgEdge(g, e);
      old.targetStmt = label;
      DgraphDeleteEdge(g, e);
      int32_t ne = 0;
      auto* np = static_cast<CFG_EDGE*>(DgraphAddEdge(g, s, p, &ne));
      if (np) *np = old;
      if ((size_t)ne >= r.para_edge.size()) r.para_edge.resize((size_t)ne * 2 + 2, 0);
      for (Loop& o : r.loops)
        if (o.back_edge == e) {
          o.back_edge = ne;
          r.para_edge[(size_t)ne] |= 2;
        }
    }
    HilStmt* fs = hilStmt(f);
    uint32_t before = fs ? fs->StPrev : 0;
    if (HilStmt* b = hilStmt(before); b && b->StNext == f) b->StNext = label;
    hilStmt(label)->StPrev = before;
    hilStmt(label)->StNext = null_stmt;
    hilStmt(null_stmt)->StPrev = label;
    hilStmt(null_stmt)->StNext = f;
    if (fs) fs->StPrev = null_stmt;
    auto* pe = static_cast<CFG_EDGE*>(DgraphAddEdge(g, p, l.header, nullptr));
    if (pe) *pe = CFG_EDGE{1, null_stmt, f, BR_NEXTSTMT, 0};
    l.inode->PreHdr = p;
    INODE* leaf = new_inode(r.tree, false);
    leaf->Id = p;
    CfgNode(g, p)->loopLeaf = leaf;
    INODE* parent = parent_of(l.inode);
    if (parent) TreeInsertChild(r.tree, &parent->Links, &leaf->Links, TreeChildIndex(r.tree, &l.inode->Links) + 1);
    for (INODE* a = parent; a; a = parent_of(a))
      if ((a->Flags & INODE_LOOP) && a->Hdr == l.header) a->Hdr = p;
    // P lies in every loop around this one, and an enclosing loop of the
    // same header (a second back edge to it) is now entered at P: its own
    // entry edges, found below, are those of P from outside its body, and
    // the back edge to P is not one of them.
    for (Loop& o : r.loops) {
      if (&o == &l || !o.inode || !TreeIsAncestor(r.tree, &o.inode->Links, &l.inode->Links)) continue;
      mark(o, p);
      if (o.header == l.header) {
        o.header = p;
        CfgNode(g, p)->flags |= CFG_LOOP_HEADER;
      }
    }
  }
  return added;
}

}  // namespace

TREE* AnLoop(DIRECTED_GRAPH* g, TREE*, int* changed) {
  Run r;
  r.g = g;
  int32_t maxn = g->max_nodes;
  r.para_edge.assign((size_t)g->max_edges + 1, 0);
  r.para_node.assign((size_t)maxn + 1, 0);
  int32_t start = (CfgEntry(g) && (CfgNode(g, CfgEntry(g))->flags & CFG_START)) ? CfgEntry(g) : 0;
  find_back_edges(r, start);
  fill_bodies(r, start);
  order_inner_first(r);
  mark_do_loops(r);
  merge_by_header(r);
  nest_loops(r);
  INODE* root = make_root(r);
  set_levels(root);
  hang_all_leaves(r, root, maxn);
  bool added = add_preheaders(r);
  if (AnTraceA()) {
    listing_printf("\n\n < %s > TRACE FOR INTERVAL ANALYSIS\n\n", kUnit);
    DumpIntervals(r.tree, &root->Links);
    if (added) {
      listing_printf("\n < %s > Control Flow Graph:\n", kUnit);
      DumpCFG(g);
    }
    listing_flush();
  }
  *changed = added ? 1 : 0;
  return r.tree;
}

void DumpIntervals(TREE* tree, TREE_NODE* node) {
  if (!node) return;
  struct Item {
    TREE_NODE* n;
    int depth;
  };
  std::vector<Item> stack{{node, 0}};
  (void)tree;
  while (!stack.empty()) {
    Item it = stack.back();
    stack.pop_back();
    auto* in = reinterpret_cast<INODE*>(it.n);
    listing_printf("%08X ", AnStableId(in));
    for (int k = 0; k < it.depth; ++k) listing_printf("  ");
    if (in->Flags & INODE_LOOP) {
      listing_printf("I.%d NstLvl=%d ", in->Id, in->NstLvl);
      if (in->Hdr) listing_printf("Hdr=Cfg.%d PreHdr=Cfg.%d ", in->Hdr, in->PreHdr);
      listing_printf("Flag(DIN)=%01X%01X%01X ", (in->Flags & INODE_D) ? 1 : 0, (in->Flags & INODE_I) ? 1 : 0,
                     (in->Flags & INODE_N) ? 1 : 0);
      if (in->LChild) listing_printf("LChild=I.%d ", in->LChild->Id);
      if (in->RSibling) listing_printf("RSibling=I.%d", in->RSibling->Id);
      listing_printf("\n");
    } else {
      listing_printf("Cfg.%d\n", in->Id);
    }
    std::vector<TREE_NODE*> kids;
    for (TREE_NODE* c = it.n->first_child; c; c = c->next_sibling) kids.push_back(c);
    for (size_t i = kids.size(); i-- > 0;) stack.push_back({kids[i], it.depth + 1});
  }
}
