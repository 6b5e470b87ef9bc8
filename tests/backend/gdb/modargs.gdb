break bump
break double
run
info args
print k
continue
info args
print k
continue
