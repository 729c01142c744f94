# Run by CPack on the staged package, doing what Debian's own packaging does to installed files:
# the install's own records of its presets go, and every ELF file is stripped (dh_strip), the
# plug-in modules too, which the install copies as
# bundle folders where CPack's own stripping does not reach; and shared objects lose the
# executable bit, which the dynamic loader does not need (dh_fixperms).
file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")

# The package manager keeps track of the files it installs: the records by which an install
# by hand knows its own presets have no place in the package.
foreach(staged IN LISTS staged_files)
    get_filename_component(name "${staged}" NAME)
    if(name STREQUAL ".velmor-installed")
        file(REMOVE "${staged}")
        list(REMOVE_ITEM staged_files "${staged}")
    endif()
endforeach()

foreach(staged IN LISTS staged_files)
    if(IS_SYMLINK "${staged}")
        continue()
    endif()

    file(READ "${staged}" magic LIMIT 4 HEX)
    if(NOT magic STREQUAL "7f454c46")
        continue()
    endif()

    set(options --remove-section=.comment --remove-section=.note)
    if(staged MATCHES "\\.so$")
        list(APPEND options --strip-unneeded)
        file(CHMOD "${staged}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    endif()

    execute_process(COMMAND "${CPACK_STRIP_PROGRAM}" ${options} "${staged}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot strip ${staged}")
    endif()
endforeach()
