# The machine-code templates of the level-0 code generator (tqfast.cpp).
# Each label T_name starts a template, which runs to the next label; the
# undefined symbols are its holes: H1, H2, H3 take 32-bit values (an
# immediate, a displacement or an address with its relocation), J1 a
# 32-bit displacement from the end of the instruction (a jump or a call).
# tools/tqtemplates.py turns the assembled file into the C++ table that
# the generator uses, so no byte is written by hand.
#
# Many templates have a short form T_name_b (the B8 macro), gathered after
# the others: its H1 is one byte (B1, a displacement or an immediate of
# -128 to 127, which the generator takes where the value fits and needs no
# relocation).  Its text has 0x7f where that byte goes, so that the
# assembler picks the one-byte encoding; BACK is the byte's distance from
# the instruction's end (5 before a 32-bit immediate).
#
# Registers: EAX holds the cached integer or address value of the Z-code
# stack, XMM0 the cached REAL one, EDX and XMM2 one more of each; ECX and
# XMM1 are scratch; EBX, ESI and EDI are variables' homes, and XMM4 to
# XMM7 those of REAL variables.  A memory
# operand comes in nine forms, in this order: an absolute address, and
# EBP, ESP, ECX, EAX, EDX, EBX, ESI, EDI plus a displacement
# (the MEM macro).
.intel_syntax noprefix
.text

.macro B8 name, text, back=1
.subsection 1
T_\name\()_b: \text
  .reloc .-\back, R_386_8, B1
.subsection 0
.endm

.macro MEM name, pre, post, back=1
T_\name\()_abs: \pre [H1] \post
.irp r, ebp, esp, ecx, eax, edx, ebx, esi, edi
T_\name\()_\r: \pre [\r+H1] \post
B8 \name\()_\r, "\pre [\r+0x7f] \post", \back
.endr
.endm

# Loads and stores.
MEM ld32, "mov eax, dword ptr", ""
MEM ld32c, "mov ecx, dword ptr", ""
MEM ld32d, "mov edx, dword ptr", ""
MEM ld16s, "movsx eax, word ptr", ""
MEM ld16z, "movzx eax, word ptr", ""
MEM ld8s, "movsx eax, byte ptr", ""
MEM ld8z, "movzx eax, byte ptr", ""
MEM st32, "mov dword ptr", ", eax"
MEM st32c, "mov dword ptr", ", ecx"
MEM st32d, "mov dword ptr", ", edx"
MEM st16c, "mov word ptr", ", cx"
MEM st8c, "mov byte ptr", ", cl"
MEM st16, "mov word ptr", ", ax"
MEM st8, "mov byte ptr", ", al"
MEM sti32, "mov dword ptr", ", offset H2", 5
MEM lea, "lea eax,", ""
MEM leac, "lea ecx,", ""
MEM lead, "lea edx,", ""
MEM ldss, "movss xmm0, dword ptr", ""
MEM ldsd, "movsd xmm0, qword ptr", ""
MEM ldss1, "movss xmm1, dword ptr", ""
MEM ldsd1, "movsd xmm1, qword ptr", ""
MEM stss, "movss dword ptr", ", xmm0"
MEM stsd, "movsd qword ptr", ", xmm0"
MEM stsd1, "movsd qword ptr", ", xmm1"
MEM stss1, "movss dword ptr", ", xmm1"
MEM stss2, "movss dword ptr", ", xmm2"
MEM stsd2, "movsd qword ptr", ", xmm2"
# The parts of COMPLEX values in XMM1 and XMM2 beside XMM0.
MEM ldss2, "movss xmm2, dword ptr", ""
MEM ldsd2, "movsd xmm2, qword ptr", ""
MEM addss1, "addss xmm1, dword ptr", ""
MEM subss1, "subss xmm1, dword ptr", ""
MEM mulss1, "mulss xmm1, dword ptr", ""
MEM addsd1, "addsd xmm1, qword ptr", ""
MEM subsd1, "subsd xmm1, qword ptr", ""
MEM mulsd1, "mulsd xmm1, qword ptr", ""
MEM mulss2, "mulss xmm2, dword ptr", ""
MEM mulsd2, "mulsd xmm2, qword ptr", ""
MEM addss, "addss xmm0, dword ptr", ""
MEM subss, "subss xmm0, dword ptr", ""
MEM mulss, "mulss xmm0, dword ptr", ""
MEM divss, "divss xmm0, dword ptr", ""
MEM addsd, "addsd xmm0, qword ptr", ""
MEM subsd, "subsd xmm0, qword ptr", ""
MEM mulsd, "mulsd xmm0, qword ptr", ""
MEM divsd, "divsd xmm0, qword ptr", ""
MEM xorps, "xorps xmm0, xmmword ptr", ""
MEM andps, "andps xmm0, xmmword ptr", ""
MEM flds, "fld dword ptr", ""
MEM fldl, "fld qword ptr", ""
MEM fildq, "fild qword ptr", ""
MEM fistpq, "fistp qword ptr", ""
MEM fnstcw, "fnstcw word ptr", ""
MEM fldcw, "fldcw word ptr", ""
MEM sbbmc, "sbb ecx, dword ptr", ""
MEM adcmc, "adc ecx, dword ptr", ""
MEM andmc, "and ecx, dword ptr", ""
MEM ormc, "or ecx, dword ptr", ""
MEM xormc, "xor ecx, dword ptr", ""
MEM mulm, "mul dword ptr", ""
MEM fstps, "fstp dword ptr", ""
MEM fstpl, "fstp qword ptr", ""
MEM cmpi, "cmp dword ptr", ", offset H2", 5
MEM addm, "add eax, dword ptr", ""
MEM subm, "sub eax, dword ptr", ""
MEM imulm, "imul eax, dword ptr", ""
MEM cmpm, "cmp eax, dword ptr", ""
MEM andm, "and eax, dword ptr", ""
MEM orm, "or eax, dword ptr", ""
MEM xorm, "xor eax, dword ptr", ""
MEM cmpmc, "cmp ecx, dword ptr", ""
MEM ucomissm, "ucomiss xmm0, dword ptr", ""
MEM ucomisdm, "ucomisd xmm0, qword ptr", ""

