#!/bin/sh
# The transformational routines and unformatted array transfers of
# compiled programs (tools/tifbench/tifbench.f90): the program built by
# yf90 at the default level and at -O (and at -O with YF90_NOFMA=1), and,
# where gfortran is installed, by gfortran -O2; each kernel's fastest time
# of three, side by side, with the ratio of yf90 -O's time to gfortran's.  The targets: MATMUL within 2 times
# gfortran's time, the unformatted WRITE and READ within 1.5 times.
set -e
BUILD=$(cd "${1:-build}" && pwd)
SRC=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/yf90-tifbench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
cp "$SRC/tifbench.f90" .
"$BUILD/yf90" tifbench.f90 -o y0 > y0.log 2>&1 || { cat y0.log; exit 1; }
"$BUILD/yf90" -O tifbench.f90 -o y1 > y1.log 2>&1 || { cat y1.log; exit 1; }
# The compiled code keeps the temporaries of array expressions on the
# stack: 2000 x 2000 REAL(8) ones need more than the usual 8 MB.
run() { (ulimit -s unlimited 2> /dev/null || ulimit -s 1048576 2> /dev/null || true; "./$1") > "$1.out"; }
run y0
run y1
# The -O build again with the kernels' fused multiply-adds off (the
# column "no FMA": the results of the SSE2 code, bit for bit).
(ulimit -s unlimited 2> /dev/null || ulimit -s 1048576 2> /dev/null || true; YF90_NOFMA=1 ./y1) > y2.out
G=
if command -v gfortran > /dev/null 2>&1 && gfortran -O2 tifbench.f90 -o g 2> g.log; then
  run g
  G=g.out
fi
echo "transformational routines and unformatted transfers (seconds per call, fastest of 3):"
awk -v have_g="$G" '
  FILENAME == "y0.out" { y0[$1] = $2; if ($1 != "checksum") order[++n] = $1; next }
  FILENAME == "y1.out" { y1[$1] = $2; next }
  FILENAME == "y2.out" { y2[$1] = $2; next }
  { g[$1] = $2 }
  END {
    if (have_g != "") printf "  %-32s %10s %10s %10s %14s %8s\n", "kernel", "yf90", "yf90 -O", "no FMA", "gfortran -O2", "ratio"
    else printf "  %-32s %10s %10s %10s\n", "kernel", "yf90", "yf90 -O", "no FMA"
    for (i = 1; i <= n; i++) {
      k = order[i]
      if (have_g == "") { printf "  %-32s %10.4f %10.4f %10.4f\n", k, y0[k], y1[k], y2[k]; continue }
      d = g[k] > 0.0005 ? g[k] : 0.0005
      printf "  %-32s %10.4f %10.4f %10.4f %14.4f %8.2f\n", k, y0[k], y1[k], y2[k], g[k], y1[k] / d
    }
    if (have_g != "") {
      printf "  (ratio: yf90 -O to gfortran -O2; targets: matmul 2, unformatted 1.5)\n"
      printf "  checksums: yf90 %s, yf90 -O %s, no FMA %s, gfortran %s\n", y0["checksum"], y1["checksum"], y2["checksum"], g["checksum"]
    }
  }' y0.out y1.out y2.out $G
[ -n "$G" ] || echo "  gfortran is not installed: no comparison"
