# Cross-builds for 64-bit Windows with Debian's MinGW-w64 compilers (the posix threads flavour,
# which has std::thread and std::mutex). scripts/build-windows.sh passes this file.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(velmor_mingw x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${velmor_mingw}-gcc-posix)
set(CMAKE_CXX_COMPILER ${velmor_mingw}-g++-posix)
set(CMAKE_RC_COMPILER ${velmor_mingw}-windres)

# The MinGW root and the private prefix with the image libraries (VELMOR_MINGW_PREFIX, from the
# build script) are searched for libraries and headers, never the build machine's own.
set(CMAKE_FIND_ROOT_PATH /usr/${velmor_mingw} ${VELMOR_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
# The framework and xsimd are architecture-free CMake packages installed for the build machine,
# under its multiarch library folder.
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)
execute_process(COMMAND dpkg-architecture -qDEB_BUILD_MULTIARCH
    OUTPUT_VARIABLE velmor_build_multiarch OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(velmor_build_multiarch)
    list(APPEND CMAKE_PREFIX_PATH "/usr/lib/${velmor_build_multiarch}/cmake")
endif()

# The compiler's own runtime goes inside every program and DLL, so that nothing needs to sit
# beside them.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
