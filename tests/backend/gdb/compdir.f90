program compdir
  integer :: n
  n = 41
  n = n + 1
  print *, n
end program
