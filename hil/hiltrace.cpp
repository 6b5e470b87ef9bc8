// The HIL dumps: the com area, each table, single entries, the location
// tables, expression trees and statement lists.  Host addresses print as
// "0x%X" of their low 32 bits.
#include "hil/hiltrace.h"

#include <cstring>
#include <iterator>

#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "hil/hilstmt.h"
#include "hil/hiltext.h"
#include "support/interr.h"
#include "support/trace.h"

namespace {
// Indexed by table number, so the order of the letters must follow the HIL_TABLE_ values. Two of
// them differ only in case, D and d, so a reader or a script must not fold case when it matches
// references to entries.
constexpr char letters[] = "DTSAdNI";

unsigned addr(const void* p) { return (unsigned)(uintptr_t)p; }
const char* sn(HilEnumGroup g, uint32_t v) { return hilShortName(g, v); }
// The start of a continuation line of an entry.
void cont(int indent) { listing_printf("\n%*s", indent + 19, ""); }

// Leading zero bytes are dropped, but the last byte is kept whatever its value: 00 00 01 02 prints
// as 0102 and four zero bytes print as 00. With n of 0 nothing is printed.
void print_value_bytes(const uint8_t* v, uint32_t n) {
  uint32_t i = 0;
  while (i + 1 < n && v[i] == 0) ++i;
  for (; i < n; ++i) listing_printf("%2.2hx", (unsigned short)v[i]);
}

// The flag names, each list from its top bit down.
const char* const var_flag_names[32] = {
#define HIL_VAR_FLAG(NAME, BIT) #NAME,
#include "hil/hilflags.def"
};
// The position in the list picks the bit, not the constant, which the macro drops. Entry k is
// tested against 1u << (31 - k), so the order in hilflags.def has to follow the bits without gaps.
const char* const proc_flag_names[] = {
#define HIL_PROC_FLAG(name, constant) #name,
#include "hil/hilflags.def"
};
// Tested against 0x8000 >> k, as are the array and pointer lists below: entry 0 is bit 0x8000 and
// entry 2 is bit 0x2000. The loops run to std::size, so a bit past the end of the list is not
// printed.
const char* const arg_flag_names[] = {
#define HIL_ARG_FLAG(name, constant) #name,
#include "hil/hilflags.def"
};
const char* const array_flag_names[] = {
#define HIL_ARRAY_FLAG(name, constant) #name,
#include "hil/hilflags.def"
};
const char* const pointer_flag_names[] = {
#define HIL_POINTER_FLAG(name, constant) #name,
#include "hil/hilflags.def"
};
}  // namespace

// Prints the part that opens an entry: letter, index and host address. The callers have already
// written the indent and the opening parenthesis, and they add the closing one.
void PrtEntryHead(int table, uint32_t index) {
  // The placeholder is six characters wide, the same as a letter, a dot and an index padded to
  // four digits, so the address starts in the same column either way.
  if (index == 0)
    listing_printf("?.????");
  else
    listing_printf("%c.%-4ld", letters[table], (long)index);
  listing_printf("(0x%X):", addr(hilEntry(table, index)));
}

// Gives the numeric form only, whatever hil_plain_refs says. Index 0 means no reference and drops
// the prefix as well, so an unset field leaves no trace in the output.
void PrtIndexName(const char* prefix, int table, uint32_t index) {
  if (index) listing_printf("%s%c.%ld", prefix, letters[table], (long)index);
}

// Prints a reference by name or value where one can be found, and by number otherwise. The prefix
// is printed here rather than by the caller, so that an index of 0 suppresses the whole field.
// With plain set the lookups are skipped and the number is always shown.
void PrtIndexRef(const char* prefix, int table, uint32_t index, bool plain) {
  if (!index) return;
  char letter = letters[table];
  const char* before = "";
  const char* after = "";
  // Only these three kinds of reference can lead to a name or a literal value. References to the
  // other tables go straight to the numeric form at the end.
  if (!plain && (table == HIL_TABLE_DI || table == HIL_TABLE_TX || table == HIL_TABLE_NAME)) {
    // The dictionary index to look up. It is the reference itself for the dictionary table, but is
    // replaced by operand 0 when the reference is to a text item that is an OP_L_VAL or OP_R_VAL
    // leaf.
    uint32_t di = index;
    bool ok = true;
    if (table == HIL_TABLE_TX) {
      HilText* t = hilText(index);
      if (t && (t->OpCode == OP_L_VAL || t->OpCode == OP_R_VAL)) {
        di = hilTxOpnds(t)[0];
        // The mark tells the two leaves apart: for a variable X, OP_L_VAL shows "&X" and OP_R_VAL
        // shows "X". It also stays in front of the number if the operand turns out to be neither a
        // variable nor a literal.
        if (t->OpCode == OP_L_VAL) before = "&";
      } else {
        // Any other operator has no single name to show, so d below becomes null and the text
        // index is printed as a number.
        ok = false;
      }
    }
    if (ok && table == HIL_TABLE_NAME) {
      const char* text = hilName(index);
      listing_printf("%s%c.\"%s%s%s\"", prefix, letter, before, text ? text : "", after);
      return;
    }
    HilDict* d = ok ? hilDict(di) : nullptr;
    if (d && d->DictKind == DICT_KIND_VARIABLE) {
      const char* text = hilName(reinterpret_cast<HilVariable*>(d)->Name);
      listing_printf("%s%c.\"%s%s%s\"", prefix, letter, before, text ? text : "", after);
      return;
    }
    if (d && d->DictKind == DICT_KIND_LITERAL) {
      // Character literals print as text, with DictSize as the precision, so no terminating zero
      // is needed. Other types print as hex without leading zero bytes, closed by X inside the
      // quotes: 00 00 00 05 gives "05X".
      const uint8_t* v = hilLitValue(reinterpret_cast<HilLiteral*>(d));
      if (d->DictType == DT_FORTRAN_CHARACTER) {
        listing_printf("%s%c.\"%s%.*s%s\"", prefix, letter, before, (int)d->DictSize, (const char*)v, after);
      } else {
        listing_printf("%s%c.\"%s", prefix, letter, before);
        print_value_bytes(v, d->DictSize);
        listing_printf("X\"");
      }
      return;
    }
    // An RTD has no name of its own here, so its index goes into a made-up one: index 7 prints as
    // "RTD_7" in quotes. This is limited to direct dictionary references; a text leaf that points
    // to an RTD keeps its own text index.
    if (d && d->DictKind == DICT_KIND_RTD && table == HIL_TABLE_DI) {
      before = "\"RTD_";
      after = "\"";
    }
  }
  listing_printf("%s%c.%s%ld%s", prefix, letter, before, (long)index, after);
}

