// Dictionary, alias-set, descriptor and name entries: constructors, the
// variable and literal lookups, unique names, ownership, copies and the
// procedure variables of intrinsic functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hil/hildict.h"
#include "hil/hilrec.h"
#include "hil/hilstate.h"
#include "support/interr.h"
#include "support/qrlstor.h"

namespace {
// Gives a null pointer if hilVar does for the id. The setters below dereference the result
// unchecked, so they need an id that names a variable entry.
HilVariable* var_of(HilDictId v) { return hilVar(v.raw()); }

// Makes the scratch buffer hold at least n bytes; it grows by 32 bytes.
void name_buf_reserve(uint32_t n) {
  // The buffer is shared by the functions that build names here and it never shrinks. From 32
  // bytes, a request for 43 grows it to 64.
  if (hil_name_buf_size >= n) return;
  uint32_t size = hil_name_buf_size;
  while (size < n) size += 32;
  hil_name_buf = static_cast<char*>(CK_REALLOC(hil_name_buf, (int32_t)size));
  hil_name_buf_size = size;
}

// Appends "_N" of successive counter values to the scratch buffer's first
// `len` bytes until no variable has that name.
void make_unique(size_t len) {
  // The counter lives in the unit's HILAUX and is written to and read back from HIL files, so
  // numbering goes on after a reload. With the counter at 6, "Arg_" is tried as "Arg__7", then
  // "Arg__8" if that is taken.
  HILAUX* aux = hilAux();
  do {
    aux->UniqueNameCounter += 1;
    snprintf(hil_name_buf + len, hil_name_buf_size - len, "_%-lu", (unsigned long)aux->UniqueNameCounter);
    aux = hilAux();
  } while (hilFindVar(hil_name_buf));
}

// Does nothing while the hashes are not valid; hilFindVar calls hilInitHash before it searches in
// that state. A variable without a name is not entered.
void hash_variable(uint32_t v) {
  if (!hilHashesValid()) return;
  const char* name = hilName(hilVar(v)->Name);
  if (name) hilHashEnter(HIL_HASH_VARIABLE, hilHash(name, (uint32_t)strlen(name)), v);
}
}  // namespace

HilNameId hilCreateNameN(const void* bytes, uint32_t n) {
  // The extra byte holds the closing zero. The HIL file reader sizes a name entry by its first
  // zero byte, so a zero inside the n bytes would make the entry look shorter there.
  uint32_t i = hilAlloc(n + 1, HIL_TABLE_NAME);
  char* p = static_cast<char*>(hilEntry(HIL_TABLE_NAME, i));
  memcpy(p, bytes, n);
  p[n] = 0;
  return HilNameId(i);
}

HilNameId hilCreateName(const char* text) { return hilCreateNameN(text, (uint32_t)strlen(text)); }

// size is the length of the table entry itself, dict_size the length of the object it describes: a
// 5-byte literal has an entry of 19 bytes and a dict_size of 5. Kind, type and rank are narrowed
// to 8 bits.
HilDictId hilCreateDict(uint32_t size, uint32_t kind, uint32_t type, int32_t rank, uint32_t dict_size) {
  uint32_t i = hilAlloc(size, HIL_TABLE_DI);
  HilDict* d = hilDict(i);
  d->DictKind = (uint8_t)kind;
  d->DictType = (uint8_t)type;
  d->DictRank = (int8_t)rank;
  d->DictSize = dict_size;
  return HilDictId(i);
}

// The variable is found by name from here on, but has type DT_NULL, size 0 and no owner until the
// caller sets them.
HilDictId hilCreateVariable(HilNameId name) {
  HilDictId v = hilCreateDict(sizeof(HilVariable), DICT_KIND_VARIABLE, DT_NULL, 0, 0);
  HilVariable* var = var_of(v);
  var->Name = name.raw();
  var->Flags = HV_IsReferenced | HV_IsDefined;
  hash_variable(v.raw());
  return v;
}

// While OutermostProc is 0, hilSetOwner returns at once and the variable stays without an owner.
HilDictId hilCreateProcVar(HilNameId name) {
  HilDictId v = hilCreateVariable(name);
  hilSetOwner(v, HilDictId(hilComP->OutermostProc), HilDictId());
  return v;
}

