// Dependence between storage-associated variables: two members of one
// COMMON block or EQUIVALENCE storage are put on one linear scale (their
// byte position inside the shared storage) so that the dependence test can
// compare them like two references to one array; the same linearisation
// serves assume(exceeddims).  Also the per-unit state of the test.
#include "opt/dd/dd.h"

#include <cstring>
#include <string>

#include "hil/hilcom.h"
#include "hil/hilenums.h"
#include "hil/hilopts.h"
#include "hil/hilrec.h"
#include "hil/hiltext.h"
#include "hil/hiltrace.h"
#include "hil/hilutil.h"
#include "opt/dd/ddbox.h"
#include "opt/optcore.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {

// DDEquiv settles a pair by owner, extent and alignment first, and hands the surviving array
// references to DDLin, which flattens each to one row and memoises it; a scalar partner becomes a
// constant row at its byte offset. The flags here hold for one unit, from DDEquivInit to
// DDEquivFree: g_lin_memo switches the memo on, and g_lin_cleared tells that its slots have been
// wiped since the last DDEquivInit.
int g_ddbox1_enabled = 0, g_memo_ready = 0, g_lin_memo = 0, g_lin_cleared = 0;
int32_t g_memo_lifetime = 0;

// One slot of a direct-mapped memo. A hit needs the same source table, offset and reference text,
// since the same table placed at another offset has another constant term.
struct EqMemo {
  int32_t Valid;
  int32_t Offset;
  uint32_t RefText;
  SA_TABLE* Source;
  SA_TABLE* Linear;
};
constexpr int kMemoSlots = 301;
EqMemo* g_eqmemo = nullptr;

bool trace_on() {
  return hilComP && (hil_opt_bit(hilComP, hilopt::astitrace_sc) || hil_opt_bit(hilComP, hilopt::astitrace_t));
}

// The index-list optimizer option numbered 144 covers a reference when it
// is set somewhere in the unit and, at the reference's statement, is set
// with an empty list or with one that holds the reference's variable.  No
// option group gives this number a keyword, so it is never set and covers
// nothing; the extent test below asks anyway, so that a keyword added to
// the option table takes effect here.
constexpr int32_t kKwCoverList = 144;
bool IndexOptionCoversRef(uint32_t var, uint32_t stmt) {
  if (!OptionIndicesAnywhere(kKwCoverList)) return false;
  OptIndexList* list = nullptr;
  if (!OptionIndices(kKwCoverList, HilStmtId(stmt), &list)) return false;
  if (!list || list[0] == 0) return true;
  for (uint32_t i = 1; i <= list[0]; ++i)
    if (list[i] == var) return true;
  return false;
}

// Linearised tables have this single row: entries 0 to Loops-1 are the loop terms, and entry Loops
// is the constant term.
SA_TABLE_ENTRY* row0(SA_TABLE* t) { return t->Rows[0]; }

// A linearised table over `loops` whose coefficients are 0 and whose
// constant term is c.
SA_TABLE* constant_table(int32_t loops, SA_TABLE* source, int32_t c) {
  SA_TABLE* t = NewLinearTable(loops, source);
  row0(t)[loops].Coef = c;
  return t;
}

HilTextId copy_or_int(uint32_t sym) { return HilTextId(hilCopyTextTree(HilTextId(sym))); }

// A base of 0 means that no symbolic sum exists yet, so the new term becomes the sum itself
// instead of being added to a zero.
HilTextId add_sym(uint32_t base, HilTextId add) {
  if (!base) return add;
  return hilCreateBinary(OP_ADD, DT_LONG_INTEGER, copy_or_int(base), add);
}

// Sums and products are formed in 64 bits and tested here before they are narrowed to the 32-bit
// Coef; a wrapped coefficient would describe a different address.
bool fits(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

}  // namespace

// Forgets the memo lifetime handle without freeing it, so DDEquivFree has to run for the previous
// unit first.
void DDEquivInit() {
  g_ddbox1_enabled = 1;
  g_lin_memo = 1;
  g_memo_ready = 0;
  g_lin_cleared = 0;
  g_memo_lifetime = 0;
}

void DDEquivFree() {
  g_ddbox1_enabled = 0;
  g_memo_ready = 0;
  g_lin_memo = 0;
  g_lin_cleared = 0;
  if (g_memo_lifetime) qrlfreeLifetime(g_memo_lifetime, 1, __FILE__, __LINE__);
  g_memo_lifetime = 0;
}