// Prints one location line, starting with its own newline and leaving the line open at the end.
// Nothing is printed when the table has no location array or when the record for this index is all
// zero.
void PrtSourceLoc(int table, uint32_t index, int width) {
  // Only text items and statements have location arrays, so another table is reported and ignored
  // instead of being read as one of these two.
  if (table != HIL_TABLE_TX && table != HIL_TABLE_ST) {
    HIL_REPORT("hiltrace", "PrtSourceLoc: Invalid TableId Specified");
    return;
  }
  const HilLocPos* from;
  if (table == HIL_TABLE_TX) {
    TextLoc* locs = hilTextLocs();
    if (!locs) return;
    static const TextLoc zero{};
    // An all-zero record counts as no location. The comparison covers the whole structure, so a
    // record with a single field set is still printed.
    if (memcmp(&locs[index], &zero, sizeof zero) == 0) return;
    listing_printf("\n%*sSourceLoc[%c.%-4ld] :", width, "", letters[table], (long)index);
    from = &locs[index].From;
  } else {
    StmtLoc* locs = hilStmtLocs();
    if (!locs) return;
    static const StmtLoc zero{};
    if (memcmp(&locs[index], &zero, sizeof zero) == 0) return;
    listing_printf("\n%*sSourceLoc[%c.%-4ld] :", width, "", letters[table], (long)index);
    listing_printf(" Isn %lu", (unsigned long)locs[index].Isn);
    // The shared code below reads this as a pair: from[0] is the start and from[1] the end. That
    // relies on both location structures holding the end position directly after From.
    from = &locs[index].From;
  }
  listing_printf(" From {File %hu, Line %lu, Col %hu}", (unsigned short)from[0].File, (unsigned long)from[0].Line,
                 (unsigned short)from[0].Col);
  listing_printf(" To {File %hu, Line %lu, Col %hu}", (unsigned short)from[1].File, (unsigned long)from[1].Line,
                 (unsigned short)from[1].Col);
}

// Dumps the header fields, the file table and, for each table, its counters and its chain of
// pools. The entries themselves are left to the table dumps. The argument is dereferenced at once,
// so it must not be null.
void PrtHilCom(HILCOM* c) {
  // The area being dumped becomes the current one until the last line restores the old value. An
  // early return added in between would leave hilComP pointing at the wrong area for later code.
  HILCOM* saved = hilComP;
  hilComP = c;
  static const char dashes[] = "----------------------------------------------------------------";
  listing_printf("%s", dashes);
  listing_printf("\nHILCOM area for hilComP=0x%X:", addr(c));
  listing_printf(" ProgramUnitName=\"%s\"\n", c->ProgramUnitName);
  listing_printf("\n");
  PrtIndexName("FirstStmt=", HIL_TABLE_ST, c->FirstStmt);
  PrtIndexName(" OutermostProc=", HIL_TABLE_DI, c->OutermostProc);
  listing_printf(c->SourceLang == SOURCE_LANG_FORTRAN ? " SourceLang=FORTRAN"
                 : c->SourceLang == SOURCE_LANG_C     ? " SourceLang=C"
                                                      : " SourceLang=?");
  listing_printf(" Lifetime=%i", (int)c->Lifetime);
  listing_printf(" HILInactive=%i", (c->UnitFlags & HIL_INACTIVE) ? 1 : 0);
  listing_printf(" HILClone=%i", (c->UnitFlags & HIL_CLONE) ? 1 : 0);
  listing_printf("\n");
  for (uint32_t i = 0; i < c->FileTabCount; ++i) {
    listing_printf("\n");
    listing_printf("FileTab[%i]=\"%s\"", (int)i, hilFileName(c, i));
  }
  listing_printf("\n");
  for (int t = 0; t < HIL_TABLES; ++t) {
    const HilTable& tb = c->Tables[t];
    listing_printf("\nTables[%s]:", sn(HIL_GROUP_HIL_TABLE_, (uint32_t)t));
    listing_printf(" IndexTable=0x%X", addr(hilHost(c)->IndexTable[t]));
    listing_printf(" TotalNodeSize=%i", (int)tb.TotalNodeSize);
    listing_printf(" NextIndex=%i", (int)tb.NextIndex);
    listing_printf(" MaxIndex=%i", (int)tb.MaxIndex);
    listing_printf("\nHilAux->Tables[%s]=", sn(HIL_GROUP_HIL_TABLE_, (uint32_t)t));
    HilPoolHost* head = hilAuxHostOf(c)->PoolHead[t];
    // The addresses shown are those of the Pool member inside each host record, not of the host
    // record, so that they can be matched with the NextPool values. A missing pool prints as 0x0.
    listing_printf("0x%X", addr(head ? &head->Pool : nullptr));
    int chunks = 0;
    // Each pool opens a parenthesis that is not closed until the chain ends, so the pools nest in
    // the output. The chunks count then supplies the closing ones: three pools end in ")))".
    for (HilPoolHost* p = head; p; p = p->Next, ++chunks)
      listing_printf("->(NextNode=%i,MaxAllocated=%i,NextPool=0x%X", (int)p->Pool.NextNode,
                     (int)p->Pool.MaxAllocated, addr(p->Next ? &p->Next->Pool : nullptr));
    for (int k = 0; k < chunks; ++k) listing_printf(")");
    listing_printf("\n");
  }
  listing_printf("%s\n\n", dashes);
  listing_flush();
  hilComP = saved;
}