// With unique nonzero the name gets a "_N" suffix that no other variable has; otherwise the text
// is used as given, and hilFindVar returns the first match among equal names. The variable is not
// put in a member list here.
HilDictId hilCreateVarNamed(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* name, int unique) {
  HilNameId n;
  if (unique) {
    size_t len = strlen(name);
    name_buf_reserve((uint32_t)len + 11);
    memcpy(hil_name_buf, name, len + 1);
    make_unique(len);
    n = hilCreateName(hil_name_buf);
  } else {
    n = hilCreateName(name);
  }
  HilDictId v = hilCreateVariable(n);
  HilVariable* var = var_of(v);
  var->h.DictType = (uint8_t)type;
  var->h.DictRank = (int8_t)rank;
  var->h.DictSize = size;
  var->CLASS = (uint8_t)cls;
  var->Flags |= HV_IsCompilerTemp;
  return v;
}

bool hilIsExternal(HilDictId e) {
  HilDict* d = hilDict(e.raw());
  if (!d || d->DictKind != DICT_KIND_VARIABLE) return false;
  uint8_t c = reinterpret_cast<HilVariable*>(d)->CLASS;
  return c == CLASS_EXT_DEF || c == CLASS_EXT_MDEF || c == CLASS_EXT_REF;
}

HilDictId hilCreateTemp(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* base) {
  HilDictId v = hilCreateVarNamed(type, rank, size, cls, base, 1);
  // External variables belong to no procedure, so they stay without an owner.
  if (cls != CLASS_EXT_DEF && cls != CLASS_EXT_MDEF && cls != CLASS_EXT_REF)
    hilSetOwner(v, HilDictId(hilComP->OutermostProc), HilDictId());
  return v;
}

HilDictId hilCreateVarInOwner(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* name,
                              HilDictId owner, HilDictId after) {
  HilDictId v = hilCreateVarNamed(type, rank, size, cls, name, 0);
  hilSetOwner(v, owner, after);
  return v;
}

HilDictId hilCreateTempInOwner(uint32_t type, int32_t rank, uint32_t size, uint32_t cls, const char* name,
                               HilDictId owner, HilDictId after) {
  // The size is set before the ownership call because hilSetOwner adds it to the size of a module
  // data record.
  HilDictId v = hilCreateVarNamed(type, rank, size, cls, name, 1);
  hilSetOwner(v, owner, after);
  return v;
}

// Moves a variable into the member list of an owner. The list starts in the owner's CharLength and
// runs through Next. A zero `after` puts the variable at the head, so adding A and then B that way
// gives B, A. A zero variable or owner leaves everything unchanged.
void hilSetOwner(HilDictId vid, HilDictId oid, HilDictId after) {
  if (!oid || !vid) return;
  HilVariable* v = var_of(vid);
  HilVariable* o = var_of(oid);
  uint32_t vi = vid.raw();
  uint32_t oi = oid.raw();
  HilDesc* od = hilDesc(o->Descriptor);
  // Members given to a module procedure go to the module's data record instead. Shadow and tag
  // variables are excepted and stay with the procedure.
  if (od && od->DESC_KIND == DESC_KIND_PROCEDURE && (reinterpret_cast<HilProcDesc*>(od)->Flags & HP_IS_MODULE) &&
      v->CLASS != CLASS_SHADOW && v->CLASS != CLASS_TAG) {
    // The record is made when the first member arrives. hilCreateVarNamed does not set an owner,
    // so this does not recurse.
    if (!hilComP->ModuleDataVar) {
      HilDictId m = hilCreateVarNamed(DT_COMMON, 0, 0, CLASS_EXT_MDEF, hilName(o->Name), 1);
      HilVariable* mv = var_of(m);
      // HV_IsModuleData on the record is what makes the code below keep its DictSize in step with
      // its members.
      mv->Flags = (mv->Flags | HV_IsReferenced | HV_IsDefined | HV_IsModuleData) & ~HV_IsComponent;
      hilComP->ModuleDataVar = m.raw();
    }
    oi = hilComP->ModuleDataVar;
    o = hilVar(oi);
    if (v->CLASS == CLASS_AUTO || v->CLASS == CLASS_STATIC) v->CLASS = CLASS_EXT_MDEF;
    v->Flags |= HV_IsModuleData;
  }
  // A variable already in the wanted place is left alone, so a repeated call neither relinks it
  // nor counts its size twice.
  if (v->Owner == oi) {
    if (!after && o->CharLength == vi) return;
    uint32_t pred = 0;
    for (uint32_t m = o->CharLength; m && m != vi; m = hilVar(m)->Next)
      if (hilVar(m)->Next == vi) {
        pred = m;
        break;
      }
    if (pred == after.raw()) return;
  }
  // Unlinks the variable from its old list before Next is reused; otherwise the old list would run
  // on into the new one. The old record's size falls by the member's, but not below 0.
  if (v->Owner) {
    HilVariable* old = hilVar(v->Owner);
    if (old->CharLength == vi) {
      old->CharLength = v->Next;
    } else {
      for (uint32_t m = old->CharLength; m; m = hilVar(m)->Next)
        if (hilVar(m)->Next == vi) {
          hilVar(m)->Next = v->Next;
          break;
        }
    }
    v->Next = 0;
    if (old->Flags & HV_IsModuleData) old->h.DictSize = old->h.DictSize > v->h.DictSize ? old->h.DictSize - v->h.DictSize : 0;
  }
  v->Owner = oi;
  if (after) {
    HilVariable* a = var_of(after);
    v->Next = a->Next;
    a->Next = vi;
  } else {
    v->Next = o->CharLength;
    o->CharLength = vi;
  }
  // The record's size is the running sum of its members: a record of 16 bytes that gains an 8-byte
  // member becomes 24.
  if (o->Flags & HV_IsModuleData) o->h.DictSize += v->h.DictSize;
}

