break dbg.f90:12
break dbg.f90:19
break dbg.f90:22
run
print (integer)n
print (real)x
print *((real*)&a + 1)
print (integer)i
continue
bt
print m
up 2
print (integer)n
continue
bt
continue
