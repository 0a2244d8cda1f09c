# Run by CPack after each generator, to mend what its writers take from the
# machine that packs. CPack's TGZ and ZIP archives keep the order in which
# the staged files were found and the user who packed them, a ZIP's times
# are local, and a tarball of CPack's has no entry for its top folder: so the
# archive is made again from the same staged folder, whose modes and times
# normalize-staging.cmake has set, with members sorted by name and owned by
# root, and gzip given no name or time. The same commit then gives the same
# bytes.

list(LENGTH CPACK_PACKAGE_FILES package_count)
if(NOT package_count EQUAL 1)
    message(FATAL_ERROR "reproducible-archive.cmake mends one package, not ${CPACK_PACKAGE_FILES}")
endif()
set(package ${CPACK_PACKAGE_FILES})
get_filename_component(top_folder ${CPACK_TEMPORARY_DIRECTORY} NAME)
get_filename_component(staging ${CPACK_TEMPORARY_DIRECTORY} DIRECTORY)

# run COMMAND...: runs the pipeline in the staging folder, failing on any error.
function(run)
    execute_process(${ARGN} WORKING_DIRECTORY ${staging} COMMAND_ERROR_IS_FATAL ANY)
endfunction()

if(NOT CPACK_INCLUDE_TOPLEVEL_DIRECTORY)
    message(FATAL_ERROR "reproducible-archive.cmake makes archives of one top folder")
endif()
file(REMOVE ${package})
if(CPACK_GENERATOR STREQUAL "TGZ")
    run(COMMAND tar --create --format=gnu --sort=name --owner=0 --group=0 --numeric-owner ${top_folder}
        COMMAND gzip -9 -n OUTPUT_FILE ${package})
else()
    # -X leaves out the owner and the extra times; a ZIP's own times are
    # local, hence UTC.
    run(COMMAND find ${top_folder}
        COMMAND env LC_ALL=C sort
        COMMAND env TZ=UTC zip -X -9 -q ${package} -@)
endif()
