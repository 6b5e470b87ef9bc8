// The closing fields of a HIL unit and the links of ENTER statements that
// the semantic driver sets.
#include "hilgen/astgen.h"

#include <cstdio>
#include <cstring>

#include "hil/hilrec.h"

#include "hilgen/hilgen.h"
#include "sema/entity.h"
#include "sema/symtab.h"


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

