// The Transformer's structure dumps: the loop structure tree, the loop
// control flow graphs, the loop dependence graph and the strongly connected
// components.  Addresses print as stable numbers given in order of first
// print, so that dumps compare line by line.
#include <string>
#include <vector>

#include "hil/hilcom.h"
#include "hil/hilrec.h"
#include "opt/trans/trlst.h"
#include "support/trace.h"

namespace {

// The position in the table is the edge kind itself, so the order is fixed: 2 is BR_ZEROTRIP, 4
// BR_NEXTSTMT and 5 BR_FALLTHRU, the values that CanInterleaveUnrolledCopies tests. The last entry
// serves kind 16 and everything above it.
const char* const kKindNames[17] = {"BR_PSEUDO",   "BR_DEFAULTS", "BR_ZEROTRIP", "BR_FRSTITER", "BR_NEXTSTMT",
                                    "BR_FALLTHRU", "BR_NEXTITER", "BR_EXITIOST", "BR_EXITPROG", "BR_ENTERBEF",
                                    "BR_EXITBEFO", "BR_ENTERAFT", "BR_EXITAFTR", "BR_CYCLE",    "BR_EXITSTMT",
                                    "BR_VIRTUAL",  "BR_CASEZERO"};

void indent(int depth) {
  for (int i = 0; i < depth; ++i) listing_printf("%s", TRT_(LSTIndent));
}

// The address goes out before the indentation, so addresses line up in the first column whatever
// the depth. Loop nodes and statement nodes then take different formats.
void print_node(LstNode* n, int depth) {
  listing_printf(TRT_(LSTNodeAddr), TrStable(n));
  indent(depth);
  if (IsINode(n)) {
    listing_printf(TRT_(LSTId), (unsigned)n->Id);
    if (n->b.Hdr) listing_printf(TRT_(LSTHdr), (unsigned)n->b.Hdr);
    if (n->PHdr) listing_printf(TRT_(LSTPHdr), (unsigned)n->PHdr);
    listing_printf(TRT_(LSTNih), (n->Shape & SH_N) ? 1u : 0u, (unsigned)n->Flags2, (n->Shape & SH_H) ? 1u : 0u,
                   n->b.Lvl);
    if (n->NstSz > 0) listing_printf(TRT_(LSTNstSz), n->NstSz);
    listing_printf(TRT_(LSTNstndx), n->Nstndx);
    if (n->Leftmost) listing_printf(TRT_(LSTLeftmost), (unsigned)n->Leftmost->Id);
    if (n->RightSib) listing_printf(TRT_(LSTRightSib), (unsigned)n->RightSib->Id);
    listing_printf("\n");
    // Flag names get a second line, written only when some bit is set. It repeats the indentation
    // between two pads, and the table's order decides the order of the names. A bit that is not in
    // the table prints nothing.
    if (n->Flags) {
      listing_printf("%s", TRT_(LSTFlagPad1));
      indent(depth);
      listing_printf("%s", TRT_(LSTFlagPad2));
      struct { uint16_t bit; trtext::Id text; } fl[] = {
          {LF_CALL, trtext::FlCall},           {LF_IO, trtext::FlIO},
          {LF_NOT_DO, trtext::FlNotDo},        {LF_IMPROPER, trtext::FlImproper},
          {LF_CARRIED_CD, trtext::FlCD},       {LF_ALIAS_DEF, trtext::FlAlias},
          {LF_IF_INCOMPLETE, trtext::FlIncomplete}};
      for (auto& f : fl)
        if (n->Flags & f.bit) listing_printf("%s", trtext::Text[f.text]);
      listing_printf("\n");
    }
  } else {
    listing_printf(TRT_(LSTSNode), (int)n->b.Stmt, n->Root, (n->b.SFlags & LST_IS_LOOP) ? 1u : 0u,
                   (n->b.SFlags & LST_IS_NOT_LAST) ? 1u : 0u);
    listing_printf("\n");
  }
}

// The root comes in at depth -1 and its children at 0, and the clamp prints both without
// indentation. Indentation starts with the grandchildren, at depth 1.
void print_tree(LstNode* n, int depth) {
  print_node(n, depth < 1 ? 0 : depth);
  if (!IsINode(n)) return;
  for (LstNode* c = LstFirst(n); c; c = LstNext(c)) print_tree(c, depth + 1);
}

// Calls f on n before its children and descends only into loop nodes. The first node is not
// tested, so the caller must pass a loop node.
template <class F>
void preorder_inodes(LstNode* n, F f) {
  f(n);
  for (LstNode* c = LstFirst(n); c; c = LstNext(c))
    if (IsINode(c)) preorder_inodes(c, f);
}

}  // namespace