HilDict* hilSetDictSize(HilDictId e, uint32_t size) {
  HilDict* d = hilDict(e.raw());
  if (!d || d->DictSize == size) return d;
  if (d->DictKind == DICT_KIND_VARIABLE) {
    HilVariable* v = reinterpret_cast<HilVariable*>(d);
    if (v->Owner) {
      HilDict* o = hilDict(v->Owner);
      // Swaps the member's old size for the new one in the owner's total: an owner of 24 whose
      // member goes from 8 to 16 becomes 32. An owner of size 0 keeps no total and stays 0. Just
      // the direct owner is adjusted, so this must run before DictSize is overwritten.
      if (o->DictSize) o->DictSize = (o->DictSize > d->DictSize ? o->DictSize - d->DictSize : 0) + size;
    }
  }
  d->DictSize = size;
  return d;
}

HilNameId hilRenameVar(HilDictId vid, const char* text) {
  if (!vid) return HilNameId();
  size_t len = strlen(text);
  name_buf_reserve((uint32_t)len + 11);
  memcpy(hil_name_buf, text, len + 1);
  // Cuts the text at its last underscore so that suffixes do not pile up: "tmp_12" becomes "tmp"
  // and then, say, "tmp_13". Whatever follows that underscore goes, digits or not. An underscore
  // in first position is kept, so "_x" gives "_x_13".
  for (size_t i = len; i-- > 1;)
    if (hil_name_buf[i] == '_') {
      len = i;
      hil_name_buf[len] = 0;
      break;
    }
  make_unique(len);
  HilNameId n = hilCreateName(hil_name_buf);
  var_of(vid)->Name = n.raw();
  hash_variable(vid.raw());
  return n;
}

HilDictId hilFindVar(const char* text) {
  if (!hilHashesValid()) hilInitHash();
  uint32_t len = (uint32_t)strlen(text);
  for (HIL_HASH_BUCKET* b = hilAuxHost()->Hash[HIL_HASH_VARIABLE][hilHash(text, len)]; b; b = b->Next) {
    if (!b->Index) continue;
    const char* name = hilName(hilVar(b->Index)->Name);
    // The entry's current name is compared, so a bucket entered before hilRenameVar no longer
    // matches the old name.
    if (name && strlen(name) == len && memcmp(name, text, len) == 0) return HilDictId(b->Index);
  }
  return HilDictId();
}

uint32_t hilStructureArrayOf(uint32_t c) {
  HilVariable* cv = hilVar(c);
  if (!cv || !(cv->Flags & HV_IsComponent)) return 0;
  HilVariable* ov = hilVar(cv->Owner);
  if (!ov) return 0;
  // The owner is itself a structure, so its rank decides: an array is the answer, a scalar gives
  // 0.
  if (ov->h.DictType == DT_DERIVED_TYPE) return ov->h.DictRank > 0 ? cv->Owner : 0;
  const char* name = cv->CLASS == CLASS_EXT_MDEF ? hilName(cv->Name) : nullptr;
  const char* pct = name ? strchr(name, '%') : nullptr;
  if (!pct || pct == name) return 0;
  // For "A%B%C" the head is "A". A name without '%' or starting with one has given 0 above.
  std::string head(name, (size_t)(pct - name));
  uint32_t m = hilFindVar(head.c_str()).raw();
  HilVariable* mv = hilVar(m);
  if (!mv || mv->Owner != cv->Owner || mv->h.DictType != DT_DERIVED_TYPE || mv->h.DictRank <= 0) return 0;
  // The end is exclusive: an array at offset 16 with size 40 holds offsets 16 to 55, and a
  // component at 56 gives 0.
  return mv->Offset <= cv->Offset && cv->Offset < mv->Offset + mv->h.DictSize ? m : 0;
}