# The same with an indexed operand: [base + index * scale + H1] in the
# bases, indexes and scales of the LX family below.
.macro SIB1 name, pre, post, base, i, s
T_\name\()_x_\base\()_\i\()_\s: \pre [\base+\i*\s+H1] \post
B8 \name\()_x_\base\()_\i\()_\s, "\pre [\base+\i*\s+0x7f] \post"
.endm
.macro SIB0 name, pre, post, i, s
T_\name\()_x_abs_\i\()_\s: \pre [\i*\s+H1] \post
.endm
.macro SIB name, pre, post
.irp i, eax, ecx, edx, ebx, esi, edi
.irp s, 1, 2, 4, 8
SIB0 \name, "\pre", "\post", \i, \s
.endr
.endr
.irp base, ebp, ecx, eax, edx, ebx, esi, edi
.irp i, eax, ecx, edx, ebx, esi, edi
.irp s, 1, 2, 4, 8
SIB1 \name, "\pre", "\post", \base, \i, \s
.endr
.endr
.endr
.endm
SIB ld32, "mov eax, dword ptr", ""
SIB ldss, "movss xmm0, dword ptr", ""
SIB ldsd, "movsd xmm0, qword ptr", ""
SIB stss, "movss dword ptr", ", xmm0"
SIB stsd, "movsd qword ptr", ", xmm0"
SIB ldss1, "movss xmm1, dword ptr", ""
SIB ldsd1, "movsd xmm1, qword ptr", ""

