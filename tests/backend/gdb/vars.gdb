break add
break vars.f90:41
break twice
run
print n
print x
print d
print a
print a(2)
print z
print ok
print s
print h(2,3)
print p
print p%id
print p%xy(2)
ptype p
print cb
print total
ptype a
ptype s
ptype h
continue
info args
print k
print total
bt
continue
info args
print m
continue