// Prints the fields common to all dictionary entries, then casts by DictKind to reach the rest. An
// index without an entry prints nothing. A kind not handled in the switch shows the common part
// and an empty continuation line.
void PrtDictEntry(uint32_t index, int indent) {
  HilDict* d = hilDict(index);
  if (!d) return;
  bool plain = hil_plain_refs;
  listing_printf("%*s(", indent, "");
  PrtEntryHead(HIL_TABLE_DI, index);
  listing_printf(" DICT_KIND_%-s", sn(HIL_GROUP_DICT_KIND_, d->DictKind));
  listing_printf(" DictType=DT_%-s", sn(HIL_GROUP_DT_, d->DictType));
  listing_printf(" DictRank=%i", (int)d->DictRank);
  listing_printf(" DictSize=%ld", (long)d->DictSize);
  cont(indent);
  switch (d->DictKind) {
    case DICT_KIND_VARIABLE: {
      auto* v = reinterpret_cast<HilVariable*>(d);
      PrtIndexRef(" Name=", HIL_TABLE_NAME, v->Name, plain);
      listing_printf(" CLASS_%-s", sn(HIL_GROUP_CLASS_, v->CLASS));
      PrtIndexRef(" AliasSet=", HIL_TABLE_AL, v->AliasSet, plain);
      PrtIndexRef(" Owner=", HIL_TABLE_DI, v->Owner, plain);
      listing_printf(" Next=%lu", (unsigned long)v->Next);
      PrtIndexRef(" Descriptor=", HIL_TABLE_DE, v->Descriptor, plain);
      // CharLength holds two different things. For a Fortran character variable it is a text index
      // for the length; for every other type it is the dictionary index of the first child.
      // Reading it without checking DictType would look in the wrong table.
      if (d->DictType == DT_FORTRAN_CHARACTER)
        PrtIndexRef(" CharLength=", HIL_TABLE_TX, v->CharLength, plain);
      else
        PrtIndexRef(" FirstChild=", HIL_TABLE_DI, v->CharLength, plain);
      listing_printf(" Offset=%lu", (unsigned long)v->Offset);
      PrtIndexRef(" InitialValue=", HIL_TABLE_INIT, v->InitialValue, plain);
      PrtIndexRef(" RTD=", HIL_TABLE_DI, v->RTD, plain);
      PrtIndexRef(" HostRTD=", HIL_TABLE_DI, v->HostRTD, plain);
      PrtIndexRef(" ShadowVar=", HIL_TABLE_DI, v->ShadowVar, plain);
      listing_printf(" Alignment=%hu", (unsigned short)v->Alignment);
      if (v->HashValName) {
        const char* hv = hilName(v->HashValName);
        // HashValWidth is a minimum width, so a shorter name is padded on the left and a longer
        // one is not cut.
        listing_printf(" HashVal=%*s", (int)v->HashValWidth, hv ? hv : "");
      }
      if (v->Flags) {
        cont(indent);
        // Bit 31 matches name 0 and bit 0 matches name 31, hence the 31 - b. For example, a Flags
        // value of 0x40000000 prints var_flag_names[1].
        for (int b = 31; b >= 0; --b)
          if (v->Flags & (1u << b)) listing_printf(" -%s", var_flag_names[31 - b]);
      }
      break;
    }
    case DICT_KIND_LITERAL: {
      auto* l = reinterpret_cast<HilLiteral*>(d);
      PrtIndexRef(" SourceForm=", HIL_TABLE_NAME, l->SourceForm, plain);
      static const char* const lf[5] = {"IsWritable", "IsFBinary", "IsFOctal", "IsFHex", "IsHollerith"};
      // The names follow the bits from 0x8000 down, so k of 3 tests 0x1000 and prints IsFHex.
      // Lower bits of Flags are not shown.
      for (int k = 0; k < 5; ++k)
        if (l->Flags & (0x8000 >> k)) listing_printf(" -%s", lf[k]);
      listing_printf(" Value=");
      if (d->DictType == DT_FORTRAN_CHARACTER) {
        listing_printf("'%.*s'", (int)d->DictSize, (const char*)hilLitValue(l));
      } else {
        // All DictSize bytes are printed here, leading zeros included, unlike in a reference to
        // the same literal: 00 00 00 05 prints as 00000005X in the entry and as "05X" where it is
        // referred to.
        for (uint32_t k = 0; k < d->DictSize; ++k) listing_printf("%2.2hx", (unsigned short)hilLitValue(l)[k]);
        listing_printf("X");
      }
      break;
    }
    case DICT_KIND_RTD: {
      auto* r = reinterpret_cast<HilRtd*>(d);
      listing_printf(" NumberOfBounds=%hu", (unsigned short)r->NumberOfBounds);
      PrtIndexRef(" RTD=", HIL_TABLE_DI, r->RTD, plain);
      PrtIndexRef(" DescType=", HIL_TABLE_DI, r->DescType, plain);
      PrtIndexRef(" Reserved=", HIL_TABLE_DI, r->Reserved, plain);
      PrtIndexRef(" Flags=", HIL_TABLE_DI, r->Flags, plain);
      PrtIndexRef(" DataType=", HIL_TABLE_DI, r->DataType, plain);
      PrtIndexRef(" Length=", HIL_TABLE_DI, r->Length, plain);
      PrtIndexRef(" Rank=", HIL_TABLE_DI, r->Rank, plain);
      PrtIndexRef(" RelativeVO=", HIL_TABLE_DI, r->RelativeVO, plain);
      listing_printf(" Bounds=(");
      for (uint32_t k = 0; k < r->NumberOfBounds; ++k) {
        // The bounds are a flat run of index words, three for each dimension in the order lower
        // bound, extent, multiplier. For the second dimension, k is 1 and the words are 3, 4 and
        // 5.
        uint32_t* b = hilRtdBounds(r) + 3 * k;
        listing_printf("\n%*s (", indent + 19, "");
        PrtIndexRef("LowerBound=", HIL_TABLE_DI, b[0], plain);
        PrtIndexRef(" Extent=", HIL_TABLE_DI, b[1], plain);
        PrtIndexRef(" Multiplier=", HIL_TABLE_DI, b[2], plain);
        listing_printf(")");
      }
      listing_printf(")");
      break;
    }
  }
  listing_printf(")\n");
  listing_flush();
}

