# The tests of an install of this build: the program and its man page, the
# copyright file, and the stack as other projects take it.

find_program(GROFF_PROGRAM groff)
find_program(MAN_PROGRAM man)
if(GROFF_PROGRAM AND MAN_PROGRAM)
    add_test(NAME install.program_and_man_page
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/install_test.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
            ${PROJECT_SOURCE_DIR})
    set_tests_properties(install.program_and_man_page PROPERTIES LABELS install)
else()
    message(STATUS "groff or man is missing: the install test is left out")
endif()
# Builds a small project that uses the stack, with the compiler and generator
# of this build: from an install and from the source tree, and from the
# source tree with the stack's install rules asked for.
foreach(way alone installed-with-the-project)
    add_test(NAME install.stack_for_other_projects.${way}
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer_test.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
            ${PROJECT_SOURCE_DIR} ${CMAKE_GENERATOR} ${CMAKE_CXX_COMPILER} ${PROJECT_VERSION} ${way})
    set_tests_properties(install.stack_for_other_projects.${way} PROPERTIES LABELS install)
endforeach()
add_test(NAME install.copyright_file_gives_the_licence
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/copyright_test.sh ${CMAKE_COMMAND} ${PROJECT_SOURCE_DIR})
set_tests_properties(install.copyright_file_gives_the_licence PROPERTIES LABELS install)
find_program(PKG_CONFIG_PROGRAM pkg-config)
if(PKG_CONFIG_PROGRAM)
    add_test(NAME install.stack_for_other_projects.through_pkg_config
        COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/consumer_test.sh ${CMAKE_COMMAND} ${PROJECT_BINARY_DIR}
            ${PROJECT_SOURCE_DIR} ${CMAKE_GENERATOR} ${CMAKE_CXX_COMPILER} ${PROJECT_VERSION} pkg-config
            ${PKG_CONFIG_PROGRAM})
    set_tests_properties(install.stack_for_other_projects.through_pkg_config PROPERTIES LABELS install)
else()
    message(STATUS "pkg-config is missing: the test of the stack through pkg-config is left out")
endif()