# Immediates and register moves.
T_movi: mov eax, offset H1
T_movi_ecx: mov ecx, offset H1
T_mov_ecx_eax: mov ecx, eax
T_mov_eax_ecx: mov eax, ecx
T_mov_edx_eax: mov edx, eax
T_mov_eax_edx: mov eax, edx
T_mov_ecx_edx: mov ecx, edx
T_xchg_eax_edx: xchg eax, edx
# EBX, ESI and EDI hold a procedure's most used integer variables (their
# homes), kept by every callee; saved at entry and restored at return.
T_mov_ebx_eax: mov ebx, eax
T_mov_esi_eax: mov esi, eax
T_mov_edi_eax: mov edi, eax
T_mov_eax_ebx: mov eax, ebx
T_mov_eax_esi: mov eax, esi
T_mov_eax_edi: mov eax, edi
T_movi_ebx: mov ebx, offset H1
T_movi_esi: mov esi, offset H1
T_movi_edi: mov edi, offset H1
.irp h, ebx, esi, edi
T_st_\h\()_ebp: mov dword ptr [ebp+H1], \h
B8 st_\h\()_ebp, "mov dword ptr [ebp+0x7f], \h"
.endr
.irp h, ebx, esi, edi
T_ld_\h\()_ebp: mov \h, dword ptr [ebp+H1]
B8 ld_\h\()_ebp, "mov \h, dword ptr [ebp+0x7f]"
.endr
# A home's value used where it is: each family in the order EBX, ESI, EDI.
.irp h, ebx, esi, edi
T_mov_ecx_\h: mov ecx, \h
.endr
.irp h, ebx, esi, edi
T_lea_off_\h: lea eax, [\h+H1]
B8 lea_off_\h, "lea eax, [\h+0x7f]"
.endr
.irp h, ebx, esi, edi
T_leac_off_\h: lea ecx, [\h+H1]
B8 leac_off_\h, "lea ecx, [\h+0x7f]"
.endr
.irp h, ebx, esi, edi
T_add_imm_\h: add \h, offset H1
B8 add_imm_\h, "add \h, 0x7f"
.endr
.irp h, ebx, esi, edi
T_cmp_imm_\h: cmp \h, offset H1
B8 cmp_imm_\h, "cmp \h, 0x7f"
.endr
.irp h, ebx, esi, edi
T_test_\h: test \h, \h
.endr
.irp h, ebx, esi, edi
T_imul_imm_\h: imul eax, \h, offset H1
B8 imul_imm_\h, "imul eax, \h, 0x7f"
.endr
# EAX op a home.
.irp op, add, sub, imul, and, or, xor, cmp
.irp h, ebx, esi, edi
T_\op\()_eax_\h: \op eax, \h
.endr
.endr
# EAX = base + index * scale + H1: the bases none (an absolute address),
# EBP, ECX, EAX, EDX, EBX, ESI, EDI; the indexes EAX, ECX, EDX, EBX, ESI,
# EDI; the scales 1, 2, 4, 8 (an element's size).
.irp i, eax, ecx, edx, ebx, esi, edi
.irp s, 1, 2, 4, 8
T_lx_abs_\i\()_\s: lea eax, [\i*\s+H1]
.endr
.endr
.macro LX base, i, s
T_lx_\base\()_\i\()_\s: lea eax, [\base+\i*\s+H1]
B8 lx_\base\()_\i\()_\s, "lea eax, [\base+\i*\s+0x7f]"
.endm
.irp base, ebp, ecx, eax, edx, ebx, esi, edi
.irp i, eax, ecx, edx, ebx, esi, edi
.irp s, 1, 2, 4, 8
LX \base, \i, \s
.endr
.endr
.endr
# EDX holds a second integer value: EAX op EDX, and EDX - EAX.
T_add_rd: add eax, edx
T_imul_rd: imul eax, edx
T_and_rd: and eax, edx
T_or_rd: or eax, edx
T_xor_rd: xor eax, edx
T_sub_dr:
  sub edx, eax
  mov eax, edx
T_mov_eax_esp: mov eax, esp
T_add_eax_ebp: add eax, ebp
T_lea_eebp: lea eax, [eax+ebp+H1]
B8 lea_eebp, "lea eax, [eax+ebp+0x7f]"
T_xor_eax: xor eax, eax
T_cdq: cdq
# The high words of INTEGER*8 operations, in ECX (and EDX).
T_add_ce: add ecx, eax
T_add_dc: add edx, ecx
T_adc_c0: adc ecx, 0
T_neg_c: neg ecx
T_not_c: not ecx
T_movaps_10: movaps xmm1, xmm0
T_movaps_01: movaps xmm0, xmm1
T_xorps_11: xorps xmm1, xmm1
# XMM2 holds a second REAL value.
T_movaps_20: movaps xmm2, xmm0
T_movaps_02: movaps xmm0, xmm2
T_movaps_12: movaps xmm1, xmm2
T_xchg_x02:
  movaps xmm1, xmm0
  movaps xmm0, xmm2
  movaps xmm2, xmm1
