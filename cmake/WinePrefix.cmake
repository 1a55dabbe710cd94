# Creates the wine prefix of the Windows build unless it exists already.
# Run with: cmake -DWINE=<wine64> -DPREFIX=<folder> -P WinePrefix.cmake
if(EXISTS "${PREFIX}/system.reg")
  return()
endif()
message(STATUS "Creating the wine prefix ${PREFIX}")
# No display and no installer dialogs: this runs headless, as root, in CI.
set(ENV{WINEPREFIX} "${PREFIX}")
set(ENV{WINEDEBUG} "-all")
set(ENV{DISPLAY} "")
set(ENV{WINEDLLOVERRIDES} "mscoree,mshtml,winemenubuilder.exe=")
execute_process(COMMAND "${WINE}" wineboot -i RESULT_VARIABLE result)
# wineboot returns before the registry is written: the wine server saves it
# when the last process of the prefix has ended.
get_filename_component(wineDir "${WINE}" DIRECTORY)
find_program(wineserver NAMES wineserver wineserver64 PATHS "${wineDir}" NO_DEFAULT_PATH)
if(wineserver)
  execute_process(COMMAND "${wineserver}" -w)
endif()
if(NOT result EQUAL 0 OR NOT EXISTS "${PREFIX}/system.reg")
  message(FATAL_ERROR "wineboot failed (${result}) to create ${PREFIX}")
endif()
