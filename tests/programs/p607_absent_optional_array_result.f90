! Array-valued intrinsic references assigned whole, with OPTIONAL dummy
! arguments of the caller among their arguments: an absent one counts as
! not given (MASK of SUM, PRODUCT, MINVAL and MAXLOC, DIM of CSHIFT),
! also on a labelled statement.
module m607
  implicit none
contains
  function col_sums(a, m) result(r)
    integer, intent(in) :: a(:, :)
    logical, optional, intent(in) :: m(:, :)
    integer :: r(size(a, 2))
    r = sum(a, dim=1, mask=m)
  end function col_sums

  function row_products(a, m) result(r)
    integer, intent(in) :: a(:, :)
    logical, optional, intent(in) :: m(:, :)
    integer :: r(size(a, 1))
    r = product(a, 2, m)
  end function row_products

  function col_mins(a, m) result(r)
    integer, intent(in) :: a(:, :)
    logical, optional, intent(in) :: m(:, :)
    integer :: r(size(a, 2))
    r = minval(a, dim=1, mask=m)
  end function col_mins

  function where_max(a, m) result(r)
    integer, intent(in) :: a(:, :)
    logical, optional, intent(in) :: m(:, :)
    integer :: r(2), k
    k = 0
10  r = maxloc(a, mask=m)
    k = k + 1
    if (k < 2) go to 10
  end function where_max

  function shifted(a, d) result(r)
    integer, intent(in) :: a(:, :)
    integer, optional, intent(in) :: d
    integer :: r(size(a, 1), size(a, 2))
    r = cshift(a, 1, d)
  end function shifted

end module m607

program p607
  use m607
  implicit none
  integer :: a(2, 3), nbad
  logical :: m(2, 3)
  nbad = 0
  a = reshape((/1, 2, 3, 4, 5, 6/), (/2, 3/))
  m = a > 2
  print *, 'sum', col_sums(a), col_sums(a, m)
  if (any(col_sums(a) /= (/3, 7, 11/)) .or. any(col_sums(a, m) /= (/0, 7, 11/))) nbad = nbad + 1
  print *, 'product', row_products(a), row_products(a, m)
  if (any(row_products(a) /= (/15, 48/)) .or. any(row_products(a, m) /= (/15, 24/))) nbad = nbad + 1
  print *, 'minval', col_mins(a), col_mins(a, m)
  if (any(col_mins(a) /= (/1, 3, 5/)) .or. any(col_mins(a, .not. m) /= (/1, huge(1), huge(1)/))) nbad = nbad + 1
  print *, 'maxloc', where_max(a), where_max(a, a < 4)
  if (any(where_max(a) /= (/2, 3/)) .or. any(where_max(a, a < 4) /= (/1, 2/))) nbad = nbad + 1
  print *, 'cshift', shifted(a), shifted(a, 2)
  if (any(shifted(a) /= reshape((/2, 1, 4, 3, 6, 5/), (/2, 3/))) .or. &
      any(shifted(a, 2) /= reshape((/3, 4, 5, 6, 1, 2/), (/2, 3/)))) nbad = nbad + 1
  if (nbad == 0) then
    print '(a)', 'OK'
  else
    print '(a,i3)', 'FAILED', nbad
  end if
end program p607