// Prints one node, driven by the operator tables: hilOpTable gives the number and kinds of the
// operands and hilOpndName their labels. Operands that are text items appear as references only;
// walking into them is the job of PrtTextTree and PrtExprTree.
void PrtTextEntry(uint32_t index, int indent) {
  HilText* t = hilText(index);
  if (!t) return;
  bool plain = hil_plain_refs;
  listing_printf("%*s(", indent, "");
  PrtEntryHead(HIL_TABLE_TX, index);
  listing_printf(" OP_%-s", sn(HIL_GROUP_OP_, t->OpCode));
  listing_printf(" TxResultType=DT_%-s", sn(HIL_GROUP_DT_, t->TxResultType));
  listing_printf(" TxResultRank=%i", (int)t->TxResultRank);
  // An operator beyond the last known one uses the row of OP_LAST, which keeps the table lookups
  // within their bounds. The name printed above still comes from the raw OpCode.
  uint32_t op = t->OpCode <= OP_LAST ? t->OpCode : (uint32_t)OP_LAST;
  const HilOpRow& r = hilOpTable[op];
  uint32_t* ops = hilTxOpnds(t);
  char label[40];
  for (int i = 0; i < r.NumFixedOpnds; ++i) {
    const char* name = hilOpndName[op][i];
    // Built for the index kinds, which pass it as a prefix so that a zero operand drops its label
    // too. Integer operands use the name directly and are printed even when zero.
    snprintf(label, sizeof label, " %s=", name);
    uint32_t v = ops[i];
    // The operand of a label is a statement index whatever kind the table gives it, so it skips
    // the switch and is printed as a number with the statement letter.
    if (op == OP_LABEL) {
      listing_printf(" OPND_VAL=");
      PrtIndexName("", HIL_TABLE_ST, v);
      continue;
    }
    switch (r.OpndKind[i]) {
      case DATA_TYPE_int32: listing_printf(" %s=%li", name, (long)(int32_t)v); break;
      case DATA_TYPE_DI_INDEX: PrtIndexRef(label, HIL_TABLE_DI, v, plain); break;
      case DATA_TYPE_TX_INDEX: PrtIndexRef(label, HIL_TABLE_TX, v, plain); break;
      case DATA_TYPE_AL_INDEX: PrtIndexRef(label, HIL_TABLE_AL, v, plain); break;
      case DATA_TYPE_uint32:
        if (strcmp(name, "OPND_SCRATCH") == 0) {
          if (v) listing_printf(" OPND_SCRATCH=%ul", (unsigned)v);
        } else {
          listing_printf(" %s=%lu", name, (unsigned long)v);
        }
        break;
    }
  }
  // CountOpndPos is one-based, and 0 means that the operator has no variable part. With
  // CountOpndPos 2 and NumFixedOpnds 2, the count is read from ops[1] and the counted operands
  // start at ops[2].
  if (r.CountOpndPos) {
    uint32_t n = ops[r.CountOpndPos - 1];
    listing_printf("\n%*s %s=(", indent + 19, "", hilCountedOpndName[op]);
    for (uint32_t k = 0; k < n; ++k) {
      if (k) listing_printf(", ");
      PrtIndexRef("", HIL_TABLE_TX, ops[r.NumFixedOpnds + k], plain);
    }
    listing_printf(")");
  }
  listing_printf(")\n");
  listing_flush();
}

void PrtAliasEntry(uint32_t index, int indent) {
  HilAlias* a = hilAlias(index);
  if (!a) return;
  listing_printf("%*s(", indent, "");
  PrtEntryHead(HIL_TABLE_AL, index);
  listing_printf(" ALIAS_KIND_%-s", sn(HIL_GROUP_ALIAS_KIND_, a->ALIAS_KIND));
  listing_printf(" NbrOfMembers=%hd Members=(", (short)a->NbrOfMembers);
  for (uint32_t k = 0; k < a->NbrOfMembers; ++k) {
    if (k) listing_printf(", ");
    uint32_t m = hilAliasMembers(a)[k];
    // The members of a set are dictionary entries. For other alias kinds they are indices back
    // into the alias table, so the same word must be read by kind.
    if (a->ALIAS_KIND == ALIAS_KIND_SET)
      PrtIndexRef("", HIL_TABLE_DI, m, hil_plain_refs);
    else
      PrtIndexName("", HIL_TABLE_AL, m);
  }
  listing_printf("))\n");
  listing_flush();
}

// Prints the common header, then casts by DESC_KIND. The record layouts differ from kind to kind,
// so a new kind needs its own case before any of its fields can be read.
void PrtDescEntry(uint32_t index, int indent) {
  HilDesc* d = hilDesc(index);
  if (!d) return;
  bool plain = hil_plain_refs;
  listing_printf("%*s(", indent, "");
  PrtEntryHead(HIL_TABLE_DE, index);
  listing_printf(" DESC_KIND_%-s", sn(HIL_GROUP_DESC_KIND_, d->DESC_KIND));
  listing_printf(" DescSize=%ld", (long)d->DescSize);
  cont(indent);
  switch (d->DESC_KIND) {
    case DESC_KIND_POINTER: {
      uint16_t f = reinterpret_cast<HilPointerDesc*>(d)->Flags;
      for (int k = 0; k < (int)std::size(pointer_flag_names); ++k)
        if (f & (0x8000 >> k)) listing_printf(" -%s", pointer_flag_names[k]);
      break;
    }
    case DESC_KIND_ARRAY: {
      auto* a = reinterpret_cast<HilArrayDesc*>(d);
      listing_printf(" Rank=%i", (int)a->Rank);
      for (int k = 0; k < (int)std::size(array_flag_names); ++k)
        if (a->Flags & (0x8000 >> k)) listing_printf(" -%s", array_flag_names[k]);
      // Array descriptors refer to text items for their bounds and offset, so these can be
      // expressions. The matching RTD fields in PrtDictEntry refer to dictionary entries instead.
      PrtIndexRef(" RelativeVO=", HIL_TABLE_TX, a->RelativeVO, plain);
      PrtIndexRef(" Typedef=", HIL_TABLE_DE, a->Typedef, plain);
      listing_printf(" BoundItems=(");
      for (int k = 0; k < a->Rank; ++k) {
        HilBoundItem& b = hilBoundItems(a)[k];
        listing_printf("\n%*s (", indent + 19, "");
        PrtIndexRef("LowerBound=", HIL_TABLE_TX, b.LowerBound, plain);
        PrtIndexRef(" UpperBound=", HIL_TABLE_TX, b.UpperBound, plain);
        PrtIndexRef(" Multiplier=", HIL_TABLE_TX, b.Multiplier, plain);
        PrtIndexRef(" Extent=", HIL_TABLE_TX, b.Extent, plain);
        listing_printf(")");
      }
      listing_printf(")");
      break;
    }
    case DESC_KIND_PROCEDURE: {
      auto* p = reinterpret_cast<HilProcDesc*>(d);
      listing_printf(" NumArgs=%hd", (short)p->NumArgs);
      if (p->FunctionCode) listing_printf(" FunctionCode=IF_%-s", sn(HIL_GROUP_IF_, p->FunctionCode));
      // Procedure flags are tested from bit 31 down, while the argument flags below, like those of
      // pointers and arrays, start at 0x8000. The two masks cannot be swapped.
      for (int k = 0; k < (int)std::size(proc_flag_names); ++k)
        if (p->Flags & (1u << (31 - k))) listing_printf(" -%s", proc_flag_names[k]);
      if (p->NumArgs) {
        listing_printf(" ArgList=(");
        for (uint32_t k = 0; k < p->NumArgs; ++k) {
          HilProcArg& a = hilArgList(p)[k];
          listing_printf("\n%*s (", indent + 19, "");
          PrtIndexRef("Argument=", HIL_TABLE_DI, a.Argument, plain);
          for (int b = 0; b < (int)std::size(arg_flag_names); ++b)
            if (a.Flags & (0x8000 >> b)) listing_printf(" -%s", arg_flag_names[b]);
          listing_printf(")");
        }
        listing_printf(")");
      }
      break;
    }
    // Both kinds have the same layout, a count followed by that many dictionary indices, so they
    // share the code and differ only in the label of the count.
    case DESC_KIND_NAMELIST:
    case DESC_KIND_TYPEDEF: {
      auto* c = reinterpret_cast<HilCountDesc*>(d);
      listing_printf(d->DESC_KIND == DESC_KIND_NAMELIST ? " NumNames=%hd" : " NumComponents=%hd", (short)c->Count);
      listing_printf(" Names=(");
      for (uint32_t k = 0; k < c->Count; ++k) {
        if (k) listing_printf(", ");
        PrtIndexRef("", HIL_TABLE_DI, hilTail(c)[k], plain);
      }
      listing_printf(")");
      break;
    }
    case DESC_KIND_VAR_MAP:
      listing_printf(" NumInlinedVars=%hd", (short)reinterpret_cast<HilCountDesc*>(d)->Count);
      break;
  }
  listing_printf(")\n");
  listing_flush();
}

