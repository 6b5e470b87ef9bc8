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
// The array of structures whose elements hold the component c, 0 when
// there is none.  A member of module data names the module's record as
// its owner, at its offset in the record: the array is then the record's
// member named before the component's first '%' whose storage holds it.
uint32_t hilStructureArrayOf(uint32_t c);
// The offset of field f from the start of an element of array, the array
// of structures a subscript names.  A field of module data is laid out at
// its offset in the module's record, as the array is: the array's own
// offset comes off.
uint32_t hilOffsetInElement(uint32_t f, uint32_t array);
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
