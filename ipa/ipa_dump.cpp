// The text dump of one IPA file's anchor and tables ("ipa.dump").
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "ipa/ipatab.h"
#include "support/shelf.h"

namespace {
// These two hold the state of the running dump: ipa_dump_to sets them before the first section
// runs and clears them at the end. The helpers and dump_ functions read them instead of taking
// parameters, so one dump must finish before another starts, and none of these functions may run
// outside ipa_dump_to.
FILE* out;
IPA_FILE_ANCHOR* cur;

// The name of the ESD at r ("" when there is none).
const char* esd_name(IpaRef r) {
  // A ref that does not resolve gives null here and then an empty name, so callers pass refs
  // straight from a record without testing none() first.
  const uint8_t* e = IpaRecordChecked(IpaTable(cur, ESD_TABLE), r, ESD_SIZE);
  return e ? IpaNameAt(cur, ipa_getref(e, esd::NAME)) : "";
}

// The newline comes first and none follows the rule, which is why the record lines printed after
// it begin with "\n" themselves.
void dashes(int n) {
  fputc('\n', out);
  for (int i = 0; i < n; ++i) fputc('-', out);
}

// bits and names are parallel arrays and n must be the length of both. A set bit with no entry
// prints no name, but callers also print the raw hex word, so it still shows there.
void flag_names(uint32_t flags, const uint32_t* bits, const char* const* names, int n) {
  for (int i = 0; i < n; ++i)
    if (flags & bits[i]) fprintf(out, "%s ", names[i]);
}


// Walks a table in storage order, chunk by chunk, and hands f each record's ref and a pointer to
// its bytes. The dump sections get their rows through it. Chunks are numbered from 1, and the ref
// is the chunk number plus the byte offset inside that chunk, so the tag printed for a row can be
// matched with refs stored in other records.
template <class F>
void records(int type, F f) {
  IPA_TABLE_ANCHOR* t = IpaTable(cur, type);
  for (int32_t c = 1; c <= t->chunk_count; ++c) {
    IPA_CHUNK* ch = IpaChunk(t, (uint32_t)c);
    uint32_t off = 0;
    while (off < ch->used) {
      uint8_t* r = ch->data + off;
      uint32_t size;
      // The size has three sources: the table's fixed record size, the string length plus its NUL
      // for names, or the record's own first 32-bit word. A name "abc" at offset 10 has size 4, so
      // the next starts at 14. A name with no NUL before used gets a size one past the end, which
      // the test below turns away.
      if (t->record_size > 0)
        size = (uint32_t)t->record_size;
      else if (type == IPA_NAME_TABLE)
        size = (uint32_t)strnlen(reinterpret_cast<char*>(r), ch->used - off) + 1;
      else
        size = ipa_get32(r, 0);
      // A zero size would leave off unchanged and the loop would never end. The break leaves this
      // chunk alone; the walk goes on with the next one.
      if (size == 0 || off + size > ch->used) break;  // the reader refuses such chunks
      f(IpaRef{uint16_t(c), uint16_t(off)}, r);
      off += size;
    }
  }
}

// A chain of MOD_REF elements from first, at most n long.
template <class F>
void modref_chain(IpaRef first, uint32_t n, F f) {
  // Follows the NEXT refs and calls f with the position, ref and bytes of each element. It stops
  // at the count n, at a none ref or at a ref that does not resolve, so fewer elements may be
  // printed than the count in the title says.
  IPA_TABLE_ANCHOR* t = IpaTable(cur, MOD_REF_TABLE);
  IpaRef r = first;
  // A second bound besides n, so that a chain linked back onto itself ends even when the stored
  // count is huge. With 3 nodes and two chunks of 10 and 5 records, limit is 4 + 10 + 5 = 19.
  uint32_t limit = (uint32_t)cur->cg_node_cnt + 1;
  for (int32_t c = 1; c <= t->chunk_count; ++c) limit += IpaChunk(t, (uint32_t)c)->record_count;
  for (uint32_t i = 0; i < n && i < limit && !r.none(); ++i) {
    const uint8_t* m = IpaRecordChecked(t, r, MOD_REF_SIZE);
    if (!m) break;
    f(i, r, m);
    r = ipa_getref(m, mr::NEXT);
  }
}

// Call it before printing item i. It breaks the line at i = 2, 5, 8 and so on, so the first row
// holds two items and later rows three. Breaking before an item rather than after it leaves no
// empty row at the end of a list.
void break_line(uint32_t i) {
  if (i > 0 && i % 3 == 2) fprintf(out, "\n                              ");
}

// Prints a node as several lines: names and flags, then the counters, then the entry point chain
// and the four chains of MOD_REF elements. The chains are followed from the node through the other
// tables, so their elements appear here and again in those tables' own sections.
void dump_nodes() {
  fprintf(out, "\n\n********** CG_NODE_TABLE *********");
  fprintf(out, "\n  offset     proc            host_proc                flags                                   ");
  fprintf(out, "\n                         last_st call# first_call  iocall#  size ui complex hil_size hil_off");
  dashes(96);
  // Keep bits and names in the same order, and change the count given to flag_names below when
  // adding a flag.
  static const uint32_t bits[] = {IS_MAIN_PROCEDURE, IS_EMBEDDED_ROUTINE, CONTAINS_EMBEDDED,
                                  HAS_MULTIPLE_ENTRY, IS_LEAF_NODE,        IS_BLOCK_DATA,
                                  IS_SUPERSAFE_NODE, IS_SAFE_NODE,         IS_UNSAFE_NODE};
  static const char* const names[] = {"IS_MAIN_PROCEDURE", "IS_EMBEDDED_ROUTINE", "CONTAINS_EMBEDDED",
                                      "HAS_MULTIPLE_ENTRY", "IS_LEAF_NODE",       "IS_BLOCK_DATA",
                                      "IS_SUPERSAFE_NODE", "IS_SAFE_NODE",        "IS_UNSAFE_NODE"};
  records(CG_NODE_TABLE, [&](IpaRef me, const uint8_t* r) {
    fprintf(out, "\nn(%4x,%4x) ", me.chunk, me.offset);
    fprintf(out, "%s", esd_name(ipa_getref(r, cgn::PROC)));
    IpaRef host = ipa_getref(r, cgn::HOST_PROC);
    if (!host.none()) {
      fprintf(out, " e(%4x,%4x) ", host.chunk, host.offset);
      fprintf(out, "%s", esd_name(host));
    } else {
      fprintf(out, " .(....,....)               ");
    }
    uint32_t flags = ipa_get32(r, cgn::FLAGS);
    fprintf(out, "0x%8.8x ", flags);
    flag_names(flags, bits, names, 9);
    fprintf(out, "\n                         ");
    fprintf(out, " S.%-4u ", ipa_get32(r, cgn::LAST_ST));
    // The call count decides whether FIRST_CALL is shown; with no calls the field is left blank to
    // hold the columns that follow.
    uint32_t calls = ipa_get32(r, cgn::CALL_CNT);
    fprintf(out, " %-4u", calls);
    if (calls > 0) {
      IpaRef fc = ipa_getref(r, cgn::FIRST_CALL);
      fprintf(out, " g(%4x,%4x)", fc.chunk, fc.offset);
    } else {
      fprintf(out, "            ");
    }
    fprintf(out, " %4u", ipa_get32(r, cgn::IOCALL_CNT));
    fprintf(out, " %5u", ipa_get32(r, cgn::STMTS));
    fprintf(out, " %4d", (int32_t)ipa_get32(r, cgn::UI));
    fprintf(out, " %6u", ipa_get32(r, cgn::COMPLEX));
    fprintf(out, " %6u", ipa_get32(r, cgn::HIL_SIZE));
    fprintf(out, " %6u", ipa_get32(r, cgn::HIL_OFF));
    // Entry points.
    uint32_t entries = ipa_get32(r, cgn::ENTRY_CNT);
    fprintf(out, "\n                    ");
    fprintf(out, "Entry Point Chain: %3d entry(s)", (int32_t)entries);
    // The count is tested as signed, so a stored 0xffffffff prints as -1 and the chain is not
    // walked.
    if ((int32_t)entries > 0) {
      fprintf(out, "\n                              ");
      IPA_TABLE_ANCHOR* pt = IpaTable(cur, PROC_ENTRY_TABLE);
      IpaRef p = ipa_getref(r, cgn::FIRST_ENTRY);
      // The same kind of guard as in modref_chain, here taken from the anchor's entry count, so a
      // circular chain cannot run on for the whole stored count.
      uint32_t limit = (uint32_t)cur->proc_entry_cnt + 1;
      for (uint32_t i = 0; i < entries && i < limit && !p.none(); ++i) {
        // Entries vary in length with their parms, so the check asks for the minimum size.
        const uint8_t* e = IpaRecordChecked(pt, p, PROC_ENTRY_MIN);
        if (!e) break;
        break_line(i);
        fprintf(out, " p(%4x,%4x) ", p.chunk, p.offset);
        fprintf(out, "%s", esd_name(ipa_getref(e, pe::ESD)));
        p = ipa_getref(e, pe::NEXT);
      }
    }
    // Describes one MOD_REF chain of a node, so that one loop can print all four. title is used as
    // a printf format and must take exactly one int. count_at and first_at are byte offsets within
    // the node record, and esd says whether the items are ESD refs or plain numbers.
    struct Chain {
      const char* title;
      uint32_t count_at, first_at;
      bool esd;
    } chains[] = {{"Imod Chain: %4d imod(s)", cgn::IMOD_CNT, cgn::IMOD, true},
                  {"Iref Chain: %4d iref(s)", cgn::IREF_CNT, cgn::IREF, true},
                  {"Static Mod Chain: %4d staticmod(s)", cgn::SMOD_CNT, cgn::SMOD, false},
                  {"Static Ref Chain: %4d staticref(s)", cgn::SREF_CNT, cgn::SREF, false}};
    for (const Chain& ch : chains) {
      uint32_t n = ipa_get32(r, ch.count_at);
      fprintf(out, "\n                    ");
      fprintf(out, ch.title, (int32_t)n);
      if ((int32_t)n > 0) {
        fprintf(out, "\n                              ");
        modref_chain(ipa_getref(r, ch.first_at), n, [&](uint32_t i, IpaRef m, const uint8_t* rec) {
          break_line(i);
          fprintf(out, " m(%4x,%4x) ", m.chunk, m.offset);
          // ITEM is the same field in both cases; nothing in the element is consulted, the chain
          // it hangs on decides how to read it.
          if (ch.esd)
            fprintf(out, "%s", esd_name(ipa_getref(rec, mr::ITEM)));
          else
            fprintf(out, " D.%-4d", (int32_t)ipa_get32(rec, mr::ITEM));
        });
      }
    }
    fprintf(out, "\n");
  });
}

void dump_entries() {
  fprintf(out, "\n\n********** PROC_ENTRY_TABLE ******");
  fprintf(out, "\n    offset   entry_name        entry_esd    entry_stmt  next_entry   parm_cnt");
  fprintf(out, "\n                              parms:");
  dashes(89);
  records(PROC_ENTRY_TABLE, [&](IpaRef me, const uint8_t* r) {
    fprintf(out, "\np(%4x,%4x) ", me.chunk, me.offset);
    IpaRef e = ipa_getref(r, pe::ESD);
    fprintf(out, "%s", esd_name(e));
    fprintf(out, "    e(%4x,%4x)", e.chunk, e.offset);
    fprintf(out, " S.%-5d", (int32_t)ipa_get32(r, pe::STMT));
    IpaRef next = ipa_getref(r, pe::NEXT);
    if (!next.none()) {
      fprintf(out, " p(%4x,%4x )", next.chunk, next.offset);
      // The next entry's name takes two steps: from its ref to the entry record, then from that
      // record's ESD ref to the name. An entry that does not resolve shows its ref with an empty
      // name.
      const uint8_t* n = IpaRecordChecked(IpaTable(cur, PROC_ENTRY_TABLE), next, PROC_ENTRY_MIN);
      fprintf(out, "%s", n ? esd_name(ipa_getref(n, pe::ESD)) : "");
    } else {
      fprintf(out, " .(....,....)            ");
    }
    uint32_t parms = ipa_get32(r, pe::PARM_CNT);
    fprintf(out, " %2d", (int32_t)parms);
    fprintf(out, "\n                              ");
    // The number of 4-byte parm refs that the record's own size leaves room for. A record of PARMS
    // + 12 bytes has room for 3, so a stored count of 5 still prints 3 and the loop does not read
    // into the next record.
    uint32_t room = (ipa_get32(r, pe::SIZE) - pe::PARMS) / 4;
    for (uint32_t i = 0; i < parms && i < room; ++i) {
      break_line(i);
      IpaRef p = ipa_getref(r, pe::PARMS + 4 * i);
      fprintf(out, " e(%4x,%4x) ", p.chunk, p.offset);
      fprintf(out, "%s", esd_name(p));
    }
  });
}

// The value or name of an argument record, as the ARG_TABLE lines show it.
void arg_value(const uint8_t* a) {
  // HAS_ESD must be tested before either field is read, since it tells which of the two applies.
  // Both forms are padded to 12 columns to keep the lines aligned.
  if (ipa_get32(a, arg::FLAGS) & HAS_ESD)
    fprintf(out, " %-12s", esd_name(ipa_getref(a, arg::ESD)));
  else
    fprintf(out, " %-12d", (int32_t)ipa_get32(a, arg::CONST));
}

void dump_edges() {
  fprintf(out, "\n\n********** CG_EDGE_TABLE *********");
  fprintf(out, "\n  offset             source ==> dest");
  fprintf(out, "                                arg_cnt first_arg   next");
  fprintf(out, "\n                                    c_st c_tx   ui   ai  uc   ac block_size path nesting flags");
  dashes(94);
  static const uint32_t bits[] = {ACTUAL_IS_PROC_ENTRY, CALLED_IS_PROC_PARM, CALLED_IS_INTERNAL};
  static const char* const names[] = {"ACTUAL_IS_PROC_ENTRY", "CALLED_IS_PROC_PARM", "CALLED_IS_INTERNAL"};
  records(CG_EDGE_TABLE, [&](IpaRef me, const uint8_t* r) {
    IpaRef src = ipa_getref(r, cge::SOURCE), dst = ipa_getref(r, cge::DEST);
    fprintf(out, "\ng(%4x,%4x) ", me.chunk, me.offset);
    fprintf(out, "%14s", esd_name(src));
    fprintf(out, " ==> ");
    fprintf(out, "%s", esd_name(dst));
    fprintf(out, "  (e(%4x,%4x)", src.chunk, src.offset);
    fprintf(out, " ==> e(%4x,%4x)) ", dst.chunk, dst.offset);
    int32_t n = (int32_t)ipa_get32(r, cge::ARG_CNT);
    fprintf(out, " %3d ", n);
    if (n > 0) {
      IpaRef fa = ipa_getref(r, cge::FIRST_ARG);
      fprintf(out, " a(%4x,%4x) ", fa.chunk, fa.offset);
      // Just the first argument is shown with its value; the others are found in the ARG_TABLE
      // section. If the ref does not resolve, the ref already printed stands without a value.
      const uint8_t* a = IpaRecordChecked(IpaTable(cur, ARG_TABLE), fa, ARG_SIZE);
      if (a) {
        arg_value(a);
        if (ipa_get32(a, arg::FLAGS) & HAS_ESD) {
          IpaRef e = ipa_getref(a, arg::ESD);
          fprintf(out, " e(%4x,%4x)", e.chunk, e.offset);
        } else {
          fprintf(out, "                    ");
        }
      }
    }
    // Printed as stored, without a none() test, so the last edge of a chain shows its raw ref here
    // rather than the dotted placeholder.
    IpaRef next = ipa_getref(r, cge::NEXT);
    fprintf(out, " g(%4x,%4x)", next.chunk, next.offset);
    fprintf(out, "\n                                  ");
    fprintf(out, " S.%-4d", (int32_t)ipa_get32(r, cge::C_ST));
    fprintf(out, " T.%-4d", (int32_t)ipa_get32(r, cge::C_TX));
    // The order of these two lists must follow the column titles printed above. The first group is
    // shown signed, the second unsigned.
    for (uint32_t f : {cge::UI, cge::AI, cge::UC, cge::AC}) fprintf(out, " %4d", (int32_t)ipa_get32(r, f));
    for (uint32_t f : {cge::BLOCK_SIZE, cge::PATH, cge::NESTING}) fprintf(out, " %6u", ipa_get32(r, f));
    uint32_t flags = ipa_get32(r, cge::FLAGS);
    fprintf(out, " 0x%8.8x ", flags);
    flag_names(flags, bits, names, 3);
  });
}

void dump_args() {
  fprintf(out, "\n\n********** ARG_TABLE *************");
  fprintf(out, "\n    offset   const/name            arg_esd      flags                           ");
  dashes(85);
  static const uint32_t bits[] = {IS_ARRAY_LVAL, IS_ARRAY_LSUB, IS_L_SUBSTRING,  IS_ARRAY_SECTION,
                                  IS_PARM,       IS_SCALAR_LVAL, IS_PROC_ENTRY,  ALIAS_SET_EMPTY,
                                  IS_GLOBAL,     HAS_ESD,        IS_CONST,       IS_INTRINSIC_ENTRY};
  static const char* const names[] = {"IS_ARRAY_LVAL", "IS_ARRAY_LSUB",  "IS_L_SUBSTRING", "IS_ARRAY_SECTION",
                                      "IS_PARM",       "IS_SCALAR_LVAL", "IS_PROC_ENTRY",  "ALIAS_SET_EMPTY",
                                      "IS_GLOBAL",     "HAS_ESD",        "IS_CONST",       "IS_INTRINSIC_ENTRY"};
  records(ARG_TABLE, [&](IpaRef me, const uint8_t* r) {
    fprintf(out, "\na(%4x,%4x) ", me.chunk, me.offset);
    arg_value(r);
    uint32_t flags = ipa_get32(r, arg::FLAGS);
    // arg_value has already printed the name or constant; this adds the ESD ref, or a dotted
    // placeholder of the same shape.
    if (flags & HAS_ESD) {
      IpaRef e = ipa_getref(r, arg::ESD);
      fprintf(out, " e(%4x,%4x) ", e.chunk, e.offset);
    } else {
      fprintf(out, " .(....,....) ");
    }
    fprintf(out, " 0x%8.8x ", flags);
    flag_names(flags, bits, names, 12);
  });
}

void dump_modrefs() {
  fprintf(out, "\n\n********** MOD_REF_TABLE *********");
  fprintf(out, "\n     offset    dict_ix/imoref        next                              ");
  dashes(74);
  records(MOD_REF_TABLE, [&](IpaRef me, const uint8_t* r) {
    fprintf(out, "\nm(%4x,%4x)", me.chunk, me.offset);
    IpaRef item = ipa_getref(r, mr::ITEM);
    // The table is walked flat here, without the node whose chain would tell the kind of item, so
    // the value itself decides. Chunks count from 1, so chunk 0 cannot be a ref and the word is
    // printed as a number instead.
    if (item.chunk != 0)
      fprintf(out, "   e(%4x,%4x) ", item.chunk, item.offset);
    else
      fprintf(out, "   D.%-12d ", (int32_t)ipa_get32(r, mr::ITEM));
    IpaRef next = ipa_getref(r, mr::NEXT);
    if (!next.none()) fprintf(out, "   m(%4x,%4x)", next.chunk, next.offset);
  });
}

void dump_esds() {
  fprintf(out, "\n\n********** ESD_TABLE *************");
  fprintf(out, "\n    offset            proc.name               ix    type size   ");
  fprintf(out, "desc(Arr/DT/Val)    base    offset    flags                        ");
  dashes(76);
  // Extends the rule to 76 + 39 = 115 columns. dashes starts a new line on every call, so the
  // extra part has to be written directly; the pair of calls gives a double rule.
  for (int i = 0; i < 39; ++i) fputc('-', out);
  dashes(76);
  for (int i = 0; i < 39; ++i) fputc('-', out);
  static const uint32_t bits[] = {ESD_SCALAR_INIT,      ESD_STRUCT_NAME,      ESD_COMMON_NAME,      ESD_PROC_ENTRY,
                                  ESD_ARRAY,            ESD_PARM,             PARM_ALIAS_SET_EMPTY, ESD_PARM_CNTL_DEPEND,
                                  ESD_PARM_IN_SUBSCRPT, ESD_PARM_ARRAY_BND,   ESD_PARM_IS_CHARLENG, ESD_PARM_LOOP_CNTL,
                                  ESD_PASS_BY_VALUE,    ESD_VAR_IN_COMMON,    ESD_POINTER,          ESD_PTR_TARGET,
                                  EXPLICIT_SHAPE_ARRAY, UNKNOW_ARRAY_BOUND};
  static const char* const names[] = {
      "ESD_SCALAR_INIT",      "ESD_STRUCT_NAME",    "ESD_COMMON_NAME",      "ESD_PROC_ENTRY",
      "ESD_ARRAY",            "ESD_PARM",           "PARM_ALIAS_SET_EMPTY", "ESD_PARM_CNTL_DEPEND",
      "ESD_PARM_IN_SUBSCRPT", "ESD_PARM_ARRAY_BND", "ESD_PARM_IS_CHARLENG", "ESD_PARM_LOOP_CNTL",
      "ESD_PASS_BY_VALUE",    "ESD_VAR_IN_COMMON",  "ESD_POINTER",          "ESD_PTR_TARGET",
      "EXPLICIT_SHAPE_ARRAY", "UNKNOW_ARRAY_BOUND"};
  records(ESD_TABLE, [&](IpaRef me, const uint8_t* r) {
    fprintf(out, "\ne(%4x,%4x) ", me.chunk, me.offset);
    // PROC refers to a call graph node, not to another ESD, so the name is reached through the
    // node's own PROC ref. Without a node the field is 14 blanks and the dot keeps its column.
    const uint8_t* node = IpaRecordChecked(IpaTable(cur, CG_NODE_TABLE), ipa_getref(r, esd::PROC), CG_NODE_SIZE);
    fprintf(out, "%14s", node ? esd_name(ipa_getref(node, cgn::PROC)) : "");
    fprintf(out, ".");
    fprintf(out, "%s", IpaNameAt(cur, ipa_getref(r, esd::NAME)));
    fprintf(out, "   D.%-4d", (int32_t)ipa_get32(r, esd::IX));
    uint32_t type = r[esd::TYPE], size = ipa_get32(r, esd::BYTES);
    // 999999 is the largest size that fits the six columns; 1000000 prints as #HUGE#, which is
    // also six characters wide.
    if (size > 999999)
      fprintf(out, " t.%-2d  s.#HUGE#", (int)type);
    else
      fprintf(out, " t.%-2d  s.%-6d", (int)type, (int32_t)size);
    uint32_t flags = ipa_get32(r, esd::FLAGS);
    // VALUE is read in different ways, so the flag has to be tested first. With ESD_SCALAR_INIT it
    // is a constant and the type picks the format: a stored 0xffffffff prints as -1 for type 2 but
    // as 4294967295 for type 6. Types outside the listed ranges print nothing.
    if (flags & ESD_SCALAR_INIT) {
      if (type >= 1 && type <= 3)
        fprintf(out, " %-12d", (int32_t)ipa_get32(r, esd::VALUE));
      else if (type == 9 || type == 10)
        fprintf(out, " %f", ipa_getdouble(r, esd::VALUE));
      else if ((type >= 5 && type <= 7) || (type >= 15 && type <= 17))
        fprintf(out, " %12u", ipa_get32(r, esd::VALUE));
    } else {
      // Without an initial value the same field is a ref. The ESD_STRUCT_NAME test comes first
      // because it changes the tag from d to n.
      IpaRef v = ipa_getref(r, esd::VALUE);
      if (flags & ESD_STRUCT_NAME)
        fprintf(out, " n(%4x,%4x)", v.chunk, v.offset);
      else if (v.chunk != 0)
        fprintf(out, " d(%4x,%4x)", v.chunk, v.offset);
      else
        fprintf(out, " .(....,....)");
    }
    IpaRef base = ipa_getref(r, esd::BASE);
    // The offset is relative to the base, so it is printed only when there is one.
    if (!base.none()) {
      fprintf(out, " e(%4x,%4x)", base.chunk, base.offset);
      fprintf(out, " 0x%4.4x ", ipa_get32(r, esd::OFFSET));
    } else {
      fprintf(out, " .(....,....) ......");
    }
    fprintf(out, " 0x%8.8x ", flags);
    flag_names(flags, bits, names, 18);
  });
}

void dump_names() {
  fprintf(out, "\n\n********** IPA_NAME_TABLE ********");
  fprintf(out, "\n    offset    name                                                        ");
  dashes(74);
  // The name can go to %s because records, when it sizes a name by its string length, passes on
  // just those whose NUL lies within the used part. The n tag is shared with the node section, so
  // the heading tells which table is meant.
  records(IPA_NAME_TABLE, [&](IpaRef me, const uint8_t* r) {
    fprintf(out, "\nn(%4x,%4x)  %s", me.chunk, me.offset, reinterpret_cast<const char*>(r));
  });
}

void dump_descs() {
  fprintf(out, "\n\n********** IPA_DESC_TABLE ********");
  fprintf(out, "\n    offset   rank len              lb1  ub1  lb2  ub2  lb3  ub3  lb4  ub4  lb5  ub5 ");
  dashes(84);
  records(IPA_DESC_TABLE, [&](IpaRef me, const uint8_t* r) {
    uint32_t rank = ipa_get32(r, dsc::RANK);
    fprintf(out, "\nd(%4x,%4x) %3d   ", me.chunk, me.offset, (int32_t)rank);
    fprintf(out, "%-12d ", (int32_t)ipa_get32(r, dsc::LEN));
    // Each dimension takes two 4-byte bounds, hence 8. A record of BOUNDS + 16 bytes has room for
    // 2 pairs, so a stored rank of 5 prints 2.
    uint32_t room = (ipa_get32(r, dsc::SIZE) - dsc::BOUNDS) / 8;
    for (uint32_t i = 0; i < rank && i < room; ++i) {
      // The same rhythm as break_line, written out because this section indents its continuation
      // lines less.
      if (i > 0 && i % 3 == 2) fprintf(out, "\n                   ");
      fprintf(out, "%4d %4d ", (int32_t)ipa_get32(r, dsc::BOUNDS + 8 * i), (int32_t)ipa_get32(r, dsc::BOUNDS + 8 * i + 4));
    }
  });
}
}  // namespace

