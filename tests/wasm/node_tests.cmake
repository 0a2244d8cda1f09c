# The WebAssembly program under Node.js: the unit tests run under node, as
# the program does, and the end-to-end tests are run by the harness built
# for this machine.
target_link_options(stack-array-unit-tests PRIVATE ${STACK_ARRAY_NODE_LINK_OPTIONS})
# Unit tests left out, with why:
# - WaitsOutAFullNonBlockingPipe and Interrupted: they start a thread, which
#   WebAssembly built without shared memory cannot.
gtest_filter_leaving_out(unit_filter WaitsOutAFullNonBlockingPipe Interrupted)
gtest_discover_tests(stack-array-unit-tests TEST_PREFIX "unit." NO_PRETTY_VALUES TEST_FILTER "${unit_filter}"
    PROPERTIES LABELS unit ${test_properties})

include(${CMAKE_CURRENT_LIST_DIR}/../native_harness.cmake)
# End-to-end cases that cannot hold under Node.js, with why:
# - allocation_failure: node reserves far more address space for itself, and
#   for any WebAssembly memory, than the limit leaves it.
# - memory_exhausted: the shims are libraries of this machine's C library,
#   which the WebAssembly program does not allocate through; preloaded into
#   node, they starve node itself.
# - stdout_closed: node opens /dev/null where a standard descriptor is
#   missing, before the program can see that it is.
# - Handover: Emscripten seeks a standard stream only in a position of its
#   own, and Node.js has no call that moves the open file's, so the program
#   cannot give back what it read past the tenth value.
# - StartsTheProgramWithOnlyTheStandardDescriptors: the descriptors seen
#   would be node's, which holds many more.
# - WineStart: the program runs under no wine.
gtest_filter_leaving_out(node_filter allocation_failure memory_exhausted stdout_closed Handover
    StartsTheProgramWithOnlyTheStandardDescriptors WineStart)
gtest_discover_tests(stack-array-native-end-to-end-tests
    TEST_PREFIX "e2e."
    NO_PRETTY_VALUES
    DISCOVERY_MODE PRE_TEST
    TEST_FILTER "${node_filter}"
    EXTRA_ARGS --program=$<TARGET_FILE:stack-array> --node ${CMAKE_CROSSCOMPILING_EMULATOR}
    PROPERTIES LABELS e2e ${test_properties})
