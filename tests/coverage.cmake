# The coverage report of the coverage build, and the check of what it reads.

if(STACK_ARRAY_COVERAGE)
    find_program(GCOVR_PROGRAM gcovr REQUIRED)
    # A report to read, in coverage.txt, not a gate: no figure fails the run.
    # It searches this tree alone for its data, not the source tree, which
    # holds every other build tree and the links out of them.
    set(gcovr_command ${GCOVR_PROGRAM} --root ${PROJECT_SOURCE_DIR} --filter ${PROJECT_SOURCE_DIR}/src/
        --filter ${PROJECT_SOURCE_DIR}/include/
        --object-directory ${PROJECT_BINARY_DIR} --exclude-throw-branches --exclude-unreachable-branches
        ${PROJECT_BINARY_DIR})
    # Counts left by an earlier build of changed sources would not merge, and
    # the program would say so on stderr.
    add_test(NAME coverage.reset COMMAND find ${PROJECT_BINARY_DIR} -name *.gcda -delete)
    set_tests_properties(coverage.reset PROPERTIES LABELS coverage FIXTURES_SETUP coverage_data)
    add_test(NAME coverage.report
        COMMAND sh -c "{ \"$0\" \"$@\" && \"$0\" \"$@\" --branches; } > ${PROJECT_BINARY_DIR}/coverage.txt"
            ${gcovr_command})
    add_test(NAME coverage.searches_its_own_tree_alone
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/coverage_search_test.sh ${PROJECT_BINARY_DIR} ${gcovr_command})
    # Each runs gcov, which writes its files into the folders of the data:
    # one at a time.
    set_tests_properties(coverage.report coverage.searches_its_own_tree_alone PROPERTIES LABELS coverage
        FIXTURES_CLEANUP coverage_data RESOURCE_LOCK gcov_files)
endif()
