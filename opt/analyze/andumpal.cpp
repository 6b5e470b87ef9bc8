// Alias dumps into the listing: the front-end alias sets of the current
// unit ("Full Alias Info:"), the reference- and deref-alias lines of the
// alias sets, and every deref alias of a set.
#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/anaset.h"
#include "opt/astidrvr.h"
#include "support/trace.h"

namespace {

const char* dict_name(int32_t dict) {
  if (!hilComP || dict <= 0 || dict >= hilComP->Tables[HIL_TABLE_DI].NextIndex) return "--";
  HilVariable* v = hilVar((uint32_t)dict);
  if (!v || v->h.DictKind != DICT_KIND_VARIABLE || !v->Name) return "--";
  const char* n = hilName(v->Name);
  return n ? n : "--";
}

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
  int n = 0;
  for (DictListNode* m = common_members_in_range(id->dict_id, current, id->offset, id->extent); m && n < max; m = m->next)
    out[n++] = {current, m->dict_id};
  return n;
}

void print_set_members(uint32_t set, bool& first, int depth) {
  HilAlias* a = hilAlias(set);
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

void print_ref_alias(RefNode* node, int32_t proc) {
  if (!node) {
    listing_printf("Ref alias is NULL\n");
    return;
  }
  if (node->ref1->proc_id && node->ref2->proc_id && node->ref1->proc_id != node->ref2->proc_id) return;
  constexpr int kMax = 256;
  Side first[kMax], second[kMax];
  int n1 = sides_of(node->ref1, proc, first, kMax), n2 = sides_of(node->ref2, proc, second, kMax);
  const char* kind = node->kind == MAY_ALIAS ? " May>\n" : node->kind == MUST_ALIAS ? " Must>\n" : node->kind == NO_DEREF_ALIAS ? " No_Deref>\n" : ">\n";
  for (int i = 0; i < n1; ++i)
    for (int j = 0; j < n2; ++j) {
      listing_printf("<(%d.%s(%d),%u,%u), (%d.%s(%d),%u,%u) ", first[i].proc, id_name(first[i].proc, first[i].dict, proc),
                     first[i].dict, node->ref1->offset, node->ref1->extent, second[j].proc,
                     id_name(second[j].proc, second[j].dict, proc), second[j].dict, node->ref2->offset,
                     node->ref2->extent);
      if (node->value == -1) listing_printf("----, ");
      else listing_printf("cs#%d, ", node->value);
      listing_printf("%s", kind);
    }
}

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
  if (node->value == NO_DEREF) listing_printf("NO_DEREF");
  else if (node->value == DIRECT_DEREF) listing_printf("DIRECT_DEREF");
  listing_printf(">\n");
}

void dump_alias_set(AliasSet* set, int32_t proc) {
  if (set)
    for (DictHeaderNode* d : set->bucket)
      for (; d; d = d->next)
        for (ProcHeaderNode* p = d->list; p; p = p->next) {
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
