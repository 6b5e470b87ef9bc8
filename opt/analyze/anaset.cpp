// Alias sets: identifiers, the hashed reference and deref store with its
// pruning and collapsing, COMMON-member lookup and allocation sites.
#include "opt/analyze/anaset.h"

#include <cstdio>
#include <cstring>

#include "hil/hilenums.h"
#include "hil/hilrec.h"
#include "opt/analyze/analyze.h"
#include "support/interr.h"
#include "support/qrlstor.h"
#include "support/trace.h"

namespace {
int32_t g_current_proc = -1;
}  // namespace

// Procedure 0 is the owner of global identifiers, so a missing hook or a result of 0 or less is
// stored as -1 and no unit is mistaken for the global one.
void AliasSetCurrentRange(uint32_t first, uint32_t last) {
  int32_t p = AliasIpa && AliasIpa->ProcOfRange ? AliasIpa->ProcOfRange(first, last) : 0;
  g_current_proc = p > 0 ? p : -1;
}

int32_t AliasCurrentProc() { return g_current_proc; }

namespace {

// The unit that had an alias-analysis error, and its name: a later unit
// that the allocator happens to place at the same address is another one.
const HILCOM* g_failed_unit = nullptr;
char g_failed_name[sizeof(HILCOM::ProgramUnitName)];

struct MallocListEntry {
  int32_t proc;
  uint32_t text;
  int32_t id;
  MallocListEntry* next;
};
// New entries go in at the head. The ids handed out run -1, -2, -3 and so on, so they cannot
// collide with dictionary indexes, which are positive.
MallocListEntry* g_malloc_list = nullptr;
int32_t g_malloc_counter = -1;

// Null for anything that is not a variable of the current unit: no unit, an index of 0 or below
// (heap ids included), one past the table, or an entry of another kind.
HilVariable* dict_var(int32_t dict) {
  if (!hilComP || dict <= 0 || dict >= hilComP->Tables[HIL_TABLE_DI].NextIndex) return nullptr;
  HilVariable* v = hilVar((uint32_t)dict);
  return v && v->h.DictKind == DICT_KIND_VARIABLE ? v : nullptr;
}

bool same_var(const AliasID* a, const AliasID* b) { return a->proc_id == b->proc_id && a->dict_id == b->dict_id; }
// The extent is left out on purpose of the comparison: two pieces that start at the same offset of
// one variable count as the same piece whatever their sizes.
bool same_piece(const AliasID* a, const AliasID* b) { return same_var(a, b) && a->offset == b->offset; }

// Heap ids are negative, so the magnitude is hashed; widening to 64 bits first keeps the negation
// of the smallest int32 from overflowing. Id -1 hashes like id 1, which is harmless because the
// chains compare the full id.
int bucket_of(int32_t d) { return d > 0 ? d % ALIAS_BUCKETS : (int)((-(int64_t)d) % ALIAS_BUCKETS); }

ProcHeaderNode* find_proc_header(AliasSet* set, int32_t dict, int32_t proc) {
  DictHeaderNode* d = find_dict_header_node(set, dict);
  if (!d) return nullptr;
  for (ProcHeaderNode* p = d->list; p; p = p->next)
    if (p->proc_id == proc) return p;
  return nullptr;
}

// Finds or makes the header for (dict, proc). `type` is used only when the header is made, so a
// caller has to check alias_type on the result before it touches the ranges or the derefs.
ProcHeaderNode* get_proc_header(AliasSet* set, int32_t dict, int32_t proc, int32_t type) {
  DictHeaderNode* d = find_dict_header_node(set, dict);
  if (!d) {
    d = static_cast<DictHeaderNode*>(QRL_CALLOC(sizeof(DictHeaderNode), set->lifetime, "DictHeaderNode"));
    d->dict_id = dict;
    int b = bucket_of(dict);
    d->next = set->bucket[b];
    set->bucket[b] = d;
  }
  for (ProcHeaderNode* p = d->list; p; p = p->next)
    if (p->proc_id == proc) return p;
  auto* p = static_cast<ProcHeaderNode*>(QRL_CALLOC(sizeof(ProcHeaderNode), set->lifetime, "ProcHeaderNode"));
  p->proc_id = proc;
  p->alias_type = type;
  p->next = d->list;
  d->list = p;
  return p;
}

// The list is sorted by ascending offset, so the search can stop at the first larger one. Only an
// exact offset and extent match counts; an overlapping range is not found.
RangeNode* find_range(ProcHeaderNode* h, uint32_t offset, uint32_t extent) {
  for (RangeNode* r = h->ranges; r && r->offset <= offset; r = r->next)
    if (r->offset == offset && r->extent == extent) return r;
  return nullptr;
}

RangeNode* get_range(AliasSet* set, ProcHeaderNode* h, uint32_t offset, uint32_t extent) {
  if (RangeNode* r = find_range(h, offset, extent)) return r;
  auto* r = static_cast<RangeNode*>(QRL_CALLOC(sizeof(RangeNode), set->lifetime, "RangeNode"));
  r->offset = offset;
  r->extent = extent;
  // Insertion goes behind all ranges of equal offset, which keeps the ordering that find_range
  // stops on. With offsets 0, 8, 16 present, a new 8 lands between the old 8 and 16.
  RangeNode** at = &h->ranges;
  while (*at && (*at)->offset <= offset) at = &(*at)->next;
  r->next = *at;
  *at = r;
  return r;
}

// Stored nodes point at their own copies, so callers may pass identifiers that live on the stack,
// as add_side does with its summaries.
AliasID* id_in(int32_t lifetime, const AliasID* src) {
  auto* id = static_cast<AliasID*>(QRL_CALLOC(sizeof(AliasID), lifetime, "AliasID"));
  *id = *src;
  return id;
}

// The node's link slot for the chain of reference r; null when the node
// holds neither side.
RefNode** link_for(RefNode* n, const AliasID* r) {
  // One node sits in two chains at once: next1 continues the chain of ref1's variable, next2 that
  // of ref2's. Each walk must therefore choose its link by the variable it is walking for.
  if (same_var(n->ref1, r)) return &n->next1;
  if (same_var(n->ref2, r)) return &n->next2;
  return nullptr;
}

// Walks the chain of the range of reference r for x.
bool lookup_in_range(RangeNode* range, const AliasID* r, const AliasID* x, int32_t kind) {
  // The walk does not stop at a match, because it also counts the references that share x's
  // procedure. A node with both sides in that procedure adds 2.
  bool found = false;
  int32_t same_proc = 0;
  for (RefNode* n = range->list; n;) {
    // A summary entry of x's procedure stands for the single aliases that pruning dropped, so it
    // matches any x of that procedure.
    bool match = same_piece(x, n->ref1) || same_piece(x, n->ref2) ||
                 (n->ref1->proc_id == x->proc_id && alias_id_is_summary(n->ref1)) ||
                 (n->ref2->proc_id == x->proc_id && alias_id_is_summary(n->ref2));
    if (match && (kind == ANY_ALIAS || kind == n->kind)) found = true;
    same_proc += (n->ref1->proc_id == x->proc_id) + (n->ref2->proc_id == x->proc_id);
    RefNode** l = link_for(n, r);
    n = l ? *l : nullptr;
  }
  // Remembers the procedure with the highest count seen so far; prune_range later takes it as the
  // one whose entries are dropped. A lookup thus changes the range even when it finds nothing.
  if (same_proc > range->freq_count) {
    range->freq_proc = x->proc_id;
    range->freq_count = same_proc;
  }
  return found;
}

// Appends node n at the tail of the range's chain for reference r.
bool link_node(RangeNode* range, const AliasID* r, RefNode* n) {
  if (!range->list) {
    range->list = range->last = n;
    return true;
  }
  // The tail has to hold r's variable, or the new node could not be reached from this chain; a
  // tail without it marks the whole unit as failed.
  RefNode** l = link_for(range->last, r);
  if (!l) {
    alias_analysis_error("insert_ref_alias", "ref_list_last node does not contain a ref for this list.");
    return false;
  }
  *l = n;
  range->last = n;
  return true;
}

// NO_DEREF_ALIAS entries have a counter of their own, and MUST_ALIAS entries are not counted here,
// so they do not use up the pruning limit.
void count_link(RangeNode* range, const AliasID* partner, int32_t kind) {
  if (kind == NO_DEREF_ALIAS) ++range->count3;
  else if (kind != MUST_ALIAS) ++range->count;
  if (partner->proc_id == range->freq_proc) ++range->freq_count;
}

// Drops the entries that involve the most frequent procedure and returns how many nodes stay. Must
// aliases and summaries are kept: the first are exact facts, the second already replace dropped
// ones.
int32_t prune_range(RangeNode* range, const AliasID* r) {
  int32_t p = range->freq_proc, kept = 0;
  RefNode* prev = nullptr;
  for (RefNode* n = range->list; n;) {
    RefNode** l = link_for(n, r);
    RefNode* next = l ? *l : nullptr;
    bool keep = n->kind == MUST_ALIAS || alias_id_is_summary(n->ref1) || alias_id_is_summary(n->ref2) ||
                (n->ref1->proc_id != p && n->ref2->proc_id != p);
    if (keep) {
      ++kept;
      prev = n;
    } else {
      if (prev) *link_for(prev, r) = next;
      else range->list = next;
      if (range->last == n) range->last = prev;
      // Only this chain's link is cleared. The node may still be in its partner's chain, which
      // runs through the other link and has to stay intact.
      if (l) *l = nullptr;
    }
    n = next;
  }
  // The recorded frequency described the list before pruning, so it starts again from zero and
  // later lookups choose a new procedure.
  range->freq_proc = range->freq_count = 0;
  return kept;
}

// One side of add_ref_alias: 0 the alias was there, 1 otherwise; *made is
// the node this side linked (a new one when `node` is null).
int add_side(AliasSet* set, const AliasID* self, const AliasID* other, int32_t value, int32_t kind, RefNode* node,
             RefNode** made) {
  *made = nullptr;
  ProcHeaderNode* h = get_proc_header(set, self->dict_id, self->proc_id, REF_ALIAS);
  // A header's type is fixed when it is made: deref facts of this id
  // leave no room for reference facts in the same set.
  if (h->alias_type != REF_ALIAS) return 0;
  RangeNode* range = get_range(set, h, self->offset, self->extent);
  // This lookup also refreshes freq_proc, which the pruning below depends on, so it has to come
  // before it.
  if (lookup_in_range(range, self, other, kind)) return 0;
  int32_t count = kind == NO_DEREF_ALIAS ? range->count3 : range->count;
  auto new_node = [&](const AliasID* a, const AliasID* b) {
    auto* n = static_cast<RefNode*>(QRL_CALLOC(sizeof(RefNode), set->lifetime, "RefNode"));
    n->ref1 = id_in(set->lifetime, a);
    n->ref2 = id_in(set->lifetime, b);
    n->value = value;
    n->kind = kind;
    return n;
  };
  // Must aliases are linked even when the range is full, since a summary could not express them.
  if (count < ALIAS_PRUNE_LIMIT || kind == MUST_ALIAS) {
    RefNode* n = node ? node : new_node(self, other);
    if (link_node(range, self, n)) count_link(range, other, kind);
    *made = n;
    return 1;
  }
  // Saved before the call because prune_range resets freq_proc to 0, and the summaries must name
  // the procedure whose entries were dropped.
  int32_t p = range->freq_proc;
  range->count = prune_range(range, self);
  AliasID formal{AID_FORMAL, p, 0, 0}, global{AID_GLOBAL, p, 0, 0};
  if (!lookup_in_range(range, self, &formal, MAY_ALIAS)) {
    // A reference of a real procedure gets both a formal and a global summary. One of procedure 0
    // gets the formal one only.
    if (self->proc_id != 0) {
      RefNode* f = new_node(self, &formal);
      if (link_node(range, self, f)) count_link(range, &formal, kind);
      RefNode* g = new_node(self, &global);
      if (link_node(range, self, g)) count_link(range, &global, kind);
    } else {
      RefNode* f = new_node(self, &formal);
      if (link_node(range, self, f)) count_link(range, &formal, kind);
    }
  }
  // *made stays null on this path, so the other side of add_ref_alias builds a node of its own
  // instead of sharing one.
  return 1;
}

}  // namespace

