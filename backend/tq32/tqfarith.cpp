// The level-0 code generator's arithmetic and conversions: CONV and RND,
// the binary and unary operations, the comparisons, and the same for
// INTEGER*8 and COMPLEX values in memory.
#include "backend/tq32/tqfgen.h"

namespace tqf {

// ---------------------------------------------------------------------------
// Values.

void Fast::conv(const TqRecord& r, const Ty& to) {
  E& v = stack_.back();
  const Ty from = v.t;
  if (from == to) {
    v.t = to;
    v.lit = false;
    return;
  }
  if (int8(from) || int8(to)) {
    int8_conv(r, to);
    return;
  }
  if (cpx(from) || cpx(to)) {
    cpx_conv(r, to);
    return;
  }
  need(r, from);
  need(r, to);
  if (from.k == Ty::UINT && from.size == 4 && to.k == Ty::FLT && v.k != L_CONST) {
    // Zero-extended to 64 bits, which the x87 unit converts exactly; then
    // rounded once to the REAL.
    to_reg(stack_.size() - 1);
    int32_t tmp = fp_tmp();
    emit(TQT_st32_ebp, {tmp});
    emit(TQT_sti32_ebp, {tmp + 4}, {0});
    emit(TQT_fildq_ebp, {tmp});
    emit(to.size == 4 ? TQT_fstps_ebp : TQT_fstpl_ebp, {tmp});
    stack_.back().k = L_SLOT;
    free_xmm0();
    load_from(slot_mem(tmp), to);
    stack_.back().k = L_REG;
    stack_.back().t = to;
    stack_.back().lit = false;
    return;
  }
  if (v.k == L_CONST && v.sym < 0 && !from.addr() && !to.addr()) {
    // A constant is converted here, as LLVM folds it.
    uint64_t b = v.bits, out = 0;
    if (from.integer() && to.integer()) {
      out = extend_bits(to, extend_bits(from, b));
    } else if (from.integer() && to.k == Ty::FLT) {
      int64_t iv = (int64_t)extend_bits(from, b);
      if (to.size == 4) {
        float f = (float)iv;
        uint32_t u;
        memcpy(&u, &f, 4);
        out = u;
      } else {
        double d = (double)iv;
        memcpy(&out, &d, 8);
      }
    } else if (from.k == Ty::FLT && to.integer()) {
      double d;
      if (from.size == 4) {
        float f;
        uint32_t u = (uint32_t)b;
        memcpy(&f, &u, 4);
        d = f;
      } else {
        memcpy(&d, &b, 8);
      }
      int32_t iv = d >= -2147483648.0 && d < 2147483648.0 ? (int32_t)d : INT32_MIN;
      out = extend_bits(to, (uint64_t)(int64_t)iv);
    } else {
      if (from.size == 4) {
        float f;
        uint32_t u = (uint32_t)b;
        memcpy(&f, &u, 4);
        double d = f;
        memcpy(&out, &d, 8);
      } else {
        double d;
        memcpy(&d, &b, 8);
        float f = (float)d;
        uint32_t u;
        memcpy(&u, &f, 4);
        out = u;
      }
    }
    v.bits = out;
    v.t = to;
    v.lit = false;
    return;
  }
  if (from.gpr() && to.gpr()) {
    if (v.k == L_CONST || v.k == L_FADDR) {
      if (to.integer() && to.size < 4) {
        to_reg(stack_.size() - 1);
        extend(to);
      } else if (v.k == L_CONST && v.sym < 0) {
        v.bits = extend_bits(to, v.bits);
      }
    } else {
      to_reg(stack_.size() - 1);
      if (to.integer() && to.size < 4) extend(to);
    }
    stack_.back().t = to;
    stack_.back().lit = false;
    return;
  }
  to_reg(stack_.size() - 1);
  if (from.gpr() && to.xmm()) {
    if (!from.integer()) not_covered(r, "an address to REAL");
    free_xmm0();
    emit(to.size == 4 ? TQT_cvtsi2ss : TQT_cvtsi2sd);
  } else if (from.xmm() && to.gpr()) {
    if (!to.integer()) not_covered(r, "REAL to an address");
    free_eax();
    emit(from.size == 4 ? TQT_cvttss2si : TQT_cvttsd2si);
    extend(to);
  } else {
    emit(from.size == 4 ? TQT_cvtss2sd : TQT_cvtsd2ss);
  }
  stack_.back().t = to;
  stack_.back().lit = false;
}

// Conversions to and from INTEGER*8, as the LLVM path makes them: an
// integer is extended by its signedness, a REAL truncated toward zero by
// the x87 unit (which gives the most negative value for what is out of
// range or NaN), an INTEGER*8 to REAL rounded once from its exact value,
// to a shorter integer its low bytes.
void Fast::int8_conv(const TqRecord& r, const Ty& to) {
  size_t d = stack_.size() - 1;
  E& v = stack_.back();
  const Ty from = v.t;
  if (int8(from) && int8(to)) {
    v.t = to;
    v.lit = false;
    return;
  }
  if (int8(to)) {
    Mem dst = slot_mem(slot(d));
    if (from.gpr() && from.integer()) {
      to_reg(d);
      emit_mem(TQT_st32_abs, dst);
      if (from.k == Ty::INT) {
        spill_reg2();
        emit(TQT_cdq);
        emit_mem(TQT_st32d_abs, dst.at(4));
      } else {
        emit_mem(TQT_sti32_abs, dst.at(4), {0});
      }
    } else if (from.xmm()) {
      Mem src;
      if (v.k == L_SLOT) {
        src = where(v, d);
      } else if (v.k == L_CONST) {
        std::string bytes;
        for (uint32_t i = 0; i < from.size; ++i) bytes.push_back((char)(v.bits >> (8 * i)));
        src = rodata(bytes, from.size);
      } else {
        to_reg(d);
        src = slot_mem(fp_tmp());
        store_to(src, from);
      }
      emit_mem(from.size == 4 ? TQT_flds_abs : TQT_fldl_abs, src);
      if (!cw_made_) {
        cw_ = frame_alloc(4, 4);
        cw_made_ = true;
      }
      // The control word with rounding toward zero, for the one store.
      free_eax();
      emit(TQT_fnstcw_ebp, {cw_});
      emit(TQT_ld16z_ebp, {cw_});
      emit(TQT_or_ri, {0xc00});
      emit(TQT_st16_ebp, {cw_ + 2});
      emit(TQT_fldcw_ebp, {cw_ + 2});
      emit_mem(TQT_fistpq_abs, dst);
      emit(TQT_fldcw_ebp, {cw_});
    } else {
      not_covered(r, "this conversion to INTEGER*8");
    }
    stack_[d] = E::in_slot(to);
    return;
  }
  // From INTEGER*8.
  Mem src = cmem(d);
  if (to.gpr() && to.integer()) {
    free_eax();
    emit_mem(TQT_ld32_abs, src);
    stack_[d].k = L_REG;
    stack_[d].var = false;
    stack_[d].t = to;
    stack_[d].lit = false;
    extend(to);
    return;
  }
  if (to.xmm() && from.k == Ty::INT) {
    emit_mem(TQT_fildq_abs, src);
    emit(to.size == 4 ? TQT_fstps_ebp : TQT_fstpl_ebp, {fp_tmp()});
    stack_[d].k = L_SLOT;
    stack_[d].var = false;
    free_xmm0();
    load_from(slot_mem(fp_tmp()), to);
    stack_[d].k = L_REG;
    stack_[d].t = to;
    stack_[d].lit = false;
    return;
  }
  not_covered(r, "this conversion from INTEGER*8");
}

// +, -, *, /, MOD, IAND, IOR, IEOR of two INTEGER*8 values and - and NOT of one,
// from memory into the slot of the result: the low words through EAX, the
// high words (with the carry) through ECX; a product is the full product
// of the low words (MUL, into EDX:EAX) plus the two cross products in the
// high word; a quotient or remainder comes from the C compiler's run time.
void Fast::int8_arith(const TqRecord& r) {
  int op = r.opcode;
  bool one = op == ZC_OP_NEG || op == ZC_OP_COM;
  size_t da = stack_.size() - (one ? 1 : 2);
  Ty t = stack_[da].t;
  spill_reg();
  Mem a = cmem(da), b = one ? a : cmem(da + 1), d = slot_mem(slot(da));
  auto store0 = [&] {
    emit_mem(TQT_sti32_abs, d, {0});
    emit_mem(TQT_sti32_abs, d.at(4), {0});
  };
  if (op == ZC_OP_DIV || op == ZC_OP_MOD) {
    // As the LLVM path divides: by 0 the result is 0; a signed division by
    // -1 negates (wrapping) and its remainder is 0; else the division
    // routine of the C compiler's run time.
    bool sg = t.k == Ty::INT, rem = op == ZC_OP_MOD;
    int64_t zero = next_internal_--, end = next_internal_--;
    emit_mem(TQT_ld32_abs, b);
    emit_mem(TQT_ld32c_abs, b.at(4));
    emit(TQT_or_rr);
    jump(TQT_je, zero);
    if (sg) {
      int64_t divide = next_internal_--;
      emit_mem(TQT_ld32_abs, b);
      emit_mem(TQT_andm_abs, b.at(4));
      emit(TQT_cmp_ri, {-1});
      jump(TQT_jne, divide);
      if (rem) {
        store0();
      } else {
        emit_mem(TQT_ld32_abs, a);
        emit_mem(TQT_ld32c_abs, a.at(4));
        emit(TQT_neg);
        emit(TQT_adc_c0);
        emit(TQT_neg_c);
        emit_mem(TQT_st32_abs, d);
        emit_mem(TQT_st32c_abs, d.at(4));
      }
      jump(TQT_jmp, end);
      place(divide);
    }
    out_args(16);
    copy_x1({M_ESP, 0, -1}, a, 8);
    copy_x1({M_ESP, 8, -1}, b, 8);
    call_sym(extern_sym(sg ? (rem ? "__moddi3" : "__divdi3") : (rem ? "__umoddi3" : "__udivdi3")));
    emit_mem(TQT_st32_abs, d);
    emit_mem(TQT_st32d_abs, d.at(4));
    jump(TQT_jmp, end);
    place(zero);
    store0();
    place(end);
  } else if (op == ZC_OP_MPY) {
    emit_mem(TQT_ld32_abs, a.at(4));
    emit_mem(TQT_imulm_abs, b);
    emit(TQT_mov_ecx_eax);
    emit_mem(TQT_ld32_abs, a);
    emit_mem(TQT_imulm_abs, b.at(4));
    emit(TQT_add_ce);
    emit_mem(TQT_ld32_abs, a);
    emit_mem(TQT_mulm_abs, b);
    emit(TQT_add_dc);
    emit(TQT_mov_ecx_edx);
  } else {
    emit_mem(TQT_ld32_abs, a);
    emit_mem(TQT_ld32c_abs, a.at(4));
    switch (op) {
      case ZC_OP_ADD: emit_mem(TQT_addm_abs, b); emit_mem(TQT_adcmc_abs, b.at(4)); break;
      case ZC_OP_SUB: emit_mem(TQT_subm_abs, b); emit_mem(TQT_sbbmc_abs, b.at(4)); break;
      case ZC_OP_ANDI: emit_mem(TQT_andm_abs, b); emit_mem(TQT_andmc_abs, b.at(4)); break;
      case ZC_OP_ORI: emit_mem(TQT_orm_abs, b); emit_mem(TQT_ormc_abs, b.at(4)); break;
      case ZC_OP_XORI: emit_mem(TQT_xorm_abs, b); emit_mem(TQT_xormc_abs, b.at(4)); break;
      case ZC_OP_NEG: emit(TQT_neg); emit(TQT_adc_c0); emit(TQT_neg_c); break;
      case ZC_OP_COM: emit(TQT_not); emit(TQT_not_c); break;
      default: not_covered(r, "this operation on INTEGER*8");
    }
  }
  if (op != ZC_OP_DIV && op != ZC_OP_MOD) {
    emit_mem(TQT_st32_abs, d);
    emit_mem(TQT_st32c_abs, d.at(4));
  }
  stack_.resize(da);
  stack_.push_back(E::in_slot(t));
}

// a - b of two INTEGER*8 values, in memory, through EAX (low words) and
// ECX (high words with the borrow): equal when both are zero; the order
// from the flags of the high subtraction.  > and <= subtract the other way.
void Fast::int8_compare(const TqRecord& r) {
  int op = r.opcode;
  size_t da = stack_.size() - 2;
  bool s = stack_.back().t.k == Ty::INT;
  bool swap = op == ZC_OP_GRT || op == ZC_OP_LEQ;
  spill_reg();
  Mem a = cmem(swap ? da + 1 : da), b = cmem(swap ? da : da + 1);
  emit_mem(TQT_ld32_abs, a);
  emit_mem(TQT_ld32c_abs, a.at(4));
  emit_mem(TQT_subm_abs, b);
  emit_mem(TQT_sbbmc_abs, b.at(4));
  int set;
  switch (op) {
    case ZC_OP_EQU: emit(TQT_or_rr); set = TQT_sete; break;
    case ZC_OP_NEQ: emit(TQT_or_rr); set = TQT_setne; break;
    case ZC_OP_LES: case ZC_OP_GRT: set = s ? TQT_setl : TQT_setb; break;
    case ZC_OP_GEQ: case ZC_OP_LEQ: set = s ? TQT_setge : TQT_setae; break;
    default: not_covered(r, "this comparison of INTEGER*8");
  }
  emit(set);
  stack_.resize(da);
  push_reg({Ty::INT, 4});
}

void Fast::binary(const TqRecord& r) {
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  int op = r.opcode;
  E& a0 = stack_[stack_.size() - 2];
  E& b0 = stack_.back();
  if (op == ZC_OP_ADDA || op == ZC_OP_SUBA) {
    if (!a0.t.addr()) {
      if (op == ZC_OP_ADDA && b0.t.addr()) {
        if (b0.k == L_SLOT || a0.k == L_SLOT) flush();
        std::swap(stack_[stack_.size() - 2], stack_.back());
        if (stack_.back().k == L_SLOT && stack_[stack_.size() - 2].k == L_SLOT) {
          // Both in slots: swap the slots' contents.
          not_covered(r, "ADDA of an integer and an address in slots");
        }
      } else if (a0.t.integer() && a0.t.size == 4) {
        a0.t = {Ty::ADDR, 4};
      } else {
        not_covered(r, "ADDA of this type");
      }
    }
    E& b = stack_.back();
    if (!b.t.integer() || b.t.size > 4) not_covered(r, "ADDA of these bytes");
    ixa(r, 1, op == ZC_OP_SUBA);
    return;
  }
  bool aa = a0.t.addr(), ba = b0.t.addr();
  if (aa || ba) {
    if (op == ZC_OP_SUB && aa && ba) {
      a0.t = {Ty::INT, 4};
      b0.t = {Ty::INT, 4};
    } else if ((op == ZC_OP_ADD || op == ZC_OP_SUB) && aa && b0.t.integer() && b0.t.size <= 4) {
      ixa(r, 1, op == ZC_OP_SUB);
      return;
    } else if (op == ZC_OP_ADD && ba && a0.t.integer() && a0.t.size <= 4) {
      if (a0.free() && b0.free()) {
        std::swap(a0, b0);
        ixa(r, 1, false);
        return;
      }
      // integer + address: the same bits as address + integer.
      a0.t = {Ty::INT, 4};
      b0.t = {Ty::INT, 4};
      binary(r);
      stack_.back().t = {Ty::ADDR, 4};
      return;
    } else if (op == ZC_OP_ANDI || op == ZC_OP_ORI || op == ZC_OP_XORI) {
      if (aa) a0.t = {Ty::INT, 4};
      if (ba) b0.t = {Ty::INT, 4};
    } else {
      not_covered(r, "this operation on addresses");
    }
  }
  bool shift = op == ZC_OP_SLA || op == ZC_OP_SRA || op == ZC_OP_SLL || op == ZC_OP_SRL;
  if (!shift && a0.t != b0.t) {
    E& a = stack_[stack_.size() - 2];
    if (b0.lit && !a.lit) conv(r, a.t);
    else if (a.lit && !b0.lit) conv_below(r, b0.t);
    else if (a.lit && b0.lit) conv(r, a.t);
    else not_covered(r, "a type mismatch");
  }
  if (cpx(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t && !shift) {
    cpx_binary(r);
    return;
  }
  if (int8(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t && !shift) {
    int8_arith(r);
    return;
  }
  E a = stack_[stack_.size() - 2];
  E b = stack_.back();
  need(r, a.t);
  need(r, b.t);
  const Ty t = a.t;
  size_t da = stack_.size() - 2;
  if (shift) {
    if (!a.t.integer() || !b.t.integer() || a.t.size > 4 || b.t.size > 4) not_covered(r, "this shift");
  }
  if (t.gpr()) {
    bool s = t.k == Ty::INT;
    bool bconst = b.k == L_CONST && b.sym < 0;
    const int hop = hop_of(op);
    if (bconst && a.k == L_CONST && a.sym < 0 && t.integer() && t.size == 4 && hop >= 0 && hop != HOP_CMP) {
      // Two constants (an index made of constants): the value, wrapping.
      uint32_t x = (uint32_t)a.bits, y = (uint32_t)b.bits, v = 0;
      switch (hop) {
        case HOP_ADD: v = x + y; break;
        case HOP_SUB: v = x - y; break;
        case HOP_MUL: v = x * y; break;
        case HOP_AND: v = x & y; break;
        case HOP_OR: v = x | y; break;
        case HOP_XOR: v = x ^ y; break;
      }
      stack_.resize(da);
      push_const(t, extend_bits(t, v));
      return;
    }
    if (bconst && a.k == L_HOME && (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY)) {
      // A home plus a constant stays in the home; a home times a constant
      // (h + o) * k is h * k + o * k, one instruction.
      uint32_t k = (uint32_t)b.bits;
      stack_.pop_back();
      E& e = stack_.back();
      if (op != ZC_OP_MPY || k == 1) {
        if (op != ZC_OP_MPY) e.off = (int32_t)((uint32_t)e.off + (op == ZC_OP_ADD ? k : 0u - k));
      } else {
        free_eax();
        uint32_t ko = (uint32_t)e.off * k;
        if (int sc = scale_code(k); sc >= 0) {
          emit(lx(LB_ABS, LI_EBX + e.home, sc), {(int32_t)ko});
        } else {
          emit(TQT_imul_imm_ebx + e.home, {(int32_t)k});
          add_imm((int32_t)ko);
        }
        e.k = L_REG;
      }
      e.t = t;
      e.lit = e.soft = false;
      return;
    }
    if (hop >= 0 && b.k == L_HOME && (b.off == 0 || hop <= HOP_SUB)) {
      // EAX op the home (the offset of a sum or difference after it).
      stack_.pop_back();
      to_reg(da);
      emit(TQT_add_eax_ebx + 3 * hop + b.home);
      if (b.off) add_imm(hop == HOP_ADD ? b.off : (int32_t)(0u - (uint32_t)b.off));
    } else if (hop >= 0 && a.k == L_HOME && b.k == L_REG &&
               (a.off == 0 || hop <= HOP_SUB)) {
      // b in EAX, a in its home: b op a, or for a - b, -b + a.
      stack_.pop_back();
      E& e = stack_.back();
      if (hop == HOP_SUB) {
        emit(TQT_neg);
        emit(TQT_add_eax_ebx + e.home);
      } else {
        emit(TQT_add_eax_ebx + 3 * hop + e.home);
      }
      if (a.off) add_imm(a.off);
      e.k = L_REG;
    } else if (hop >= 0 && b.k == L_SLOT) {
      // b in memory: the operation takes it from there.
      stack_.pop_back();
      Mem m = where(b, da + 1);
      to_reg(da);
      emit_mem(kMemOp[hop], m);
    } else if (bconst && (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY || op == ZC_OP_ANDI ||
                   op == ZC_OP_ORI || op == ZC_OP_XORI)) {
      stack_.pop_back();
      to_reg(da);
      int32_t k = (int32_t)(uint32_t)b.bits;
      if (op == ZC_OP_ADD || op == ZC_OP_SUB) {
        add_imm(op == ZC_OP_ADD ? k : (int32_t)(0u - (uint32_t)k));
      } else if (op == ZC_OP_MPY) {
        mul_imm(k);
      } else {
        int tp = op == ZC_OP_MPY ? TQT_imul_ri : op == ZC_OP_ANDI ? TQT_and_ri : op == ZC_OP_ORI ? TQT_or_ri
                 : TQT_xor_ri;
        emit(tp, {k});
      }
    } else if (bconst && s && (op == ZC_OP_DIV || op == ZC_OP_MOD) && (int32_t)(uint32_t)b.bits != 0 &&
               (int32_t)(uint32_t)b.bits != -1) {
      // A divisor that is neither 0 nor -1 needs no test (a DO loop's step).
      stack_.pop_back();
      to_reg(da);
      if ((int32_t)(uint32_t)b.bits == 1) {
        if (op == ZC_OP_MOD) emit(TQT_xor_eax);
      } else {
        spill_reg2();
        emit(TQT_movi_ecx, {(int32_t)(uint32_t)b.bits});
        emit(op == ZC_OP_DIV ? TQT_sdivk : TQT_sremk);
      }
    } else if (b.k == L_REG && a.k == L_REG2 &&
               (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY || op == ZC_OP_ANDI || op == ZC_OP_ORI ||
                op == ZC_OP_XORI)) {
      stack_.pop_back();
      stack_.back().k = L_REG;
      int tp = op == ZC_OP_ADD ? TQT_add_rd : op == ZC_OP_SUB ? TQT_sub_dr : op == ZC_OP_MPY ? TQT_imul_rd
               : op == ZC_OP_ANDI ? TQT_and_rd : op == ZC_OP_ORI ? TQT_or_rd : TQT_xor_rd;
      emit(tp);
    } else if (b.k == L_REG && a.k == L_SLOT &&
               (op == ZC_OP_ADD || op == ZC_OP_MPY || op == ZC_OP_ANDI || op == ZC_OP_ORI || op == ZC_OP_XORI)) {
      // b in EAX, a in memory: the operation takes a from there.
      Mem m = where(a, da);
      stack_.pop_back();
      stack_.back().k = L_REG;
      stack_.back().var = false;
      int tp = op == ZC_OP_ADD ? TQT_addm_abs : op == ZC_OP_MPY ? TQT_imulm_abs : op == ZC_OP_ANDI ? TQT_andm_abs
               : op == ZC_OP_ORI ? TQT_orm_abs : TQT_xorm_abs;
      emit_mem(tp, m);
    } else {
      if (b.k == L_REG || b.k == L_CC) {
        if (b.k == L_CC) cc_to_reg(stack_.back());
        emit(TQT_mov_ecx_eax);
        stack_.pop_back();
        load_reg(stack_.back(), da);
        stack_.back().k = L_REG;
      } else {
        stack_.pop_back();
        load_ecx(b, da + 1);
        to_reg(da);
      }
      switch (op) {
        case ZC_OP_ADD: emit(TQT_add_rr); break;
        case ZC_OP_SUB: emit(TQT_sub_rr); break;
        case ZC_OP_MPY: emit(TQT_imul_rr); break;
        case ZC_OP_DIV: spill_reg2(); emit(s ? TQT_sdiv : TQT_udiv); break;
        case ZC_OP_MOD: spill_reg2(); emit(s ? TQT_srem : TQT_urem); break;
        case ZC_OP_ANDI: emit(TQT_and_rr); break;
        case ZC_OP_ORI: emit(TQT_or_rr); break;
        case ZC_OP_XORI: emit(TQT_xor_rr); break;
        case ZC_OP_SLA: case ZC_OP_SLL: case ZC_OP_SRL: case ZC_OP_SRA: {
          uint32_t w = t.size * 8;
          if (op == ZC_OP_SRL && t.size < 4) {
            if (t.size == 1) emit(TQT_zx8);
            else emit(TQT_zx16);
          }
          if (op == ZC_OP_SRA) emit(TQT_sar, {(int32_t)w}, {(int32_t)w - 1});
          else emit(op == ZC_OP_SRL ? TQT_shr : TQT_shl, {(int32_t)w});
          break;
        }
        default: not_covered(r, "this integer operation");
      }
    }
    // The result is in EAX: an operand's variable (a, loaded from memory)
    // is no longer where it is.
    extend(t);
    stack_.back().t = t;
    stack_.back().var = false;
    stack_.back().lit = false;
    stack_.back().soft = false;
    return;
  }
  // REAL*4 and REAL*8.
  if (op == ZC_OP_MOD) {
    libm_call(t.size == 4 ? "fmodf" : "fmod", 2, t);
    return;
  }
  if (op != ZC_OP_ADD && op != ZC_OP_SUB && op != ZC_OP_MPY && op != ZC_OP_DIV) not_covered(r, "this REAL operation");
  bool f = t.size == 4;
  if (b.k == L_REG2) {
    to_reg(da + 1);
    a = stack_[da];
    b = stack_.back();
  }
  if (b.k == L_REG && a.k == L_REG2) {
    stack_.pop_back();
    stack_.back().k = L_REG;
    int tp = op == ZC_OP_ADD ? (f ? TQT_addss_r2 : TQT_addsd_r2) : op == ZC_OP_MPY ? (f ? TQT_mulss_r2 : TQT_mulsd_r2)
             : op == ZC_OP_SUB ? (f ? TQT_subss_2r : TQT_subsd_2r) : (f ? TQT_divss_2r : TQT_divsd_2r);
    emit(tp);
    stack_.back().t = t;
    stack_.back().lit = false;
    stack_.back().soft = false;
    return;
  }
  if (b.k == L_REG && (op == ZC_OP_ADD || op == ZC_OP_MPY) && a.k != L_REG) {
    // b in XMM0 and a in memory or a constant: b op a, the same value.
    Mem m;
    if (a.k == L_CONST) {
      std::string bytes;
      for (uint32_t i = 0; i < t.size; ++i) bytes.push_back((char)(a.bits >> (8 * i)));
      m = rodata(bytes, t.size);
    } else {
      m = where(a, da);
    }
    stack_.pop_back();
    stack_.back().k = L_REG;
    stack_.back().var = false;
    int k = op == ZC_OP_ADD ? 0 : 2;
    static const int ss[4] = {TQT_addss_abs, TQT_subss_abs, TQT_mulss_abs, TQT_divss_abs};
    static const int sd[4] = {TQT_addsd_abs, TQT_subsd_abs, TQT_mulsd_abs, TQT_divsd_abs};
    emit_mem(f ? ss[k] : sd[k], m);
  } else if (b.k == L_REG) {
    emit(TQT_movaps_10);
    stack_.pop_back();
    load_reg(stack_.back(), da);
    stack_.back().k = L_REG;
    int base = f ? TQT_addss_rr : TQT_addsd_rr;
    int k = op == ZC_OP_ADD ? 0 : op == ZC_OP_SUB ? 1 : op == ZC_OP_MPY ? 2 : 3;
    emit(base + k);
  } else {
    stack_.pop_back();
    to_reg(da);
    Mem m;
    if (b.k == L_CONST) {
      std::string bytes;
      for (uint32_t i = 0; i < t.size; ++i) bytes.push_back((char)(b.bits >> (8 * i)));
      m = rodata(bytes, t.size);
    } else {
      m = where(b, da + 1);
    }
    int k = op == ZC_OP_ADD ? 0 : op == ZC_OP_SUB ? 1 : op == ZC_OP_MPY ? 2 : 3;
    static const int ss[4] = {TQT_addss_abs, TQT_subss_abs, TQT_mulss_abs, TQT_divss_abs};
    static const int sd[4] = {TQT_addsd_abs, TQT_subsd_abs, TQT_mulsd_abs, TQT_divsd_abs};
    emit_mem(f ? ss[k] : sd[k], m);
  }
  stack_.back().t = t;
  stack_.back().var = false;
  stack_.back().lit = false;
  stack_.back().soft = false;
}

void Fast::cpx_binary(const TqRecord& r) {
  int op = r.opcode;
  size_t db = stack_.size() - 1, da = db - 1;
  const Ty t = stack_[da].t;
  bool f = t.size == 8;
  int32_t h = (int32_t)t.size / 2;
  if (op != ZC_OP_ADD && op != ZC_OP_SUB && op != ZC_OP_MPY && op != ZC_OP_DIV)
    not_covered(r, "this COMPLEX operation");
  spill_cls(true);
  // A result that the next record stores into a variable goes there
  // directly (the values below are taken out of their variables first).
  bool into_var = false;
  if ((op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY) && next_ && next_->opcode == ZC_OP_STR &&
      next_->v[0] < st_.symbols.size() && st_.symbols[next_->v[0]].id != 0 &&
      st_.symbols[next_->v[0]].dt != ZC_DT_FUNC) {
    Ty vt;
    const TqSymbol& vs = st_.symbols[next_->v[0]];
    into_var = ty_of(vs.dt, vs.size, &vt) && vt == t;
    if (into_var) unvar_below(da);
  }
  Mem a = cmem(da), b = cmem(db);
  Mem ar = a, ai = a.at(h), br = b, bi = b.at(h);
  if (op == ZC_OP_ADD || op == ZC_OP_SUB || op == ZC_OP_MPY) {
    // The real part in XMM0 and the imaginary part in XMM1 (XMM2 for a
    // product's second term), both read before the result is stored into
    // the slot of the first operand, which may hold that operand.  A first
    // operand still in XMM0 and XMM1 is taken from there.
    bool regs = take_pend(da);
    if (regs && op == ZC_OP_MPY) {
      // The same products and sums, in the same order, as from memory.
      emit(TQT_movaps_20);
      emit(TQT_movaps_31);
      emit_mem(f ? TQT_mulss_abs : TQT_mulsd_abs, br);
      emit_mem(f ? TQT_mulss1_abs : TQT_mulsd1_abs, bi);
      emit(f ? TQT_subss_rr : TQT_subsd_rr);
      emit_mem(f ? TQT_mulss2_abs : TQT_mulsd2_abs, bi);
      emit(TQT_movaps_13);
      emit_mem(f ? TQT_mulss1_abs : TQT_mulsd1_abs, br);
      emit(f ? TQT_addss_21 : TQT_addsd_21);
    } else if (regs) {
      bool add = op == ZC_OP_ADD;
      emit_mem(add ? (f ? TQT_addss_abs : TQT_addsd_abs) : (f ? TQT_subss_abs : TQT_subsd_abs), br);
      emit_mem(add ? (f ? TQT_addss1_abs : TQT_addsd1_abs) : (f ? TQT_subss1_abs : TQT_subsd1_abs), bi);
    } else if (op == ZC_OP_MPY) {
      ldf(ar, f);
      emit_mem(f ? TQT_mulss_abs : TQT_mulsd_abs, br);
      emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, ai);
      emit_mem(f ? TQT_mulss1_abs : TQT_mulsd1_abs, bi);
      emit(f ? TQT_subss_rr : TQT_subsd_rr);
      emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, ar);
      emit_mem(f ? TQT_mulss1_abs : TQT_mulsd1_abs, bi);
      emit_mem(f ? TQT_ldss2_abs : TQT_ldsd2_abs, ai);
      emit_mem(f ? TQT_mulss2_abs : TQT_mulsd2_abs, br);
      emit(f ? TQT_addss_12 : TQT_addsd_12);
    } else {
      bool add = op == ZC_OP_ADD;
      ldf(ar, f);
      emit_mem(add ? (f ? TQT_addss_abs : TQT_addsd_abs) : (f ? TQT_subss_abs : TQT_subsd_abs), br);
      emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, ai);
      emit_mem(add ? (f ? TQT_addss1_abs : TQT_addsd1_abs) : (f ? TQT_subss1_abs : TQT_subsd1_abs), bi);
    }
    stack_.pop_back();
    if (into_var) {
      Mem d = addr_of(*next_, next_->v[0]);
      stf(d, f);
      emit_mem(f ? TQT_stss1_abs : TQT_stsd1_abs, d.at(h));
      stack_.pop_back();
      skip_next_ = true;
      return;
    }
    set_pend(da, t);
    return;
  } else {
    // Smith's method: the larger part of the divisor scales the other.
    std::string mask;
    for (int i = 0; i < (f ? 4 : 2); ++i) {
      std::string m(h, '\xff');
      m[h - 1] = '\x7f';
      mask += m;
    }
    Mem mk = rodata(mask, 16);
    ldf(br, f);
    emit_mem(TQT_andps_abs, mk);
    emit(TQT_movaps_10);
    ldf(bi, f);
    emit_mem(TQT_andps_abs, mk);
    // |br| >= |bi| (false when unordered): XMM1 against XMM0.
    emit(f ? TQT_ucomiss_r : TQT_ucomisd_r);
    int64_t other = next_internal_--, done = next_internal_--;
    jump(TQT_jb, other);
    fop(csx(4), bi, 3, br, f);
    fop(csx(5), bi, 2, csx(4), f);
    fop(csx(6), br, 0, csx(5), f);
    fop(csx(5), ai, 2, csx(4), f);
    fop(csx(5), ar, 0, csx(5), f);
    fop(csx(0), csx(5), 3, csx(6), f);
    fop(csx(5), ar, 2, csx(4), f);
    fop(csx(5), ai, 1, csx(5), f);
    fop(csx(1), csx(5), 3, csx(6), f);
    jump(TQT_jmp, done);
    place(other);
    fop(csx(4), br, 3, bi, f);
    fop(csx(5), br, 2, csx(4), f);
    fop(csx(6), bi, 0, csx(5), f);
    fop(csx(5), ar, 2, csx(4), f);
    fop(csx(5), csx(5), 0, ai, f);
    fop(csx(0), csx(5), 3, csx(6), f);
    fop(csx(5), ai, 2, csx(4), f);
    fop(csx(5), csx(5), 1, ar, f);
    fop(csx(1), csx(5), 3, csx(6), f);
    place(done);
  }
  stack_.pop_back();
  set_cpx(da, t, csx(0), csx(1));
}

