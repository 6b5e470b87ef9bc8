// The language-level check of the numbered specification features: by the
// option langlvl, by the kind of the current scoping unit, or never.
#include "sema/spec/spec.h"
#include "sema/symtab.h"
#include "support/interr.h"
#include "support/options.h"

// The macro drops the feature number, so a row is found by its position alone and the rows of the
// .def file must stand in the order of the numbers.
const LANGLVL_FEATURE_ROW langlvl_feature_table[LANGLVL_FEATURE_COUNT] = {
#define LANGLVL_FEATURE(n, mask, smsg, cls, lmsg, text) {mask, smsg, cls, lmsg, text},
#include "sema/spec/langlvl.def"
#undef LANGLVL_FEATURE
};

namespace {

// The node gives the position only when both source positions are unset; otherwise the range
// passed in is used, with null texts replaced by empty ones.
void log_feature(int message, int32_t node, const char* a, const char* b, SRC_POS from, SRC_POS to) {
  if (node > 0 && from.start == 0 && to.start == 0) {
    spc_report(message, node, a, b);
    return;
  }
  log_message(message, from, to, a ? a : "", b ? b : "");
}

// The scope name and whether the current scope restricts a mask.
bool scope_restricts(uint16_t mask, const char** scope_name, bool* other_kind) {
  EntityId s = current_scope();
  *other_kind = false;
  // Without a scope the kind is -1, which ends in the default case.
  int kind = s ? entity_kind(s) : -1;
  switch (kind) {
    case PROGRAM_KIND: *scope_name = "MAIN PROGRAM"; return mask & 0x8000;
    case MODULE_KIND: *scope_name = "MODULE"; return mask & 0x4000;
    case BLOCKDATA_KIND: *scope_name = "BLOCK DATA"; return mask & 0x2000;
    case SUBROUTINE_KIND:
    case FUNCTION_KIND: {
      bool fn = kind == FUNCTION_KIND;
      uint32_t pa = sym_bits(s, proc_f::procedure_attrs);
      // Functions and subroutines have separate bits: mask 0x1000 restricts an internal function
      // but not an internal subroutine, which needs 0x0800. The first attribute that matches its
      // bit supplies the name for the message.
      if ((pa & INTERNAL_PROCEDURE) && (mask & (fn ? 0x1000 : 0x0800))) {
        *scope_name = fn ? "INTERNAL FUNCTION" : "INTERNAL SUBROUTINE";
        return true;
      }
      if ((pa & EXTERNAL_PROCEDURE) && (mask & (fn ? 0x0400 : 0x0200))) {
        *scope_name = fn ? "EXTERNAL FUNCTION" : "EXTERNAL SUBROUTINE";
        return true;
      }
      if ((pa & MODULE_PROCEDURE) && (mask & (fn ? 0x0100 : 0x0080))) {
        *scope_name = fn ? "MODULE FUNCTION" : "MODULE SUBROUTINE";
        return true;
      }
      if ((pa & INTERFACE_PROCEDURE) && (mask & (fn ? 0x0040 : 0x0020))) {
        *scope_name = fn ? "INTERFACE FUNCTION" : "INTERFACE SUBROUTINE";
        return true;
      }
      return false;
    }
    // An unlisted kind of scope counts as restricted, but there is no name for it, and other_kind
    // tells the caller to stay silent.
    default: *other_kind = true; return true;
  }
}

}  // namespace

// The result is 1 for a restricted feature whether or not report is set, so a caller can ask
// without issuing messages. One call may report both a level and a scope restriction.
int spc_langlvl_check(int feature, int32_t node, int report, SRC_POS from, SRC_POS to) {
  if (feature < 0 || feature >= LANGLVL_FEATURE_COUNT) fatal_error("Internal error: spc_langlvl_check");
  const LANGLVL_FEATURE_ROW& row = langlvl_feature_table[feature];
  int result = 0;
  if (row.level_class != 0) {
    int32_t level = file_options.langlvl.value;
    // Level 0x002 is met only by class bit 0x80, while level 0x001 is met by 0x80 or 0x40. Level
    // 0x100 is paired with 0x20 alone.
    bool restricted = ((level & 0x003) && (row.level_class & 0x80)) || ((level & 0x001) && (row.level_class & 0x40)) ||
                      ((level & 0x100) && (row.level_class & 0x20));
    if (restricted) {
      if (report) log_feature(row.level_message, node, row.text, nullptr, from, to);
      result = 1;
    }
  }
  // This bit restricts the feature in all scopes, so the current scope is not looked at.
  if (row.scope_mask & 0x0010) {
    if (report) log_feature(row.scope_message, node, row.text, nullptr, from, to);
    return 1;
  }
  const char* scope_name = "";
  bool other_kind = false;
  if (scope_restricts(row.scope_mask, &scope_name, &other_kind)) {
    if (report && !other_kind) log_feature(row.scope_message, node, row.text, scope_name, from, to);
    result = 1;
  }
  return result;
}
