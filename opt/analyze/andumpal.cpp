// Alias dumps into the listing: the front-end alias sets of the current
// unit ("Full Alias Info:"), the reference- and deref-alias lines of the
// alias sets, and every deref alias of a set.
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/anaset.h"
#include "opt/astidrvr.h"
#include "support/trace.h"

namespace {

// Writes alias information to the listing and changes no alias set. Names are looked up in the
// unit hilComP points to, so dictionary numbers mean something only while their own unit is
// current; dump_alias_sets_by_proc therefore switches hilComP for each procedure it prints. Ids
// with procedure number 0 are global, and sides_of translates them into variables of the current
// procedure before reference aliases are printed. Whatever has no usable name appears as "--".
const char* dict_name(int32_t dict) {
  if (!hilComP || dict <= 0 || dict >= hilComP->Tables[HIL_TABLE_DI].NextIndex) return "--";
  HilVariable* v = hilVar((uint32_t)dict);
  if (!v || v->h.DictKind != DICT_KIND_VARIABLE || !v->Name) return "--";
  const char* n = hilName(v->Name);
  return n ? n : "--";
}

// A dictionary number from another procedure would pick an unrelated entry of the current unit, so
// it gets no name.
const char* id_name(int32_t proc, int32_t dict, int32_t current) {
  if (proc != current || proc < 1 || dict < 1) return "--";
  return dict_name(dict);
}

struct Side {
  int32_t proc, dict;
};

// The sides a node's id prints as: a global becomes each overlapping
// referenced or defined member of the current procedure's COMMON block.
int sides_of(const AliasID* id, int32_t current, Side* out, int max) {
  if (id->proc_id != 0) {
    out[0] = {id->proc_id, id->dict_id};
    return 1;
  }
  // A global that overlaps no listed member gives 0 sides, and the caller then prints no line for
  // it. Members beyond max are left out.
  int n = 0;
  for (DictListNode* m = common_members_in_range(id->dict_id, current, id->offset, id->extent); m && n < max; m = m->next)
    out[n++] = {current, m->dict_id};
  return n;
}

// Members of a class set are alias sets themselves and are expanded in place; those of other sets
// are dictionary numbers. first is shared by all levels of the recursion so the commas come out
// right across nested sets.
void print_set_members(uint32_t set, bool& first, int depth) {
  HilAlias* a = hilAlias(set);
  // The depth limit also ends the recursion if sets refer to each other in a circle.
  if (!a || depth > 8) return;
  uint32_t* m = hilAliasMembers(a);
  for (uint32_t i = 0; i < a->NbrOfMembers; ++i) {
    if (!m[i]) continue;
    if (a->ALIAS_KIND == ALIAS_KIND_CLASS) {
      print_set_members(m[i], first, depth + 1);
      continue;
    }
    listing_printf("%s%s", first ? "" : ", ", dict_name((int32_t)m[i]));
    first = false;
  }
}

}  // namespace

void print_alias_id(const AliasID* id) {
  listing_printf("(%d.%d, %u, %u)", id->proc_id, id->dict_id, id->offset, id->extent);
}

namespace {

// The lines of a node; with `only` above 0 just those with a side of
// that dictionary index.
void ref_alias_lines(RefNode* node, int32_t proc, int32_t only) {
  // Both sides belong to procedures, and to different ones, so no single unit could name them. A
  // global paired with a procedure's variable passes this test.
  if (node->ref1->proc_id && node->ref2->proc_id && node->ref1->proc_id != node->ref2->proc_id) return;
  constexpr int kMax = 256;
  Side first[kMax], second[kMax];
  int n1 = sides_of(node->ref1, proc, first, kMax), n2 = sides_of(node->ref2, proc, second, kMax);
  const char* kind = node->kind == MAY_ALIAS ? " May>\n" : node->kind == MUST_ALIAS ? " Must>\n" : node->kind == NO_DEREF_ALIAS ? " No_Deref>\n" : ">\n";
  // Prints each side of the first id against each of the second: a global with two members against
  // one with three gives six lines.
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) {
      if (only > 0 && first[i].dict != only && second[j].dict != only) continue;
      listing_printf("<(%d.%s(%d),%u,%u), (%d.%s(%d),%u,%u) ", first[i].proc, id_name(first[i].proc, first[i].dict, proc),
                     first[i].dict, node->ref1->offset, node->ref1->extent, second[j].proc,
                     id_name(second[j].proc, second[j].dict, proc), second[j].dict, node->ref2->offset,
                     node->ref2->extent);
      if (node->value == -1) listing_printf("----, ");
      else listing_printf("cs#%d, ", node->value);
      listing_printf("%s", kind);
    }
}

}  // namespace

// Passing 0 as the dictionary filter prints every pair of sides.
void print_ref_alias(RefNode* node, int32_t proc) {
  if (!node) {
    listing_printf("Ref alias is NULL\n");
    return;
  }
  ref_alias_lines(node, proc, 0);
}

