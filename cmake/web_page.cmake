# The page, build/web/klasyfikator.html: the program's core compiled to WebAssembly with
# src/web/page_run.cpp, and inlined with the worker's script and the page into one file that
# loads nothing from anywhere.
add_executable(klasyfikator_page src/web/page_run.cpp)
target_link_libraries(klasyfikator_page PRIVATE klasyfikator_system)  # the check reads files
set(exported _classifyChosenList _checkChosenResults _resultFileName _runSummary _runMessages
  _useLanguage _translate _malloc _free)
list(JOIN exported "," exported)
target_link_options(klasyfikator_page PRIVATE -sSINGLE_FILE=1 -sMODULARIZE=1
  -sEXPORT_NAME=KlasyfikatorCore -sENVIRONMENT=web,worker -sALLOW_MEMORY_GROWTH=1 -lworkerfs.js
  -sEXPORTED_FUNCTIONS=${exported} -sEXPORTED_RUNTIME_METHODS=UTF8ToString,FS,ccall -sASYNCIFY)
# Debian's emscripten finds its JavaScript optimiser's parser only there.
set_property(TARGET klasyfikator_page PROPERTY RULE_LAUNCH_LINK
             "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
find_package(Python3 REQUIRED COMPONENTS Interpreter)
find_program(MSGFMT msgfmt REQUIRED)
set(polish_catalogue ${CMAKE_BINARY_DIR}/pl.mo)
add_custom_command(OUTPUT ${polish_catalogue}
  COMMAND ${MSGFMT} --check --endianness=little -o ${polish_catalogue} ${CMAKE_SOURCE_DIR}/po/pl.po
  DEPENDS ${CMAKE_SOURCE_DIR}/po/pl.po VERBATIM)
set(page ${CMAKE_BINARY_DIR}/klasyfikator.html)
set(page_sources web/klasyfikator.html.in web/worker.js web/zip.js web/page.js)
list(TRANSFORM page_sources PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${page}
  COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/web/make_page.py ${page_sources}
          $<TARGET_FILE:klasyfikator_page> ${polish_catalogue} ${page}
  DEPENDS klasyfikator_page ${polish_catalogue} ${page_sources} ${CMAKE_SOURCE_DIR}/web/make_page.py
  COMMENT "Making the page, klasyfikator.html")
add_custom_target(page ALL DEPENDS ${page})
