break shape.f90:10
run
info args
print qx
print w(11)
continue
