# WebAssembly, built by Debian's Emscripten and run under Node.js 18 or later,
# or in a browser. Emscripten's own platform file does the rest.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# em++ runs scripts under Node.js that need Debian's acorn, which Node.js finds
# only through NODE_PATH. The folder is kept in the build's cache, from the
# environment that first configured it or Debian's own, and given to the
# configure's own compiles and to every compile and link of the build, so that
# the build tree works with nothing more in the environment.
set(STACK_ARRAY_NODE_PATH "$ENV{NODE_PATH}" CACHE PATH "Where Node.js finds the modules that em++ needs")
if(NOT STACK_ARRAY_NODE_PATH)
    set_property(CACHE STACK_ARRAY_NODE_PATH PROPERTY VALUE /usr/share/nodejs)
endif()
set(ENV{NODE_PATH} ${STACK_ARRAY_NODE_PATH})
set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env NODE_PATH=${STACK_ARRAY_NODE_PATH})
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_CXX_COMPILER_LAUNCHER})
# Without exceptions, a failed allocation aborts or, worse, hands back no
# memory and no error; SIMD keeps the reader's block scans vector code.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128")
# The module is embedded in its loader, which Node.js's fetch cannot take a
# file path to load it from; the memory grows, up to what 32-bit addresses
# reach, only as far as the capacity asks.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB")
