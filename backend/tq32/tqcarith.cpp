// The LLVM path's arithmetic and conversions: CONV and RND, the binary and
// unary operations and the comparisons, with the conversions of REAL to
// integer, the integer division and the COMPLEX products and quotients.
#include "backend/tq32/tqcgen.h"

namespace tqc {

// Float to integer toward zero; a NaN or a value outside the 32-bit range
// gives the most negative integer, as the i386 conversion instruction does
// (narrower results are that value truncated, wider ones range-checked the
// same way at their own width).  One compare of the magnitude decides: a
// value from -2**31 - 1 to -2**31 that it sends to the most negative
// integer truncates to that integer anyway.  The conversion of a value out
// of range is never chosen, so its result does not matter.  After LLVM's
// passes the scalar 32-bit conversions left become the instruction itself
// (use_conversion_instruction); here they stay in a form that the
// vectorizers understand.
Value* Gen::fp_to_int(Value* x, unsigned bits) {
  unsigned w = bits < 32 ? 32 : bits;
  llvm::Type* it = B.getIntNTy(w);
  double lim = w == 32 ? 2147483648.0 : 9223372036854775808.0;
  llvm::Type* ft = x->getType();
  Value* ax = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft}), {x});
  Value* in = B.CreateFCmpOLT(ax, llvm::ConstantFP::get(ft, lim));
  Value* v = B.CreateSelect(in, B.CreateFPToSI(x, it),
                            llvm::ConstantInt::get(it, llvm::APInt::getSignedMinValue(w)));
  return bits < 32 ? B.CreateTrunc(v, B.getIntNTy(bits)) : v;
}

// The integer part of a REAL*4 or REAL*8 value (half_away: the nearest
// integer, halves away from zero) as the C library's trunc and round give
// it, without a call (SSE2 has no rounding instruction): below 2**52 (2**23)
// in magnitude, adding and taking away that power rounds the magnitude to
// an integer exactly, which is then corrected to the one below it; larger
// values, infinities and NaNs are their own integer part.  The sign is the
// value's (AINT(-0.5) is -0).
Value* Gen::round_inline(Value* x, bool half_away) {
  llvm::Type* ft = x->getType();
  bool f = ft->isFloatTy();
  Value* big = llvm::ConstantFP::get(ft, f ? 8388608.0 : 4503599627370496.0);
  Value* one = llvm::ConstantFP::get(ft, 1.0);
  Value* ax = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft}), {x});
  Value* r = B.CreateFSub(B.CreateFAdd(ax, big), big);
  r = B.CreateSelect(B.CreateFCmpOGT(r, ax), B.CreateFSub(r, one), r);  // trunc(|x|)
  if (half_away)  // |x| - trunc(|x|) is exact
    r = B.CreateSelect(B.CreateFCmpOGE(B.CreateFSub(ax, r), llvm::ConstantFP::get(ft, 0.5)), B.CreateFAdd(r, one), r);
  r = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::copysign, {ft}), {r, x});
  return B.CreateSelect(B.CreateFCmpOLT(ax, big), r, x);
}

// A double-double routine of the run-time library: operands by address,
// the result returned (REAL(16) through a hidden pointer).
Value* Gen::r16_call(const char* name, std::vector<Val> args, const Ty& res) {
  std::vector<llvm::Type*> ps;
  std::vector<Value*> as;
  bool sret = sret_type(res);
  Value* out = nullptr;
  if (sret) {
    out = alloca_bytes(16, 8);
    ps.push_back(lt(res)->getPointerTo());
    as.push_back(B.CreateBitCast(out, lt(res)->getPointerTo()));
  }
  for (Val& a : args) {
    Value* p = alloca_bytes(a.t.size, 8);
    store(p, a, a.t);
    ps.push_back(ptr());
    as.push_back(p);
  }
  auto* ft = llvm::FunctionType::get(sret ? B.getVoidTy() : lt(res), ps, false);
  llvm::FunctionCallee f = M.getOrInsertFunction(name, ft);
  if (auto* fn = llvm::dyn_cast<Function>(f.getCallee()); fn && sret && !fn->hasParamAttribute(0, llvm::Attribute::StructRet))
    fn->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(res)));
  llvm::CallInst* c = B.CreateCall(f, as);
  if (sret) {
    c->addParamAttr(0, llvm::Attribute::getWithStructRetType(C, lt(res)));
    return load(out, res);
  }
  return c;
}

