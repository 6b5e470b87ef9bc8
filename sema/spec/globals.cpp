// The global names a program unit defines: its name, its ENTRY names, its
// COMMON blocks.
#include "sema/spec/globals.h"

#include "lexer/token.h"
#include "sema/spec/spcast.h"
#include "sema/symtab.h"

namespace {
std::vector<SpcGlobalName> unit_globals;
std::vector<SpcExternalRef> unit_external_refs;
}

std::vector<SpcGlobalName>& spc_global_names() { return unit_globals; }
std::vector<SpcExternalRef>& spc_external_refs() { return unit_external_refs; }

void spc_note_global(int message, int32_t name_node) {
  int32_t t = spc_ast::name_token(name_node);
  if (t <= 0) return;
  unit_globals.push_back({name_id_text(lex_tokens[t].name), message, lex_tokens[t].pos});
}
