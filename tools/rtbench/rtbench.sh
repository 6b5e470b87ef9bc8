#!/bin/sh
# Runs the run-time library's I/O benchmark and, where gfortran is
# installed, the same work compiled by gfortran -O2, with the ratios.
set -e
BUILD=$(cd "${1:-build}" && pwd)
SRC=$(cd "$(dirname "$0")" && pwd)
WORK=$(mktemp -d "${TMPDIR:-/tmp}/yf90-rtbench-XXXXXX")
trap 'rm -rf "$WORK"' EXIT
cd "$WORK"
set -- $("$BUILD/rtbench" rtbench.dat)
printf 'run-time I/O: 10^6 F12.5 WRITEs %s s, READs %s s; list-directed array WRITE and READ %s s (%s values differ)\n' "$1" "$2" "$3" "$4"
if command -v gfortran > /dev/null 2>&1; then
  Y1=$1 Y2=$2 Y3=$3
  gfortran -O2 -o gf "$SRC/rtbench.f90" 2> /dev/null || { echo "gfortran failed: no comparison"; exit 0; }
  set -- $(./gf)
  printf 'gfortran -O2: %s s, %s s, %s s; yf90 run time takes %.2f, %.2f, %.2f of its time\n' "$1" "$2" "$3" \
    "$(echo "$Y1 / $1" | bc -l)" "$(echo "$Y2 / $2" | bc -l)" "$(echo "$Y3 / $3" | bc -l)"
else
  echo "gfortran is not installed: no comparison"
fi
# Unformatted: 10^6 REAL*8 values as one array, then one record per value.
set -- $("$BUILD/ufbench" ufbench.dat)
printf 'run-time unformatted I/O: 10^6 REAL*8 in one record WRITE %s s, READ %s s; one record each WRITE %s s, READ %s s (%s values differ)\n' "$1" "$2" "$3" "$4" "$5"
if command -v gfortran > /dev/null 2>&1; then
  Y1=$1 Y2=$2 Y3=$3 Y4=$4
  gfortran -O2 -o gfu "$SRC/ufbench.f90" 2> /dev/null || { echo "gfortran failed: no comparison"; exit 0; }
  set -- $(./gfu)
  printf 'gfortran -O2: %s s, %s s, %s s, %s s; yf90 run time takes %.2f, %.2f, %.2f, %.2f of its time\n' "$1" "$2" "$3" "$4" \
    "$(echo "$Y1 / ($1 + 0.0005)" | bc -l)" "$(echo "$Y2 / ($2 + 0.0005)" | bc -l)" "$(echo "$Y3 / $3" | bc -l)" "$(echo "$Y4 / $4" | bc -l)"
fi
# One REAL(8) EXP, LOG and LOG10: the i386 C library's, the run-time
# library's own, and the 64-bit C library's.
echo "one call, i386:"
"$BUILD/mathbench"
echo "one call, the 64-bit C library:"
"$BUILD/mathbench64"
