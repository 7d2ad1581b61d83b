# Cross build for 64-bit Windows with mingw-w64 (posix thread model).
# This is the width that runs here under Wine's 64-bit loader.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(QUORCOPY_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)

# Test executables run through Wine's 64-bit loader.
find_program(QUORCOPY_WINE64 NAMES wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(NOT QUORCOPY_WINE64)
    find_program(QUORCOPY_WINE64 NAMES wine64)
endif()
if(QUORCOPY_WINE64)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORCOPY_WINE64})
endif()
