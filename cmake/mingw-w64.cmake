# Cross-compiles the Windows programs on Debian with mingw-w64 and runs what
# the build and the tests execute under wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The posix flavour of the compilers: its libstdc++ has std::thread and friends.
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)

set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained .exe each: no libstdc++, libgcc or winpthread DLLs to ship
# beside them (and none for wine to find).
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# Debian's wine64 package puts its loader outside PATH unless the "wine"
# wrapper package is installed too.
find_program(QARN_WINE64 NAMES wine64 wine PATHS /usr/lib/wine NO_CMAKE_FIND_ROOT_PATH)
if(QARN_WINE64)
  # The build's own prefix, so that tests never touch the user's ~/.wine and a
  # fresh clone starts from a known state. No display is needed: DISPLAY is
  # emptied so that wine never tries to open a window, and the Mono and Gecko
  # installers (which would ask) and the desktop menu builder are switched off.
  set(CMAKE_CROSSCOMPILING_EMULATOR
      /usr/bin/env
      "WINEPREFIX=${CMAKE_BINARY_DIR}/wine"
      WINEDEBUG=-all
      DISPLAY=
      WINEDLLOVERRIDES=mscoree,mshtml,winemenubuilder.exe=
      ${QARN_WINE64})
endif()