T_addss_12: addss xmm1, xmm2
T_addsd_12: addsd xmm1, xmm2
# A COMPLEX product of the parts in XMM0 and XMM1: XMM3 keeps the
# imaginary part, and the second sum is XMM2 + XMM1, into XMM1.
T_movaps_31: movaps xmm3, xmm1
T_movaps_13: movaps xmm1, xmm3
T_addss_21:
  addss xmm2, xmm1
  movaps xmm1, xmm2
T_addsd_21:
  addsd xmm2, xmm1
  movaps xmm1, xmm2
# XMM4 to XMM7 are the homes of REAL variables: read into XMM0, written
# from it, and kept in the frame across a call.
.irp r, 4, 5, 6, 7
T_ldh\r: movaps xmm0, xmm\r
T_sth\r: movaps xmm\r, xmm0
T_svh\r: movsd qword ptr [ebp+H1], xmm\r
B8 svh\r, "movsd qword ptr [ebp+0x7f], xmm\r"
T_rsh\r: movsd xmm\r, qword ptr [ebp+H1]
B8 rsh\r, "movsd xmm\r, qword ptr [ebp+0x7f]"
.endr
T_addss_r2: addss xmm0, xmm2
T_mulss_r2: mulss xmm0, xmm2
T_addsd_r2: addsd xmm0, xmm2
T_mulsd_r2: mulsd xmm0, xmm2
# XMM2 - XMM0 and XMM2 / XMM0, into XMM0.
T_subss_2r:
  subss xmm2, xmm0
  movaps xmm0, xmm2
T_divss_2r:
  divss xmm2, xmm0
  movaps xmm0, xmm2
T_subsd_2r:
  subsd xmm2, xmm0
  movaps xmm0, xmm2
T_divsd_2r:
  divsd xmm2, xmm0
  movaps xmm0, xmm2

# Integer arithmetic: EAX op ECX, or EAX op an immediate.
T_add_rr: add eax, ecx
T_sub_rr: sub eax, ecx
T_imul_rr: imul eax, ecx
T_and_rr: and eax, ecx
T_or_rr: or eax, ecx
T_xor_rr: xor eax, ecx
T_add_ri: add eax, offset H1
B8 add_ri, "add eax, 0x7f"
T_sub_ri: sub eax, offset H1
B8 sub_ri, "sub eax, 0x7f"
T_imul_ri: imul eax, eax, offset H1
B8 imul_ri, "imul eax, eax, 0x7f"
# EAX times 2, 4, 8 and 16 (an index scaled by its element's size).
T_scale2: add eax, eax
T_scale4: shl eax, 2
T_scale8: shl eax, 3
T_scale16: shl eax, 4
T_and_ri: and eax, offset H1
B8 and_ri, "and eax, 0x7f"
T_or_ri: or eax, offset H1
B8 or_ri, "or eax, 0x7f"
T_xor_ri: xor eax, offset H1
B8 xor_ri, "xor eax, 0x7f"
T_neg: neg eax
T_not: not eax
T_abs:
  mov edx, eax
  sar edx, 31
  xor eax, edx
  sub eax, edx
T_sx8: movsx eax, al
T_sx16: movsx eax, ax
T_zx8: movzx eax, al
T_zx16: movzx eax, ax
# Division by zero gives 0; the most negative value by -1 wraps.
T_sdiv:
  test ecx, ecx
  jz 1f
  cmp ecx, -1
  je 2f
  cdq
  idiv ecx
  jmp 3f
2: neg eax
  jmp 3f
1: xor eax, eax
3:
T_srem:
  test ecx, ecx
  jz 1f
  cmp ecx, -1
  je 1f
  cdq
  idiv ecx
  mov eax, edx
  jmp 3f
