# libexiv2, which reads the dates pictures and videos were taken: Debian's
# libexiv2-dev on Linux; on Windows the same Debian source, cross-built as a
# static library by scripts/build-win-exiv2 into the build folder the first
# time the build is configured (a few seconds after the download).
if(WIN32)
  set(QARN_EXIV2_DIR ${CMAKE_BINARY_DIR}/third_party/exiv2)
  if(NOT EXISTS ${QARN_EXIV2_DIR}/install/.built)
    message(STATUS "exiv2 for Windows: building in ${QARN_EXIV2_DIR}")
    execute_process(COMMAND ${PROJECT_SOURCE_DIR}/scripts/build-win-exiv2 ${QARN_EXIV2_DIR}
                    RESULT_VARIABLE exiv2_built)
    if(NOT exiv2_built EQUAL 0)
      message(FATAL_ERROR "scripts/build-win-exiv2 failed (${exiv2_built})")
    endif()
  endif()
  # The imported target names these without finding them.
  find_package(ZLIB REQUIRED)
  find_package(Threads REQUIRED)
  find_package(exiv2 CONFIG REQUIRED PATHS ${QARN_EXIV2_DIR}/install NO_DEFAULT_PATH
               NO_CMAKE_FIND_ROOT_PATH)
else()
  find_package(exiv2 CONFIG REQUIRED)
endif()
