# Joins the page's parts into the one file emscripten puts ahead of the
# program (--pre-js): one closure, so that the parts share their names with
# each other and with the runtime (FS, IDBFS, the exported _rokuro_*
# functions) and with nothing else.
# cmake -DOUT=page.js -DPARTS="a.js;b.js" -P join.cmake
set(text "// The page around the program, joined from backends/web/page/*.js.\n")
string(APPEND text "var Module = typeof Module != 'undefined' ? Module : {};\n\n(function () {\n'use strict';\n")
foreach(part IN LISTS PARTS)
  file(READ ${part} body)
  get_filename_component(name ${part} NAME)
  string(APPEND text "\n// ==== ${name}\n${body}")
endforeach()
string(APPEND text "})();\n")
file(WRITE ${OUT} "${text}")
