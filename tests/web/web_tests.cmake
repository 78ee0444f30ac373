# The web page end to end in headless Chromium (page_test.mjs): every
# transcript and the keys of a terminal typed into the page, its bytes
# compared with those of the native program at a pseudo-terminal. A fixture
# builds that native program for this machine, beside the web build.
set(SIMEQ_WEB_NODE_MODULES ${PROJECT_SOURCE_DIR}/web/node_modules
    CACHE PATH "The web page's npm packages (npm ci in web/)")
find_program(SIMEQ_HOST_NODE NAMES node nodejs NO_CMAKE_FIND_ROOT_PATH REQUIRED)
set(native_build ${PROJECT_BINARY_DIR}/native)

add_test(NAME web.native_simeq
         COMMAND bash -c "env -u CC -u CXX -u CMAKE_TOOLCHAIN_FILE cmake -S '${PROJECT_SOURCE_DIR}' \
-B '${native_build}' -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSIMEQ_BENCH=OFF \
>/dev/null && cmake --build '${native_build}' --target simeq -j 4")
set_tests_properties(web.native_simeq PROPERTIES FIXTURES_SETUP web_native TIMEOUT 600)

add_test(NAME web.page
         COMMAND ${SIMEQ_HOST_NODE} ${CMAKE_CURRENT_LIST_DIR}/page_test.mjs ${PROJECT_BINARY_DIR}/site
                 ${SIMEQ_WEB_NODE_MODULES} ${native_build}/simeq ${CMAKE_CURRENT_LIST_DIR}/../transcripts
                 ${CMAKE_CURRENT_LIST_DIR}/pty_replay.py)
set_tests_properties(web.page PROPERTIES FIXTURES_REQUIRED web_native TIMEOUT 600)

# The elimination timed without Google Benchmark, under node: run by hand,
#   node --no-experimental-fetch build/web/tests/elimination_timing.js
# and again built with Asyncify as the page's program is (its indirect calls
# are instrumented there): elimination_timing_asyncify.js.
foreach(name elimination_timing elimination_timing_asyncify)
  add_executable(${name} ${CMAKE_CURRENT_LIST_DIR}/elimination_timing.cpp)
  target_link_libraries(${name} PRIVATE simeq_solver simeq_test_support_runtime simeq_warnings)
endforeach()
target_link_options(elimination_timing_asyncify PRIVATE -sASYNCIFY=1)