1: xor eax, eax
3:
# The same by a divisor known to be neither 0 nor -1.
T_sdivk:
  cdq
  idiv ecx
T_sremk:
  cdq
  idiv ecx
  mov eax, edx
T_udiv:
  test ecx, ecx
  jz 1f
  xor edx, edx
  div ecx
  jmp 3f
1: xor eax, eax
3:
T_urem:
  test ecx, ecx
  jz 1f
  xor edx, edx
  div ecx
  mov eax, edx
  jmp 3f
1: xor eax, eax
3:
# Shifts of EAX by ECX; H1 is the width: a count of the width or more
# (or a negative one) gives 0, or for SRA the sign in every bit (H2 is the
# width less one).
T_shl:
  cmp ecx, offset H1
  jae 1f
  shl eax, cl
  jmp 2f
1: xor eax, eax
2:
T_shr:
  cmp ecx, offset H1
  jae 1f
  shr eax, cl
  jmp 2f
1: xor eax, eax
2:
T_sar:
  cmp ecx, offset H1
  jb 1f
  mov ecx, offset H2
1: sar eax, cl

# Comparisons and their results.
T_cmp_rr: cmp eax, ecx
T_cmp_ri: cmp eax, offset H1
B8 cmp_ri, "cmp eax, 0x7f"
T_test: test eax, eax
# In pairs of opposite conditions (the generator relies on it).
.irp cc, e, ne, l, ge, le, g, b, ae, be, a
T_set\cc:
  set\cc al
  movzx eax, al
.endr
.irp cc, e, ne, l, ge, le, g, b, ae, be, a
T_j\cc: j\cc J1
.endr
T_jmp: jmp J1
T_ucomiss: ucomiss xmm0, xmm1
T_ucomiss_r: ucomiss xmm1, xmm0
T_ucomisd: ucomisd xmm0, xmm1
T_ucomisd_r: ucomisd xmm1, xmm0
# Ordered equal, and unordered or not equal.
T_set_oeq:
  sete al
  setnp cl
  and al, cl
  movzx eax, al
T_set_une:
  setne al
  setp cl
  or al, cl
  movzx eax, al

# REAL arithmetic: XMM0 op XMM1.
T_addss_rr: addss xmm0, xmm1
T_subss_rr: subss xmm0, xmm1
T_mulss_rr: mulss xmm0, xmm1
T_divss_rr: divss xmm0, xmm1
T_addsd_rr: addsd xmm0, xmm1
T_subsd_rr: subsd xmm0, xmm1
T_mulsd_rr: mulsd xmm0, xmm1
T_divsd_rr: divsd xmm0, xmm1
T_cvtsi2ss: cvtsi2ss xmm0, eax
T_cvtsi2sd: cvtsi2sd xmm0, eax
T_cvttss2si: cvttss2si eax, xmm0
T_cvttsd2si: cvttsd2si eax, xmm0
T_cvtss2sd: cvtss2sd xmm0, xmm0
T_cvtsd2ss: cvtsd2ss xmm0, xmm0

# Calls, frames and the stack.
T_call: call J1
T_call_eax: call eax
T_sub_esp: sub esp, offset H1
B8 sub_esp, "sub esp, 0x7f"
T_add_esp: add esp, offset H1
B8 add_esp, "add esp, 0x7f"
# A block of EAX bytes on the stack, into EAX; the outgoing arguments
# area (H1 bytes, the largest a call of the procedure needs) moves below it.
T_alloca:
  add eax, 15
  and eax, -16
  sub esp, eax
  mov eax, esp
  sub esp, offset H1
T_enter:
  push ebp
  mov ebp, esp
  sub esp, offset H1
T_leave: leave
  ret
# The same where the frame's size is known: ESP goes back by it.
T_unframe: add esp, offset H1
T_pop_ret: pop ebp
  ret
T_pop_ret4: pop ebp
  ret 4
# A procedure whose result is stored through a hidden first parameter
# takes that parameter off the stack.
T_leave_ret4: leave
  ret 4
# The short forms follow (subsection 1), then the end.
.subsection 1
T_end:
