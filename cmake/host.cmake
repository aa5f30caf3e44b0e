# The host half: the builder and the tests' package tools, and the cross build
# of the Windows programs as a sub-build sharing this configure.
include(ExternalProject)
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo)
endif()
enable_testing()

set(CARROW_WINEPREFIX "${CMAKE_BINARY_DIR}/wine/prefix" CACHE PATH "Wine prefix of this build tree")
set(CARROW_TEST_USER carrowtest CACHE STRING "Ordinary user that runs Wine in tests when run as root")
set(CARROW_CROSS_DIR "${CMAKE_BINARY_DIR}/cross")
configure_file(scripts/wine-run.sh.in "${CMAKE_BINARY_DIR}/wine-run" @ONLY
               FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                WORLD_READ WORLD_EXECUTE)

# The maker's web address (default in src/CMakeLists.txt) reaches the
# cross build when it is given to this configure.
if(DEFINED CARROW_MAKER_WEB_ADDRESS)
  set(CARROW_CROSS_SETTINGS "-DCARROW_MAKER_WEB_ADDRESS=${CARROW_MAKER_WEB_ADDRESS}")
endif()
ExternalProject_Add(cross
  SOURCE_DIR "${CMAKE_SOURCE_DIR}"
  BINARY_DIR "${CARROW_CROSS_DIR}"
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/i686-mingw.cmake
    -DCMAKE_BUILD_TYPE=MinSizeRel
    -DCMAKE_CROSSCOMPILING_EMULATOR=${CMAKE_BINARY_DIR}/wine-run
    -DCARROW_ZLIB_SOURCE=${CMAKE_SOURCE_DIR}/third_party/zlib
    ${CARROW_CROSS_SETTINGS}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)

find_package(ZLIB REQUIRED)
add_subdirectory(builder)
add_subdirectory(tests/support)
add_subdirectory(tests/e2e)
add_subdirectory(tests/fuzz)

# The rooms of src/ include only the rooms below them.
add_test(NAME house.include_layers COMMAND bash ${CMAKE_SOURCE_DIR}/tests/house/include_layers.sh ${CMAKE_SOURCE_DIR})

# ctest in this tree also runs the cross build's tests.
file(WRITE "${CMAKE_BINARY_DIR}/cross_tests.cmake" "subdirs(\"${CARROW_CROSS_DIR}\")\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${CMAKE_BINARY_DIR}/cross_tests.cmake")
