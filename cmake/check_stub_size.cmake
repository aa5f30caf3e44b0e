# Prints the stub's size and fails the build when it reaches the 16-bit
# archive offset limit.
file(SIZE "${STUB}" size)
math(EXPR margin "65535 - ${size}")
message(STATUS "carrowsetup.exe: ${size} bytes (limit 65,535; margin ${margin})")
if(size GREATER_EQUAL 65535)
  message(FATAL_ERROR "carrowsetup.exe is ${size} bytes: the archive offset must fit in 16 bits")
endif()
