# How the test executables become ctest entries, natively and under wine.

if(CMAKE_CROSSCOMPILING AND QARN_WINE64)
  # Wine's first start builds its prefix, which takes half a minute; done once
  # here, before any test, so that parallel tests never race to create it.
  add_test(NAME wine_prefix
           COMMAND ${CMAKE_COMMAND} -DWINE=${QARN_WINE64} -DPREFIX=${CMAKE_BINARY_DIR}/wine
                   -P ${CMAKE_CURRENT_LIST_DIR}/WinePrefix.cmake)
  set_tests_properties(wine_prefix PROPERTIES FIXTURES_SETUP wine_prefix)
endif()

# Registers a GoogleTest executable with ctest.
function(qarn_add_gtest target)
  if(CMAKE_CROSSCOMPILING)
    # Every process under wine pays for its start, so each test executable is
    # one ctest entry rather than one entry per test.
    add_test(NAME ${target} COMMAND ${target} --gtest_brief=1)
    set_tests_properties(${target} PROPERTIES FIXTURES_REQUIRED wine_prefix)
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