void alias_analysis_error(const char* routine, const char* text) {
  printf("\n\n*** Alias Analysis Error ***** %s():\n %s \n\n\n", routine, text);
  fflush(stdout);
  // Without a current unit this stores null, and AliasUnitFailed then answers false.
  g_failed_unit = hilComP;
  if (hilComP) memcpy(g_failed_name, hilComP->ProgramUnitName, sizeof g_failed_name);
}

bool AliasUnitFailed() {
  // Both the address and the saved name have to agree. The first test also guarantees that hilComP
  // is not null when its name is read.
  return g_failed_unit && g_failed_unit == hilComP &&
         memcmp(g_failed_name, hilComP->ProgramUnitName, sizeof g_failed_name) == 0;
}

void AliasUnitReset() { g_failed_unit = nullptr; }

AliasID* make_plain_alias_id(int32_t proc, int32_t dict) {
  auto* id = static_cast<AliasID*>(QRL_CALLOC(sizeof(AliasID), AliasIdLifetime, "AliasID"));
  id->proc_id = proc;
  id->dict_id = dict;
  return id;
}

// Takes offset and extent from the current unit's dictionary, with no mapping to a global. If dict
// is not a variable there, both stay 0.
AliasID* make_dict_alias_id(int32_t proc, int32_t dict) {
  AliasID* id = make_plain_alias_id(proc, dict);
  if (HilVariable* v = dict_var(dict)) {
    id->offset = v->Offset;
    id->extent = v->h.DictSize;
  }
  return id;
}

