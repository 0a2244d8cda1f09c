# The end-to-end harness for a program that runs under wine or Node.js. The
# harness forks and watches Linux processes, so it is built for this
# machine, in a native build tree of its own (native_dir), beside the native
# program, the shims and the checker of wine's failures to start;
# stack-array-native-end-to-end-tests is the harness (native_harness), run
# by ctest as it is. Where the including build sets native_harness_program
# to windows or node, the harness is built for runs of that build's program,
# and writes those of its tests that may skip into this build's folder.
include(ExternalProject)
set(native_dir ${CMAKE_CURRENT_BINARY_DIR}/native)
set(native_harness ${native_dir}/tests/stack-array-end-to-end-tests)
set(wine_could_not_start ${native_dir}/tests/wine-could-not-start)
set(native_harness_arguments "")
if(native_harness_program)
    set(native_harness_arguments -DSTACK_ARRAY_HARNESS_PROGRAM=${native_harness_program}
        -DSTACK_ARRAY_EXPECTED_SKIPS_DIR=${PROJECT_BINARY_DIR})
endif()
ExternalProject_Add(native-end-to-end-harness
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${native_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DSTACK_ARRAY_BUILD_TESTS=ON
        -DCMAKE_COMPILE_WARNING_AS_ERROR=${CMAKE_COMPILE_WARNING_AS_ERROR} ${native_harness_arguments}
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target stack-array-end-to-end-tests
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS ${native_harness} ${native_dir}/stack-array ${native_dir}/tests/libwine-start-failure-shim.so
        ${wine_could_not_start}
    INSTALL_COMMAND "")
add_executable(stack-array-native-end-to-end-tests IMPORTED)
set_target_properties(stack-array-native-end-to-end-tests PROPERTIES
    IMPORTED_LOCATION ${native_harness} CROSSCOMPILING_EMULATOR "")
