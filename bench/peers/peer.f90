! A double-precision peer of simeq for whole piped runs: the same prompts, row
! echo, warning and report, the same Gauss-Jordan elimination on the diagonal
! without row exchanges, written as a user would write it in an hour, with
! list-directed input. It stops at the end of its input.
program peer
  implicit none
  integer, parameter :: max_rows = 50, max_columns = 51
  double precision :: a(max_rows, max_columns), eps, deter
  integer :: n, m, nm, i, j, k, status
  logical :: singular

  do
    write (*, '(a)', advance='no') 'TYPE IN THE NUMBER OF EQUATIONS '
    read (*, *, iostat=status) n
    if (status /= 0) stop
    write (*, '(a)', advance='no') 'WHAT IS THE NUMBER OF SOLUTION VECTORS '
    read (*, *, iostat=status) m
    if (status /= 0) stop
    write (*, '(a)', advance='no') 'MINIMUM ALLOWABLE MAGNITUDE FOR PIVOT POINT? '
    read (*, *, iostat=status) eps
    if (status /= 0) stop
    nm = n + m
    if (n < 1 .or. m < 0 .or. n > max_rows .or. nm > max_columns) then
      write (*, '(a)') '0MATRIX TOO LARGE - AT MOST 50 EQUATIONS AND 51 COLUMNS'
      cycle
    end if
    do i = 1, n
      write (*, '(a)', advance='no') 'TYPE IN MATRIX OF COEFFICIENTS '
      read (*, *, iostat=status) (a(i, j), j = 1, nm)
      if (status /= 0) stop
      write (*, '(1x, 7f13.7)') (a(i, j), j = 1, nm)
    end do

    deter = 1
    singular = .false.
    do k = 1, n
      deter = deter * a(k, k)
      if (abs(a(k, k)) <= eps) then
        write (*, '(a)') '0SMALL PIVOT - MATRIX MAY BE SINGULAR'
        singular = .true.
        exit
      end if
      a(k, k + 1:nm) = a(k, k + 1:nm) / a(k, k)
      a(k, k) = 1
      do i = 1, n
        if (i == k .or. a(i, k) == 0) cycle
        a(i, k + 1:nm) = a(i, k + 1:nm) - a(i, k) * a(k, k + 1:nm)
        a(i, k) = 0
      end do
    end do
    if (singular) cycle

    write (*, '(a, e14.6 / a, i2, a, i2, a / a)') '0DETER  = ', deter, &
      '0         A(1,1)...A(', n, ',', nm, ')', ' '
    do i = 1, n
      write (*, '(1x, 7f13.7)') (a(i, j), j = 1, nm)
    end do
  end do
end program peer
