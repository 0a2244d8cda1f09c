# The shims that the end-to-end harness and the wine wrapper preload or run:
# stand-ins for a C library, a stdout and a wine start that fail.

# Stand in for a C library whose memory runs out once the stack has its array,
# or from the start. Left uninstrumented: each must be nothing but that allocator.
foreach(moment after-the-stack from-the-start)
    add_library(memory-exhausted-${moment}-shim MODULE exhausted_memory_shim.cpp)
    target_link_libraries(memory-exhausted-${moment}-shim PRIVATE stack-array-warnings)
endforeach()
target_compile_definitions(memory-exhausted-after-the-stack-shim PRIVATE EXHAUSTED_FROM_THE_START=false)
target_compile_definitions(memory-exhausted-from-the-start-shim PRIVATE EXHAUSTED_FROM_THE_START=true)
# Stand in for a stdout that takes nothing of a write, without an error.
add_library(stdout-taking-nothing-shim MODULE stdout_taking_nothing_shim.cpp)
target_link_libraries(stdout-taking-nothing-shim PRIVATE stack-array-warnings)
# Makes wine fail to start a program, for the harness that runs the Windows
# program, which is built from this file too; and tells when wine could not,
# for the wrapper that runs the Windows unit tests.
add_library(wine-start-failure-shim MODULE windows/wine_start_failure_shim.cpp)
target_link_libraries(wine-start-failure-shim PRIVATE stack-array-warnings)
add_executable(wine-could-not-start windows/wine_could_not_start.cpp)
target_include_directories(wine-could-not-start PRIVATE ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(wine-could-not-start PRIVATE stack-array-build-options)
find_program(SETARCH_PROGRAM setarch REQUIRED)
