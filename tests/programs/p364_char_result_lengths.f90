! CHARACTER functions whose result lengths depend on other dummies'
! lengths: interface bodies, internal and module functions, called with
! pointer and non-pointer actuals (pointer variables, pointer components,
! assumed-length POINTER dummies, whose length comes with the pointer),
! and several units in a row with automatic CHARACTER objects.
module charlen
  implicit none
  type holder
    integer :: k
    character (len = 7), pointer :: p
  end type holder
contains
  subroutine show (string1)
    character (len = *), pointer :: string1
    print *, string1, len (string1)
    call show2 (string1)
  end subroutine show
  subroutine show2 (str)
    character (len = *), pointer :: str
    print *, '[', str, ']', len (str)
  end subroutine show2
  subroutine plain (s)
    character (len = *) :: s
    print *, '<', s, '>', len (s)
  end subroutine plain
  subroutine mk (q)
    character (len = *), pointer :: q
    allocate (q)
    q = 'made here and more'
  end subroutine mk
  recursive subroutine rec (n)
    integer :: n
    character (len = 3), target :: t
    character (len = 3), pointer :: pt
    t = 'rec'
    pt => t
    call show (pt)
    if (n > 0) call rec (n - 1)
  end subroutine rec
  subroutine auto (n)
    integer :: n
    character (len = n), pointer :: pa
    call mk (pa)
    call show (pa)
    deallocate (pa)
  end subroutine auto
  function f5 (s, t)
    character (len = *), pointer :: s
    character (len = *) :: t
    character (len = len (s) + len (t) / 2) :: f5
    f5 = s // t
  end function f5
end module charlen

program main
  use charlen
  implicit none
  interface
    function f1 (string1, string2)
      character (len = *) :: string1, string2
      character (len = len (string1) + len (string2) / 2) :: f1
    end function f1
    function f3 (string1, string2)
      character (len = *), pointer :: string1
      character (len = *) :: string2
      character (len = len (string1) + len (string2) / 2) :: f3
    end function f3
    function f6 (string1, string2)
      character (len = *) :: string1, string2
      character (len = len (string1) + len (string2) / 2) :: f6
    end function f6
    function f7 (string1, string2)
      character (len = *) :: string1, string2
      character (len = len (string1) + len (string2) / 2) :: f7
    end function f7
    function f8 (string1, string2)
      character (len = *) :: string1, string2
      character (len = len (string1) + len (string2) / 2) :: f8
    end function f8
  end interface
  character (len = 20) :: a
  character (len = 10), target :: b
  character (len = 10), pointer :: pb
  character (len = 4), dimension (3) :: arr
  character (len = 5), target :: c
  character (len = 5), pointer :: p
  character (len = 11), pointer :: m
  type (holder) :: h
  a = 'abcdefghijklmnopqrst'
  b = '0123456789'
  pb => b
  arr = (/ 'aaaa', 'bbbb', 'cccc' /)
  call test (f1 (a, b), 25)
  call test (f1 (pb, a), 20)
  call test (f2 (a, pb), 25)
  call test (f2 (pb, arr(2)), 12)
  call test (f3 (pb, a), 20)
  call test (f4 (arr, b), 5)
  call test (f5 (pb, arr(3)), 12)
  print *, f1 (a(1:5), pb(2:3)) // f2 (pb, pb)
  c = 'hello'
  p => c
  call show (p)
  allocate (h%p)
  h%p = 'holder!'
  call show (h%p)
  call plain (h%p)
  call test (f2 (h%p, pb), 12)
  call mk (m)
  call show (m)
  call rec (1)
  call auto (4)
  print *, f6 ('abc', 'defg'), f7 (pb, b), f8 (p, arr(1))
  print '(a)', 'OK'
contains
  function f2 (string1, string2)
    character (len = *) :: string1, string2
    character (len = len (string1) + len (string2) / 2) :: f2
    f2 = string1 // string2
  end function f2
  function f4 (strings, string2)
    character (len = *) :: strings (:), string2
    character (len = len (strings) * size (strings) - len (string2) / 2 - 2) :: f4
    f4 = strings(1) // strings(2) // string2
  end function f4
  subroutine test (s, n)
    character (len = *) :: s
    integer :: n
    if (len (s) /= n) stop 1
    print *, s
  end subroutine test
end program main

function f1 (string1, string2)
  character (len = *) :: string1, string2
  character (len = len (string1) + len (string2) / 2) :: f1
  f1 = string2 // string1
end function f1
function f3 (string1, string2)
  character (len = *), pointer :: string1
  character (len = *) :: string2
  character (len = len (string1) + len (string2) / 2) :: f3
  f3 = string1 // string2
end function f3
function f6 (string1, string2)
  character (len = *) :: string1, string2
  character (len = len (string1) + len (string2) / 2) :: f6
  character (len = len (string1)) :: tmp
  tmp = string1
  f6 = tmp // string2
end function f6
function f7 (string1, string2)
  character (len = *) :: string1, string2
  character (len = len (string1) + len (string2) / 2) :: f7
  character (len = len (string1)) :: tmp
  tmp = string1
  f7 = tmp // string2
end function f7
function f8 (string1, string2)
  character (len = *) :: string1, string2
  character (len = len (string1) + len (string2) / 2) :: f8
  character (len = len (string1)) :: tmp
  tmp = string1
  f8 = tmp // string2
end function f8
