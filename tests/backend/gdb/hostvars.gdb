break inner
run
print hn
ptype qx
whatis qx(2)
continue
