! SELECT CASE on a CHARACTER(*) dummy, a substring and TRIM of one: values,
! ranges and lists compared with every character of the selector.
program p92_selchar
  character(len=7) :: w
  call s('hello')
  call s('abc')
  call s('zzz')
  call s('m')
  w = 'abcdefg'
  call s(w(1:3))
  call s('abc  ')
  print '(a)', 'OK'
contains
  subroutine s(c)
    character(len=*) :: c
    integer :: n
    n = len(c)
    select case (c)
    case ('hello')
      print *, 'H'
    case ('abc')
      print *, 'A'
    case ('k':'p')
      print *, 'R'
    case default
      print *, 'D'
    end select
    select case (c(1:n-1))
    case ('ab', 'hell')
      print *, 'S', n
    case default
      print *, 'SD', n
    end select
    select case (trim(c))
    case ('abc')
      print *, 'T', n
    case default
      print *, 'TD', n
    end select
  end subroutine
end program
