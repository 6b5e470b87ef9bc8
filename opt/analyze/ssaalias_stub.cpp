// A stand-in for the alias query until the alias sets are built: it never
// answers "no alias" where storage may be shared.  A variable that lies in
// a COMMON block or an EQUIVALENCE group with an alias set, and whatever a
// pointer reaches, may alias every variable (ALLVAR_ALL); any other
// variable has no alias before interprocedural analysis, which is the
// answer of the front-end alias sets too.
#include "hil/hilrec.h"
#include "opt/analyze/ssaalias.h"

namespace {
AliasID g_answer;
int g_count, g_read;
int32_t g_proc;
}  // namespace

int init_alias_info(uint32_t, AliasID* ref, int level) {
  g_count = g_read = 0;
  if (!ref || ref->DictId <= 0) return 0;
  g_proc = ref->ProcId;
  if (level == 0) {
    HilVariable* v = hilVar((uint32_t)ref->DictId);
    if (!v || v->h.DictKind != DICT_KIND_VARIABLE || v->AliasSet == 0 || !v->Owner) return 0;
    if (v->h.DictType == DT_COMMON || v->h.DictType == DT_EQUIVALENCE) return 0;
    HilVariable* o = hilVar(v->Owner);
    if (!o || o->h.DictKind != DICT_KIND_VARIABLE) return 0;
    if (o->h.DictType != DT_COMMON && o->h.DictType != DT_EQUIVALENCE) return 0;
  }
  g_count = 1;
  return g_count;
}

AliasID* next_alias(int* must, int* value) {
  if (g_read >= g_count) return nullptr;
  ++g_read;
  if (must) *must = 0;
  if (value) *value = -1;
  g_answer = AliasID{1, g_proc, 0, 0};
  return &g_answer;
}