// The result may carry another dict_id and procedure 0 when the variable maps to a global.
// Procedure 0 ids are already global and keep offset and extent 0.
AliasID* make_alias_id(int32_t proc, int32_t dict) {
  AliasID* id = make_plain_alias_id(proc, dict);
  if (proc != 0) to_global_alias_id(id);
  return id;
}

AliasID* copy_alias_id(const AliasID* src) {
  auto* id = static_cast<AliasID*>(QRL_CALLOC(sizeof(AliasID), AliasIdLifetime, "AliasID"));
  *id = *src;
  return id;
}

// Rewrites x in place and returns 1 only if it became a global of procedure 0. On a 0 return the
// ids are unchanged, but offset and extent have still been set anew.
int to_global_alias_id(AliasID* x) {
  x->offset = x->extent = 0;
  // Heap ids and units without a procedure number have no external symbol to map to.
  if (x->dict_id <= 0 || x->proc_id < 0) return 0;
  int32_t esd = AliasIpa && AliasIpa->DictToEsdIndex ? AliasIpa->DictToEsdIndex(x->proc_id, x->dict_id) : 0;
  // No external symbol: the variable's own dictionary entry supplies the piece, if there is one.
  if (!esd) {
    if (HilVariable* v = dict_var(x->dict_id)) {
      x->offset = v->Offset;
      x->extent = v->h.DictSize;
    }
    return 0;
  }
  int32_t global = 0;
  uint32_t offset = 0, size = 0;
  if (AliasIpa->EsdEntry) AliasIpa->EsdEntry(esd, &global, &offset, &size);
  x->offset = offset;
  x->extent = size;
  if (!global) return 0;
  x->dict_id = global;
  x->proc_id = 0;
  return 1;
}