// Prints an initializer and, unless hil_init_table is set, also what it refers to and the rest of
// its list. The recursion stops at an index that has no entry, so a list must end and must not
// loop back on itself.
void PrtInitEntry(uint32_t index, int indent) {
  HilInit* e = hilInitEntry(index);
  if (!e) return;
  bool plain = hil_plain_refs;
  listing_printf("%*s(", indent, "");
  PrtEntryHead(HIL_TABLE_INIT, index);
  listing_printf(" INIT_KIND_%-s", sn(HIL_GROUP_INIT_KIND_, e->INIT_KIND));
  PrtIndexRef(" Next=", HIL_TABLE_INIT, e->Next, plain);
  uint8_t kind = e->INIT_KIND;
  // The words are generic and get their meaning from the kind: b is an offset for values and
  // objects but the loop variable for a loop. The last two are read for loops only and are 0
  // otherwise.
  uint32_t a = e->a, b = e->b, c = e->c, d = kind == INIT_KIND_LOOP ? e->d : 0, f = kind == INIT_KIND_LOOP ? e->e : 0;
  switch (kind) {
    case INIT_KIND_VALUE:
      PrtIndexRef(" Expr=", HIL_TABLE_TX, a, plain);
      listing_printf(" Offset=%li", (long)(int32_t)b);
      break;
    case INIT_KIND_REP_VALUE:
      PrtIndexRef(" Expr=", HIL_TABLE_TX, a, plain);
      listing_printf(" Offset=%li", (long)(int32_t)b);
      listing_printf(" Repetition=%li", (long)(int32_t)c);
      break;
    case INIT_KIND_OBJECT:
      PrtIndexRef(" Var=", HIL_TABLE_DI, a, plain);
      listing_printf(" Offset=%li", (long)(int32_t)b);
      listing_printf(" Size=%li", (long)(int32_t)c);
      break;
    case INIT_KIND_LOOP:
      PrtIndexRef(" ObjectList=", HIL_TABLE_INIT, a, plain);
      PrtIndexRef(" IVar=", HIL_TABLE_DI, b, plain);
      PrtIndexRef(" Initial=", HIL_TABLE_TX, c, plain);
      PrtIndexRef(" Final=", HIL_TABLE_TX, d, plain);
      PrtIndexRef(" Step=", HIL_TABLE_TX, f, plain);
      break;
  }
  listing_printf(")\n");
  listing_flush();
  // The table dump visits each entry by itself. Without this return it would print the tail of a
  // list again for every entry in it: a list of three would give 3 + 2 + 1 entries.
  if (hil_init_table) return;
  switch (kind) {
    case INIT_KIND_VALUE:
    // Only the top node of the expression is shown here, not the tree under it.
    case INIT_KIND_REP_VALUE: PrtTextEntry(a, indent + 2); break;
    case INIT_KIND_OBJECT: PrtDictEntry(a, indent + 2); break;
    case INIT_KIND_LOOP:
      PrtDictEntry(b, indent + 2);
      PrtTextEntry(c, indent + 2);
      PrtTextEntry(d, indent + 2);
      PrtTextEntry(f, indent + 2);
      // The objects of a loop form a list of their own, which is printed in full, two columns
      // deeper, before the list that holds the loop goes on.
      PrtInitEntry(a, indent + 2);
      break;
  }
  // Entries of the same list keep the same indent; only what they refer to moves to the right.
  PrtInitEntry(hilInitEntry(index)->Next, indent);
}