uint32_t hilOffsetInElement(uint32_t f, uint32_t array) {
  HilVariable* fv = hilVar(f);
  HilVariable* av = hilVar(array);
  if (!fv) return 0;
  // With the array at offset 16 and the field at 24 of the same record, the result is 8. When the
  // two do not share an owner, the field's offset is returned as it stands.
  if (av && av->Owner && fv->Owner == av->Owner && av->h.DictType == DT_DERIVED_TYPE && av->h.DictRank > 0 &&
      fv->Offset >= av->Offset)
    return fv->Offset - av->Offset;
  return fv->Offset;
}

HilDictId hilCreateLiteral(uint32_t type, uint32_t length, HilNameId form, const void* bytes) {
  // The value starts 14 bytes into the entry. The HIL file reader computes the same 14 + length,
  // so the two must change together. No search for an equal literal is made here.
  HilDictId l = hilCreateDict(14 + length, DICT_KIND_LITERAL, type, 0, length);
  auto* lit = reinterpret_cast<HilLiteral*>(hilDict(l.raw()));
  lit->SourceForm = form.raw();
  if (length) memcpy(hilLitValue(lit), bytes, length);
  if (hilHashesValid()) hilHashEnter(HIL_HASH_LITERAL, hilHash(bytes, length), l.raw());
  return l;
}

HilDictId hilFindOrCreateLiteral(uint32_t type, uint32_t length, HilNameId form, const void* bytes) {
  if (!hilHashesValid()) hilInitHash();
  for (HIL_HASH_BUCKET* b = hilAuxHost()->Hash[HIL_HASH_LITERAL][hilHash(bytes, length)]; b; b = b->Next) {
    auto* lit = reinterpret_cast<HilLiteral*>(hilDict(b->Index));
    // Type, length and bytes must agree, but the source form is not compared: a second spelling of
    // the same value gets the first entry, with the first one's form.
    if (lit && lit->h.DictKind == DICT_KIND_LITERAL && lit->h.DictType == type && lit->h.DictSize == length &&
        (length == 0 || memcmp(hilLitValue(lit), bytes, length) == 0))
      return HilDictId(b->Index);
  }
  return hilCreateLiteral(type, length, form, bytes);
}

HilDictId hilCreateRtd(uint32_t n) {
  // Each bound takes three 4-byte fields. Two bounds give an entry of 68 bytes and a DictSize of
  // 60. The count is stored in 16 bits.
  HilDictId r = hilCreateDict(44 + 12 * n, DICT_KIND_RTD, DT_DERIVED_TYPE, 0, 36 + 12 * n);
  reinterpret_cast<HilRtd*>(hilDict(r.raw()))->NumberOfBounds = (uint16_t)n;
  return r;
}

