// Dictionary, alias-set, descriptor, initializer and name entries of the
// current unit.
#pragma once
#include <cstdint>

#include "hil/hilcom.h"

HilDictId hilCreateDict(uint32_t size, uint32_t kind, uint32_t type, int32_t rank, uint32_t dict_size);
HilDictId hilCreateVariable(HilNameId name);
HilDictId hilCreateProcVar(HilNameId name);
HilDictId hilCreateVarNamed(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* name, int unique);
HilDictId hilCreateTemp(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* base);
HilDictId hilCreateVarInOwner(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* name,
                              HilDictId owner, HilDictId after);
HilDictId hilCreateTempInOwner(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* name,
                               HilDictId owner, HilDictId after);
void hilSetOwner(HilDictId var, HilDictId owner, HilDictId after);
struct HilDict* hilSetDictSize(HilDictId entry, uint32_t size);
HilNameId hilRenameVar(HilDictId var, const char* text);
HilDictId hilFindVar(const char* text);
HilDictId hilCreateLiteral(uint32_t type, uint32_t length, HilNameId form, const void* bytes);
HilDictId hilFindOrCreateLiteral(uint32_t type, uint32_t length, HilNameId form, const void* bytes);
HilDictId hilCreateRtd(uint32_t bounds);
HilDictId FindIntrinsicFunctions(uint32_t code);
HilDictId hilCopyDict(HilDictId entry, uint32_t cls, HilDictId owner);
bool hilIsExternal(HilDictId entry);

HilAliasId hilCreateAlias(uint32_t kind, uint32_t members);

HilDescId hilCreateDesc(uint32_t size, uint32_t desc_size, uint32_t kind);
HilDescId hilCreatePointerDesc();
HilDescId hilCreateArrayDesc(uint32_t desc_size, int32_t rank);
HilDescId hilCreateProcDesc(uint32_t args);
HilDescId hilCreateNamelistDesc(uint32_t names);
HilDescId hilCreateTypedefDesc(uint32_t components);
HilDescId hilCreateVarMapDesc(uint32_t vars);
HilDescId hilCreateOptionsDesc();

HilInitId hilCreateInitValue(HilTextId expr);
HilInitId hilCreateInitRepValue(HilTextId expr, int32_t repetition);
HilInitId hilCreateInitObject(HilDictId var, int32_t offset, int32_t size);
HilInitId hilCreateInitLoop(HilDictId ivar, HilTextId initial, HilTextId final_value, HilTextId step);

HilNameId hilCreateName(const char* text);
HilNameId hilCreateNameN(const void* bytes, uint32_t n);