// Under procedure 0 only AID_FORMAL is a summary. AID_GLOBAL counts as one only for other
// procedures, which matches the summaries add_side makes.
bool alias_id_is_summary(const AliasID* id) {
  if (id->proc_id == 0) return id->dict_id == AID_FORMAL;
  return id->dict_id == AID_GLOBAL || id->dict_id == AID_FORMAL;
}

// Lists the referenced or defined members of a COMMON block that overlap the given bytes; null
// when the block is not known in proc or no member qualifies. The scan relies on members being
// chained by ascending offset.
DictListNode* common_members_in_range(int32_t global, int32_t proc, uint32_t offset, uint32_t extent) {
  int32_t local = AliasIpa && AliasIpa->EsdToDictIndex ? AliasIpa->EsdToDictIndex(proc, global) : 0;
  HilVariable* block = dict_var(local);
  if (!block) return nullptr;
  if (block->h.DictType != DT_COMMON) {
    INTERNAL_CHECK_REPORT("%s", "dict_ptr->DictType == DT_COMMON");
    return nullptr;
  }
  // The last byte wanted, in 64 bits so that a large offset plus extent cannot wrap. Offset 8 with
  // extent 4 gives 11: a member at 0 of size 8 ends before it, one at 8 is taken, and one at 12
  // stops the scan.
  int64_t last = (int64_t)offset + extent - 1;
  auto used = [](HilVariable* m) { return (m->Flags & (HV_IsReferenced | HV_IsDefined)) != 0; };
  uint32_t m = block->CharLength;
  for (uint32_t guard = 0; m && guard < 1000000; m = hilVar(m)->Next, ++guard) {
    HilVariable* v = dict_var((int32_t)m);
    if (!v) return nullptr;
    if (used(v) && (int64_t)v->Offset + v->h.DictSize > offset) break;
  }
  if (!m || (int64_t)hilVar(m)->Offset > last) return nullptr;
  auto* list = static_cast<DictListNode*>(QRL_CALLOC(sizeof(DictListNode), LT_ASTI_I, "DictListNode"));
  list->dict_id = (int32_t)m;
  for (uint32_t n = hilVar(m)->Next, guard = 0; n && guard < 1000000; n = hilVar(n)->Next, ++guard) {
    HilVariable* v = dict_var((int32_t)n);
    if (!v || (int64_t)v->Offset > last) break;
    if (!used(v)) continue;
    auto* c = static_cast<DictListNode*>(QRL_CALLOC(sizeof(DictListNode), LT_ASTI_I, "DictListNode"));
    c->dict_id = (int32_t)n;
    // Each further member goes in front, so the list runs from the highest offset down to the
    // first overlapping member.
    c->next = list;
    list = c;
  }
  return list;
}