Val Gen::conv(const TqRecord& r, Val v, const Ty& to) {
  const Ty& from = v.t;
  char b1[32], b2[32];
  auto bad = [&]() { fail_at(r, "no conversion of %s to %s", ty_name(from, b1), ty_name(to, b2)); };
  if (from == to) {
    v.t = to;
    v.lit = false;
    return v;
  }
  Value* x = v.v;
  Value* out = nullptr;
  auto part = [&](Value* c, unsigned i) { return B.CreateExtractValue(c, {i}); };
  auto make_cpx = [&](Value* re, Value* im, const Ty& t) {
    Value* c = llvm::UndefValue::get(lt(t));
    c = B.CreateInsertValue(c, re, {0});
    return B.CreateInsertValue(c, im, {1});
  };
  if (from.integer() && to.integer()) {
    out = from.k == Ty::UINT ? B.CreateZExtOrTrunc(x, lt(to)) : B.CreateSExtOrTrunc(x, lt(to));
  } else if (from.integer() && to.k == Ty::ADDR) {
    out = B.CreateIntToPtr(B.CreateZExtOrTrunc(x, i32()), ptr());
  } else if ((from.k == Ty::ADDR || from.k == Ty::AGGR) && to.integer()) {
    out = B.CreateZExtOrTrunc(B.CreatePtrToInt(x, i32()), lt(to));
  } else if (from.k == Ty::AGGR && to.k == Ty::ADDR) {
    out = x;
  } else if (from.integer() && to.k == Ty::FLT) {
    if (to.size == 16) {
      Val w = conv(r, v, {Ty::INT, 8});
      out = r16_call("qvf_r16_from_i8", {w}, to);
    } else {
      out = from.k == Ty::UINT ? B.CreateUIToFP(x, lt(to)) : B.CreateSIToFP(x, lt(to));
    }
  } else if (from.k == Ty::FLT && to.integer()) {
    if (from.size == 16) {
      Val w{r16_call("qvf_r16_to_i8", {v}, {Ty::INT, 8}), {Ty::INT, 8}};
      if (to.size == 8) out = w.v;
      else {
        // As the 32-bit conversion does: out of its range the most negative.
        Value* in = B.CreateAnd(B.CreateICmpSGE(w.v, B.getInt64(INT32_MIN)), B.CreateICmpSLE(w.v, B.getInt64(INT32_MAX)));
        out = B.CreateSelect(in, B.CreateTrunc(w.v, i32()), B.getInt32((uint32_t)INT32_MIN));
        out = B.CreateSExtOrTrunc(out, lt(to));
      }
    } else {
      out = fp_to_int(x, to.size * 8);
    }
  } else if (from.k == Ty::FLT && to.k == Ty::FLT) {
    if (from.size == 16) {
      out = r16_call(to.size == 8 ? "qvf_r16_to_r8" : "qvf_r16_to_r4", {v}, to);
    } else if (to.size == 16) {
      Val d = conv(r, v, {Ty::FLT, 8});
      out = r16_call("qvf_r16_from_r8", {d}, to);
    } else {
      out = to.size > from.size ? B.CreateFPExt(x, lt(to)) : B.CreateFPTrunc(x, lt(to));
    }
  } else if (to.k == Ty::CPX && (from.integer() || from.k == Ty::FLT)) {
    Ty pt{Ty::FLT, to.size / 2};
    Val re = conv(r, v, pt);
    Value* zero = pt.size == 16 ? Constant::getNullValue(dd()) : llvm::ConstantFP::get(lt(pt), 0.0);
    out = make_cpx(re.v, zero, to);
  } else if (from.k == Ty::CPX && (to.integer() || to.k == Ty::FLT)) {
    Ty pt{Ty::FLT, from.size / 2};
    out = conv(r, {part(x, 0), pt}, to).v;
  } else if (from.k == Ty::CPX && to.k == Ty::CPX) {
    Ty pf{Ty::FLT, from.size / 2}, pto{Ty::FLT, to.size / 2};
    out = make_cpx(conv(r, {part(x, 0), pf}, pto).v, conv(r, {part(x, 1), pf}, pto).v, to);
  } else {
    bad();
  }
  return {out, to, false, false};
}