void dump_alias_sets_by_proc(AliasSet* set, const std::vector<AliasDumpProc>& procs) {
  // Name lookup follows hilComP, which is switched below, so the caller's unit is kept here and
  // put back at the end.
  HILCOM* saved = hilComP;
  for (const AliasDumpProc& p : procs) {
    if ((p.flags & 0x7) || !p.unit) continue;
    hilComP = p.unit;
    listing_printf("\nDumping AliasSet for Proc #%d \n", p.proc_id);
    for (int32_t i = 1; i < hilComP->Tables[HIL_TABLE_DI].NextIndex; ++i) {
      AliasID* local = make_dict_alias_id(p.proc_id, i);
      // to_global_alias_id converts its argument in place, hence the copy; the local id is still
      // needed for its own lookup and for the heading.
      AliasID* global = copy_alias_id(local);
      bool has_global = to_global_alias_id(global) == 1;
      for (AliasID* x : {local, has_global ? global : nullptr}) {
        if (!x) continue;
        DictHeaderNode* d = find_dict_header_node(set, x->dict_id);
        ProcHeaderNode* h = d ? d->list : nullptr;
        while (h && h->proc_id != x->proc_id) h = h->next;
        if (!h || h->alias_type != REF_ALIAS) continue;
        bool headed = false;
        for (RangeNode* r = h->ranges; r; r = r->next) {
          // The walk through the chain and the choice of partner both depend on which id and range
          // they start from, so the range is rebuilt as an id of its own.
          AliasID piece{x->dict_id, x->proc_id, r->offset, r->extent};
          for (RefNode* n = r->list; n; n = find_next_ref_alias(n, &piece)) {
            AliasID* partner = ref_alias_partner(n, &piece);
            // Needed in addition to the test in ref_alias_lines, which lets a global paired with
            // another procedure's variable through. It also comes before the heading, so such a
            // partner does not cause one.
            if (partner->proc_id != p.proc_id && partner->proc_id != 0) continue;
            // headed is reset for each id, so a variable with both local and global aliases can
            // get two headings.
            if (!headed) {
              listing_printf("reference aliases (including NO_DEREF) for %d.%s(%d), %u, %u:\n", p.proc_id,
                             dict_name(i), i, local->offset, local->extent);
              headed = true;
            }
            ref_alias_lines(n, p.proc_id, i);
          }
        }
      }
    }
  }
  hilComP = saved;
  listing_printf("\n\n");
}

// s is the pointer side and the node's target the other; proc decides which of them can be shown
// by name.
void print_deref_alias(const AliasID* s, DerefNode* node, int32_t proc) {
  if (!node) {
    listing_printf("Deref alias is NULL\n");
    return;
  }
  const AliasID* t = node->target;
  listing_printf("<*%d.%s(%d)[%u,%u], %d.%s(%d)[%u,%u], ", s->proc_id, id_name(s->proc_id, s->dict_id, proc), s->dict_id,
                 s->offset, s->extent, t->proc_id, id_name(t->proc_id, t->dict_id, proc), t->dict_id, t->offset,
                 t->extent);
  if (node->link == -1) listing_printf("----, ");
  else listing_printf("cs#%d, ", node->link);
  // Any other value adds no word to the line.
  if (node->value == NO_DEREF) listing_printf("NO_DEREF");
  else if (node->value == DIRECT_DEREF) listing_printf("DIRECT_DEREF");
  listing_printf(">\n");
}

void dump_alias_set(AliasSet* set, int32_t proc) {
  if (set)
    for (DictHeaderNode* d : set->bucket)
      for (; d; d = d->next)
        for (ProcHeaderNode* p = d->list; p; p = p->next) {
          // Deref aliases hang on the procedure header and not on a range, so the source is
          // printed with offset and extent 0.
          AliasID source{d->dict_id, p->proc_id, 0, 0};
          for (DerefNode* n = p->derefs; p->alias_type == DEREF_ALIAS && n; n = n->next) print_deref_alias(&source, n, proc);
        }
  listing_printf("\n\n");
}

void dump_full_alias_info() {
  listing_printf("Full Alias Info:\n");
  if (hilComP) {
    uint32_t last = hilComP->Tables[HIL_TABLE_DI].NextIndex;
    for (uint32_t i = 1; i < last; ++i) {
      HilVariable* v = hilVar(i);
      // The kind is tested before AliasSet is read, because hilVar is applied to every dictionary
      // number, including those that are not variables.
      if (!v || v->h.DictKind != DICT_KIND_VARIABLE || !v->AliasSet || !hilAlias(v->AliasSet)) continue;
      listing_printf("-------------------------------------\n");
      listing_printf("Item: %s aliased with:\n", dict_name((int32_t)i));
      listing_printf("Members=(");
      bool first = true;
      print_set_members(v->AliasSet, first, 0);
      listing_printf("))\n");
    }
  }
  listing_flush();
}