// The same (proc, text) pair gets the same id again until the list is cleared, so repeated
// analysis of one allocation site adds no new identifiers.
int32_t get_malloc_alias_id(int32_t proc, uint32_t text) {
  for (MallocListEntry* e = g_malloc_list; e; e = e->next)
    if (e->proc == proc && e->text == text) return e->id;
  auto* e = static_cast<MallocListEntry*>(QRL_CALLOC(sizeof(MallocListEntry), LT_COMPILATION, "MallocListEntry"));
  e->proc = proc;
  e->text = text;
  e->id = g_malloc_counter--;
  e->next = g_malloc_list;
  g_malloc_list = e;
  return e->id;
}

// The counter is not reset, so sites registered afterwards get fresh ids and cannot be confused
// with earlier ones.
void clear_malloc_alias_list() { g_malloc_list = nullptr; }

// The set remembers its lifetime because all headers, ranges and nodes added later are allocated
// in it and go away together with the set.
AliasSet* new_alias_set(int32_t lifetime) {
  auto* s = static_cast<AliasSet*>(QRL_CALLOC(sizeof(AliasSet), lifetime, "AliasSet"));
  s->lifetime = lifetime;
  return s;
}

DictHeaderNode* find_dict_header_node(AliasSet* set, int32_t dict) {
  if (!set) return nullptr;
  for (DictHeaderNode* d = set->bucket[bucket_of(dict)]; d; d = d->next)
    if (d->dict_id == dict) return d;
  return nullptr;
}

