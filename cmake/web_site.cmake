# The web page's program and its static site folder, build/web/site:
# index.html, the page script, simeq.js with simeq.wasm, and xterm.js.
# Included (deferred) by the web build once the program is defined.

# A factory that the page calls once per run: every run is a new instance.
# Asyncify lets the program wait for keys in the page's main thread; its
# data buffer holds the frames between MAIN and the wait. The page calls
# main itself, through ccall, whose promise gives the exit status, with the
# command-line argument that the page's address may carry.
target_link_options(simeq PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sMODULARIZE=1 -sEXPORT_NAME=createSimeq
  -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXPORTED_FUNCTIONS=[_main,_malloc]
  -sEXPORTED_RUNTIME_METHODS=[ccall,allocateUTF8,setValue]
  -sINCOMING_MODULE_JS_API=[instantiateWasm,print,printErr] -sFILESYSTEM=0)

# xterm.js comes from npm (web/package-lock.json pins it), installed by
# `npm ci` in web/ beforehand: the build downloads nothing.
set(SIMEQ_WEB_NODE_MODULES ${PROJECT_SOURCE_DIR}/web/node_modules
    CACHE PATH "The web page's npm packages (npm ci in web/)")
set(xterm_dir ${SIMEQ_WEB_NODE_MODULES}/@xterm/xterm)
if(NOT EXISTS ${xterm_dir}/lib/xterm.js)
  message(FATAL_ERROR "xterm.js not found in ${SIMEQ_WEB_NODE_MODULES}: run `npm ci` in web/")
endif()

set(site ${PROJECT_BINARY_DIR}/site)
set(site_sources ${PROJECT_SOURCE_DIR}/web/index.html ${PROJECT_SOURCE_DIR}/web/simeq-page.js
                 ${xterm_dir}/lib/xterm.js ${xterm_dir}/css/xterm.css)
add_custom_command(
  OUTPUT ${site}/simeq.js ${site}/simeq.wasm ${site}/index.html
  COMMAND ${CMAKE_COMMAND} -E make_directory ${site}
  COMMAND ${CMAKE_COMMAND} -E copy ${site_sources} $<TARGET_FILE:simeq>
          $<TARGET_FILE_DIR:simeq>/simeq.wasm ${site}
  DEPENDS simeq ${site_sources}
  COMMENT "The web site in ${site}")
add_custom_target(web_site ALL DEPENDS ${site}/simeq.js ${site}/simeq.wasm ${site}/index.html)