void Fast::cpx_compare(const TqRecord& r) {
  size_t db = stack_.size() - 1, da = db - 1;
  const Ty t = stack_[da].t;
  bool f = t.size == 8;
  int32_t h = (int32_t)t.size / 2;
  spill_reg();
  Mem a = cmem(da), b = cmem(db);
  for (int p = 0; p < 2; ++p) {
    ldf(a.at(p * h), f);
    emit_mem(f ? TQT_ldss1_abs : TQT_ldsd1_abs, b.at(p * h));
    emit(f ? TQT_ucomiss : TQT_ucomisd);
    emit(TQT_set_oeq);
    if (p == 0) emit(TQT_mov_edx_eax);
  }
  emit(TQT_and_rd);
  if (r.opcode == ZC_OP_NEQ) emit(TQT_xor_ri, {1});
  stack_.pop_back();
  stack_.pop_back();
  push_reg({Ty::INT, 4});
}

void Fast::cpx_conv(const TqRecord& r, const Ty& to) {
  size_t d = stack_.size() - 1;
  E& v = stack_.back();
  const Ty from = v.t;
  if (cpx(from) && cpx(to)) {
    spill_cls(true);
    bool ff = from.size == 8, tf = to.size == 8;
    Mem m = cmem(d);
    for (int p = 0; p < 2; ++p) {
      ldf(m.at(p * (int32_t)from.size / 2), ff);
      emit(ff ? TQT_cvtss2sd : TQT_cvtsd2ss);
      stf(csx(p), tf);
    }
    set_cpx(d, to, csx(0), csx(1));
    return;
  }
  if (cpx(from)) {
    // The real part, read where the value is.
    if (!(to.integer() || to.k == Ty::FLT)) not_covered(r, "COMPLEX to this type");
    stack_.back() = E::in_var({Ty::FLT, from.size / 2}, cmem(d));
    conv(r, to);
    return;
  }
  if (!cpx(to) || !(from.integer() || from.k == Ty::FLT)) not_covered(r, "this conversion to COMPLEX");
  Ty pt{Ty::FLT, to.size / 2};
  conv(r, pt);
  if (stack_[d].k == L_CONST && stack_[d].sym < 0) {
    // A constant: the COMPLEX literal of its bytes and +0, read where it
    // is by the operation that takes it (no store into the slot).
    std::string bytes(to.size, '\0');
    for (uint32_t i = 0; i < pt.size; ++i) bytes[i] = (char)(stack_[d].bits >> (8 * i));
    bool lit = stack_[d].lit;
    stack_[d] = E::in_var(to, rodata(bytes, to.size));
    stack_[d].lit = lit;
    return;
  }
  to_reg(d);
  // The parts straight into the entry's slot, each by one store of its
  // size (so that the loads of the parts that follow are forwarded from
  // the stores): the real part from XMM0, +0 from XMM1.
  bool f = pt.size == 4;
  Mem at = slot_mem(slot(d));
  stf(at, f);
  emit(TQT_xorps_11);
  emit_mem(f ? TQT_stss1_abs : TQT_stsd1_abs, at.at((int32_t)pt.size));
  stack_[d] = E::in_slot(to);
}

