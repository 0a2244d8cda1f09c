# What dpkg-buildflags gives under hardening=+all, on stack-array-build-options.

# A fortify level the user gives in CXXFLAGS is kept. Otherwise level 2 is
# set, after undefining any level the compiler sets by default, which would
# otherwise warn of a redefinition.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
    target_compile_options(stack-array-build-options INTERFACE -U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2)
endif()
target_compile_options(stack-array-build-options INTERFACE
    -fstack-protector-strong -Wformat -Werror=format-security)
# Both exist only on some targets, as in Debian's own flags.
include(CheckCXXCompilerFlag)
foreach(flag -fstack-clash-protection -fcf-protection)
    string(MAKE_C_IDENTIFIER "HAVE${flag}" have_flag)
    check_cxx_compiler_flag(${flag} ${have_flag})
    if(${have_flag})
        target_compile_options(stack-array-build-options INTERFACE ${flag})
    endif()
endforeach()
target_link_options(stack-array-build-options INTERFACE LINKER:-z,relro LINKER:-z,now)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(NOT STACK_ARRAY_FULLY_STATIC)
    include(CheckPIESupported)
    check_pie_supported()
endif()
