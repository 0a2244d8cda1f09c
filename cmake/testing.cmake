# Testing, with a limit on the time of every test that does not set its own,
# so that no test can hang a build: the CTest module writes it into the
# build's DartConfiguration.tcl, which ctest reads however it is run, from a
# preset or not, for the tests that add_test makes and those that GoogleTest's
# discovery makes when ctest runs. A test that runs past it fails, named, as
# a timeout. The module's dashboard targets, of no use here, are left out.

set(STACK_ARRAY_TEST_TIMEOUT 300 CACHE STRING "Seconds that a test may run unless it sets its own limit")
set(DART_TESTING_TIMEOUT ${STACK_ARRAY_TEST_TIMEOUT})
set_property(GLOBAL PROPERTY CTEST_TARGETS_ADDED 1)
include(CTest)

# Every test runs in the one locale that every system has, whatever the
# caller's: in a locale that is not installed every shell and tool warns, and
# in another, tools translate what a test reads. ctest reads this file before
# it runs a test, and every test inherits the setting; a test of a locale sets
# its own.
set(test_locale_script ${CMAKE_CURRENT_BINARY_DIR}/test-locale.cmake)
file(WRITE ${test_locale_script} "set(ENV{LC_ALL} C.UTF-8)\nunset(ENV{LANGUAGE})\n")
set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${test_locale_script})
