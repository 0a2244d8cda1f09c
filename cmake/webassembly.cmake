# The program as WebAssembly: by default for Node.js, reading and writing the
# process's real descriptors and exiting with its status, as the program
# does on any other machine; with STACK_ARRAY_WEB_PAGE, as the module of the
# page in web/, which starts a fresh instance for every run.
set(STACK_ARRAY_NODE_LINK_OPTIONS -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
if(NOT STACK_ARRAY_WEB_PAGE)
    target_link_options(stack-array PRIVATE ${STACK_ARRAY_NODE_LINK_OPTIONS})
    return()
endif()

# The page: the program's module, which makes a record of each item of its
# run as it takes it, run once per instance in a worker of the page. Its code
# is a file of its own, stack-array.wasm, which the page compiles once and
# each worker instantiates. The page's files are copied beside it, into a
# folder that holds the site alone, site/, which is what is served.
set(STACK_ARRAY_SITE_DIR ${PROJECT_BINARY_DIR}/site)
set_target_properties(stack-array PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${STACK_ARRAY_SITE_DIR})
target_sources(stack-array PRIVATE web/page_steps.cpp web/page_class.cpp)
target_compile_definitions(stack-array PRIVATE STACK_ARRAY_PAGE_STEPS)
# The worker runs under the page's Content-Security-Policy, which refuses
# eval: the glue is made without it.
target_link_options(stack-array PRIVATE --bind -sSINGLE_FILE=0 -sMODULARIZE=1 -sEXPORT_NAME=createStackArray
    -sENVIRONMENT=web,worker -sINVOKE_RUN=0 -sEXPORTED_RUNTIME_METHODS=FS,callMain -sDYNAMIC_EXECUTION=0)
# The function that gives the stack each value, and the class whose member
# functions each call opens, are shown as they are in the source, copied at
# every build.
set(STACK_ARRAY_PAGE_FILES web/index.html web/style.css web/app.js web/steps.js web/drawing.js web/run_worker.js
    web/program.js web/by_hand.js web/source.js web/inside.js web/compare.js src/feed_value.hpp
    include/stack-array/stack_array.hpp)
foreach(page_file ${STACK_ARRAY_PAGE_FILES})
    get_filename_component(page_file_name ${page_file} NAME)
    configure_file(${page_file} ${STACK_ARRAY_SITE_DIR}/${page_file_name} COPYONLY)
endforeach()
