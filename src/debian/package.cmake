# The Debian package of a download, made by CPack: its fields, and the
# copyright file and changelog that Debian's policy asks of every package,
# which are the source package's in debian/.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_CONTACT "The stack-array developers <stack-array@example.org>")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "stack-array reads a capacity and ten integers from standard input and pushes
each onto a bounded stack; whenever a value meets a full stack, the stack is
written to standard output, bottom first, and emptied.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(debian_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})

gzip_at_configure(${PROJECT_SOURCE_DIR}/debian/changelog ${PROJECT_BINARY_DIR}/changelog.gz)

# The machine-readable copyright file is the source package's.
set(copyright ${PROJECT_SOURCE_DIR}/debian/copyright)
include(${CMAKE_CURRENT_LIST_DIR}/check-copyright.cmake)

install(FILES ${copyright} ${PROJECT_BINARY_DIR}/changelog.gz DESTINATION ${debian_doc_dir}
    COMPONENT program)
if(STACK_ARRAY_HARDEN)
    install(FILES ${PROJECT_SOURCE_DIR}/debian/stack-array.lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides RENAME ${PROJECT_NAME}
        COMPONENT debian EXCLUDE_FROM_ALL)
endif()