// Records the alias in both directions. The first side makes the node and the second links that
// same node through its other link. Returns 0 as soon as a side already has the alias or holds
// deref facts instead.
int add_ref_alias(AliasSet* set, const AliasID* a, const AliasID* b, int32_t value, int32_t kind) {
  if (!set || !a || !b) return 0;
  RefNode* made = nullptr;
  if (!add_side(set, a, b, value, kind, nullptr, &made)) return 0;
  RefNode* other = nullptr;
  if (!add_side(set, b, a, value, kind, made, &other)) return 0;
  return 1;
}

int ref_alias_exists_between(AliasSet* set, const AliasID* a, const AliasID* b, int32_t kind) {
  ProcHeaderNode* h = find_proc_header(set, a->dict_id, a->proc_id);
  if (!h || h->alias_type != REF_ALIAS) return 0;
  // Asking about a piece that has no range yet creates an empty one, so this query can add to the
  // set.
  RangeNode* range = get_range(set, h, a->offset, a->extent);
  return lookup_in_range(range, a, b, kind) ? 1 : 0;
}

// Pure lookup: unlike ref_alias_exists_between it creates nothing, and the piece must match in
// both offset and extent.
RangeNode* find_alias_range(AliasSet* set, const AliasID* id) {
  ProcHeaderNode* h = find_proc_header(set, id->dict_id, id->proc_id);
  if (!h || h->alias_type != REF_ALIAS) return nullptr;
  return find_range(h, id->offset, id->extent);
}

RefNode* find_next_ref_alias(RefNode* node, const AliasID* id) {
  if (!node) return nullptr;
  // A link that is null ends the chain normally. Only a node that holds neither side reaches the
  // error report, and the null returned there ends the caller's walk too.
  if (RefNode** l = link_for(node, id)) return *l;
  listing_printf(" \n\n find_next_ref_alias:\n ");
  listing_printf(" looking for: ");
  print_alias_id(id);
  listing_printf("  ref1: ");
  print_alias_id(node->ref1);
  listing_printf("  ref2: ");
  print_alias_id(node->ref2);
  alias_analysis_error("find_next_ref_alias", "can't find reference");
  return nullptr;
}

AliasID* ref_alias_partner(RefNode* node, const AliasID* id) {
  return same_var(node->ref1, id) ? node->ref2 : node->ref1;
}

DerefNode* find_deref_list(AliasSet* set, const AliasID* id) {
  ProcHeaderNode* h = find_proc_header(set, id->dict_id, id->proc_id);
  return h && h->alias_type == DEREF_ALIAS ? h->derefs : nullptr;
}

DerefNode* next_deref_node(DerefNode* node) { return node ? node->next : nullptr; }

// Returns 1 if the list changed. Entries are kept per source variable, so the source's offset and
// extent play no part. Past the limit the whole list collapses to one AID_ALL entry owned by
// collapse_proc.
int add_deref_alias(AliasSet* set, const AliasID* source, const AliasID* target, int32_t value, int32_t link,
                    int32_t collapse_proc) {
  if (!set || !source || !target) return 0;
  ProcHeaderNode* h = get_proc_header(set, source->dict_id, source->proc_id, DEREF_ALIAS);
  if (h->alias_type != DEREF_ALIAS) return 0;
  for (DerefNode* d = h->derefs; d; d = d->next) {
    if (same_piece(d->target, target) && d->value == value && d->link == link) return 0;
    // An "all variables" target outside procedure 0 already covers whatever could be added.
    if (d->target->dict_id == AID_ALL && d->target->proc_id != 0) return 0;
  }
  auto* n = static_cast<DerefNode*>(QRL_CALLOC(sizeof(DerefNode), set->lifetime, "DerefNode"));
  n->value = value;
  n->link = link;
  if (h->count >= ALIAS_PRUNE_LIMIT) {
    AliasID all{AID_ALL, collapse_proc, 0, 0};
    n->target = id_in(set->lifetime, &all);
    // The old nodes are merely unlinked; their storage stays until the set's lifetime is freed.
    h->derefs = h->tail = n;
    h->count = 1;
    return 1;
  }
  n->target = id_in(set->lifetime, target);
  if (h->tail) h->tail->next = n;
  else h->derefs = n;
  h->tail = n;
  ++h->count;
  return 1;
}

