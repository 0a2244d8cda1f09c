# WebAssembly, built by Debian's Emscripten and run under Node.js 18 or later,
# or in a browser. Emscripten's own platform file does the rest; its
# compiler needs NODE_PATH=/usr/share/nodejs to find Debian's acorn.
set(EMSCRIPTEN_SYSTEM_PROCESSOR wasm32)
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
# Without exceptions, a failed allocation aborts or, worse, hands back no
# memory and no error; SIMD keeps the reader's block scans vector code.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -msimd128")
# The module is embedded in its loader, which Node.js's fetch cannot take a
# file path to load it from; the memory grows, up to what 32-bit addresses
# reach, only as far as the capacity asks.
set(CMAKE_EXE_LINKER_FLAGS_INIT
    "-fexceptions -sSINGLE_FILE=1 -sALLOW_MEMORY_GROWTH=1 -sMAXIMUM_MEMORY=2GB")
