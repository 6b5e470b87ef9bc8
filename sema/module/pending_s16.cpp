/*
 * Walks the generic's list to its tail, so that cells keep the order of the calls; the first cell
 * becomes the list head.
 */
#include "sema/module/pending_s16.h"

#include "sema/entity.h"
#include "sema/symtab.h"

void add_generic_specific(EntityId generic, EntityId specific) {
  EntityId cell = alloc_sym_record(LIST_KIND, 28);
  set_sym_ent(cell, list_f::symbol_reference, specific);
  EntityId last;
  for (EntityId c = sym_ent(generic, generic_f::specific_list); c; c = sym_ent(c, list_f::next)) last = c;
  if (last)
    set_sym_ent(last, list_f::next, cell);
  else
    set_sym_ent(generic, generic_f::specific_list, cell);
}