// A negative kind has no name and gives null, which the caller must test before printing. Kind 18,
// that is case 2, gives BR_CASEZERO; the case number is not part of the name.
const char* LcfgKindName(int32_t kind) {
  if (kind < 0) return nullptr;
  // A multiway branch's case k has kind BR_CASEZERO + k: a case edge.
  return kind >= 16 ? kKindNames[16] : kKindNames[kind];
}

void PrintLST(TREE* lst) {
  listing_printf("%s", TRT_(LSTHead));
  listing_printf("%s", TRT_(LSTAddr));
  auto* root = reinterpret_cast<LstNode*>(TreeGetRoot(lst));
  if (root) print_tree(root, -1);
}

void LCFGPrint(DIRECTED_GRAPH* g) {
  listing_printf("%s", TRT_(CfgHead));
  if (!g) return;
  // Node numbers run from 1 to max_nodes inclusive, and slots marked free are passed over, so the
  // printed numbers can have gaps.
  for (int32_t k = 1; k <= g->max_nodes; ++k) {
    if (g->nodes[k].free) continue;
    listing_printf(TRT_(CfgNodeNo), (unsigned)k);
    CFG_NODE* c = CfgNode(g, k);
    LstNode* n = LcfgChild(g, k);
    // The first matching flag wins, and only a node with none of the three is described by its
    // tree child. A node with no child prints as statement 0.
    if (c->flags & LCFG_START) listing_printf("%s", TRT_(CfgStart));
    else if (c->flags & LCFG_BACK) listing_printf("%s", TRT_(CfgBack));
    else if (c->flags & LCFG_STOP) listing_printf("%s", TRT_(CfgStop));
    else if (IsINode(n)) listing_printf(TRT_(CfgINode), (unsigned)n->Id);
    else listing_printf(TRT_(CfgSNode), n ? (int)n->b.Stmt : 0);
    // The edge chain ends at edge number 0. It is collected first so that it can be printed
    // backwards: a chain 7, 5, 2 prints as 2, 5, 7.
    std::vector<int32_t> out;
    for (int32_t e = g->nodes[k].first_out; e; e = g->edges[e].next_out) out.push_back(e);
    // The node's line is still open here. A node without edges closes it now; otherwise the first
    // edge completes it and each later edge starts a padded line of its own.
    if (out.empty()) listing_printf("\n");
    bool first = true;
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
      // Payloads lie in one byte array with a stride of user_edge_size, indexed directly by edge
      // number. The product is taken in 64 bits so that a large graph does not overflow it.
      auto* p = reinterpret_cast<LcfgEdge*>(g->edge_payloads + (int64_t)*it * g->user_edge_size);
      if (!first) listing_printf("                ");
      first = false;
      listing_printf(TRT_(CfgEdge), p->Src ? TrStable(p->Src) : 0u, (unsigned)g->edges[*it].dest);
      const char* name = LcfgKindName(p->Kind);
      // An unnamed kind is reported, and the empty name then lets the rest of the line be printed.
      if (!name) {
        TR_INTERNAL(TRT_(CfgUnknown), "trtrace");
        name = "";
      }
      listing_printf("%s)\n", name);
    }
  }
}

void PrintLCFG(LstNode* node) {
  if (node && node->Lcfg) LCFGPrint(node->Lcfg);
}

void PrintAllLCFG(TREE* lst) {
  listing_printf("%s", TRT_(CfgAll));
  auto* root = reinterpret_cast<LstNode*>(TreeGetRoot(lst));
  if (!root) return;
  // The heading with the loop's Id is printed even for a loop that has no flow graph.
  preorder_inodes(root, [](LstNode* n) {
    listing_printf(TRT_(CfgRoot), (unsigned)n->Id);
    if (n->Lcfg) LCFGPrint(n->Lcfg);
  });
}

