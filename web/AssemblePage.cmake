# Puts the player's script and the engine into the page template.
#   cmake -DTEMPLATE=... -DSCRIPT=... -DENGINE=... -DOUT=... -P AssemblePage.cmake
file(READ ${TEMPLATE} page)
file(READ ${SCRIPT} script)
file(READ ${ENGINE} engine)
foreach(part script engine)
  # Inside a <script> element the text must not close it early.
  string(FIND "${${part}}" "</script" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "the ${part} holds \"</script\" and cannot stand inside the page")
  endif()
endforeach()
string(REPLACE "/*LUMIVER-ENGINE*/" "${engine}" page "${page}")
string(REPLACE "/*LUMIVER-PLAYER*/" "${script}" page "${page}")
file(WRITE ${OUT}.tmp "${page}")
file(RENAME ${OUT}.tmp ${OUT})
