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

# The page: the program's module, with the bindings that walk a run a value
# at a time beside main, which the page calls itself, once per instance. The
# page's files are copied beside it, so that the build folder is the site.
target_sources(stack-array PRIVATE src/page_bindings.cpp)
target_link_options(stack-array PRIVATE --bind -sMODULARIZE=1 -sEXPORT_ES6=1 -sEXPORT_NAME=createStackArray
    -sENVIRONMENT=web -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=FS,callMain)
set(STACK_ARRAY_PAGE_FILES web/index.html web/style.css web/app.js)
foreach(page_file ${STACK_ARRAY_PAGE_FILES})
    configure_file(${page_file} ${PROJECT_BINARY_DIR} COPYONLY)
endforeach()