Value* Gen::idiv(Value* a, Value* b, bool sign, bool rem) {
  // A zero divisor gives 0; the most negative value divided by -1 wraps.
  llvm::Type* t = a->getType();
  // A constant divisor other than those needs no test (a DO loop's step).
  if (auto* c = llvm::dyn_cast<llvm::ConstantInt>(b); c && !c->isZero() && !(sign && c->isMinusOne()))
    return sign ? (rem ? B.CreateSRem(a, b) : B.CreateSDiv(a, b)) : (rem ? B.CreateURem(a, b) : B.CreateUDiv(a, b));
  Value* zero = llvm::ConstantInt::get(t, 0);
  Value* one = llvm::ConstantInt::get(t, 1);
  Value* isz = B.CreateICmpEQ(b, zero);
  Value* ism1 = sign ? B.CreateICmpEQ(b, llvm::ConstantInt::getSigned(t, -1)) : B.getFalse();
  Value* safe = B.CreateSelect(B.CreateOr(isz, ism1), one, b);
  Value* q = sign ? (rem ? B.CreateSRem(a, safe) : B.CreateSDiv(a, safe))
                  : (rem ? B.CreateURem(a, safe) : B.CreateUDiv(a, safe));
  if (sign) q = B.CreateSelect(ism1, rem ? zero : B.CreateSub(zero, a), q);
  return B.CreateSelect(isz, zero, q);
}

Value* Gen::cmul(Value* a, Value* b) {
  Value *ar = B.CreateExtractValue(a, {0}), *ai = B.CreateExtractValue(a, {1});
  Value *br = B.CreateExtractValue(b, {0}), *bi = B.CreateExtractValue(b, {1});
  Value *re, *im;
  if (ar->getType()->isDoubleTy()) {
    // COMPLEX(8) in pairs, two products at a time: (ar, ai) * (br, br) and
    // (ar, ai) * (bi, bi), the second with its halves swapped, then the
    // first lane of their difference and the second of their sum.  The
    // same products and sums as one at a time, so the same bits; LLVM's
    // vectorizers do not always find this form, and SSE2 does it in half
    // the multiplications (the pair (br, br), (bi, bi) of a factor that
    // the loop does not change is made once, outside it).
    auto* vt = llvm::FixedVectorType::get(ar->getType(), 2);
    Value* av = B.CreateInsertElement(B.CreateInsertElement(llvm::UndefValue::get(vt), ar, B.getInt32(0)), ai,
                                      B.getInt32(1));
    Value* p = B.CreateFMul(av, B.CreateVectorSplat(2, br));
    Value* q = B.CreateFMul(av, B.CreateVectorSplat(2, bi));
    q = B.CreateShuffleVector(q, q, llvm::ArrayRef<int>{1, 0});
    re = B.CreateExtractElement(B.CreateFSub(p, q), B.getInt32(0));
    im = B.CreateExtractElement(B.CreateFAdd(p, q), B.getInt32(1));
  } else {
    re = B.CreateFSub(B.CreateFMul(ar, br), B.CreateFMul(ai, bi));
    im = B.CreateFAdd(B.CreateFMul(ar, bi), B.CreateFMul(ai, br));
  }
  Value* c = llvm::UndefValue::get(a->getType());
  return B.CreateInsertValue(B.CreateInsertValue(c, re, {0}), im, {1});
}

// Smith's method: the larger part of the divisor scales the other.
Value* Gen::cdiv(Value* a, Value* b) {
  Value *ar = B.CreateExtractValue(a, {0}), *ai = B.CreateExtractValue(a, {1});
  Value *br = B.CreateExtractValue(b, {0}), *bi = B.CreateExtractValue(b, {1});
  llvm::Type* ft = ar->getType();
  Function* fabs = llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft});
  Value* big_re = B.CreateFCmpOGE(B.CreateCall(fabs, {br}), B.CreateCall(fabs, {bi}));
  // |br| >= |bi|: r = bi/br, d = br + bi*r, re = (ar + ai*r)/d, im = (ai - ar*r)/d
  Value* r1 = B.CreateFDiv(bi, br);
  Value* d1 = B.CreateFAdd(br, B.CreateFMul(bi, r1));
  Value* re1 = B.CreateFDiv(B.CreateFAdd(ar, B.CreateFMul(ai, r1)), d1);
  Value* im1 = B.CreateFDiv(B.CreateFSub(ai, B.CreateFMul(ar, r1)), d1);
  // otherwise: r = br/bi, d = bi + br*r, re = (ar*r + ai)/d, im = (ai*r - ar)/d
  Value* r2 = B.CreateFDiv(br, bi);
  Value* d2 = B.CreateFAdd(bi, B.CreateFMul(br, r2));
  Value* re2 = B.CreateFDiv(B.CreateFAdd(B.CreateFMul(ar, r2), ai), d2);
  Value* im2 = B.CreateFDiv(B.CreateFSub(B.CreateFMul(ai, r2), ar), d2);
  Value* c = llvm::UndefValue::get(a->getType());
  c = B.CreateInsertValue(c, B.CreateSelect(big_re, re1, re2), {0});
  return B.CreateInsertValue(c, B.CreateSelect(big_re, im1, im2), {1});
}

