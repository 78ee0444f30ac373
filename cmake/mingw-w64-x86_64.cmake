# Cross build of simeq.exe with Debian's mingw-w64 (g++-mingw-w64-x86-64-posix):
# a 64-bit console program linked statically against the compiler's runtime,
# so that it needs no DLL beside it. Its tests run under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(SIMEQ_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${SIMEQ_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${SIMEQ_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${SIMEQ_MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${SIMEQ_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# libgcc, libstdc++ and winpthread go into the .exe itself.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")

# wine with a prefix of its own in the build folder, no display and no
# messages of its own: the same on a desktop and on a fresh CI machine.
set(CMAKE_CROSSCOMPILING_EMULATOR
    env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${CMAKE_BINARY_DIR}/wine-prefix WINEDEBUG=-all
    WINEDLLOVERRIDES=mscoree,mshtml= wine)

# GCC 12 at -O3 reports false -Wrestrict warnings inside libstdc++'s string
# code for this target; -O2 does not.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of the release build")