// Returns the unit's procedure variable for an intrinsic, building it from the signature table on
// first request and remembering it in IntrinsicDict. The descriptor comes first, then one shadow
// variable per argument, then the variable that refers to the descriptor.
HilDictId FindIntrinsicFunctions(uint32_t code) {
  if (code >= IF_LAST) {
    HIL_REPORT("hildictc", "FindIntrinsicFunctions: Invalid function code specified");
    return HilDictId();
  }
  if (hilComP->IntrinsicDict[code]) return HilDictId(hilComP->IntrinsicDict[code]);
  const HilIntrinsicSig& sig = hilIntrinsicSig[code];
  HilDescId d = hilCreateProcDesc(sig.NumArgs);
  reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->FunctionCode = code;
  bool optional = false;
  for (uint32_t i = 0; i < sig.NumArgs; ++i) {
    uint16_t flags = HA_INTENT_IN;
    if (sig.Args[i].Flags & 1) {
      flags |= HA_OPTIONAL;
      optional = true;
    }
    HilDictId a = hilCreateTemp(sig.Args[i].Type, -1, sig.Args[i].Size, CLASS_SHADOW, "Arg_");
    HilProcArg& arg = hilArgList(reinterpret_cast<HilProcDesc*>(hilDesc(d.raw())))[i];
    arg.Flags = flags;
    arg.Argument = a.raw();
  }
  auto* pd = reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()));
  pd->Flags |= HP_HAS_PROTOTYPE | HP_IS_FUNCTION | HP_IS_NOT_RECURSIVE | (optional ? HP_HAS_OPTIONAL_ARGS : 0);
  // The table's name field is 32 bytes and may be filled to the last one, so a closing zero is
  // added in a 33rd.
  char name[33];
  memcpy(name, sig.Name, 32);
  name[32] = 0;
  HilDictId v = hilCreateProcVar(hilCreateName(name));
  HilVariable* var = var_of(v);
  var->h.DictType = sig.ResultType;
  var->h.DictSize = sig.ResultSize;
  var->h.DictRank = -1;
  var->CLASS = CLASS_EXT_REF;
  var->Descriptor = d.raw();
  var->Owner = 0;
  hilComP->IntrinsicDict[code] = v.raw();
  return v;
}

// Copies an entry and what hangs from it, by recursion. An absent entry gives 0, which ends the
// recursion on empty fields. CLASS_LAST as cls keeps each variable's own class; another value is
// given to every variable copied.
HilDictId hilCopyDict(HilDictId eid, uint32_t cls, HilDictId owner) {
  HilDict* d = hilDict(eid.raw());
  if (!d) return HilDictId();
  switch (d->DictKind) {
    case DICT_KIND_LITERAL: {
      auto* l = reinterpret_cast<HilLiteral*>(d);
      uint32_t n = d->DictSize;
      // The value may move no further: entries keep their addresses.
      HilDictId c = hilCreateDict(14 + n, DICT_KIND_LITERAL, d->DictType, d->DictRank, n);
      auto* cl = reinterpret_cast<HilLiteral*>(hilDict(c.raw()));
      l = reinterpret_cast<HilLiteral*>(hilDict(eid.raw()));
      cl->SourceForm = l->SourceForm;
      cl->Flags = l->Flags;
      if (n) memcpy(hilLitValue(cl), hilLitValue(l), n);
      if (hilHashesValid()) hilHashEnter(HIL_HASH_LITERAL, hilHash(hilLitValue(cl), n), c.raw());
      return c;
    }
    case DICT_KIND_RTD: {
      uint32_t n = reinterpret_cast<HilRtd*>(d)->NumberOfBounds;
      HilDictId c = hilCreateRtd(n);
      auto* src = reinterpret_cast<HilRtd*>(hilDict(eid.raw()));
      uint32_t* sf = &src->RTD;
      // The eight fixed fields and the three per bound are dictionary ids, so each is copied as an
      // entry of its own, with the new descriptor as owner.
      for (uint32_t k = 0; k < 8 + 3 * n; ++k) {
        uint32_t field = k < 8 ? sf[k] : hilRtdBounds(src)[k - 8];
        uint32_t copy = hilCopyDict(HilDictId(field), cls, c).raw();
        auto* dst = reinterpret_cast<HilRtd*>(hilDict(c.raw()));
        if (k < 8)
          (&dst->RTD)[k] = copy;
        else
          hilRtdBounds(dst)[k - 8] = copy;
      }
      return c;
    }
    case DICT_KIND_VARIABLE: {
      HilVariable* v = reinterpret_cast<HilVariable*>(d);
      uint32_t klass = cls == CLASS_LAST ? v->CLASS : cls;
      const char* name = hilName(v->Name);
      HilDictId c = hilCreateVarNamed(v->h.DictType, v->h.DictRank, v->h.DictSize, klass, name ? name : "", 1);
      v = var_of(eid);
      HilVariable* cv = var_of(c);
      cv->AliasSet = 0;
      // With an owner, the rest of the sibling list is copied too, in order: copying the first of
      // A, B, C yields all three. The recursion goes one level deeper per sibling. Without an
      // owner, just this variable is copied and linked right after the original.
      if (owner) {
        cv->Owner = owner.raw();
        uint32_t next = v->Next;
        uint32_t nc = hilCopyDict(HilDictId(next), cls, owner).raw();
        var_of(c)->Next = nc;
      } else {
        cv->Owner = v->Owner;
        cv->Next = v->Next;
        v->Next = c.raw();
      }
      v = var_of(eid);
      cv = var_of(c);
      // The descriptor and initial value are shared with the original, not duplicated.
      cv->Descriptor = v->Descriptor;
      cv->Offset = v->Offset;
      cv->InitialValue = v->InitialValue;
      cv->Alignment = v->Alignment;
      // CharLength has two uses: for a character type it is carried over as it is, while for a
      // structure or aggregate it heads the component list, which is copied whole under the new
      // variable.
      if (v->h.DictType == DT_FORTRAN_CHARACTER) {
        cv->CharLength = v->CharLength;
      } else if (v->h.DictType == DT_DERIVED_TYPE || v->h.DictType == DT_AGGREGATE) {
        uint32_t fc = hilCopyDict(HilDictId(v->CharLength), cls, c).raw();
        var_of(c)->CharLength = fc;
      }
      v = var_of(eid);
      uint32_t rtd = v->RTD, host = v->HostRTD, flags = v->Flags;
      uint32_t crtd = hilCopyDict(HilDictId(rtd), cls, owner).raw();
      uint32_t chost = hilCopyDict(HilDictId(host), cls, owner).raw();
      cv = var_of(c);
      cv->RTD = crtd;
      cv->HostRTD = chost;
      // Replaces the flags set by hilCreateVarNamed, so the copy is marked as a compiler temporary
      // just when the original is.
      cv->Flags = flags;
      return c;
    }
  }
  return HilDictId();
}

