# What `cmake --install` puts where, in components: program (the program, its
# man page and documents) and debian (what only the Debian package needs, left
# out of a plain install); development, the stack's header and CMake package,
# is in library-install.cmake.
# Then CPack: the Debian package, the portable archive of a static build, or
# the ZIP of the Windows program.

find_program(GZIP_PROGRAM gzip REQUIRED)
# gzip_at_configure INPUT OUTPUT: -n keeps names and times out of the file, so
# that the same sources give the same package.
function(gzip_at_configure input output)
    execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -c INPUT_FILE ${input} OUTPUT_FILE ${output}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()
# Files read while configuring, so that changing one configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/debian/changelog ${PROJECT_SOURCE_DIR}/LICENSE)

if(WIN32)
    # Unpacked anywhere, the program stands beside what tells of it; Windows
    # has no man pages.
    install(TARGETS stack-array DESTINATION . COMPONENT program)
    install(FILES README.md LICENSE DESTINATION . COMPONENT program)
elseif(STACK_ARRAY_WEB_PAGE)
    # The site as it is served: the page and the program's module side by side.
    install(TARGETS stack-array DESTINATION . COMPONENT program)
    install(FILES ${STACK_ARRAY_PAGE_FILES} LICENSE DESTINATION . COMPONENT program)
else()
    configure_file(src/stack-array.1.in stack-array.1 @ONLY)
    gzip_at_configure(${PROJECT_BINARY_DIR}/stack-array.1 ${PROJECT_BINARY_DIR}/stack-array.1.gz)
    install(TARGETS stack-array COMPONENT program)
    install(FILES ${PROJECT_BINARY_DIR}/stack-array.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
endif()

# install_components_in_package COMPONENT...: what a package holds, from this build.
function(install_components_in_package)
    set(projects "")
    foreach(component ${ARGN})
        list(APPEND projects ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ${component} /)
    endforeach()
    set(CPACK_INSTALL_CMAKE_PROJECTS "${projects}" PARENT_SCOPE)
endfunction()

string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" platform)
set(portable_archive_name ${PROJECT_NAME}-${PROJECT_VERSION}-${platform})
if(WIN32)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${portable_archive_name})
    install_components_in_package(program)
elseif(STACK_ARRAY_WEB_PAGE)
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${PROJECT_NAME}-${PROJECT_VERSION}-web)
    install_components_in_package(program)
elseif(STACK_ARRAY_FULLY_STATIC)
    # For users outside Debian: the program with its page and documents.
    set(CPACK_GENERATOR TGZ)
    set(CPACK_PACKAGE_FILE_NAME ${portable_archive_name})
    install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
    install_components_in_package(program)
else()
    include(src/debian/package.cmake)
    install_components_in_package(program debian)
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build/")
include(CPack)
