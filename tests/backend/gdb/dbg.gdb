break dbg.f90:12
break twice
run
print (integer)n
print (real)x
print *((real*)&a + 1)
print (integer)i
continue
bt
up
print (integer)n
continue
