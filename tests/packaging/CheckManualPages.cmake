# Checks that each installed tool's manual page is written from the installed tool's --help: it
# names the tool's version and every option the help lists.
# cmake -DROOT=<unpacked package> -DVERSION=<project version> -DMANUAL_TOOLS=<tools,...> -P <this file>
string(REPLACE "," ";" MANUAL_TOOLS "${MANUAL_TOOLS}")
foreach(tool IN LISTS MANUAL_TOOLS)
    execute_process(COMMAND "${ROOT}/usr/bin/${tool}" --help RESULT_VARIABLE result OUTPUT_VARIABLE help)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "${tool} --help failed (${result})")
    endif()

    execute_process(COMMAND gzip -dc "${ROOT}/usr/share/man/man1/${tool}.1.gz" RESULT_VARIABLE result OUTPUT_VARIABLE page)
    if(NOT result EQUAL 0)
        message(FATAL_ERROR "cannot read the manual page of ${tool}")
    endif()

    string(FIND "${page}" "${tool} ${VERSION}" version_position)
    if(version_position EQUAL -1)
        message(FATAL_ERROR "the manual page of ${tool} does not name version ${VERSION}")
    endif()

    string(REGEX MATCHALL "--[a-z][a-z0-9-]*" options "${help}")
    list(REMOVE_DUPLICATES options)
    if(NOT options)
        message(FATAL_ERROR "${tool} --help lists no options:\n${help}")
    endif()
    foreach(option IN LISTS options)
        # The page's troff source escapes each hyphen.
        string(REPLACE "-" "\\-" escaped "${option}")
        string(FIND "${page}" "${escaped}" position)
        if(position EQUAL -1)
            message(FATAL_ERROR "the manual page of ${tool} lacks ${option} from its --help")
        endif()
    endforeach()
endforeach()
