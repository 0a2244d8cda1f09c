# VALGRIND_PROGRAM, where valgrind is installed, and VALGRIND_NEEDS_DWARF_4:
# valgrind before 3.20 cannot read DWARF 5, which clang 14 and later write
# by default.
find_program(VALGRIND_PROGRAM valgrind)
set(VALGRIND_NEEDS_DWARF_4 OFF)
if(VALGRIND_PROGRAM)
    execute_process(COMMAND ${VALGRIND_PROGRAM} --version OUTPUT_VARIABLE valgrind_version
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    string(REGEX REPLACE "^valgrind-" "" valgrind_version "${valgrind_version}")
    if(valgrind_version VERSION_LESS 3.20)
        set(VALGRIND_NEEDS_DWARF_4 ON)
    endif()
endif()
