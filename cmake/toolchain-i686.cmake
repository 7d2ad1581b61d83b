# Cross build for 32-bit Windows with mingw-w64 (posix thread model).
# This is the width that is delivered; it cannot run here (no 32-bit Wine), so it has no emulator.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(QUORCOPY_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-common.cmake)
