// The innermost body of a nest that transcription rewrites: which
// statements belong to it, whether every branch among them stays inside
// it, and the links to the old innermost loop that must follow the body
// into the new innermost loop.
//
// The body is the chain of statements in front of the innermost loop's
// ENDDO exit, with the branch chains of its structured IF and CASE blocks.
// A branch (GO TO, logical, arithmetic or computed IF) may reach only a
// statement of the body; an exit may close only a block of the body or
// start the next trip of the innermost loop (a CYCLE), which after the
// rewrite is the next trip of the new innermost loop.
#include <algorithm>
#include <vector>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "opt/trans/trxcrb.h"

namespace {

HilFlowStmt* flow(uint32_t s) { return reinterpret_cast<HilFlowStmt*>(hilStmt(s)); }
HilExitStmt* exit_of(uint32_t s) { return reinterpret_cast<HilExitStmt*>(hilStmt(s)); }

bool has(const std::vector<uint32_t>& v, uint32_t s) { return std::find(v.begin(), v.end(), s) != v.end(); }

// The targets of a FLOW statement: its cases' and its default.
std::vector<uint32_t> targets(uint32_t s) {
  HilFlowStmt* f = flow(s);
  std::vector<uint32_t> t;
  HilCase* c = hilFlowCases(f);
  for (uint16_t k = 0; k < f->NbrOfCases; ++k)
    if (c[k].TargetStmt) t.push_back(c[k].TargetStmt);
  if (f->DefaultStmt) t.push_back(f->DefaultStmt);
  // Cases that share a branch name it once.
  std::vector<uint32_t> u;
  for (uint32_t x : t)
    if (!has(u, x)) u.push_back(x);
  return u;
}

// Collects a chain from `first` up to (not including) `stop`, and the
// branch chains of its structured blocks; false for a statement the
// rewrite cannot move.
bool collect(uint32_t first, uint32_t stop, TrxBody& body, int depth) {
  if (depth > 100) return false;
  for (uint32_t s = first; s && s != stop; s = hilStmt(s)->StNext) {
    if (has(body.stmts, s)) return false;  // a chain that joins another
    HilStmt* h = hilStmt(s);
    body.stmts.push_back(s);
    switch (h->STMT_KIND) {
      case STMT_KIND_NULL:
      case STMT_KIND_LABEL:
        break;
      case STMT_KIND_EVAL: {
        HilText* a = hilText(reinterpret_cast<HilEvalStmt*>(h)->EvalExpr);
        if (!a || a->OpCode != OP_ASSIGN) return false;
        if (depth > 0) {
          // A scalar defined in a branch of a block is defined on some
          // trips only; the nest's dependence vectors do not follow it.
          HilText* lhs = hilText(hilTxOpnds(a)[0]);
          if (!lhs || lhs->OpCode == OP_L_VAL) return false;
        }
        break;
      }
      case STMT_KIND_FLOW: {
        HilFlowStmt* f = flow(s);
        if (f->Flags & HF_IS_PARALLEL) return false;
        // An assigned GO TO may reach any label given to its variable.
        if (h->SRC_KIND == SRC_KIND_F_ASSIGNED_GOTO) return false;
        if (!(f->Flags & HF_IS_STRUCTURED) && targets(s).empty()) return false;
        body.flows.push_back(s);
        if (f->Flags & HF_IS_STRUCTURED)
          for (uint32_t t : targets(s))
            if (!collect(t, 0, body, depth + 1)) return false;
        break;
      }
      case STMT_KIND_EXIT: {
        HilExitStmt* e = exit_of(s);
        if (e->EXIT_KIND == EXIT_KIND_LEAVE_FLOW) {
          body.leaves.push_back(s);
        } else if (e->EXIT_KIND == EXIT_KIND_NEXT_ITER && e->StartStmt == body.loop) {
          body.cycles.push_back(s);
        } else {
          return false;
        }
        break;
      }
      default:
        return false;
    }
  }
  return true;
}

}  // namespace

bool TrxCollectBody(uint32_t first, uint32_t enddo, uint32_t loop, TrxBody& body) {
  body = TrxBody{};
  body.loop = loop;
  if (!collect(first, enddo, body, 0)) return false;
  // Every branch lands in the body and every block exit closes a block of
  // the body.
  for (uint32_t f : body.flows)
    for (uint32_t t : targets(f))
      if (!has(body.stmts, t)) return false;
  for (uint32_t e : body.leaves)
    if (!has(body.flows, exit_of(e)->StartStmt)) return false;
  return true;
}

void TrxRelinkBody(const TrxBody& body, uint32_t new_innermost) {
  // The trips of the old innermost loop are those of the new one: a CYCLE
  // of the old loop starts the next trip of the new loop.
  for (uint32_t e : body.cycles) exit_of(e)->StartStmt = new_innermost;
}