// Prints one statement without following its links: nested statements and expressions show up as
// references. PrtStmtList adds the expressions and the walk over the statements.
void PrtStmtEntry(uint32_t index, int indent) {
  HilStmt* s = hilStmt(index);
  if (!s) return;
  bool plain = hil_plain_refs;
  listing_printf("%*s(", indent, "");
  PrtEntryHead(HIL_TABLE_ST, index);
  listing_printf(" STMT_KIND_%-s", sn(HIL_GROUP_STMT_KIND_, s->STMT_KIND));
  if (s->Flags & HS_HAS_TIF) listing_printf(" -HasTIF");
  if (s->Flags & HS_HAS_ARRAY_SECTION) listing_printf(" -HasArraySection");
  listing_printf(" SRC_KIND_%-s", sn(HIL_GROUP_SRC_KIND_, s->SRC_KIND));
  PrtIndexRef(" StPrev=", HIL_TABLE_ST, s->StPrev, plain);
  PrtIndexRef(" StNext=", HIL_TABLE_ST, s->StNext, plain);
  // A null statement has no further fields, so it stays on one line.
  if (s->STMT_KIND != STMT_KIND_NULL) cont(indent);
  switch (s->STMT_KIND) {
    case STMT_KIND_BLOCK: {
      auto* b = reinterpret_cast<HilBlockStmt*>(s);
      PrtIndexRef(" FirstStmt=", HIL_TABLE_ST, b->FirstStmt, plain);
      PrtIndexRef(" LastStmt=", HIL_TABLE_ST, b->LastStmt, plain);
      break;
    }
    case STMT_KIND_DATA: {
      auto* d = reinterpret_cast<HilDataStmt*>(s);
      PrtIndexRef(" ObjectList=", HIL_TABLE_INIT, d->ObjectList, plain);
      PrtIndexRef(" ValueList=", HIL_TABLE_INIT, d->ValueList, plain);
      break;
    }
    case STMT_KIND_DECLARE: {
      auto* d = reinterpret_cast<HilDeclareStmt*>(s);
      listing_printf(" DECLARE_KIND_%-s", sn(HIL_GROUP_DECLARE_KIND_, d->DECLARE_KIND));
      listing_printf(" NbrOfNames=%hu", (unsigned short)d->NbrOfNames);
      PrtIndexRef(" Label=", HIL_TABLE_NAME, d->Label, plain);
      listing_printf(" Names=(");
      for (uint32_t k = 0; k < d->NbrOfNames; ++k) {
        if (k) listing_printf(", ");
        PrtIndexRef("", HIL_TABLE_DI, hilTail(d)[k], plain);
      }
      listing_printf(")");
      break;
    }
    case STMT_KIND_ENTER: {
      auto* e = reinterpret_cast<HilEnterStmt*>(s);
      PrtIndexRef(" Name=", HIL_TABLE_DI, e->Name, plain);
      PrtIndexRef(" ChildProc=", HIL_TABLE_ST, e->ChildProc, plain);
      PrtIndexRef(" SiblingProc=", HIL_TABLE_ST, e->SiblingProc, plain);
      PrtIndexRef(" NextEntry=", HIL_TABLE_ST, e->NextEntry, plain);
      PrtIndexRef(" FirstCall=", HIL_TABLE_TX, e->FirstCall, plain);
      PrtIndexRef(" FirstExit=", HIL_TABLE_ST, e->FirstExit, plain);
      PrtIndexRef(" InitStmtList=", HIL_TABLE_ST, e->InitStmtList, plain);
      break;
    }
    case STMT_KIND_EVAL:
      PrtIndexRef(" EvalExpr=", HIL_TABLE_TX, reinterpret_cast<HilEvalStmt*>(s)->EvalExpr, plain);
      break;
    case STMT_KIND_EXIT: {
      auto* e = reinterpret_cast<HilExitStmt*>(s);
      listing_printf(" EXIT_KIND_%-s", sn(HIL_GROUP_EXIT_KIND_, e->EXIT_KIND));
      PrtIndexRef(" StartStmt=", HIL_TABLE_ST, e->StartStmt, plain);
      // EndExpr depends on the kind of exit: a text index for RETURN and STOP, a plain number for
      // LEAVE_FLOW and CONTINUE_FLOW. For the remaining kinds it is not printed. print_stmt makes
      // the same test before it follows EndExpr and has to stay in step.
      if (e->EXIT_KIND == EXIT_KIND_RETURN || e->EXIT_KIND == EXIT_KIND_STOP)
        PrtIndexRef(" EndExpr=", HIL_TABLE_TX, e->EndExpr, plain);
      else if (e->EXIT_KIND == EXIT_KIND_LEAVE_FLOW || e->EXIT_KIND == EXIT_KIND_CONTINUE_FLOW)
        listing_printf(" EndExpr=%lu", (unsigned long)e->EndExpr);
      PrtIndexRef(" NextExit=", HIL_TABLE_ST, e->NextExit, plain);
      break;
    }
    case STMT_KIND_FLOW: {
      auto* f = reinterpret_cast<HilFlowStmt*>(s);
      PrtIndexRef(" FlowExpr=", HIL_TABLE_TX, f->FlowExpr, plain);
      listing_printf(" NbrOfCases=%hu", (unsigned short)f->NbrOfCases);
      PrtIndexRef(" DefaultStmt=", HIL_TABLE_ST, f->DefaultStmt, plain);
      if (f->Flags & HF_IS_PARALLEL) listing_printf(" -IsParallel");
      if (f->Flags & HF_IS_STRUCTURED) listing_printf(" -IsStructured");
      if (f->Flags & HF_NO_FALLTHROUGH) listing_printf(" -NoFallthrough");
      if (f->NbrOfCases) {
        listing_printf(" Cases=(");
        for (uint32_t k = 0; k < f->NbrOfCases; ++k) {
          HilCase& c = hilFlowCases(f)[k];
          listing_printf("\n%*s (CHOICE_KIND_%-s", indent + 19, "", sn(HIL_GROUP_CHOICE_KIND_, c.CHOICE_KIND));
          PrtIndexRef(" LowValue=", HIL_TABLE_TX, c.LowValue, plain);
          PrtIndexRef(" HighValue=", HIL_TABLE_TX, c.HighValue, plain);
          PrtIndexRef(" TargetStmt=", HIL_TABLE_ST, c.TargetStmt, plain);
          listing_printf(")");
        }
        listing_printf(")");
      }
      break;
    }
    case STMT_KIND_IO: {
      auto* io = reinterpret_cast<HilIOStmt*>(s);
      listing_printf(" IO_KIND_%-s SizeOfIOList=%hu StartOfItemList=%hu", sn(HIL_GROUP_IO_KIND_, io->IO_KIND),
                     (unsigned short)io->SizeOfIOList, (unsigned short)io->StartOfItemList);
      if (io->SizeOfIOList) {
        // The tail holds keyword and value pairs up to StartOfItemList, then single data items.
        // With SizeOfIOList 6 and StartOfItemList 4, words 0-1 and 2-3 are pairs and words 4 and 5
        // are items.
        uint32_t* w = hilTail(io);
        listing_printf("\n%*s (", indent + 19, "");
        uint32_t k = 0;
        // Both limits are needed: the first keeps w[k + 1] inside the list, the second stops the
        // pairs where the items begin.
        for (; k + 1 < io->SizeOfIOList && k < io->StartOfItemList;
             k += 2) {
          // The keyword is only the low byte of its word. It selects the table that the value
          // refers to; a keyword past the last known one is treated as having a text index.
          uint32_t kw = w[k] & 0xFF;
          listing_printf(" %-s", sn(HIL_GROUP_IO_KEYWORD_, kw));
          uint16_t kind = kw <= IO_KEYWORD_LAST ? hilIOKeywordKind[kw] : (uint16_t)DATA_TYPE_TX_INDEX;
          if (kind == DATA_TYPE_ST_INDEX)
            PrtIndexRef(" Label=", HIL_TABLE_ST, w[k + 1], plain);
          else if (kind == DATA_TYPE_DI_INDEX)
            PrtIndexRef(" Name=", HIL_TABLE_DI, w[k + 1], plain);
          else
            PrtIndexRef(" Expr=", HIL_TABLE_TX, w[k + 1], plain);
        }
        for (k = io->StartOfItemList; k < io->SizeOfIOList; ++k) PrtIndexRef(" DataObject=", HIL_TABLE_TX, w[k], plain);
        listing_printf(")");
      }
      break;
    }
    case STMT_KIND_LABEL: {
      auto* l = reinterpret_cast<HilLabelStmt*>(s);
      // The declaration in the condition leaves out the whole field when the label has no name.
      if (const char* name = hilName(l->Label)) listing_printf(" Label=%s ", name);
      if (l->AssignIndex) listing_printf(" AssignIndex=%i ", (int)l->AssignIndex);
      break;
    }
    case STMT_KIND_LOOP: {
      auto* l = reinterpret_cast<HilLoopStmt*>(s);
      static const char* const f[8] = {" IndexVar=", " InitialVal=", " FinalVal=", " StepVal=",
                                        " InitialExpr=", " WhileExpr=", " IncrExpr=", " UntilExpr="};
      // The eight expression indices are read as an array that starts at IndexVar. They must
      // therefore stay adjacent in HilLoopStmt and in the order of the labels above; print_stmt
      // relies on the same layout.
      for (int k = 0; k < 8; ++k) PrtIndexRef(f[k], HIL_TABLE_TX, (&l->IndexVar)[k], plain);
      PrtIndexRef(" BeforeStmts=", HIL_TABLE_ST, l->BeforeStmts, plain);
      PrtIndexRef(" BodyStmts=", HIL_TABLE_ST, l->BodyStmts, plain);
      PrtIndexRef(" AfterStmts=", HIL_TABLE_ST, l->AfterStmts, plain);
      // The lock flags and the local variables are shown for parallel loops only, on a line of
      // their own.
      if (l->Flags & HL_IS_PARALLEL) {
        cont(indent);
        listing_printf(" -IsParallel");
        if (l->Flags & HL_BEFORE_LOCK) listing_printf(" -BeforeStmtLock");
        if (l->Flags & HL_AFTER_LOCK) listing_printf(" -AfterStmtLock");
        listing_printf("NbrOfLocalVars=%hu LocalVars=(", (unsigned short)l->NbrOfLocalVars);
        for (uint32_t k = 0; k < l->NbrOfLocalVars; ++k) {
          if (k) listing_printf(", ");
          PrtIndexRef("", HIL_TABLE_DI, hilTail(l)[k], plain);
        }
        listing_printf(")");
      }
      break;
    }
    case STMT_KIND_PRAGMA: {
      auto* p = reinterpret_cast<HilPragmaStmt*>(s);
      listing_printf(" PRAGMA_KIND_%-s", sn(HIL_GROUP_PRAGMA_KIND_, p->PRAGMA_KIND));
      listing_printf(" NbrOfPragmaSpecs=%hu PragmaSpecs=(", (unsigned short)p->NbrOfPragmaSpecs);
      uint32_t* w = hilTail(p);
      for (uint32_t k = 0; k < p->NbrOfPragmaSpecs; ++k) {
        // Each spec takes two words, keyword then value, so spec 1 is in words 2 and 3. As with
        // the I/O keywords, only the low byte of the first word counts.
        uint32_t kw = w[2 * k] & 0xFF, v = w[2 * k + 1];
        listing_printf(" PRAGMA_KEYWORD_%-s", sn(HIL_GROUP_PRAGMA_KEYWORD_, kw));
        // The kind decides how the value is shown. An unknown keyword gets DATA_TYPE_NULL, which
        // matches no case, so its name is printed without a value.
        switch (kw <= PRAGMA_KEYWORD_LAST ? hilPragmaKeywordKind[kw] : (uint16_t)DATA_TYPE_NULL) {
          case DATA_TYPE_DI_INDEX: PrtIndexRef(" Var=", HIL_TABLE_DI, v, plain); break;
          case DATA_TYPE_NAME_INDEX: PrtIndexRef(" String=", HIL_TABLE_NAME, v, plain); break;
          case DATA_TYPE_DE_INDEX: PrtIndexRef(" Desc=", HIL_TABLE_DE, v, plain); break;
          case DATA_TYPE_int32: listing_printf(" Data=%li", (long)(int32_t)v); break;
        }
      }
      listing_printf(")");
      break;
    }
    case STMT_KIND_NULL: break;
    default: listing_printf("????? "); break;
  }
  listing_printf(")\n");
  listing_flush();
}

