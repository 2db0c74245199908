# Cross-compiling for 64-bit Windows with Debian's mingw-w64 (POSIX threads);
# the tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR wine)

# The libraries scripts/windows builds for Windows beside Qt (libjpeg,
# xxhash), found through their pkg-config files and CMake's own modules.
if(TINDALOR_WINDOWS_LIBS)
    list(APPEND CMAKE_FIND_ROOT_PATH ${TINDALOR_WINDOWS_LIBS})
    set(ENV{PKG_CONFIG_LIBDIR} ${TINDALOR_WINDOWS_LIBS}/lib/pkgconfig)
    set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
endif()