int DDBox1Enabled() { return g_ddbox1_enabled; }
int DDBox1MemoReady() { return g_memo_ready; }
void SetDDBox1MemoReady() { g_memo_ready = 1; }
// Overwrites the stored handle, and DDEquivFree releases just the one stored last; call it once
// between DDEquivInit and DDEquivFree.
int32_t NewDDMemoLifetime() {
  g_memo_lifetime = qrlCreateLifetime(4096, __FILE__, __LINE__);
  return g_memo_lifetime;
}
int32_t DDMemoLifetime() { return g_memo_lifetime; }

// Carves the table, its one row pointer and loops + 1 entries out of a single zeroed block, so two
// loops give entries 0 and 1 for the loops and 2 for the constant. With a source the loop bounds
// array is shared, not copied; without one it gets an array of null bounds. RefText stays 0 unless
// the caller sets it.
SA_TABLE* NewLinearTable(int32_t loops, SA_TABLE* source) {
  size_t size = sizeof(SA_TABLE) + sizeof(SA_TABLE_ENTRY*) + sizeof(SA_TABLE_ENTRY) * (size_t)(loops + 1);
  auto* block = static_cast<char*>(QRL_CALLOC((uint32_t)size, LT_ASTI, "SA_TABLE"));
  auto* t = reinterpret_cast<SA_TABLE*>(block);
  t->Rows = reinterpret_cast<SA_TABLE_ENTRY**>(block + sizeof(SA_TABLE));
  t->Rows[0] = reinterpret_cast<SA_TABLE_ENTRY*>(block + sizeof(SA_TABLE) + sizeof(SA_TABLE_ENTRY*));
  t->Dims = 1;
  t->Loops = loops;
  if (source) {
    t->LoopBounds = source->LoopBounds;
    t->RefStmt = source->RefStmt;
    t->TableFlags = (uint16_t)((source->TableFlags & ~SAT_LINEARISE) | SAT_LINEARISED);
  } else {
    t->LoopBounds = static_cast<void**>(QRL_CALLOC((uint32_t)(sizeof(void*) * (size_t)(loops + 1)), LT_ASTI, "void *"));
    t->TableFlags = SAT_LINEARISED;
  }
  return t;
}

