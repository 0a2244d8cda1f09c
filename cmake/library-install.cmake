# The stack for other projects, as the development component:
# find_package(stack-array CONFIG) gives stack-array::stack-array, and
# #include <stack-array/stack_array.hpp> its header; pkg-config --cflags
# stack-array gives where that is. A header has no architecture, so neither
# has the package.

include(CMakePackageConfigHelpers)
set(package_dir ${CMAKE_INSTALL_DATADIR}/cmake/${PROJECT_NAME})
install(TARGETS stack-array-library EXPORT stack-array-targets COMPONENT development)
install(FILES include/stack-array/stack_array.hpp DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/stack-array
    COMPONENT development)
# Not DOCDIR, which a project that includes this one may have named after itself.
install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME} COMPONENT development)
install(EXPORT stack-array-targets NAMESPACE stack-array:: FILE ${PROJECT_NAME}-config.cmake
    DESTINATION ${package_dir} COMPONENT development)
write_basic_package_version_file(${PROJECT_NAME}-config-version.cmake
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/${PROJECT_NAME}-config-version.cmake DESTINATION ${package_dir}
    COMPONENT development)
configure_file(${CMAKE_CURRENT_LIST_DIR}/install-pkg-config.cmake.in install-pkg-config.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/install-pkg-config.cmake COMPONENT development)
