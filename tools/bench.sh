#!/bin/sh
# Benchmarks: each prints its figures.  None are timed tests.
#
# Start-up, which bounds the compilation of many small files: yf90
# -quit=prs on a two-line file, the median wall time of 20 runs (startbench
# also prints the median processor time), beside the same for /bin/true.
#
# Lexing: a generated free-form source of 200,000 and more lines
# (tools/bigsource.py, which other benchmarks share: many
# subroutines of declarations, assignments, continued statements, string
# literals and comments) is lexed by lexbench, which runs the lexer alone
# (best of five runs), and compiled by yf90 with -quit=lex, which stops the
# whole compilation after the lexer.  Both print source lines per second.
# When gfortran is installed it checks the same file (-fsyntax-only) and
# the ratio of the times is printed.  The same is done for a generated
# fixed-form source (labels, continuation lines, comment lines, words
# written without blanks, FORMAT statements), whose statements the lexer
# also regroups.
set -e
BUILD=${1:-build}
YF90=$(cd "$BUILD" && pwd)/yf90
LEXBENCH=$(cd "$BUILD" && pwd)/lexbench
STARTBENCH=$(cd "$BUILD" && pwd)/startbench
WORK=$(mktemp -d "${TMPDIR:-/tmp}/yf90-bench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT

printf 'program p\nend\n' > "$WORK/two.f90"
(
  cd "$WORK"
  set -- $("$STARTBENCH" 20 "$YF90" -quit=prs two.f90)
  YWALL=$1 YCPU=$2
  set -- $("$STARTBENCH" 20 /bin/true)
  printf 'start-up: yf90 -quit=prs on a two-line file: %s ms wall (median of 20 runs), %s ms processor; /bin/true: %s ms wall\n' \
    "$YWALL" "$YCPU" "$1"
)

python3 "$(dirname "$0")/bigsource.py" "$WORK/big.f90" > /dev/null
LINES=$(wc -l < "$WORK/big.f90")

now() { date +%s.%N; }
cd "$WORK"
"$LEXBENCH" big.f90 5
T0=$(now)
"$YF90" -qnoobj -quit=lex big.f90 > /dev/null 2> yf90.err || { cat yf90.err; exit 1; }
T1=$(now)
YT=$(echo "$T1 - $T0" | bc -l)
printf 'yf90 -quit=lex: %d lines in %.3f s: %.0f lines per second\n' "$LINES" "$YT" "$(echo "$LINES / $YT" | bc -l)"

if command -v gfortran > /dev/null 2>&1; then
  T0=$(now)
  gfortran -fsyntax-only big.f90 > /dev/null 2>&1 || true
  T1=$(now)
  GT=$(echo "$T1 - $T0" | bc -l)
  printf 'gfortran -fsyntax-only: %.3f s; yf90 -quit=lex takes %.4f of its time\n' "$GT" "$(echo "$YT / $GT" | bc -l)"
else
  echo "gfortran is not installed: no comparison"
fi

python3 - "$WORK/big.f" > /dev/null <<'PY'
import sys
out = open(sys.argv[1], "w")
lines = 0
unit = 0
while lines < 200000:
    unit += 1
    body = [
        "      SUBROUTINE WORK%d(A, B, N)" % unit,
        "C     A GENERATED SUBROUTINE",
        "      IMPLICIT NONE",
        "      INTEGER N, I, J",
        "      DOUBLE PRECISION A(N), B(N), S, T",
        "      CHARACTER*32 LABEL",
        "      S = 0.0D0",
    ]
    for k in range(40):
        body.append("      DO 10 I = 1, N")
        body.append("         A(I) = A(I) * 2.5D0 + B(I) / (1.0D0 + DBLE(I)) - %d.125E-3" % k)
        body.append("         S = S + A(I) ** 2 +")
        body.append("     &       B(I) * T")
        body.append("   10 CONTINUE")
        body.append("      LABEL = 'STEP %d OF THE LOOP' // 'DONE'" % k)
        body.append("      IF(S.GT.1.0D3)GOTO20")
        body.append("      WRITE(6,100)LABEL,S")
    body.append("   20 B(1) = S")
    body.append("  100 FORMAT(1X,A,F12.4)")
    body.append("      END")
    out.write("\n".join(body) + "\n")
    lines += len(body)
out.close()
PY
LINES=$(wc -l < big.f)
echo "fixed form:"
"$LEXBENCH" big.f 5
T0=$(now)
"$YF90" -qnoobj -quit=lex big.f > /dev/null 2> yf90.err || { cat yf90.err; exit 1; }
T1=$(now)
YT=$(echo "$T1 - $T0" | bc -l)
printf 'yf90 -quit=lex: %d lines in %.3f s: %.0f lines per second\n' "$LINES" "$YT" "$(echo "$LINES / $YT" | bc -l)"
if command -v gfortran > /dev/null 2>&1; then
  T0=$(now)
  gfortran -fsyntax-only big.f > /dev/null 2>&1 || true
  T1=$(now)
  GT=$(echo "$T1 - $T0" | bc -l)
  printf 'gfortran -fsyntax-only: %.3f s; yf90 -quit=lex takes %.4f of its time\n' "$GT" "$(echo "$YT / $GT" | bc -l)"
fi

# Parsing: lexer and parser together on a generated source of 200,000 and
# more lines (tools/parsebench.py).
cd - > /dev/null
python3 "$(dirname "$0")/parsebench.py" "$BUILD"

# Growth: error recovery over many open constructs, the AST dump of a deep
# tree and a unit of many names, each at one size and twice it
# (tools/parse_scaling.py).
python3 "$(dirname "$0")/parse_scaling.py" "$BUILD"

# Growth: time and memory of inputs that once grew out of proportion, at
# one size and doubled (tools/lexscale.py).
python3 "$(dirname "$0")/lexscale.py" "$BUILD"

# Peak memory of the specification passes on a module of 2,000 procedures
# (tools/specbench.py).
python3 "$(dirname "$0")/specbench.py" "$BUILD"

# Constant folding: the kernels' part of folding (/ (i, i = 1, 1000000) /)
# * 3 + 1 into the value table (tools/foldbench).
"$(cd "$BUILD" && pwd)/foldbench"

# The HIL: building a unit of 1,000,000 text items and 200,000 statements
# through the constructors, and walking it (tools/hilbench), in items per
# second; writing it as a HIL file and reading it back, in megabytes of the
# unit's HIL per second.
"$BUILD/hilbench"

# The semantic analysis: lines per second and peak memory of -quit=sem on a
# generated source and its half, folding a PARAMETER of a million
# elements, and 200 units each using one variable of a module of 20,000
# (tools/sembench.py).
python3 "$(dirname "$0")/sembench.py" "$BUILD"
# The run-time library's I/O: formatted and list-directed, beside gfortran
# (tools/rtbench).
sh "$(dirname "$0")/rtbench/rtbench.sh" "$BUILD"
# Compile speed of whole files against gfortran -O0 (tools/compilebench.py).
python3 "$(dirname "$0")/compilebench.py" "$BUILD"
# Run time of the level-0 code against the LLVM path's level-0 code on
# five kernels (tools/kernelbench.py).
python3 "$(dirname "$0")/kernelbench.py" "$BUILD"
# A call-heavy kernel linked with automatic inlining and without it
# (tools/inlinebench.py).
python3 "$(dirname "$0")/inlinebench.py" "$BUILD"
# The front end's share of `yf90 -c`: the shared 200,000-line source
# (tools/bigsource.py) with a stub back end, lines per second and peak
# memory, beside gfortran -O0 -c (tools/stubcompile.py).
python3 "$(dirname "$0")/stubcompile.py" "$BUILD"
# The translation into HIL (FE.gen) on the same source, from the phase
# timers (tools/genbench.py).
python3 "$(dirname "$0")/genbench.py" "$BUILD"
# The Scalarizer on 10,000 and 20,000 array assignments: statements per
# second and peak memory (tools/scalarbench.py).
python3 "$(dirname "$0")/scalarbench.py" "$BUILD"
# Whole compiles of long straight-line code: 12,500 ... 100,000 statements
# and one assignment of 5,000 ... 40,000 terms, doubling, with the time,
# the peak memory and the ratio to the size before (tools/backscale.py).
python3 "$(dirname "$0")/backscale.py" "$BUILD"
# Compiled code of WHERE and array assignment on 10**7 REAL(8) elements,
# allocatable, main-program and assumed-shape dummy arrays and a strided
# pointer, at the default level and at -O
# beside gfortran -O0 and -O2, under an 8 MB stack (tools/arraybench).
python3 "$(dirname "$0")/arraybench/arraybench.py" "$BUILD"
# The transformational routines (MATMUL 500 x 500 REAL(8), reductions,
# shifts, SPREAD, PACK, ...) and unformatted WRITE and READ of 10^7 REAL(8)
# in compiled programs, beside gfortran -O2 (tools/tifbench).
sh "$(dirname "$0")/tifbench/tifbench.sh" "$BUILD"
# Loop nests that the Transformer's parallel and coalescing passes change,
# at -O with the passes off and on, beside gfortran -O2
# (tools/transbench.py); the matrix-vector and dot-product kernels with
# unrolling and scalar replacement off and on.
python3 "$(dirname "$0")/transbench.py" "$BUILD"
# The Transformer's locality pass: an I/J/K matrix multiply and a
# transposed stencil at -qasti=opt4 with locality on and off, beside
# gfortran -O2 (tools/localitybench.py).
python3 "$(dirname "$0")/localitybench.py" "$BUILD"
# Loop fusion: a two-loop stream kernel at -O with fusion on and off,
# beside gfortran -O2 (tools/fusionbench.py).
python3 "$(dirname "$0")/fusionbench.py" "$BUILD"
# The NAS Parallel Benchmarks, class W, at -O and at -O2, each beside
# gfortran -O2 (and -m32 -O2 where it can link) in the same run: whether
# each verified, its processor seconds and the ratios
# (../shared/tools/npb-run beside the project, or the one NPB_RUN names,
# run from a directory whose build is $BUILD).
NPB=${NPB_RUN:-"$(cd "$(dirname "$0")/.." && pwd)/../shared/tools/npb-run"}
if [ -x "$NPB" ]; then
  NPBDIR=$(mktemp -d "${TMPDIR:-/tmp}/yf90-npb-XXXXXX")
  ln -s "$(cd "$BUILD" && pwd)" "$NPBDIR/build"
  for level in -O -O2; do
    (cd "$NPBDIR" && "$NPB" -c W "$level") || echo "npb-run $level failed"
  done
  rm -rf "$NPBDIR"
else
  echo "NAS benchmarks: no $NPB, skipped"
fi
# The shared kernels (../shared/bench/kernels beside the project: shifts,
# SUM along DIM=2, unformatted I/O, TRANSPOSE, DOT_PRODUCT, COMPLEX
# butterflies, powers): yf90 -O beside gfortran -O2 and the default level
# beside gfortran -O0, best user time of three interleaved runs
# (tools/kernelsbench.py).
python3 "$(dirname "$0")/kernelsbench.py" "$BUILD"
# The optimizing level: -O compile time beside gfortran -O2, file by file
# (the NAS benchmarks' sources, a 40,000-line file of distinct
# subroutines, single procedures of doubling size, the program suite), and
# the run time of an I/J/K matrix multiply and the kernels of
# kernelbench.py at -O beside gfortran -O2 (tools/optbench.py).
python3 "$(dirname "$0")/optbench.py" "$BUILD"
# Initialised static storage: a 400 MB REAL(8) array given its values by
# DATA in several forms, the peak memory of the compiler and of the back
# end at the default level and at -O, beside gfortran's
# (tools/databench.py).
python3 "$(dirname "$0")/databench.py" "$BUILD"
