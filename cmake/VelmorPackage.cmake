# The Debian package. `cpack -G DEB` in the build folder makes velmor_<version>_<arch>.deb from
# the install rules: the plug-in bundles, the presets, the programs, and what a desktop and a
# Debian system expect of them (menu entry and icon, manual pages, copyright and changelog).
set(velmor_debian_source "${CMAKE_CURRENT_SOURCE_DIR}/packaging/debian")
set(velmor_debian_build "${CMAKE_BINARY_DIR}/packaging")

# The icon theme sizes the program's icon is drawn at, and the tools that get manual pages from
# their --help. The package test reads both lists.
set(VELMOR_ICON_SIZES 16 22 24 32 48 64 128 256)
set(VELMOR_MANUAL_TOOLS velmor-render velmor-bench velmor-snapshot)

# The changelog is the one file besides the project that names the version: its newest entry must
# be this version, as Debian tools read it from there.
file(STRINGS "${velmor_debian_source}/changelog" velmor_changelog_head LIMIT_COUNT 1)
if(NOT velmor_changelog_head MATCHES "^velmor \\(${PROJECT_VERSION}\\) ")
    message(FATAL_ERROR "packaging/debian/changelog starts with \"${velmor_changelog_head}\"; "
        "its newest entry must be for version ${PROJECT_VERSION}")
endif()

find_program(HELP2MAN_PROGRAM help2man REQUIRED)
find_program(GZIP_PROGRAM gzip REQUIRED)

set(velmor_icon_files "")
foreach(size IN LISTS VELMOR_ICON_SIZES)
    list(APPEND velmor_icon_files "${velmor_debian_build}/icons/${size}x${size}/apps/velmor.png")
endforeach()
add_custom_command(OUTPUT ${velmor_icon_files}
    COMMAND velmor-icon "${velmor_debian_build}/icons" ${VELMOR_ICON_SIZES}
    DEPENDS velmor-icon
    COMMENT "Drawing the program's icon from the editor"
    VERBATIM)

set(velmor_tool_summary_velmor-render "render audio files through the VELMOR saturation effect")
set(velmor_tool_summary_velmor-bench "measure the real-time factor of VST3 and LV2 plug-ins")
set(velmor_tool_summary_velmor-snapshot "render the VELMOR editor offscreen to PNG")

# The manual pages are written from each tool's --help at build time, so they always say what the
# built tool does; help-for-manual.sh puts the usage lines in the form help2man reads. gzip -n
# leaves out the name and time stamp, so equal pages give equal files.
set(velmor_manual_files "")
foreach(tool IN LISTS VELMOR_MANUAL_TOOLS)
    set(page "${velmor_debian_build}/man/${tool}.1")
    add_custom_command(OUTPUT "${page}.gz"
        COMMAND "${HELP2MAN_PROGRAM}" --no-info --section=1
            "--version-string=${tool} ${PROJECT_VERSION}"
            "--name=${velmor_tool_summary_${tool}}"
            "--output=${page}"
            "sh '${velmor_debian_source}/help-for-manual.sh' '$<TARGET_FILE:${tool}>'"
        COMMAND "${GZIP_PROGRAM}" -9nf "${page}"
        DEPENDS ${tool} "${velmor_debian_source}/help-for-manual.sh"
        COMMENT "Writing the manual page of ${tool} from its --help"
        VERBATIM)
    list(APPEND velmor_manual_files "${page}.gz")
endforeach()

set(velmor_program_page "${velmor_debian_build}/man/VELMOR.1")
set(velmor_changelog "${velmor_debian_build}/doc/changelog")
add_custom_command(OUTPUT "${velmor_program_page}.gz" "${velmor_changelog}.gz"
    COMMAND "${CMAKE_COMMAND}" -E copy "${velmor_debian_source}/VELMOR.1" "${velmor_program_page}"
    COMMAND "${CMAKE_COMMAND}" -E copy "${velmor_debian_source}/changelog" "${velmor_changelog}"
    COMMAND "${GZIP_PROGRAM}" -9nf "${velmor_program_page}" "${velmor_changelog}"
    DEPENDS "${velmor_debian_source}/VELMOR.1" "${velmor_debian_source}/changelog"
    VERBATIM)

add_custom_target(velmor_package_files ALL
    DEPENDS ${velmor_icon_files} ${velmor_manual_files} "${velmor_program_page}.gz" "${velmor_changelog}.gz")

# A per-user install keeps to the plug-in folders and ~/.local/bin; the package is a system one.
if(NOT VELMOR_INSTALL_PER_USER)
    install(FILES "${velmor_debian_source}/velmor.desktop" DESTINATION share/applications COMPONENT standalone)
    foreach(size IN LISTS VELMOR_ICON_SIZES)
        install(FILES "${velmor_debian_build}/icons/${size}x${size}/apps/velmor.png"
            DESTINATION "share/icons/hicolor/${size}x${size}/apps"
            COMPONENT standalone)
    endforeach()
    install(FILES ${velmor_manual_files} "${velmor_program_page}.gz" DESTINATION share/man/man1 COMPONENT tools)
    install(FILES "${velmor_debian_source}/copyright" "${velmor_changelog}.gz"
        DESTINATION share/doc/velmor
        COMPONENT standalone)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velmor)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "VELMOR")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "stereo saturation and distortion effect (VST3, LV2, standalone)")
set(CPACK_PACKAGE_DESCRIPTION_FILE "${velmor_debian_source}/description")
set(VELMOR_PACKAGE_MAINTAINER "VELMOR maintainers <maintainers@velmor.example>" CACHE STRING
    "The Maintainer field of the Debian package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELMOR_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION sound)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
find_program(CPACK_STRIP_PROGRAM strip REQUIRED)
set(CPACK_PRE_BUILD_SCRIPTS "${velmor_debian_source}/FinishStagedFiles.cmake")
set(CPACK_ERROR_ON_ABSOLUTE_INSTALL_DESTINATION ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Depends: what the binaries link, from dpkg-shlibdeps, and the X libraries the framework opens
# at run time for every window. It opens the other X libraries, and JACK for the standalone
# program, only when they are there; it draws text with whatever fonts are installed.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libx11-6, libxext6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxcursor1, libxinerama1, libxrandr2, libxrender1, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "jackd")
set(CPACK_SOURCE_GENERATOR "")

include(CPack)
