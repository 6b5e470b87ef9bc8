break compdir.f90:4
run
list 4,4
info source
print n
continue
