#!/usr/bin/env bash
# The profile round trip over a list of programs: each is built with the
# first options (the profiling build), run once (which writes its
# profile), built again in the same directory with the second options (the
# build that reads the profile) and run again.  Prints the programs that
# do not come through, grouped, and a count.
#
# usage: tools/profile-run.sh [YF90 [LIST]]
#   LIST: one source a line, relative to the list's folder (default: the
#   outside corpus's list, ../shared/corpus/gfortran-dg/LIST); or the
#   program suite with LIST=suite (tests/programs/passing.txt).
#   FIRST (default '-O -qprofile') and SECOND (default
#   '-O -quseprofile -qautoinline') give the two builds' options.
# A build counts when it makes the program (a warning's exit code aside).
# A program passes when the first build makes a program that exits with 0
# (a program the corpus does not pass at all is counted apart, as "base"),
# the second build makes one without any profile or internal-error text in
# its output, and its run exits with 0 and prints what the first printed.
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
yf90=$(realpath "${1:-$here/build/yf90}")
list=${2:-$here/../shared/corpus/gfortran-dg/LIST}
if [ "$list" = suite ]; then
  root=$here/tests/programs
  tmplist=$(mktemp)
  while read -r n; do
    case $n in ''|'#'*) continue ;; esac
    if [ -f "$root/$n.f90" ]; then echo "$n.f90"; elif [ -f "$root/$n.f" ]; then echo "$n.f"; fi
  done < "$root/passing.txt" > "$tmplist"
  list=$tmplist
else
  root=$(cd "$(dirname "$list")" && pwd)
fi
[ -x "$yf90" ] || { echo "no compiler at $yf90: build first, or give its path"; exit 2; }
first=${FIRST:--O -qprofile}
second=${SECOND:--O -quseprofile -qautoinline}
work=$(mktemp -d); trap 'rm -rf "$work"' EXIT
one() {
  local f=$1 w b rc; w=$(mktemp -d "$work/t.XXXXXX"); cp "$root/$f" "$w/"; cd "$w" || return
  b=$(basename "$f")
  [ -f "$root/${f%.*}.in" ] && cp "$root/${f%.*}.in" in.txt || : > in.txt
  timeout 120 "$yf90" $first -o y.exe "$b" >cc1.out 2>&1
  if [ ! -x y.exe ]; then
    echo "B $f first build fails"; cd "$work" && rm -rf "$w"; return
  fi
  timeout 20 ./y.exe <in.txt >run1.out 2>&1; rc=$?
  if [ $rc != 0 ]; then echo "B $f first run exits $rc"; cd "$work" && rm -rf "$w"; return; fi
  rm -f y.exe
  timeout 120 "$yf90" $second -o y.exe "$b" >cc2.out 2>&1
  if [ ! -x y.exe ]; then
    echo "C $f $(grep -v '^\*\*\|^KRC2' cc2.out | grep -m1 -iE '\((S|U)\)|internal|profile|tq32|bnd386|rror' | cut -c1-100)"
  elif grep -v 'Compilation successful for file\|=== End of Compilation' cc2.out |
       grep -qiE 'internal (compiler )?error|internal check|profile'; then
    echo "M $f $(grep -v 'Compilation successful for file\|=== End of Compilation' cc2.out |
                 grep -m1 -iE 'internal|profile' | cut -c1-100)"
  else
    timeout 20 ./y.exe <in.txt >run2.out 2>&1; rc=$?
    if [ $rc != 0 ]; then echo "R $f exit $rc: $(grep -m1 -v '^ *$' run2.out | cut -c1-80)"
    elif ! cmp -s run1.out run2.out; then echo "D $f output differs from the first run"
    else echo "P $f"; fi
  fi
  cd "$work" && rm -rf "$w"
}
export -f one; export yf90 root work first second
xargs -P "$(nproc)" -I{} bash -c 'one {}' < "$list" > "$work/res.txt" 2>/dev/null
sort -k1,1 -k2 "$work/res.txt" | grep -v "^P " || true
n=$(wc -l < "$work/res.txt"); p=$(grep -c '^P ' "$work/res.txt"); bb=$(grep -c '^B ' "$work/res.txt")
echo "profile round trip ($first, then $second): $p of $n pass; $bb do not pass the first build and run;" \
     "second build fails $(grep -c '^C ' "$work/res.txt"), profile or internal text $(grep -c '^M ' "$work/res.txt")," \
     "run fails $(grep -c '^R ' "$work/res.txt"), output differs $(grep -c '^D ' "$work/res.txt")"
