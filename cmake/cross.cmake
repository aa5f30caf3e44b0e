# The Windows half: stub, test driver, unit tests (run under Wine by ctest).
set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
enable_language(RC)  # the stub's icons and, later, its dialogs
enable_testing()
add_subdirectory(src)
add_subdirectory(tools/driver)
add_subdirectory(tests/support)
add_subdirectory(tests/unit)
add_subdirectory(tests/e2e/planted_library)
add_subdirectory(tests/e2e/background_host)
add_subdirectory(examples/demo)
add_subdirectory(builder)
