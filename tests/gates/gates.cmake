# The gates' own scripts, the packing's checks and the skip of a test that
# runs a GoogleTest program within it, each on small fixtures that it must
# fail and pass: a gate that passes whatever it is given guards nothing.
foreach(gate check-skips reproducible buildinfo allowed-cores)
    string(REPLACE "-" "_" script ${gate})
    add_test(NAME gates.${script} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/${script}_test.sh
        ${PROJECT_SOURCE_DIR}/.ci/${gate})
    set_tests_properties(gates.${script} PROPERTIES LABELS gates)
endforeach()
# The check of the shell scripts needs shellcheck, which only the gates'
# packages bring, and its test makes repositories with git.
find_program(SHELLCHECK_PROGRAM shellcheck)
find_program(GIT_PROGRAM git)
if(SHELLCHECK_PROGRAM AND GIT_PROGRAM)
    add_test(NAME gates.shell_check COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/shell_check_test.sh
        ${PROJECT_SOURCE_DIR}/.ci/shell-check)
    set_tests_properties(gates.shell_check PROPERTIES LABELS gates)
else()
    message(STATUS "shellcheck or git is missing: the test of the check of the shell scripts is left out")
endif()
# A distribution's build may have no git, which the reproducible gate clones
# the tree with and the build record reads the commit with: then their tests
# must skip, not fail.
set_tests_properties(gates.reproducible gates.buildinfo PROPERTIES SKIP_RETURN_CODE ${skip_return_code})
expect_skip("gates\\.reproducible" "where git is missing, which the gate clones the tree with")
# The stress run takes its cores from its caller, never 0 and 1 of its own.
add_test(NAME gates.stress COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/stress_test.sh
    ${PROJECT_SOURCE_DIR}/.ci/stress ${PROJECT_SOURCE_DIR}/.ci/allowed-cores)
set_tests_properties(gates.allowed_cores gates.stress PROPERTIES LABELS gates SKIP_RETURN_CODE ${skip_return_code})
expect_skip("gates\\.(allowed_cores|stress)" "where the test may run on one core alone, as a build held to one core runs it")
expect_skip("gates\\.buildinfo" "where git is missing, with which the record names the commit")
find_program(BASH_PROGRAM bash REQUIRED)
foreach(script reproducible buildinfo)
    add_test(NAME gates.${script}_skips_without_git
        COMMAND sh -c "said=$(PATH=/nonexistent \"$0\" \"$1\" \"$2\"); test $? -eq ${skip_return_code} && echo \"$said\" | grep 'git is missing'"
            ${BASH_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/gates/${script}_test.sh ${PROJECT_SOURCE_DIR}/.ci/${script})
    set_tests_properties(gates.${script}_skips_without_git PROPERTIES LABELS gates)
endforeach()
# CMakePresets.json is written from the table in cmake/presets.py, never by hand.
find_program(PYTHON3_PROGRAM python3)
# dist takes the workflows a release ships from the presets' table, and
# copies the files git knows for the Debian packages' build.
if(PYTHON3_PROGRAM AND GIT_PROGRAM)
    add_test(NAME gates.dist COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/dist_test.sh ${PROJECT_SOURCE_DIR}/.ci/dist)
    set_tests_properties(gates.dist PROPERTIES LABELS gates)
endif()
if(PYTHON3_PROGRAM)
    add_test(NAME gates.stage_order COMMAND ${PYTHON3_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/gates/stage_order_test.py
        ${PROJECT_SOURCE_DIR}/.ci/run)
    set_tests_properties(gates.stage_order PROPERTIES LABELS gates)
    add_test(NAME gates.presets_are_the_table COMMAND ${PYTHON3_PROGRAM} ${PROJECT_SOURCE_DIR}/cmake/presets.py --check)
    set_tests_properties(gates.presets_are_the_table PROPERTIES LABELS gates)
    add_test(NAME gates.layout_names_every_file
        COMMAND ${PYTHON3_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/gates/layout_test.py ${PROJECT_SOURCE_DIR})
    set_tests_properties(gates.layout_names_every_file PROPERTIES LABELS gates)
    add_test(NAME gates.prose_gives_the_programs_count_of_values
        COMMAND ${PYTHON3_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/gates/value_count_test.py ${PROJECT_SOURCE_DIR})
    set_tests_properties(gates.prose_gives_the_programs_count_of_values PROPERTIES LABELS gates)
    # ASan cannot start under the address-space limit that the README gives.
    if(NOT STACK_ARRAY_SANITIZE)
        add_test(NAME gates.readme_examples_hold
            COMMAND ${PYTHON3_PROGRAM} ${CMAKE_CURRENT_SOURCE_DIR}/readme_test.py ${PROJECT_SOURCE_DIR}/README.md
                ${PROJECT_SOURCE_DIR}/CMakePresets.json $<TARGET_FILE:stack-array>)
        set_tests_properties(gates.readme_examples_hold PROPERTIES LABELS gates)
    endif()
else()
    message(STATUS "python3 is missing: the checks of the release script, that the presets are their table's, that the tree's map is whole, that the prose gives the count of values, and that the README's examples hold, are left out")
endif()
# The locale that every test runs in, as cmake/testing.cmake sets it, reaches them.
add_test(NAME gates.tests_run_in_their_own_locale
    COMMAND sh -c "test \"$LC_ALL\" = C.UTF-8 && test -z \"\${LANGUAGE+set}\" || { echo \"a test runs with LC_ALL=$LC_ALL LANGUAGE=$LANGUAGE\"; exit 1; }")
set_tests_properties(gates.tests_run_in_their_own_locale PROPERTIES LABELS gates)
add_test(NAME gates.timeout COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/timeout_test.sh ${CMAKE_COMMAND}
    ${CMAKE_CTEST_COMMAND} ${PROJECT_SOURCE_DIR} ${CMAKE_GENERATOR} ${CMAKE_MAKE_PROGRAM})
set_tests_properties(gates.timeout PROPERTIES LABELS gates)
add_test(NAME wine.could_not_start_is_told_by_the_checker
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_could_not_start_test.sh $<TARGET_FILE:wine-could-not-start>)
set_tests_properties(wine.could_not_start_is_told_by_the_checker PROPERTIES LABELS wine)
add_test(NAME gates.skips COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/skips_test.sh ${PROJECT_SOURCE_DIR}
    ${skip_return_code})
set_tests_properties(gates.skips PROPERTIES LABELS gates)
# The harness of an ASan build cannot start under the limit that makes the
# cases of 8 GiB skip.
if(NOT STACK_ARRAY_SANITIZE)
    add_test(NAME gates.named_skips COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/named_skips_test.sh
        ${CMAKE_CTEST_COMMAND} ${PROJECT_BINARY_DIR} ${PROJECT_SOURCE_DIR}/.ci/check-skips)
    set_tests_properties(gates.named_skips PROPERTIES LABELS gates)
endif()
find_program(ZIP_PROGRAM zip)
find_program(ZIPINFO_PROGRAM zipinfo)
if(ZIP_PROGRAM AND ZIPINFO_PROGRAM)
    add_test(NAME gates.packing
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/gates/packing_test.sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR})
    set_tests_properties(gates.packing PROPERTIES LABELS gates)
else()
    message(STATUS "zip or zipinfo is missing: the packing test is left out")
endif()