// Folds all dimensions into one row of byte coefficients. Take 4-byte elements, bounds
// (1:10,1:20), offset 100 and subscripts (i,j): the multipliers are 40 for j and 4 for i, the row
// is 40*j + 4*i, and the constant is 100 - 40 - 4 = 56. Returns null when bounds or multipliers
// are lacking, the shapes disagree or a value leaves 32 bits.
SA_TABLE* DDLin(uint32_t dict, SA_TABLE* table, int32_t offset, int32_t n) {
  bool tr = trace_on();
  if (tr) listing_printf("               DDLin trace \n");
  if (!g_eqmemo) g_eqmemo = static_cast<EqMemo*>(QRL_CALLOC(sizeof(EqMemo) * kMemoSlots, LT_COMPILATION, "struct eqmemo"));
  // The slots outlast a unit and hold bare table addresses, so they are wiped at the first call
  // after DDEquivInit; otherwise a later table at a reused address could match an old entry.
  if (g_lin_memo && !g_lin_cleared) {
    memset(g_eqmemo, 0, sizeof(EqMemo) * kMemoSlots);
    g_lin_cleared = 1;
  }
  EqMemo& slot = g_eqmemo[((uintptr_t)table / 4) % kMemoSlots];
  if (g_lin_memo && slot.Valid && slot.Source == table && slot.Offset == offset && slot.RefText &&
      slot.RefText == table->RefText) {
    if (tr) listing_printf("               subscript already memoed\n");
    return slot.Linear;
  }
  auto fail = [&]() -> SA_TABLE* {
    if (tr) {
      listing_printf("               not linearized, \n");
      listing_printf("                 insufficient dim info \n");
    }
    return nullptr;
  };
  HilVariable* v = hilComP ? hilVar(dict) : nullptr;
  if (!v) return fail();
  auto* d = reinterpret_cast<HilArrayDesc*>(hilDesc(v->Descriptor));
  if (!d || d->h.DESC_KIND != DESC_KIND_ARRAY) {
    DD_ERROR("Descriptor of array has erroneous DESC_KIND\n");
    return fail();
  }
  int32_t r = d->Rank;
  // The rank limit of 18 is the size of mult below. The table must have one row per descriptor
  // dimension, because the two are walked with the same index.
  if (r < 1 || r > 18 || r != table->Dims || n != table->Loops) return fail();
  HilBoundItem* b = hilBoundItems(d);
  // Every dimension needs its lower bound and its multiplier (bytes); a
  // missing multiplier is the next dimension's extent times its multiplier
  // (the descriptor lists the last subscript first), the last dimension's
  // must be there.
  uint32_t mult[18];
  // Runs from the last entry down because a missing multiplier is built from mult[k + 1], which
  // must already be filled in.
  for (int32_t k = r - 1; k >= 0; --k) {
    if (!b[k].LowerBound) return fail();
    mult[k] = b[k].Multiplier;
    if (mult[k]) continue;
    if (k == r - 1 || !b[k + 1].UpperBound) return fail();
    // The extent is upper - lower + 1: bounds 1 and 10 with a multiplier of 4 give 10 * 4 = 40 for
    // the next entry.
    HilTextId ext = hilCreateBinary(
        OP_ADD, DT_LONG_INTEGER,
        hilCreateBinary(OP_SUB, DT_LONG_INTEGER, copy_or_int(b[k + 1].UpperBound), copy_or_int(b[k + 1].LowerBound)),
        hilCreateIntImm(1));
    mult[k] = SimplifyExpr(hilCreateBinary(OP_MUL, DT_LONG_INTEGER, ext, copy_or_int(mult[k + 1]))).raw();
    if (!mult[k]) return fail();
  }
  SA_TABLE* t = NewLinearTable(n, table);
  t->RefText = table->RefText;
  t->TableFlags |= table->TableFlags & ~SAT_LINEARISE;
  t->TableFlags |= SAT_LINEARISED;
  SA_TABLE_ENTRY* out = row0(t);
  // The constant term is gathered in 64 bits, starting from the variable's place in the storage,
  // and is stored in the row after the last dimension.
  int64_t konst = offset;
  for (int32_t k = 0; k < r; ++k) {
    int lk = 0, mk = 0;
    int32_t lbv = GetIntVal(HilTextId(b[k].LowerBound), &lk);
    int32_t multv = GetIntVal(HilTextId(mult[k]), &mk);
    if (tr)
      listing_printf("               dim %d lbv %d lbx %d multv %d multx %d \n", k, lbv, (int)b[k].LowerBound, multv,
                     (int)mult[k]);
    SA_TABLE_ENTRY* row = table->Rows[k];
    for (int32_t g = 0; g <= n; ++g) {
      const SA_TABLE_ENTRY& e = row[g];
      SA_TABLE_ENTRY& o = out[g];
      if (e.Coef != 0) {
        // A known multiplier goes into the numeric coefficient; an unknown one makes the product
        // symbolic and adds it to the entry's Sym. An entry may therefore end up with both parts.
        if (mk) {
          int64_t v2 = (g == n ? konst : (int64_t)o.Coef) + (int64_t)e.Coef * multv;
          if (!fits(v2)) return fail();
          if (g == n) konst = v2;
          else o.Coef = (int32_t)v2;
        } else {
          HilTextId prod =
              hilCreateBinary(OP_MUL, DT_LONG_INTEGER, copy_or_int(mult[k]), hilCreateIntImm(e.Coef));
          o.Sym = add_sym(o.Sym, prod).raw();
        }
      }
      if (e.Sym) {
        HilTextId prod = hilCreateBinary(OP_MUL, DT_LONG_INTEGER, copy_or_int(e.Sym), copy_or_int(mult[k]));
        o.Sym = add_sym(o.Sym, prod).raw();
      }
      // The merged entry takes the highest level of its dimensions, and one unknown dimension
      // makes it unknown.
      if (e.Level > o.Level) o.Level = e.Level;
      o.Flags |= e.Flags & SAE_UNKNOWN;
    }
    // The lower bound is subtracted once per dimension, since subscripts count from it and not
    // from 0. If either factor is symbolic, the subtraction moves to the constant entry's Sym.
    if (lk && mk) {
      konst -= (int64_t)lbv * multv;
    } else {
      HilTextId prod =
          hilCreateBinary(OP_MUL, DT_LONG_INTEGER, copy_or_int(b[k].LowerBound), copy_or_int(mult[k]));
      HilTextId base = out[n].Sym ? copy_or_int(out[n].Sym) : hilCreateIntImm(0);
      out[n].Sym = hilCreateBinary(OP_SUB, DT_LONG_INTEGER, base, prod).raw();
    }
    if (!fits(konst)) return fail();
  }
  out[n].Coef = (int32_t)konst;
  // Symbolic sums may cancel to a number once simplified, as in n - n + 8. Such a value moves into
  // Coef and Sym is cleared, so that it is treated as a plain constant.
  for (int32_t g = 0; g <= n; ++g) {
    if (!out[g].Sym) continue;
    HilTextId s = SimplifyExpr(HilTextId(out[g].Sym));
    int known = 0;
    int32_t val = s ? GetIntVal(s, &known) : 0;
    if (s && known) {
      int64_t sum = (int64_t)out[g].Coef + val;
      if (!fits(sum)) return fail();
      out[g].Coef = (int32_t)sum;
      out[g].Sym = 0;
    } else {
      out[g].Sym = s.raw();
    }
  }
  // Replaces whatever shared the slot. Failures are not stored, so a table that cannot be
  // linearised is tried again on the next call.
  slot = EqMemo{1, offset, table->RefText, table, t};
  return t;
}

