// The translation into HIL as the semantic driver calls it.  Stand-ins until
// the translation is built: a unit becomes one HIL unit that holds only its
// com area, so that object creation has a unit to route.
#include "hilgen/astgen.h"

#include <cstdio>
#include <cstring>

#include "hil/hilrec.h"

#include "hilgen/hilgen.h"
#include "sema/entity.h"
#include "sema/symtab.h"

void reset_gen_stmt_counter() {}
int32_t gen_const_literal(EntityId) { return 0; }

void set_hil_first_stmt(int32_t enter) { hilComP->FirstStmt = static_cast<uint32_t>(enter); }

// The outermost scope's dictionary entry and its name, cut to 255
// characters.
void set_hil_outermost_proc(int32_t dict) {
  hilComP->OutermostProc = static_cast<uint32_t>(dict);
  memset(hilComP->ProgramUnitName, 0, sizeof hilComP->ProgramUnitName);
  auto* v = reinterpret_cast<HilVariable*>(hilDict(static_cast<uint32_t>(dict)));
  const char* name = v ? hilName(v->Name) : nullptr;
  if (name) snprintf(hilComP->ProgramUnitName, sizeof hilComP->ProgramUnitName, "%s", name);
}

namespace {
HilEnterStmt* enter_of(int32_t s) { return reinterpret_cast<HilEnterStmt*>(hilStmt(static_cast<uint32_t>(s))); }
}  // namespace

void set_enter_child_proc(int32_t enter, int32_t child) {
  if (HilEnterStmt* e = enter_of(enter)) e->ChildProc = static_cast<uint32_t>(child);
}
void set_enter_sibling_proc(int32_t enter, int32_t sibling) {
  if (HilEnterStmt* e = enter_of(enter)) e->SiblingProc = static_cast<uint32_t>(sibling);
}
int32_t enter_sibling_proc(int32_t enter) {
  HilEnterStmt* e = enter_of(enter);
  return e ? static_cast<int32_t>(e->SiblingProc) : 0;
}

// The HIL dictionary entry of an entity: a unit's or a variable's own, a
// literal's made when first asked for.
int32_t get_hil_dict(EntityId e) {
  switch (entity_kind(e)) {
    case PROGRAM_KIND:
    case MODULE_KIND:
    case BLOCKDATA_KIND:
    case SUBROUTINE_KIND:
    case FUNCTION_KIND:
    case ENTRY_KIND:
    case EXTERNAL_KIND: return sym_word(e, proc_f::hil_dict);
    case VARIABLE_KIND:
    case COMMON_KIND:
    case NAMELIST_KIND: return sym_word(e, var_f::hil_dict);
    case LITERAL_KIND: return gen_const_literal(e);
    default: return 0;
  }
}
