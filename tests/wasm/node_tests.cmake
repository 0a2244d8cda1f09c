# The WebAssembly program under Node.js: the unit tests run under node, as
# the program does, and the end-to-end tests are run by the harness built
# for this machine, for runs of a WebAssembly program. The unit tests that
# start a thread are not built for WebAssembly, which without shared memory
# cannot start one.
target_link_options(stack-array-unit-tests PRIVATE ${STACK_ARRAY_NODE_LINK_OPTIONS})
gtest_discover_tests(stack-array-unit-tests TEST_PREFIX "unit." NO_PRETTY_VALUES
    PROPERTIES LABELS unit ${test_properties})

set(native_harness_program node)
include(${CMAKE_CURRENT_LIST_DIR}/../native_harness.cmake)
gtest_discover_tests(stack-array-native-end-to-end-tests
    TEST_PREFIX "e2e."
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    EXTRA_ARGS --program=$<TARGET_FILE:stack-array> ${CMAKE_CROSSCOMPILING_EMULATOR}
    PROPERTIES LABELS e2e ${test_properties})
