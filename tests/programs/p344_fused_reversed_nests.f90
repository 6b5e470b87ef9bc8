! An array assignment through TRANSPOSE whose loops run backwards: the
! loop nest that stores the temporary and the one that copies it back are
! fused, and the test of the fused nest's band reads the dependence
! vectors after the nest's own reversal.
program p344
  integer :: b(8,8), i
  b = reshape((/ (i, i=1,64) /), (/8,8/))
  b(6:4:-2,6:3:-1) = transpose(b(4:1:-1,6:4:-2)) - b(4:2:-2,7:4:-1)
  print '(8i4)', b
  print '(a)', 'OK'
end program
