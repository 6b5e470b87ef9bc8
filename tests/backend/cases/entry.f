      FUNCTION F(X)
      F = X * 2
      RETURN
      ENTRY G(Y, Z)
      G = Y + Z
      RETURN
      END
