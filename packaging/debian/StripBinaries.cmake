# Run by CPack on the staged package: strips every ELF file the way Debian's own packages are
# stripped (dh_strip), the plug-in modules too, which the install copies as bundle folders and
# CPack's own stripping does not reach.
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
    endif()

    execute_process(COMMAND "${CPACK_STRIP_PROGRAM}" ${options} "${staged}" RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot strip ${staged}")
    endif()
endforeach()
