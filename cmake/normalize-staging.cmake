# Run by CPack once it has installed what it packs, before it packs it: the
# staged files get the modes and time that a reproducible package gives
# them, whatever the umask and the moment of the build. CPack makes some of
# the folders itself, such as an archive's top folder, heedless of
# CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS.

# run COMMAND...: runs the command on the staged files, failing on any error.
function(run)
    execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${CPACK_TEMPORARY_DIRECTORY} COMMAND_ERROR_IS_FATAL ANY)
endfunction()
run(chmod -R u=rwX,go=rX .)
run(find . -exec touch -h -d @$ENV{SOURCE_DATE_EPOCH} {} +)