namespace {

// Character variables take their declared length, which must be a known integer; if it is not, ok
// turns false and the length is 0. Types outside hilTypeSize also give 0.
int32_t element_length(HilVariable* v, bool* ok) {
  *ok = true;
  if (v->h.DictType == DT_FORTRAN_CHARACTER) {
    int known = 0;
    int32_t len = v->CharLength ? GetIntVal(HilTextId(v->CharLength), &known) : 0;
    if (!known) {
      DD_ERROR("Non-int element length in common/equiv var\n");
      *ok = false;
    }
    return len;
  }
  return v->h.DictType < DT_LAST ? (int32_t)hilTypeSize[v->h.DictType] : 0;
}

}  // namespace

// Returns 0 when the two cannot overlap and 1 when the output tables still have to be compared.
// Unequal constants 0 and 1 stand for independence, equal constants for a dependence in every
// direction. The extent test returns 0 with both outputs null, and word is written on the last
// return alone.
int DDEquiv(uint32_t v1, SA_TABLE* t1, uint32_t v2, SA_TABLE* t2, int32_t* word, SA_TABLE** out1,
            SA_TABLE** out2) {
  bool tr = trace_on();
  if (tr) listing_printf("\nDDEquiv trace \n");
  *out1 = *out2 = nullptr;
  if (!t1 && !t2) {
    DD_ERROR("Error - DDEquiv called with two scalars\n");
    return 1;
  }
  // At least one table exists here, and its loop count shapes the output made for a scalar
  // partner.
  SA_TABLE* pair = t1 ? t1 : t2;
  int32_t loops = pair->Loops;
  uint32_t vars[2] = {v1, v2};
  SA_TABLE* tabs[2] = {t1, t2};
  SA_TABLE** outs[2] = {out1, out2};
  int32_t len0 = 0, off0 = 0, size0 = 0;
  uint32_t owner0 = 0;
  for (int i = 0; i < 2; ++i) {
    HilVariable* d = hilComP ? hilVar(vars[i]) : nullptr;
    if (!d || d->h.DictKind != DICT_KIND_VARIABLE) {
      DD_ERROR("DDEQUIV called with non-variable inputs\n");
      // Nothing is known: both references stay equal in every direction.
      *out1 = constant_table(loops, t1, 0);
      *out2 = constant_table(loops, t2, 0);
      return 1;
    }
    if (tr) listing_printf("     input %d, var %d, sptr %d, offset %d \n", i + 1, (int)vars[i], tabs[i] ? 1 : 0, (int)d->Offset);
    // A component of a derived type never shares storage with another
    // variable.  Members of a COMMON block or an EQUIVALENCE group carry
    // the component flag too (they are parts of their storage), and they
    // are the very variables that may overlap: they go on below.
    HilDict* home = d->Owner ? hilDict(d->Owner) : nullptr;
    bool storage_member = home && (home->DictType == DT_COMMON || home->DictType == DT_EQUIVALENCE);
    if ((d->Flags & HV_IsComponent) && !storage_member) {
      *out1 = constant_table(loops, t1, 0);
      *out2 = constant_table(loops, t2, 1);
      return 0;
    }
    if (!d->Owner) {
      DD_ERROR("Var input to DDEQUIV has no owner\n");
      *out1 = constant_table(loops, t1, 0);
      *out2 = constant_table(loops, t2, 0);
      return 1;
    }
    bool ok = true;
    int32_t len = element_length(d, &ok);
    int32_t off = (int32_t)d->Offset, size = (int32_t)d->h.DictSize;
    if (i == 0) {
      len0 = len;
      off0 = off;
      size0 = size;
      owner0 = d->Owner;
    } else {
      // Different owners mean different storage, so offsets within them cannot be compared.
      if (d->Owner != owner0) {
        *out1 = constant_table(loops, t1, 0);
        *out2 = constant_table(loops, t2, 1);
        return 0;
      }
      HilDict* own = hilDict(owner0);
      // In COMMON under asti(xalias) the members' extents do not bound
      // each other (a reference may run past its member), unless option
      // 144 vouches for both references.
      bool skip_extent = own && own->DictType == DT_COMMON && OptionBool(OPTKW_asti_xalias, HilStmtId(0)) &&
                         !(IndexOptionCoversRef(v1, t1 ? t1->RefStmt : 0) && IndexOptionCoversRef(v2, t2 ? t2->RefStmt : 0));
      // With offset 0 and size 40 against offset 100, 100 > 40 proves the members apart. A size of
      // 0 gives no extent to reason with and disables the test.
      if (!skip_extent && size0 != 0 && size != 0 && ((int64_t)off > (int64_t)off0 + size0 || (int64_t)off0 > (int64_t)off + size))
        return 0;
      bool aligned = ok;
      // Comparing start bytes is exact only if elements coincide fully or not at all. Two 8-byte
      // elements at offsets 0 and 4 overlap although their starts differ, and -4 % 8 is not 0, so
      // they are not aligned. The length test also keeps 0 out of the remainder.
      if (len0 != len) {
        aligned = false;
        if (tr) listing_printf("Non-aligned var inputs - element size\n");
      } else if (len0 != 0 && ((int64_t)off0 - off) % len0 != 0) {
        aligned = false;
        if (tr) listing_printf("Non-aligned var inputs - offsets\n");
      }
      if (!aligned) {
        // Both outputs point to one table, so they compare equal and the dependence is kept.
        SA_TABLE* same = constant_table(loops, pair, 0);
        *out1 = same;
        *out2 = same;
        return 1;
      }
    }
  }
  for (int i = 0; i < 2; ++i) {
    HilVariable* d = hilVar(vars[i]);
    SA_TABLE* tb = tabs[i];
    if (!tb) {
      SA_TABLE* other = tabs[1 - i];
      *outs[i] = constant_table(other->Loops, other, (int32_t)d->Offset);
      continue;
    }
    if (d->h.DictRank < 0) DD_ERROR("DDEQUIV input neither array nor scalar \n");
    if (tr) PrintSATable(tb, tb->Dims, tb->Loops);
    SA_TABLE* lin = DDLin(vars[i], tb, (int32_t)d->Offset, tb->Loops);
    if (!lin) {
      DD_ERROR("Error - DDEquiv called for variables with inad dim info\n");
      SA_TABLE* same = constant_table(loops, pair, 0);
      *out1 = same;
      *out2 = same;
      return 1;
    }
    *outs[i] = lin;
  }
  if (tr) listing_printf("     outputs should be next inputs to DDBox\n");
  if (word) *word = 0;
  // The output tables are allocated under LT_ASTI and survive this release; storage taken under
  // LT_DDLOC must not be used after it.
  qrlfreeLifetime(LT_DDLOC, 1, __FILE__, __LINE__);
  return 1;
}

