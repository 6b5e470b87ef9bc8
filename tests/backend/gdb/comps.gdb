break comps.f90:10
run
print p%n
print p%xy(2)
print p
ptype p
continue