namespace {
// Calls print with indent 0 for each entry present in a table of the current com area. Slots for
// which hilEntry gives null are skipped.
template <class F>
void each_entry(int table, F print) {
  // Index 0 stands for no entry, so the scan starts at 1. NextIndex is the first index not yet in
  // use and is excluded: a value of 4 visits 1, 2 and 3.
  for (int32_t i = 1; i < hilComP->Tables[table].NextIndex; ++i)
    if (hilEntry(table, (uint32_t)i)) print((uint32_t)i, 0);
}
}  // namespace

void PrtDictTable() {
  listing_printf("Dictionary Table:\n");
  // In a full table dump, references print as numbers so that they can be matched to the entry
  // heads. The flag is global and ends up false, whatever it was before the call. The text table
  // does the same.
  hil_plain_refs = true;
  each_entry(HIL_TABLE_DI, PrtDictEntry);
  hil_plain_refs = false;
}
void PrtTextTable() {
  listing_printf("\nText Item Table:\n");
  hil_plain_refs = true;
  each_entry(HIL_TABLE_TX, PrtTextEntry);
  hil_plain_refs = false;
}
void PrtStmtTable() {
  listing_printf("\nStatement Table:\n");
  // hil_plain_refs is left alone here, so references to variables and literals show names and
  // values unless the caller has set the flag.
  each_entry(HIL_TABLE_ST, PrtStmtEntry);
}
void PrtAliasTable() {
  listing_printf("\nAlias Table:\n");
  each_entry(HIL_TABLE_AL, PrtAliasEntry);
}
void PrtDescTable() {
  listing_printf("Descriptor Table:\n");
  each_entry(HIL_TABLE_DE, PrtDescEntry);
}
void PrtInitTable() {
  listing_printf("\nInitializer Table:\n");
  // Keeps PrtInitEntry to a single entry for each call, since the scan reaches every entry anyway.
  // It must be cleared again, because the statement dump depends on PrtInitEntry following the
  // lists.
  hil_init_table = true;
  each_entry(HIL_TABLE_INIT, PrtInitEntry);
  hil_init_table = false;
}
void PrtTextLocTable() {
  // Checked before the title, so that a unit without text locations leaves no empty section in the
  // listing.
  if (!hilTextLocs()) return;
  listing_printf("\nTextLoc Table:\n");
  // Entries are not checked for presence here; PrtSourceLoc itself passes over records that are
  // all zero.
  for (int32_t i = 1; i < hilComP->Tables[HIL_TABLE_TX].NextIndex; ++i) PrtSourceLoc(HIL_TABLE_TX, (uint32_t)i, 0);
  listing_flush();
}
void PrtStmtLocTable() {
  if (!hilStmtLocs()) return;
  listing_printf("\nStmtLoc Table:\n");
  for (int32_t i = 1; i < hilComP->Tables[HIL_TABLE_ST].NextIndex; ++i) PrtSourceLoc(HIL_TABLE_ST, (uint32_t)i, 0);
  listing_flush();
}