void Gen::binary(const TqRecord& r) {
  Val b = pop(r), a = pop(r);
  int op = r.opcode;
  char b1[32], b2[32];
  // Addresses: ADDA/SUBA add or take away bytes; SUB of two addresses
  // gives the bytes between them.
  if (op == ZC_OP_ADDA || op == ZC_OP_SUBA) {
    if (a.t.k != Ty::ADDR && a.t.k != Ty::AGGR) {
      if (op == ZC_OP_ADDA && (b.t.k == Ty::ADDR || b.t.k == Ty::AGGR)) std::swap(a, b);
      else if (a.t.integer()) a = conv(r, a, {Ty::ADDR, 4});
      else fail_at(r, "%s of %s", zc_name_trimmed(0, op), ty_name(a.t, b1));
    }
    if (!b.t.integer()) fail_at(r, "%s of %s bytes", zc_name_trimmed(0, op), ty_name(b.t, b1));
    Value* n = b.t.k == Ty::UINT ? B.CreateZExtOrTrunc(b.v, i32()) : B.CreateSExtOrTrunc(b.v, i32());
    if (op == ZC_OP_SUBA) n = B.CreateNeg(n);
    push_address(B.CreateGEP(i8(), a.v, n), a);
    return;
  }
  bool aa = a.t.k == Ty::ADDR || a.t.k == Ty::AGGR, ba = b.t.k == Ty::ADDR || b.t.k == Ty::AGGR;
  if (aa || ba) {
    if (op == ZC_OP_SUB && aa && ba) {
      push(B.CreateSub(B.CreatePtrToInt(a.v, i32()), B.CreatePtrToInt(b.v, i32())), {Ty::INT, 4});
      return;
    }
    if ((op == ZC_OP_ADD || op == ZC_OP_SUB) && aa && b.t.integer()) {
      Value* n = B.CreateSExtOrTrunc(b.v, i32());
      if (op == ZC_OP_SUB) n = B.CreateNeg(n);
      push_address(B.CreateGEP(i8(), a.v, n), a);
      return;
    }
    if (op == ZC_OP_ADD && ba && a.t.integer()) {
      push_address(B.CreateGEP(i8(), b.v, B.CreateSExtOrTrunc(a.v, i32())), b);
      return;
    }
    // Bit operations on addresses work on their integer value.
    if (op == ZC_OP_ANDI || op == ZC_OP_ORI || op == ZC_OP_XORI) {
      if (aa) a = conv(r, a, {Ty::INT, 4});
      if (ba) b = conv(r, b, {Ty::INT, 4});
      aa = ba = false;
    } else {
      fail_at(r, "%s of %s and %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
    }
  }
  bool shift = op == ZC_OP_SLA || op == ZC_OP_SRA || op == ZC_OP_SLL || op == ZC_OP_SRL;
  if (shift) {
    if (!a.t.integer() || !b.t.integer())
      fail_at(r, "%s of %s by %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
    unsigned w = a.t.size * 8;
    llvm::Type* t = lt(a.t);
    Value* n = B.CreateZExtOrTrunc(b.v, B.getInt64Ty());
    if (b.t.k == Ty::INT) n = B.CreateSExtOrTrunc(b.v, B.getInt64Ty());
    Value* wide = B.CreateICmpUGE(n, B.getInt64(w));
    Value* cnt = B.CreateTrunc(B.CreateSelect(wide, B.getInt64(0), n), t);
    Value* v;
    if (op == ZC_OP_SRA) {
      // Width or more: the sign in every bit.
      cnt = B.CreateSelect(wide, llvm::ConstantInt::get(t, w - 1), cnt);
      v = B.CreateAShr(a.v, cnt);
    } else {
      v = op == ZC_OP_SRL ? B.CreateLShr(a.v, cnt) : B.CreateShl(a.v, cnt);
      v = B.CreateSelect(wide, llvm::ConstantInt::get(t, 0), v);
    }
    push(v, a.t);
    return;
  }
  if (a.t != b.t) {
    // A literal operand takes the other operand's type.
    if (b.lit && !a.lit) b = conv(r, b, a.t);
    else if (a.lit && !b.lit) a = conv(r, a, b.t);
    else if (a.lit && b.lit) b = conv(r, b, a.t);
    else fail_at(r, "type mismatch at %s: %s and %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
  }
  const Ty t = a.t;
  Value* v = nullptr;
  if (t.integer()) {
    bool s = t.k == Ty::INT;
    switch (op) {
      case ZC_OP_ADD: v = B.CreateAdd(a.v, b.v); break;
      case ZC_OP_SUB: v = B.CreateSub(a.v, b.v); break;
      case ZC_OP_MPY: v = B.CreateMul(a.v, b.v); break;
      case ZC_OP_DIV: v = idiv(a.v, b.v, s, false); break;
      case ZC_OP_MOD: v = idiv(a.v, b.v, s, true); break;
      case ZC_OP_ANDI: v = B.CreateAnd(a.v, b.v); break;
      case ZC_OP_ORI: v = B.CreateOr(a.v, b.v); break;
      case ZC_OP_XORI: v = B.CreateXor(a.v, b.v); break;
    }
  } else if (t.k == Ty::FLT && t.size <= 8) {
    switch (op) {
      case ZC_OP_ADD: v = B.CreateFAdd(a.v, b.v); break;
      case ZC_OP_SUB: v = B.CreateFSub(a.v, b.v); break;
      case ZC_OP_MPY: v = B.CreateFMul(a.v, b.v); break;
      case ZC_OP_DIV: v = B.CreateFDiv(a.v, b.v); break;
      case ZC_OP_MOD: v = B.CreateFRem(a.v, b.v); break;
    }
  } else if (t.k == Ty::FLT) {
    switch (op) {
      case ZC_OP_ADD: v = r16_call("qvf_r16_add", {a, b}, t); break;
      case ZC_OP_SUB: v = r16_call("qvf_r16_sub", {a, b}, t); break;
      case ZC_OP_MPY: v = r16_call("qvf_r16_mul", {a, b}, t); break;
      case ZC_OP_DIV: v = r16_call("qvf_r16_div", {a, b}, t); break;
    }
  } else if (t.k == Ty::CPX && t.size <= 16) {
    auto parts = [&](auto fn) {
      Value* c = llvm::UndefValue::get(lt(t));
      c = B.CreateInsertValue(c, fn(B.CreateExtractValue(a.v, {0}), B.CreateExtractValue(b.v, {0})), {0});
      return B.CreateInsertValue(c, fn(B.CreateExtractValue(a.v, {1}), B.CreateExtractValue(b.v, {1})), {1});
    };
    switch (op) {
      case ZC_OP_ADD: v = parts([&](Value* x, Value* y) { return B.CreateFAdd(x, y); }); break;
      case ZC_OP_SUB: v = parts([&](Value* x, Value* y) { return B.CreateFSub(x, y); }); break;
      case ZC_OP_MPY: v = cmul(a.v, b.v); break;
      case ZC_OP_DIV: v = cdiv(a.v, b.v); break;
    }
  }
  if (!v && t.k == Ty::CPX && t.size == 32 && op == ZC_OP_DIV) {
    // Smith's method on the double-double parts.
    Ty pt{Ty::FLT, 16};
    auto dd = [&](const char* f, Value* x, Value* y) { return r16_call(f, {Val{x, pt}, Val{y, pt}}, pt); };
    auto mag = [&](Value* x) {
      Value *hi = B.CreateExtractValue(x, {0}), *lo = B.CreateExtractValue(x, {1});
      Value* zero = llvm::ConstantFP::get(B.getDoubleTy(), 0.0);
      Value* neg = B.CreateOr(B.CreateFCmpOLT(hi, zero),
                              B.CreateAnd(B.CreateFCmpOEQ(hi, zero), B.CreateFCmpOLT(lo, zero)));
      return B.CreateSelect(neg, r16_call("qvf_r16_neg", {Val{x, pt}}, pt), x);
    };
    Value *ar = B.CreateExtractValue(a.v, {0}), *ai = B.CreateExtractValue(a.v, {1});
    Value *br = B.CreateExtractValue(b.v, {0}), *bi = B.CreateExtractValue(b.v, {1});
    Value* k = r16_call("qvf_r16_cmp", {Val{mag(br), pt}, Val{mag(bi), pt}}, {Ty::INT, 4});
    Value* big_re = B.CreateOr(B.CreateICmpEQ(k, B.getInt32(0)), B.CreateICmpEQ(k, B.getInt32(1)));
    Value* r1 = dd("qvf_r16_div", bi, br);
    Value* d1 = dd("qvf_r16_add", br, dd("qvf_r16_mul", bi, r1));
    Value* re1 = dd("qvf_r16_div", dd("qvf_r16_add", ar, dd("qvf_r16_mul", ai, r1)), d1);
    Value* im1 = dd("qvf_r16_div", dd("qvf_r16_sub", ai, dd("qvf_r16_mul", ar, r1)), d1);
    Value* r2 = dd("qvf_r16_div", br, bi);
    Value* d2 = dd("qvf_r16_add", bi, dd("qvf_r16_mul", br, r2));
    Value* re2 = dd("qvf_r16_div", dd("qvf_r16_add", dd("qvf_r16_mul", ar, r2), ai), d2);
    Value* im2 = dd("qvf_r16_div", dd("qvf_r16_sub", dd("qvf_r16_mul", ai, r2), ar), d2);
    Value* c = llvm::UndefValue::get(lt(t));
    c = B.CreateInsertValue(c, B.CreateSelect(big_re, re1, re2), {0});
    v = B.CreateInsertValue(c, B.CreateSelect(big_re, im1, im2), {1});
  }
  if (!v && t.k == Ty::CPX && t.size == 32 && (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY)) {
    // COMPLEX(32): the double-double parts through the run-time routines.
    Ty pt{Ty::FLT, 16};
    auto part = [&](const Val& c, unsigned i) { return Val{B.CreateExtractValue(c.v, {i}), pt}; };
    auto dd = [&](const char* f, Value* x, Value* y) { return r16_call(f, {Val{x, pt}, Val{y, pt}}, pt); };
    Value *re, *im;
    if (op == ZC_OP_MPY) {
      Value *ar = part(a, 0).v, *ai = part(a, 1).v, *br = part(b, 0).v, *bi = part(b, 1).v;
      re = dd("qvf_r16_sub", dd("qvf_r16_mul", ar, br), dd("qvf_r16_mul", ai, bi));
      im = dd("qvf_r16_add", dd("qvf_r16_mul", ar, bi), dd("qvf_r16_mul", ai, br));
    } else {
      const char* f = op == ZC_OP_ADD ? "qvf_r16_add" : "qvf_r16_sub";
      re = dd(f, part(a, 0).v, part(b, 0).v);
      im = dd(f, part(a, 1).v, part(b, 1).v);
    }
    Value* c = llvm::UndefValue::get(lt(t));
    v = B.CreateInsertValue(B.CreateInsertValue(c, re, {0}), im, {1});
  }
  if (!v) fail_at(r, "%s of %s is not supported", zc_name_trimmed(0, op), ty_name(t, b1));
  push(v, t);
}

void Gen::compare(const TqRecord& r) {
  Val b = pop(r), a = pop(r);
  char b1[32], b2[32];
  int op = r.opcode;
  if (a.t != b.t) {
    if (b.lit && !a.lit) b = conv(r, b, a.t);
    else if (a.lit) a = conv(r, a, b.t);
    else if ((a.t.k == Ty::ADDR || a.t.k == Ty::AGGR) && (b.t.k == Ty::ADDR || b.t.k == Ty::AGGR)) {
    } else if (addr_int(b.t, a.t) && a.t.integer()) {
      b = conv(r, b, a.t);
    } else if (addr_int(a.t, b.t) && b.t.integer()) {
      a = conv(r, a, b.t);
    } else fail_at(r, "type mismatch at %s: %s and %s", zc_name_trimmed(0, op), ty_name(a.t, b1), ty_name(b.t, b2));
  }
  Value* c = nullptr;
  const Ty t = a.t;
  if (t.integer() || t.k == Ty::ADDR || t.k == Ty::AGGR) {
    bool s = t.k == Ty::INT;
    Value *x = a.v, *y = b.v;
    if (!t.integer()) {
      x = B.CreatePtrToInt(x, i32());
      y = B.CreatePtrToInt(y, i32());
      s = false;
    }
    switch (op) {
      case ZC_OP_EQU: c = B.CreateICmpEQ(x, y); break;
      case ZC_OP_NEQ: c = B.CreateICmpNE(x, y); break;
      case ZC_OP_LES: c = s ? B.CreateICmpSLT(x, y) : B.CreateICmpULT(x, y); break;
      case ZC_OP_LEQ: c = s ? B.CreateICmpSLE(x, y) : B.CreateICmpULE(x, y); break;
      case ZC_OP_GRT: c = s ? B.CreateICmpSGT(x, y) : B.CreateICmpUGT(x, y); break;
      case ZC_OP_GEQ: c = s ? B.CreateICmpSGE(x, y) : B.CreateICmpUGE(x, y); break;
    }
  } else if (t.k == Ty::FLT && t.size <= 8) {
    switch (op) {
      case ZC_OP_EQU: c = B.CreateFCmpOEQ(a.v, b.v); break;
      case ZC_OP_NEQ: c = B.CreateFCmpUNE(a.v, b.v); break;
      case ZC_OP_LES: c = B.CreateFCmpOLT(a.v, b.v); break;
      case ZC_OP_LEQ: c = B.CreateFCmpOLE(a.v, b.v); break;
      case ZC_OP_GRT: c = B.CreateFCmpOGT(a.v, b.v); break;
      case ZC_OP_GEQ: c = B.CreateFCmpOGE(a.v, b.v); break;
    }
  } else if (t.k == Ty::FLT) {
    Value* k = r16_call("qvf_r16_cmp", {a, b}, {Ty::INT, 4});  // -1, 0, 1; 2 unordered
    switch (op) {
      case ZC_OP_EQU: c = B.CreateICmpEQ(k, B.getInt32(0)); break;
      case ZC_OP_NEQ: c = B.CreateICmpNE(k, B.getInt32(0)); break;
      case ZC_OP_LES: c = B.CreateICmpEQ(k, B.getInt32(-1)); break;
      case ZC_OP_LEQ: c = B.CreateOr(B.CreateICmpEQ(k, B.getInt32(-1)), B.CreateICmpEQ(k, B.getInt32(0))); break;
      case ZC_OP_GRT: c = B.CreateICmpEQ(k, B.getInt32(1)); break;
      case ZC_OP_GEQ: c = B.CreateOr(B.CreateICmpEQ(k, B.getInt32(1)), B.CreateICmpEQ(k, B.getInt32(0))); break;
    }
  } else if (t.k == Ty::CPX && t.size <= 16 && (op == ZC_OP_EQU || op == ZC_OP_NEQ)) {
    Value* re = B.CreateFCmpOEQ(B.CreateExtractValue(a.v, {0}), B.CreateExtractValue(b.v, {0}));
    Value* im = B.CreateFCmpOEQ(B.CreateExtractValue(a.v, {1}), B.CreateExtractValue(b.v, {1}));
    c = B.CreateAnd(re, im);
    if (op == ZC_OP_NEQ) c = B.CreateNot(c);
  } else if (t.k == Ty::CPX && (op == ZC_OP_EQU || op == ZC_OP_NEQ)) {
    Ty pt{Ty::FLT, 16};
    Value* re = r16_call("qvf_r16_cmp", {Val{B.CreateExtractValue(a.v, {0}), pt}, Val{B.CreateExtractValue(b.v, {0}), pt}},
                         {Ty::INT, 4});
    Value* im = r16_call("qvf_r16_cmp", {Val{B.CreateExtractValue(a.v, {1}), pt}, Val{B.CreateExtractValue(b.v, {1}), pt}},
                         {Ty::INT, 4});
    c = B.CreateAnd(B.CreateICmpEQ(re, B.getInt32(0)), B.CreateICmpEQ(im, B.getInt32(0)));
    if (op == ZC_OP_NEQ) c = B.CreateNot(c);
  }
  if (!c) fail_at(r, "%s of %s is not supported", zc_name_trimmed(0, op), ty_name(t, b1));
  push(B.CreateZExt(c, i32()), {Ty::INT, 4});
}

void Gen::unary(const TqRecord& r) {
  Val a = pop(r);
  char b1[32];
  const Ty t = a.t;
  Value* v = nullptr;
  Ty rt = t;
  int op = r.opcode;
  if (t.integer()) {
    llvm::Type* it = lt(t);
    switch (op) {
      case ZC_OP_NEG: v = B.CreateNeg(a.v); break;
      case ZC_OP_ABS:
        v = t.k == Ty::UINT ? a.v
                            : B.CreateSelect(B.CreateICmpSLT(a.v, llvm::ConstantInt::get(it, 0)), B.CreateNeg(a.v), a.v);
        break;
      case ZC_OP_NOT: v = B.CreateXor(a.v, llvm::ConstantInt::get(it, 1)); break;
      case ZC_OP_COM: v = B.CreateNot(a.v); break;
      case ZC_OP_RND: v = a.v; break;
      case ZC_OP_INC: v = B.CreateAdd(a.v, llvm::ConstantInt::get(it, r.v[0])); break;
      case ZC_OP_DEC: v = B.CreateSub(a.v, llvm::ConstantInt::get(it, r.v[0])); break;
    }
  } else if (t.k == Ty::ADDR || t.k == Ty::AGGR) {
    rt = {Ty::ADDR, 4};
    if (op == ZC_OP_INC || op == ZC_OP_DEC) {
      Value* n = B.getInt32(r.v[0]);
      push_address(B.CreateGEP(i8(), a.v, op == ZC_OP_INC ? n : B.CreateNeg(n)), a);
      return;
    }
  } else if (t.k == Ty::FLT && t.size <= 8) {
    llvm::Type* ft = lt(t);
    switch (op) {
      case ZC_OP_NEG: v = B.CreateFNeg(a.v); break;
      case ZC_OP_ABS: v = B.CreateCall(llvm::Intrinsic::getDeclaration(&M, llvm::Intrinsic::fabs, {ft}), {a.v}); break;
      case ZC_OP_RND: v = round_inline(a.v, true); break;
      case ZC_OP_INC: v = B.CreateFAdd(a.v, llvm::ConstantFP::get(ft, (double)r.v[0])); break;
      case ZC_OP_DEC: v = B.CreateFSub(a.v, llvm::ConstantFP::get(ft, (double)r.v[0])); break;
    }
  } else if (t.k == Ty::FLT) {
    if (op == ZC_OP_NEG || op == ZC_OP_ABS) v = r16_call("qvf_r16_neg", {a}, t);
    if (op == ZC_OP_ABS) {
      // The sign of a double-double is its larger part's (or the smaller's at 0).
      Value *hi = B.CreateExtractValue(a.v, {0}), *lo = B.CreateExtractValue(a.v, {1});
      Value* zero = llvm::ConstantFP::get(B.getDoubleTy(), 0.0);
      Value* neg = B.CreateOr(B.CreateFCmpOLT(hi, zero),
                              B.CreateAnd(B.CreateFCmpOEQ(hi, zero), B.CreateFCmpOLT(lo, zero)));
      v = B.CreateSelect(neg, v, a.v);
    }
  } else if (t.k == Ty::CPX && t.size == 32 && op == ZC_OP_NEG) {
    Ty pt{Ty::FLT, 16};
    Value* re = r16_call("qvf_r16_neg", {Val{B.CreateExtractValue(a.v, {0}), pt}}, pt);
    Value* im = r16_call("qvf_r16_neg", {Val{B.CreateExtractValue(a.v, {1}), pt}}, pt);
    Value* c = llvm::UndefValue::get(lt(t));
    v = B.CreateInsertValue(B.CreateInsertValue(c, re, {0}), im, {1});
  } else if (t.k == Ty::CPX && t.size <= 16) {
    Value *re = B.CreateExtractValue(a.v, {0}), *im = B.CreateExtractValue(a.v, {1});
    if (op == ZC_OP_NEG) {
      Value* c = llvm::UndefValue::get(lt(t));
      v = B.CreateInsertValue(B.CreateInsertValue(c, B.CreateFNeg(re), {0}), B.CreateFNeg(im), {1});
    } else if (op == ZC_OP_ABS) {
      // The magnitude, without overflow in the squares.
      bool f = t.size == 8;
      llvm::Type* ft = f ? B.getFloatTy() : B.getDoubleTy();
      llvm::FunctionCallee h = M.getOrInsertFunction(f ? "hypotf" : "hypot", ft, ft, ft);
      v = B.CreateCall(h, {re, im});
      rt = {Ty::FLT, t.size / 2};
    }
  }
  if (!v) fail_at(r, "%s of %s is not supported", zc_name_trimmed(0, op), ty_name(t, b1));
  push(v, rt);
}

void Gen::convert(const TqRecord& r) {
  Ty t;
  if (!ty_of(r.v[1], r.v[0], &t) || t.k == Ty::VOID || t.k == Ty::AGGR)
    fail_at(r, "CONV to data type %u of %u bytes", r.v[1], r.v[0]);
  Val v = pop(r);
  stack_.push_back(conv(r, v, t));
}

void Gen::rnd(const TqRecord& r) {
  if (r.form == ZC_FORM_BUT) return;  // the rounding mode
  unary(r);
}

}  // namespace tqc