// Prints the anchor's counts and then the eight sections. The caller keeps ownership of the
// stream, which is flushed but not closed, and the anchor must stay valid until the call returns.
void ipa_dump_to(FILE* to, IPA_FILE_ANCHOR* a, const char* title) {
  out = to;
  cur = a;
  fprintf(out, "\n***  IPA IO structure dump from %s\n", title);
  fprintf(out, "\n  IPA_FILE_ANCHOR:");
  fprintf(out, "\n        filename:          %-s", a->filename);
  fprintf(out, "\n        srcname:           %-s", a->srcname);
  fprintf(out, "\n        ipa_version:       %-12d", a->ipa_version);
  fprintf(out, "\n        cg_node_cnt:       %-12d", a->cg_node_cnt);
  fprintf(out, "\n        block_data_cnt:    %-12d", a->block_data_cnt);
  fprintf(out, "\n        proc_entry_cnt:    %-12d", a->proc_entry_cnt);
  fprintf(out, "\n        cg_edge_cnt:       %-12d", a->cg_edge_cnt);
  fprintf(out, "\n        arg_cnt:           %-12d", a->arg_cnt);
  fprintf(out, "\n        esd_cnt:           %-12d", a->esd_cnt);
  fprintf(out, "\n        external_proc_cnt: %-12d", a->external_proc_cnt);
  fprintf(out, "\n\n");
  // Flushing here and after each section keeps the finished part of the dump in the file if a
  // later section crashes on damaged tables.
  fflush(out);
  // This list alone sets the order of the output. No section uses the result of another, so they
  // can be reordered freely, and a new section must be added here to appear.
  void (*const order[])() = {dump_nodes, dump_entries, dump_edges, dump_esds,
                             dump_modrefs, dump_args, dump_descs, dump_names};
  for (auto f : order) {
    f();
    fflush(out);
  }
  // Clears the shared pointers so that none is left to a stream the caller may close or an anchor
  // it may free.
  out = nullptr;
  cur = nullptr;
}

// Writes to the current directory and replaces an earlier ipa.dump, so the file holds the last
// dump alone. If the file cannot be opened, it returns without a message and the caller is not
// told.
void ipa_dump_file(IPA_FILE_ANCHOR* a, const char* title) {
  FILE* f = fopen("ipa.dump", "w");
  if (!f) return;
  ipa_dump_to(f, a, title);
  fclose(f);
}