HilAliasId hilCreateAlias(uint32_t kind, uint32_t n) {
  // Four bytes of header and four per member; the members themselves are left to the caller. The
  // count must fit in 16 bits.
  uint32_t i = hilAlloc(4 + 4 * n, HIL_TABLE_AL);
  HilAlias* a = hilAlias(i);
  a->ALIAS_KIND = (uint8_t)kind;
  a->NbrOfMembers = (uint16_t)n;
  return HilAliasId(i);
}

// size is the entry's length in the table, desc_size a value stored in it. The HIL file reader
// works out the length again from the kind and count, so the formulas in the constructors below
// must match checked_entry_size.
HilDescId hilCreateDesc(uint32_t size, uint32_t desc_size, uint32_t kind) {
  uint32_t i = hilAlloc(size, HIL_TABLE_DE);
  HilDesc* d = hilDesc(i);
  d->DESC_KIND = (uint8_t)kind;
  d->DescSize = desc_size;
  return HilDescId(i);
}

HilDescId hilCreatePointerDesc() { return hilCreateDesc(10, 4, DESC_KIND_POINTER); }

HilDescId hilCreateArrayDesc(uint32_t desc_size, int32_t rank) {
  // Rank 2 gives 20 + 32 = 52 bytes. The rank is kept in a signed byte, and the file reader
  // rejects a negative one.
  HilDescId d = hilCreateDesc(20 + 16 * (uint32_t)rank, desc_size, DESC_KIND_ARRAY);
  reinterpret_cast<HilArrayDesc*>(hilDesc(d.raw()))->Rank = (int8_t)rank;
  return d;
}

HilDescId hilCreateProcDesc(uint32_t n) {
  HilDescId d = hilCreateDesc(20 + 8 * n, 0, DESC_KIND_PROCEDURE);
  reinterpret_cast<HilProcDesc*>(hilDesc(d.raw()))->NumArgs = (uint16_t)n;
  return d;
}

namespace {
// Shared by the descriptors that are a 12-byte head and a counted list: three names take 24 bytes,
// three variable-map pairs 36. The count is kept in 16 bits.
HilDescId count_desc(uint32_t kind, uint32_t each, uint32_t n) {
  HilDescId d = hilCreateDesc(12 + each * n, 0, kind);
  reinterpret_cast<HilCountDesc*>(hilDesc(d.raw()))->Count = (uint16_t)n;
  return d;
}
}  // namespace

HilDescId hilCreateNamelistDesc(uint32_t n) { return count_desc(DESC_KIND_NAMELIST, 4, n); }
HilDescId hilCreateTypedefDesc(uint32_t n) { return count_desc(DESC_KIND_TYPEDEF, 4, n); }
HilDescId hilCreateVarMapDesc(uint32_t n) { return count_desc(DESC_KIND_VAR_MAP, 8, n); }
HilDescId hilCreateOptionsDesc() { return hilCreateDesc(536, 0, DESC_KIND_OPTIONS); }
