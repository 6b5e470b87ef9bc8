C     HPF directives and FORALL in fixed form.
C     units: hpffix
C     options: -qhpf
C     kinds: PROCESSORS_DIRECTIVE DISTRIBUTE_DIRECTIVE ALIGN_DIRECTIVE
C     kinds: INDEPENDENT_DIRECTIVE FORALL_CONSTRUCT END_FORALL_STMT
      PROGRAM HPFFIX
      INTEGER N
      PARAMETER (N = 32)
      REAL A(N, N), B(N)
      INTEGER I, J
CHPF$ PROCESSORS P(4)
CHPF$ DISTRIBUTE A(*, BLOCK) ONTO P
!HPF$ ALIGN B(I) WITH A(1, I)
*HPF$ INDEPENDENT
      FORALL (I = 1:N) B(I) = 0.0
      FORALL (I = 1:N, J = 1:N, I .NE. J)
         A(I, J) = B(J) + 1.0
      END FORALL
CHPF$ INDEPENDENT, NEW (J)
      DO 10 I = 1, N
         J = I
   10 B(I) = A(I, J)
      END
