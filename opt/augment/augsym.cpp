// The dictionary entries of the run-time routines that generated code
// calls, and their cache of one entry per routine and unit.
#include <cstring>

#include "hil/hildict.h"
#include "hil/hilstmt.h"
#include "opt/augment/augment.h"
#include "opt/augment/augstate.h"

namespace {
// Creates dictionary entries for external routines and decides which module initial values this
// unit keeps. The routine list in augroutines.def is expanded twice, first into cache indices and
// then into one accessor each; an accessor goes through routine_of, which creates the entry on
// first use and afterwards returns the cached one. Separately, DropForeignModuleInits removes
// initial values from module data unless the unit itself defines that module.
uint32_t make_routine(const char* name, uint32_t type, uint32_t size, uint32_t proc_flag) {
  uint32_t v = hilCreateVarInOwner(type, 0, size, CLASS_EXT_REF, name, HilDictId(aug.RoutineOwner), HilDictId()).raw();
  HilDescId d = hilCreateProcDesc(0);
  reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->Flags = proc_flag;
  AVar(v)->Descriptor = d.raw();
  return v;
}

enum {
#define AUG_ROUTINE(FN, NAME, KIND, TYPE) ROUTINE_##FN,
#include "opt/augment/augroutines.def"
#undef AUG_ROUTINE
  ROUTINE_COUNT
};
// A routine added to the .def file must still fit the cache; otherwise the build stops here.
static_assert(ROUTINE_COUNT <= (int)(sizeof aug.RoutineCache / sizeof aug.RoutineCache[0]));

uint32_t routine_of(int which, const char* name, char kind, uint32_t type) {
  uint32_t& slot = aug.RoutineCache[which];
  if (slot) return slot;
  slot = kind == 'P' ? AugPtrFuncSym(name) : AugFuncSym(name);
  // The override is applied once, when the entry is created; later calls return before reaching
  // it. A type of 0 keeps the default of the chosen maker.
  if (type) {
    HilVariable* v = AVar(slot);
    v->h.DictType = (uint8_t)type;
    if (type == DT_NULL) v->h.DictSize = 0;
  }
  return slot;
}
}  // namespace

HilDictId MakeExternalPtrFuncSym(const char* name) { return HilDictId(AugPtrFuncSym(name)); }
HilDictId MakeExternalFuncSym(const char* name) { return HilDictId(AugFuncSym(name)); }

uint32_t AugPtrFuncSym(const char* name) {
  uint32_t v = make_routine(name, DT_POINTER, hilTypeSize[DT_POINTER], HP_IS_FUNCTION);
  AVar(v)->Flags |= HV_IsReferenced;
  return v;
}

uint32_t AugFuncSym(const char* name) {
  uint32_t v = make_routine(name, DT_NULL, 0, HP_IS_SUBROUTINE);
  AVar(v)->Flags = HV_IsReferenced;
  return v;
}

#define P 'P'
#define S 'S'
#define AUG_ROUTINE(FN, NAME, KIND, TYPE) \
  uint32_t FN() { return routine_of(ROUTINE_##FN, NAME, KIND, TYPE); }
#include "opt/augment/augroutines.def"
#undef AUG_ROUTINE
#undef P
#undef S

// True only if the unit's first statement is the ENTER of a module whose name equals that of the
// record. A missing name on either side counts as no match.
bool ModuleRecordDefinedHere(uint32_t rec) {
  HilVariable* r = AVar(rec);
  if (!r || !(r->Flags & HV_IsModuleData)) return false;
  HilStmt* first = hilStmt(hilComP->FirstStmt);
  if (!first || first->STMT_KIND != STMT_KIND_ENTER || first->SRC_KIND != SRC_KIND_F_MODULE) return false;
  HilVariable* m = AVar(reinterpret_cast<HilEnterStmt*>(first)->Name);
  const char* a = m ? hilName(m->Name) : nullptr;
  const char* b = hilName(r->Name);
  return a && b && std::strcmp(a, b) == 0;
}

bool InitDroppedHere(uint32_t v) {
  HilVariable* cv = AVar(v);
  HilVariable* o = cv ? AVar(cv->Owner) : nullptr;
  return o && (o->Flags & HV_IsModuleData) && !ModuleRecordDefinedHere(cv->Owner);
}

void DropForeignModuleInits() {
  for (uint32_t i = 17; i < (uint32_t)hilComP->Tables[HIL_TABLE_DI].NextIndex; ++i) {
    HilVariable* v = AVar(i);
    if (!v || !(v->InitialValue || (v->Flags & HV_IsInitialized))) continue;
    if (!InitDroppedHere(i)) continue;
    v = AVar(i);
    v->InitialValue = 0;
    // The constant mark goes along with the value, since nothing is left here to stand for it.
    v->Flags &= ~(HV_IsInitialized | HV_IsConst);
  }
}
