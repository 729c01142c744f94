# Run by CPack on the staged package, doing what Debian's own packaging does to installed files:
# every ELF file is stripped (dh_strip), the plug-in modules too, which the install copies as
# bundle folders where CPack's own stripping does not reach; and shared objects lose the
# executable bit, which the dynamic loader does not need (dh_fixperms).
file(GLOB_RECURSE staged_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")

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
