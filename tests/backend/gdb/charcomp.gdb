break charcomp.f90:10
run
print t%tag
print t%codes(2)
ptype t%tag
continue
