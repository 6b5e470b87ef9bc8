# Joins the area files of the grammar, in the order given, into the one file
# that lrgen reads.  Each area starts with a "%file" line, so that lrgen names
# the area file and its own line numbers in its messages.
#   cmake -DOUT=joined.grm -DPARTS="a.grm|b.grm" -P catgrammar.cmake
string(REPLACE "|" ";" parts "${PARTS}")
set(text "")
foreach(part IN LISTS parts)
  file(READ ${part} body)
  get_filename_component(name ${part} NAME)
  string(APPEND text "%file parser/grammar/${name}\n" "${body}")
endforeach()
file(WRITE ${OUT} "${text}")
