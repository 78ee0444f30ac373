# The web build: simeq compiled to WebAssembly with Debian's emscripten, for a
# page that runs it in its main thread under Asyncify; the unit tests run
# under node.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

# The fault that ends every run is a C++ exception, thrown through frames that
# Asyncify unwinds and rewinds.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -include ${CMAKE_CURRENT_LIST_DIR}/emscripten-web-compat.h")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions -sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1")

# emscripten's JavaScript optimizer needs acorn, which Debian keeps apart
# from emscripten itself.
find_path(SIMEQ_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
if(SIMEQ_NODE_MODULES)
  set(CMAKE_CXX_LINKER_LAUNCHER env NODE_PATH=${SIMEQ_NODE_MODULES})
endif()

# Node 20's fetch would load the .wasm by URL and fail: emscripten's output
# reads the file itself without it.
find_program(SIMEQ_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH)
set(CMAKE_CROSSCOMPILING_EMULATOR ${SIMEQ_NODE} --no-experimental-fetch)