// Compact form of an expression: one entry for each node in preorder, all at the same indent, so
// the nesting must be read from the references.
void PrtTextTree(uint32_t index, int indent) {
  uint32_t slot = index;
  // TxPreorderNext takes no argument, so the position of the walk is kept outside this function.
  // The loop body must not start another preorder walk. The walk gets the address of a local copy
  // of the index.
  for (HilTextId t = TxPreorderFirst(&slot); t; t = TxPreorderNext()) {
    uint16_t op = hilText(t.raw())->OpCode;
    // The leaves are left out because the entry of their parent already shows them by name or
    // value. If the root itself is such a leaf, nothing is printed.
    if (op != OP_L_VAL && op != OP_R_VAL) PrtTextEntry(t.raw(), indent);
  }
}

// Full form of an expression: no node is left out, and nodes that name a dictionary entry are
// followed by that entry, two columns deeper. An entry used twice in the tree is printed twice.
void PrtExprTree(uint32_t index, int indent) {
  listing_printf("%*sPrinting expression tree:\n", indent, "");
  uint32_t slot = index;
  for (HilTextId t = TxPreorderFirst(&slot); t; t = TxPreorderNext()) {
    PrtTextEntry(t.raw(), indent);
    HilText* tx = hilText(t.raw());
    // This is a numeric range, so it depends on the order of the operators: those from OP_L_VAL to
    // OP_R_INDIRECT must have a dictionary index as operand 0. An operator inserted between them
    // has to keep to that.
    if (tx->OpCode >= OP_L_VAL && tx->OpCode <= OP_R_INDIRECT) PrtDictEntry(hilTxOpnds(tx)[0], indent + 2);
  }
}

namespace {
// Held at file level because the callback given to StmtWalk receives only a statement id. Modes 1
// and 4 print expressions in compact form, 2 and 5 in full, and the others print the statements
// alone.
int list_mode = 0;
void print_expr(uint32_t t) {
  if (!t) return;
  if (list_mode == 1 || list_mode == 4)
    PrtTextTree(t, 2);
  else
    PrtExprTree(t, 2);
}
// Callback for StmtWalk: prints the statement, then what it refers to if the mode asks for it. The
// id must name an existing statement, since the record is read without a check.
int print_stmt(HilStmtId sid) {
  uint32_t i = sid.raw();
  PrtStmtEntry(i, 0);
  HilStmt* s = hilStmt(i);
  if (list_mode == 1 || list_mode == 2 || list_mode == 4 || list_mode == 5) {
    switch (s->STMT_KIND) {
      case STMT_KIND_DATA: {
        auto* d = reinterpret_cast<HilDataStmt*>(s);
        // These go through PrtInitEntry, which follows the lists by itself, so the choice between
        // compact and full expressions has no effect on them.
        PrtInitEntry(d->ObjectList, 2);
        PrtInitEntry(d->ValueList, 2);
        break;
      }
      case STMT_KIND_EVAL: print_expr(reinterpret_cast<HilEvalStmt*>(s)->EvalExpr); break;
      case STMT_KIND_EXIT: {
        auto* e = reinterpret_cast<HilExitStmt*>(s);
        if (e->EXIT_KIND == EXIT_KIND_RETURN || e->EXIT_KIND == EXIT_KIND_STOP) print_expr(e->EndExpr);
        break;
      }
      case STMT_KIND_FLOW: {
        auto* f = reinterpret_cast<HilFlowStmt*>(s);
        print_expr(f->FlowExpr);
        for (uint32_t k = 0; k < f->NbrOfCases; ++k) {
          print_expr(hilFlowCases(f)[k].LowValue);
          print_expr(hilFlowCases(f)[k].HighValue);
        }
        break;
      }
      case STMT_KIND_IO: {
        auto* io = reinterpret_cast<HilIOStmt*>(s);
        // Only the data items are expanded. The values of the keyword pairs before StartOfItemList
        // can be labels or names as well as expressions, and appear only in the statement entry.
        for (uint32_t k = io->StartOfItemList; k < io->SizeOfIOList; ++k) print_expr(hilTail(io)[k]);
        break;
      }
      case STMT_KIND_LOOP: {
        auto* l = reinterpret_cast<HilLoopStmt*>(s);
        for (int k = 0; k < 8; ++k) print_expr((&l->IndexVar)[k]);
        break;
      }
    }
  }
  // The result goes back to StmtWalk: modes 3 and 4 answer 2 for a loop, everything else gives 0.
  // Mode 4 thus combines the compact expressions of mode 1 with the loop handling of mode 3.
  if ((list_mode == 3 || list_mode == 4) && s->STMT_KIND == STMT_KIND_LOOP) return 2;
  return 0;
}
}  // namespace

void PrtStmtList(int mode, uint32_t first, uint32_t end) {
  // The old mode is put back after the walk, so a call made while another list is being printed
  // does not change the outer one.
  int saved = list_mode;
  list_mode = mode;
  // StmtWalk takes the address of the starting index, so it gets a local copy.
  uint32_t head = first;
  StmtWalk(&head, HilStmtId(end), print_stmt, nullptr);
  list_mode = saved;
}