void Fast::compare(const TqRecord& r) {
  if (stack_.size() < 2) not_covered(r, "stack underflow");
  int op = r.opcode;
  {
    E& a = stack_[stack_.size() - 2];
    E& b = stack_.back();
    if (a.t != b.t) {
      if (b.lit && !a.lit) conv(r, a.t);
      else if (a.lit) {
        conv_below(r, b.t);
      } else if (a.t.addr() && b.t.addr()) {
      } else if (addr_int(b.t, a.t) && a.t.integer()) {
        b.t = a.t;
      } else if (addr_int(a.t, b.t) && b.t.integer()) {
        a.t = b.t;
      } else {
        not_covered(r, "a type mismatch");
      }
    }
  }
  if (int8(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t) {
    int8_compare(r);
    return;
  }
  if (cpx(stack_.back().t) && stack_.back().t == stack_[stack_.size() - 2].t) {
    if (op != ZC_OP_EQU && op != ZC_OP_NEQ) not_covered(r, "an order of COMPLEX values");
    cpx_compare(r);
    return;
  }
  E a = stack_[stack_.size() - 2];
  E b = stack_.back();
  need(r, a.t);
  need(r, b.t);
  size_t da = stack_.size() - 2;
  const Ty t = a.t;
  if (t.gpr()) {
    bool s = t.k == Ty::INT;
    if (b.k == L_CONST && b.sym < 0 && a.k == L_HOME && a.off == 0) {
      // The home compared where it is; the flags claim EAX as a value in
      // EAX does.
      stack_.pop_back();
      free_eax();
      if ((uint32_t)b.bits == 0) emit(TQT_test_ebx + a.home);
      else emit(TQT_cmp_imm_ebx + a.home, {(int32_t)(uint32_t)b.bits});
    } else if (b.k == L_CONST && b.sym < 0) {
      stack_.pop_back();
      to_reg(da);
      emit(TQT_cmp_ri, {(int32_t)(uint32_t)b.bits});
    } else if (b.k == L_HOME && b.off == 0) {
      stack_.pop_back();
      to_reg(da);
      emit(TQT_add_eax_ebx + 3 * HOP_CMP + b.home);
    } else if (b.k == L_SLOT) {
      stack_.pop_back();
      Mem m = where(b, da + 1);
      to_reg(da);
      emit_mem(TQT_cmpm_abs, m);
    } else if (b.k == L_REG || b.k == L_CC) {
      if (b.k == L_CC) cc_to_reg(stack_.back());
      emit(TQT_mov_ecx_eax);
      stack_.pop_back();
      load_reg(stack_.back(), da);
      emit(TQT_cmp_rr);
    } else {
      stack_.pop_back();
      load_ecx(b, da + 1);
      to_reg(da);
      emit(TQT_cmp_rr);
    }
    int cc = 0;
    switch (op) {
      case ZC_OP_EQU: cc = TQT_je; break;
      case ZC_OP_NEQ: cc = TQT_jne; break;
      case ZC_OP_LES: cc = s ? TQT_jl : TQT_jb; break;
      case ZC_OP_LEQ: cc = s ? TQT_jle : TQT_jbe; break;
      case ZC_OP_GRT: cc = s ? TQT_jg : TQT_ja; break;
      case ZC_OP_GEQ: cc = s ? TQT_jge : TQT_jae; break;
    }
    E& e = stack_.back();
    e.t = {Ty::INT, 4};
    e.k = L_CC;
    e.cc = cc;
    e.lit = e.soft = false;
    return;
  }
  bool f = t.size == 4;
  if (b.k == L_REG2) {
    to_reg(da + 1);
    b = stack_.back();
  }
  // a > b and a >= b compare XMM0 with b where it is; a < b and a <= b
  // are b > a and b >= a (so that an unordered pair is false: CF is set).
  bool swap = op == ZC_OP_LES || op == ZC_OP_LEQ;
  bool in_mem = !swap && (b.k == L_CONST || b.k == L_SLOT);
  Mem bm;
  if (b.k == L_REG) {
    emit(TQT_movaps_10);
    stack_.pop_back();
    load_reg(stack_.back(), da);
  } else {
    stack_.pop_back();
    to_reg(da);
    if (!in_mem) {
      load_x1(b, da + 1);
    } else if (b.k == L_CONST) {
      std::string bytes;
      for (uint32_t i = 0; i < t.size; ++i) bytes.push_back((char)(b.bits >> (8 * i)));
      bm = rodata(bytes, t.size);
    } else {
      bm = where(b, da + 1);
    }
  }
  // XMM0 holds a, XMM1 (or memory) b; the result goes into EAX, or for an
  // order into the flags, which claim EAX.
  stack_.back().t = {Ty::INT, 4};
  stack_.back().k = L_SLOT;
  free_eax();
  if (in_mem) emit_mem(f ? TQT_ucomissm_abs : TQT_ucomisdm_abs, bm);
  else if (swap) emit(f ? TQT_ucomiss_r : TQT_ucomisd_r);
  else emit(f ? TQT_ucomiss : TQT_ucomisd);
  E& e = stack_.back();
  e.t = {Ty::INT, 4};
  e.lit = e.soft = false;
  e.var = false;
  switch (op) {
    case ZC_OP_EQU: emit(TQT_set_oeq); e.k = L_REG; return;
    case ZC_OP_NEQ: emit(TQT_set_une); e.k = L_REG; return;
    case ZC_OP_GRT: case ZC_OP_LES: e.cc = TQT_ja; break;
    default: e.cc = TQT_jae; break;
  }
  e.k = L_CC;
}

void Fast::unary(const TqRecord& r) {
  if (stack_.empty()) not_covered(r, "stack underflow");
  int op = r.opcode;
  E& a = stack_.back();
  Ty t = a.t;
  if (cpx(t)) {
    size_t d = stack_.size() - 1;
    bool f = t.size == 8;
    int32_t h = (int32_t)t.size / 2;
    if (op == ZC_OP_NEG) {
      spill_cls(true);
      std::string mask;
      for (int i = 0; i < (f ? 4 : 2); ++i) {
        std::string m(h, '\0');
        m[h - 1] = '\x80';
        mask += m;
      }
      Mem mk = rodata(mask, 16);
      Mem m = cmem(d);
      for (int p = 0; p < 2; ++p) {
        ldf(m.at(p * h), f);
        emit_mem(TQT_xorps_abs, mk);
        stf(csx(p), f);
      }
      set_cpx(d, t, csx(0), csx(1));
      return;
    }
    if (op == ZC_OP_ABS) {
      // The magnitude without overflow in the squares: hypotf or hypot.
      flush();
      Mem m = slot_mem(slot(d));
      out_args(16);
      copy_x1({M_ESP, 0, -1}, m, (uint32_t)h);
      copy_x1({M_ESP, h, -1}, m.at(h), (uint32_t)h);
      call_sym(extern_sym(f ? "hypotf" : "hypot"));
      emit(f ? TQT_fstps_ebp : TQT_fstpl_ebp, {fp_tmp()});
      stack_.pop_back();
      Ty rt{Ty::FLT, (uint32_t)h};
      load_from(slot_mem(fp_tmp()), rt);
      push_reg(rt);
      return;
    }
    not_covered(r, "this COMPLEX operation");
  }
  if (int8(t)) {
    // Of one INTEGER*8 operand only - and NOT are translated here; ABS,
    // INC and DEC go to the other path.
    if (op != ZC_OP_NEG && op != ZC_OP_COM) not_covered(r, "this operation on INTEGER*8");
    int8_arith(r);
    return;
  }
  need(r, t);
  if (t.addr()) {
    if (op != ZC_OP_INC && op != ZC_OP_DEC) not_covered(r, "this operation on an address");
    push_const({Ty::INT, 4}, r.v[0]);
    ixa(r, 1, op == ZC_OP_DEC);
    return;
  }
  if (a.k == L_HOME && t.integer() && (op == ZC_OP_INC || op == ZC_OP_DEC)) {
    a.off = (int32_t)((uint32_t)a.off + (op == ZC_OP_INC ? r.v[0] : 0u - r.v[0]));
    a.lit = a.soft = false;
    return;
  }
  to_reg(stack_.size() - 1);
  if (t.integer()) {
    switch (op) {
      case ZC_OP_NEG: emit(TQT_neg); break;
      case ZC_OP_ABS:
        if (t.k == Ty::INT) {
          spill_reg2();
          emit(TQT_abs);
        }
        break;
      case ZC_OP_NOT: emit(TQT_xor_ri, {1}); break;
      case ZC_OP_COM: emit(TQT_not); break;
      case ZC_OP_RND: break;
      case ZC_OP_INC: emit(TQT_add_ri, {(int32_t)r.v[0]}); break;
      case ZC_OP_DEC: emit(TQT_sub_ri, {(int32_t)r.v[0]}); break;
      default: not_covered(r, "this integer operation");
    }
    extend(t);
  } else {
    bool f = t.size == 4;
    switch (op) {
      case ZC_OP_NEG: case ZC_OP_ABS: {
        std::string mask;
        for (int i = 0; i < 16 / (int)t.size; ++i) {
          std::string m(t.size, op == ZC_OP_NEG ? '\0' : '\xff');
          m[t.size - 1] = op == ZC_OP_NEG ? '\x80' : '\x7f';
          mask += m;
        }
        emit_mem(op == ZC_OP_NEG ? TQT_xorps_abs : TQT_andps_abs, rodata(mask, 16));
        break;
      }
      case ZC_OP_INC: case ZC_OP_DEC: {
        std::string b;
        if (f) {
          float x = (float)r.v[0];
          b.assign(reinterpret_cast<const char*>(&x), 4);
        } else {
          double x = (double)r.v[0];
          b.assign(reinterpret_cast<const char*>(&x), 8);
        }
        Mem m = rodata(b, t.size);
        if (op == ZC_OP_INC) emit_mem(f ? TQT_addss_abs : TQT_addsd_abs, m);
        else emit_mem(f ? TQT_subss_abs : TQT_subsd_abs, m);
        break;
      }
      default: not_covered(r, "this REAL operation");
    }
  }
  stack_.back().t = t;
  stack_.back().lit = false;
  stack_.back().soft = false;
}

// Conversions and element addresses; the arithmetic and comparisons are
// binary(), compare() and unary() above.

// RND: an integer stays as it is; a REAL to the nearest whole number.
void Fast::rnd(const TqRecord& r) {
  if (r.form == ZC_FORM_BUT) return;
  if (!stack_.empty() && stack_.back().t.integer()) {
    stack_.back().lit = false;
    return;
  }
  if (stack_.empty() || !stack_.back().t.xmm()) not_covered(r, "RND of this value");
  // To the nearest whole number, halves away from zero.
  libm_call(stack_.back().t.size == 4 ? "roundf" : "round", 1, stack_.back().t);
}

// CONV: the top of the stack to the type of the record.
void Fast::convert(const TqRecord& r) {
  Ty t;
  if (!ty_of(r.v[1], r.v[0], &t) || t.k == Ty::VOID || t.k == Ty::AGGR) not_covered(r, "this CONV");
  if (stack_.empty()) not_covered(r, "stack underflow");
  if (stack_.back().k == L_CC) cc_to_reg(stack_.back());
  conv(r, t);
  stack_.back().soft = false;
}

void Fast::conv_below(const TqRecord& r, const Ty& want) {
  size_t d = stack_.size() - 1;
  E& b = stack_.back();
  if (b.k == L_CC) cc_to_reg(b);
  if (b.k == L_REG || b.k == L_REG2) {
    store_slot(b, d);
    b.k = L_SLOT;
    b.var = false;
  }
  E keep = stack_.back();
  stack_.pop_back();
  conv(r, want);
  stack_.push_back(keep);
}

void Fast::mul_imm(int32_t k) {
  switch (k) {
    case 1: return;
    case 2: emit(TQT_scale2); return;
    case 4: emit(TQT_scale4); return;
    case 8: emit(TQT_scale8); return;
    case 16: emit(TQT_scale16); return;
    default: emit(TQT_imul_ri, {k});
  }
}

}  // namespace tqf
