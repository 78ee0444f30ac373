# End-to-end tests of simeq.exe, included by tests/CMakeLists.txt in a Windows
# build. The transcript runner and a Linux simeq (the reference of the
# comparison below) are built for this machine from the same sources, and
# simeq.exe runs under wine through a small wrapper.
include(ExternalProject)

set(host_dir ${CMAKE_BINARY_DIR}/host)
ExternalProject_Add(simeq_host
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${host_dir}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
  BUILD_COMMAND ${CMAKE_COMMAND} --build ${host_dir} --target simeq transcript_runner
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${host_dir}/simeq ${host_dir}/tests/transcript_runner)

# simeq.exe as a program of this machine: wine with the emulator's settings.
list(JOIN CMAKE_CROSSCOMPILING_EMULATOR "\" \"" emulator)
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/simeq-wine
     CONTENT "#!/bin/sh\nexec \"${emulator}\" \"$<TARGET_FILE:simeq>\" \"$@\"\n"
     FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                      WORLD_READ WORLD_EXECUTE)
add_custom_target(simeq_tests_ready ALL DEPENDS simeq simeq_host)

set(transcript_runner_command ${host_dir}/tests/transcript_runner)
set(simeq_command ${CMAKE_CURRENT_BINARY_DIR}/simeq-wine)

# The same keys to the Linux build and to simeq.exe: the same screen bytes,
# exit status and standard error lines.
add_test(NAME windows.same_as_linux
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/compare_builds.sh ${host_dir}/simeq
                 ${simeq_command} ${CMAKE_CURRENT_SOURCE_DIR}/transcripts)
set_tests_properties(windows.same_as_linux PROPERTIES TIMEOUT 300)

# A 64-bit console program that needs no DLL beyond Windows' own.
add_test(NAME windows.exe_stands_alone
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/check_exe.sh ${CMAKE_OBJDUMP}
                 $<TARGET_FILE:simeq>)

# The zip a Windows user unpacks, and simeq.exe run from where it was unpacked.
add_test(NAME windows.package_zip
         COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/package_zip_test.sh ${PROJECT_BINARY_DIR}
                 ${PROJECT_SOURCE_DIR} ${transcript_runner_command} ${PROJECT_VERSION}
                 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(windows.package_zip PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77)