// A row of 4 times loop 0 plus 56 prints as (4)i0 + 56. Symbolic parts appear as :e0, :e1 and so
// on, and their trees follow the line.
void PrintSATable(SA_TABLE* t, int32_t dims, int32_t loops) {
  uint32_t syms[10];
  int nsym = 0;
  std::string line;
  char b[64];
  for (int32_t k = 0; k < dims; ++k) {
    line += k == 0 ? "      ( " : " , ";
    bool firstterm = true;
    for (int32_t g = 0; g <= loops; ++g) {
      const SA_TABLE_ENTRY& e = t->Rows[k][g];
      if (!e.Coef && !e.Sym) continue;
      if (!firstterm) line += " + ";
      firstterm = false;
      std::string term;
      if (e.Coef) {
        snprintf(b, sizeof b, "%d", e.Coef);
        term += b;
      }
      if (e.Sym) {
        snprintf(b, sizeof b, ":e%d", nsym);
        term += b;
        // Numbering goes on past ten so that the labels stay distinct, but only the first ten
        // trees are kept and printed.
        if (nsym < 10) syms[nsym] = e.Sym;
        ++nsym;
      }
      if (g < loops) {
        snprintf(b, sizeof b, "i%d", g);
        line += "(" + term + ")" + b;
      } else {
        line += term;
      }
    }
  }
  line += " ) \n";
  listing_printf("%s", line.c_str());
  for (int i = 0; i < nsym && i < 10; ++i) {
    listing_printf("       e%d\n", i);
    PrtExprTree(syms[i], 7);
  }
}