// Returns 1 if dest gained at least one entry, which lets a caller tell when repeated merging has
// settled. `proc` owns the AID_ALL entry if a list in dest overflows.
int copy_deref_aliases(AliasSet* dest, AliasSet* src, const char*, const char*, int32_t proc) {
  int any = 0;
  if (!src) return 0;
  for (DictHeaderNode* d : src->bucket)
    for (; d; d = d->next)
      for (ProcHeaderNode* p = d->list; p; p = p->next) {
        if (p->alias_type != DEREF_ALIAS) {
          INTERNAL_CHECK_REPORT("%s", "proc_ptr->alias_type == DEREF_ALIAS");
          continue;
        }
        AliasID source{d->dict_id, p->proc_id, 0, 0};
        for (DerefNode* n = p->derefs; n; n = n->next)
          any |= add_deref_alias(dest, &source, n->target, n->value, n->link, proc);
      }
  return any;
}

void propagate_deref_aliases(AliasSet* dest, AliasSet* src, int32_t call_site, int32_t callee_proc) {
  if (!src) return;
  for (DictHeaderNode* d : src->bucket)
    for (; d; d = d->next)
      for (ProcHeaderNode* p = d->list; p; p = p->next) {
        if (p->alias_type != DEREF_ALIAS) continue;
        AliasID source{d->dict_id, p->proc_id, 0, 0};
        for (DerefNode* n = p->derefs; n; n = n->next) {
          // Passes on only facts tied to this call site or to none (-1), and only targets that
          // belong to the callee.
          if ((n->link != call_site && n->link != -1) || n->target->proc_id != callee_proc) continue;
          print_deref_alias(&source, n, callee_proc);
          add_deref_alias(dest, &source, n->target, n->value, n->link, callee_proc);
        }
      }
}

// Unlinks the whole header with its ranges and derefs, so a later add makes a new one and may give
// it the other alias type. Chains of partner variables keep their nodes.
int remove_alias_entries(AliasSet* set, const AliasPair* pairs, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    DictHeaderNode* d = find_dict_header_node(set, pairs[i].dict_id);
    if (!d) continue;
    ProcHeaderNode* prev = nullptr;
    for (ProcHeaderNode* p = d->list; p; prev = p, p = p->next) {
      if (p->proc_id != pairs[i].proc_id) continue;
      if (prev) prev->next = p->next;
      else d->list = p->next;
      // One header per procedure exists in a dict node, since get_proc_header searches before it
      // adds, so the first hit is the only one.
      break;
    }
  }
  return 0;
}

// Visits what x can point to, one dereference deep, using the deref facts of both sets and the
// reference aliases of the current set. The results are ORed together with no early stop, and the
// same target may be visited more than once.
int for_each_alias(AliasSet* a, AliasSet* b, const AliasID* x, AliasVisitor visit, void* w1, void* w2, void* w3,
                   void* w4) {
  auto* global = static_cast<AliasSet*>(AnState.CurAliasSet);
  int result = 0;
  auto visit_with_partners = [&](const AliasID* t) {
    result |= visit(t, w1, w2, w3, w4);
    // Heap targets and the run without a current alias set have no reference aliases to follow.
    if (t->dict_id <= 0 || !global) return;
    if (RangeNode* r = find_alias_range(global, t))
      for (RefNode* n = r->list; n; n = find_next_ref_alias(n, t)) result |= visit(ref_alias_partner(n, t), w1, w2, w3, w4);
  };
  auto targets_of = [&](const AliasID* y) {
    for (AliasSet* s : {a, b})
      if (s)
        for (DerefNode* d = find_deref_list(s, y); d; d = d->next) visit_with_partners(d->target);
  };
  targets_of(x);
  // A variable that shares storage with x may hold the same pointer, so its targets count as well.
  // The partners themselves are not visited, only what they point to.
  if (x->dict_id > 0 && global)
    if (RangeNode* r = find_alias_range(global, x))
      for (RefNode* n = r->list; n; n = find_next_ref_alias(n, x)) targets_of(ref_alias_partner(n, x));
  return result;
}
