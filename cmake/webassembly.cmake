# The program as WebAssembly: by default for Node.js, reading and writing the
# process's real descriptors and exiting with its status, as the program
# does on any other machine; with STACK_ARRAY_WEB_PAGE, as the module of the
# page in web/, which starts a fresh instance for every run.
option(STACK_ARRAY_WEB_PAGE "Build the program as the module of the web page (Emscripten only)" OFF)
set(STACK_ARRAY_NODE_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
if(NOT STACK_ARRAY_WEB_PAGE)
    target_link_options(stack-array PRIVATE ${STACK_ARRAY_NODE_LINK_OPTIONS})
    return()
endif()
