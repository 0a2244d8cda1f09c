# What `cmake --install` puts where, in components: program (the program, its
# man page and documents), and archive (what only an archive needs, left out
# of a plain install); development, the stack's header and CMake package, is
# in library-install.cmake. Then CPack: the portable archive of a static
# build, or the ZIP of the Windows program or of the web page. The Debian
# packages are the source package's, in debian/.

find_program(GZIP_PROGRAM gzip REQUIRED)
# gzip_at_configure INPUT OUTPUT: -n keeps names and times out of the file, so
# that the same sources give the same package.
function(gzip_at_configure input output)
    execute_process(COMMAND ${GZIP_PROGRAM} -9 -n -c INPUT_FILE ${input} OUTPUT_FILE ${output}
        COMMAND_ERROR_IS_FATAL ANY)
endfunction()
# Files read while configuring, so that changing one configures again.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_SOURCE_DIR}/debian/control ${PROJECT_SOURCE_DIR}/debian/copyright
    ${PROJECT_SOURCE_DIR}/LICENSE)

# install_components_in_package COMPONENT...: what a package holds, from this build.
function(install_components_in_package)
    set(projects "")
    foreach(component ${ARGN})
        list(APPEND projects ${PROJECT_BINARY_DIR} ${PROJECT_NAME} ${component} /)
    endforeach()
    set(CPACK_INSTALL_CMAKE_PROJECTS "${projects}" PARENT_SCOPE)
endfunction()
# install_archive_readme KIND [NEWLINE_STYLE STYLE]: the archive's own README,
# made from packaging/archives/KIND.README.txt.in, at the archive's top; it tells of
# the archive, so a plain install leaves it out.
function(install_archive_readme kind)
    configure_file(packaging/archives/${kind}.README.txt.in README.txt @ONLY ${ARGN})
    install(FILES ${PROJECT_BINARY_DIR}/README.txt DESTINATION . COMPONENT archive EXCLUDE_FROM_ALL)
endfunction()

string(TOLOWER "${CMAKE_SYSTEM_NAME}-${CMAKE_SYSTEM_PROCESSOR}" platform)
set(portable_archive_name ${PROJECT_NAME}-${PROJECT_VERSION}-${platform})
set(web_archive_name ${PROJECT_NAME}-${PROJECT_VERSION}-web)
if(WIN32)
    # Unpacked anywhere, the program stands beside what tells of it, in text
    # files as Windows writes them; Windows has no man pages.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${portable_archive_name})
    install(TARGETS stack-array DESTINATION . COMPONENT program)
    configure_file(LICENSE LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
    install(FILES ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION . COMPONENT program)
    install_archive_readme(windows NEWLINE_STYLE CRLF)
    install_components_in_package(program archive)
elseif(STACK_ARRAY_WEB_PAGE)
    # The site as it is served: the page and the program's module side by side.
    set(CPACK_GENERATOR ZIP)
    set(CPACK_PACKAGE_FILE_NAME ${web_archive_name})
    install(TARGETS stack-array DESTINATION . COMPONENT program)
    install(FILES ${STACK_ARRAY_SITE_DIR}/stack-array.wasm ${STACK_ARRAY_PAGE_FILES} LICENSE DESTINATION .
        COMPONENT program)
    install_archive_readme(web)
    install_components_in_package(program archive)
else()
    configure_file(src/stack-array.1.in stack-array.1 @ONLY)
    gzip_at_configure(${PROJECT_BINARY_DIR}/stack-array.1 ${PROJECT_BINARY_DIR}/stack-array.1.gz)
    install(TARGETS stack-array COMPONENT program)
    install(FILES ${PROJECT_BINARY_DIR}/stack-array.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT program)
    if(STACK_ARRAY_FULLY_STATIC)
        # For users outside Debian: the program with its man page and licence.
        set(CPACK_GENERATOR TGZ)
        set(CPACK_PACKAGE_FILE_NAME ${portable_archive_name})
        install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT program)
        install_archive_readme(linux)
        install_components_in_package(program archive)
    else()
        # The copyright file and changelog that Debian's policy asks of a
        # package, for an install by hand; the copyright file gives LICENSE.
        set(copyright ${PROJECT_SOURCE_DIR}/debian/copyright)
        include(cmake/check-copyright.cmake)
        gzip_at_configure(${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)
        install(FILES ${copyright} ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR}
            COMPONENT program)
    endif()
endif()
# A WebAssembly module in JavaScript is nothing that strip reads.
if(NOT EMSCRIPTEN)
    set(CPACK_STRIP_FILES ON)
endif()
# Folders that an install makes, as the files that it puts in them, whatever the umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
if(CPACK_GENERATOR)
    include(${CMAKE_CURRENT_LIST_DIR}/release.cmake)
    include(CPack)
endif()
