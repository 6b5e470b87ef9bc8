break scale
break opt.f90:25
run
info args
print a(2)
ptype a
continue
info locals
print buf(3)
ptype tag
bt
continue
info args
continue
continue