// Prints one line per dependence edge, grouped by source node, so a node without outgoing edges
// does not appear. A null graph leaves just the headings.
void PrintLDG(DIRECTED_GRAPH* d) {
  listing_printf("%s", TRT_(LdgHead));
  listing_printf("%s", TRT_(LdgCols));
  listing_printf("%s", TRT_(LdgDash));
  if (!d) return;
  auto node_of = [&](int32_t n) {
    return reinterpret_cast<LdgNode*>(d->node_payloads + (int64_t)n * d->user_node_size);
  };
  for (int32_t k = 1; k <= d->max_nodes; ++k) {
    if (d->nodes[k].free) continue;
    std::vector<int32_t> out;
    // As in LCFGPrint, the chain is gathered and then walked backwards.
    for (int32_t e = d->nodes[k].first_out; e; e = d->edges[e].next_out) out.push_back(e);
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
      int32_t e = *it, t = d->edges[e].dest;
      auto* p = reinterpret_cast<LdgEdge*>(d->edge_payloads + (int64_t)e * d->user_edge_size);
      listing_printf(TRT_(LdgFrom), k);
      LdgNode* a = node_of(k);
      // Bit 2 of the node flags is tested before Child is looked at. The same test is applied to
      // the target below.
      if (a->Flags & 2) listing_printf("%s", TRT_(LdgFromStart));
      else if (IsINode(a->Child)) listing_printf(TRT_(LdgFromI), a->Child->Id);
      else listing_printf(TRT_(LdgFromS), a->Child ? (int)a->Child->b.Stmt : 0);
      listing_printf(TRT_(LdgTo), t);
      LdgNode* b = node_of(t);
      if (b->Flags & 2) listing_printf("%s", TRT_(LdgToStart));
      else if (IsINode(b->Child)) listing_printf(TRT_(LdgToI), b->Child->Id);
      else listing_printf(TRT_(LdgToS), b->Child ? (int)b->Child->b.Stmt : 0);
      listing_printf(TRT_(LdgEdge), e);
      listing_printf(TRT_(LdgLevel), p->Level);
      // Just one type is printed, the first that matches in this order. LE_CONT and LE_DATA are
      // tested apart from it, so their texts can follow whichever type was chosen.
      if (p->Flags & LE_TRUE) listing_printf("%s", TRT_(LdgTrue));
      else if (p->Flags & LE_ANTI) listing_printf("%s", TRT_(LdgAnti));
      else if (p->Flags & LE_OUTP) listing_printf("%s", TRT_(LdgOutp));
      else if (p->Flags & LE_INDE) listing_printf("%s", TRT_(LdgInde));
      else listing_printf("%s", TRT_(LdgNoType));
      if (p->Flags & LE_CONT) listing_printf("%s", TRT_(LdgCont));
      if (p->Flags & LE_DATA) {
        listing_printf("%s", TRT_(LdgData));
        if (p->Var) {
          HilVariable* v = hilVar(p->Var);
          const char* nm = v ? hilName(v->Name) : nullptr;
          listing_printf(TRT_(LdgVar), nm ? nm : "");
        }
      }
      listing_printf("%s", TRT_(LdgEnd));
    }
  }
}

void PrintSCC(LINKED_LIST* comps) {
  listing_printf("%s", TRT_(SccHead));
  listing_printf("%s\n", TRT_(SccDash));
  // A list node is cast straight to its component, and below to its member, which relies on the
  // link being at the start of both structures. A null list prints the heading and the rules
  // alone.
  for (LINKED_LIST_NODE* k = comps ? LnkListFirst(comps) : nullptr; k; k = LnkListNext(comps, k)) {
    auto* c = reinterpret_cast<DGRAPH_COMPONENT*>(k);
    listing_printf(TRT_(SccComp), TrStable(c), c->self_cycle ? 1u : 0u);
    for (LINKED_LIST_NODE* m = LnkListFirst(c->members); m; m = LnkListNext(c->members, m))
      listing_printf(TRT_(SccNode), reinterpret_cast<DGRAPH_COMPONENT_MEMBER*>(m)->node);
    listing_printf("\n");
  }
  listing_printf("%s\n", TRT_(SccDash));
}
