# What a Windows build needs besides the framework: the libraries in place of the codecs that
# Debian's framework package leaves out, linked statically, xsimd's headers without the build
# machine's, and the compiler options the Windows objects need.

# The Linux build that makes what a Windows build cannot run itself, and that the Windows files
# are compared with.
set(VELMOR_LINUX_BUILD_DIR "${PROJECT_SOURCE_DIR}/build" CACHE PATH
    "The Linux build whose factory preset table the Windows build uses and whose plug-in it is compared with")

# The factory presets' table is made by velmor-presets, a Linux program run at build time; its
# state bytes are the same on both systems, so the Windows programs build the Linux build's table.
set(velmor_factory_preset_table "${VELMOR_LINUX_BUILD_DIR}/tools/presets/FactoryPresetTable.cpp")
if(NOT EXISTS "${velmor_factory_preset_table}")
    message(FATAL_ERROR "${velmor_factory_preset_table} is missing: build the target "
        "velmor_factory_presets in the Linux build ${VELMOR_LINUX_BUILD_DIR} first (scripts/build-windows.sh does)")
endif()
add_library(velmor_factory_presets STATIC "${velmor_factory_preset_table}")
target_include_directories(velmor_factory_presets PUBLIC "${PROJECT_SOURCE_DIR}/tools/presets")

# Static archives only: an import library would make the programs need a DLL beside them.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# Neither the plug-in nor the standalone program reads FLAC or Ogg files.
add_library(velmor_codecs INTERFACE)
target_compile_definitions(velmor_codecs INTERFACE JUCE_USE_FLAC=0 JUCE_USE_OGGVORBIS=0)

# A JUCE source tree brings zlib, libpng and libjpeg with it. Debian's framework leaves them out:
# zlib comes from Debian's MinGW package, libpng and libjpeg from the private prefix that
# scripts/build-windows.sh builds from Debian's source packages.
if(NOT VELMOR_JUCE_SOURCE_DIR)
    find_package(ZLIB REQUIRED)
    find_package(PNG REQUIRED)
    find_package(JPEG REQUIRED)
    target_link_libraries(velmor_codecs INTERFACE PNG::PNG JPEG::JPEG ZLIB::ZLIB)
    target_include_directories(velmor_codecs SYSTEM BEFORE INTERFACE "${PROJECT_SOURCE_DIR}/packaging/windows/jpeglib")
endif()

# xsimd's package names /usr/include as its include folder, which would put the build machine's
# C library headers before MinGW's: the compiler gets a folder that holds only xsimd instead. The
# package's target exists from here on, so a later find_package keeps this folder.
find_package(xsimd 8 CONFIG REQUIRED)
set(velmor_xsimd_include "${CMAKE_BINARY_DIR}/xsimd-include")
file(MAKE_DIRECTORY "${velmor_xsimd_include}")
if(NOT EXISTS "${velmor_xsimd_include}/xsimd")
    file(CREATE_LINK "${xsimd_INCLUDE_DIRS}/xsimd" "${velmor_xsimd_include}/xsimd" SYMBOLIC)
endif()
set(xsimd_INCLUDE_DIRS "${velmor_xsimd_include}")
# A system folder, as /usr/include is on Linux: the compiler keeps its warnings about xsimd's
# code to itself (given as both, a folder counts as a system one).
include_directories(SYSTEM "${velmor_xsimd_include}")
set_target_properties(xsimd PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${velmor_xsimd_include}")

# GCC keeps a Windows stack at the ABI's 16-byte alignment, while AVX registers spilled there are
# stored and loaded with instructions that need 32 or 64 bytes: the assembler writes every
# vector move as an unaligned one, which runs as fast on aligned data.
add_compile_options(-Wa,-muse-unaligned-vector-move)
