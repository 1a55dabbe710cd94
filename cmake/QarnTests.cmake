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

# No test writes journals into the user's own state folder: ctest reads this
# file before it runs any test, and the programs the tests start find their
# state folder in the build tree. Set in ctest's own environment rather than
# as a test property, so that it holds for every test, the ones found by
# gtest_discover_tests and the ones that set an ENVIRONMENT of their own
# included; a test that names a state folder of its own still has it.
set(QARN_TEST_STATE_HOME ${CMAKE_BINARY_DIR}/test-state)
file(WRITE ${CMAKE_BINARY_DIR}/qarn_test_environment.cmake
     "set(ENV{XDG_STATE_HOME} [==[${QARN_TEST_STATE_HOME}]==])\n")
set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY TEST_INCLUDE_FILES
             ${CMAKE_BINARY_DIR}/qarn_test_environment.cmake)
