#!/usr/bin/env python3
"""The generated free-form source of 200,000 and more lines that the
benchmarks share: many subroutines of declarations, DO loops, assignments,
continued statements, string literals and comments.

    bigsource.py [--module] FILE [LINES]

writes FILE and prints its number of lines.  With --module the
subroutines are the module procedures of one module, one program unit, so
that the phase timers, which print each unit's times to the hundredth of a
second, take in the whole of it."""
import sys


def write(path, want=200000, module=False):
    out = open(path, "w")
    lines = 0
    if module:
        out.write("module big\ncontains\n")
        lines += 2
    unit = 0
    while lines < want:
        unit += 1
        body = [
            "subroutine work%d(a, b, n)" % unit,
            "  ! a generated subroutine",
            "  implicit none",
            "  integer, intent(in) :: n",
            "  real(8), intent(inout) :: a(n), b(n)",
            "  integer :: i, j",
            "  real(8) :: s, t",
            "  character(len=32) :: label",
            "  s = 0.0d0",
        ]
        for k in range(40):
            body.append("  do i = 1, n")
            body.append("    a(i) = a(i) * 2.5d0 + b(i) / (1.0d0 + real(i, 8)) - %d.125e-3_8" % k)
            body.append("    s = s + a(i) ** 2 + &")
            body.append("      & b(i) * t  ! continued")
            body.append("  end do")
            body.append("  label = 'step %d of the loop' // \"done\"" % k)
        body.append("  b(1) = s")
        body.append("end subroutine work%d" % unit)
        body.append("")
        out.write("\n".join(body) + "\n")
        lines += len(body)
    if module:
        out.write("end module big\n")
        lines += 1
    out.close()
    return lines


if __name__ == "__main__":
    args = sys.argv[1:]
    module = args[:1] == ["--module"]
    if module:
        args = args[1:]
    print(write(args[0], int(args[1]) if len(args) > 1 else 200000, module))
