# Checks the installed desktop entry: desktop-file-validate accepts it without a remark, and the
# program and icon it names are installed, the icon at every size.
# cmake -DROOT=<unpacked package> -DICON_SIZES=<sizes,...> -P <this file>
string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
set(entry "${ROOT}/usr/share/applications/velmor.desktop")

execute_process(COMMAND desktop-file-validate "${entry}" RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT result EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "desktop-file-validate (${result}):\n${output}")
endif()

file(STRINGS "${entry}" exec REGEX "^Exec=")
file(STRINGS "${entry}" icon REGEX "^Icon=")
string(REGEX REPLACE "^Exec=([^ ]+).*" "\\1" program "${exec}")
string(REGEX REPLACE "^Icon=" "" icon "${icon}")

if(NOT IS_ABSOLUTE "${program}")
    set(program "${ROOT}/usr/bin/${program}")
endif()
execute_process(COMMAND test -x "${program}" RESULT_VARIABLE not_executable)
if(NOT not_executable EQUAL 0)
    message(FATAL_ERROR "the desktop entry starts ${program}, which is not an installed program")
endif()

foreach(size IN LISTS ICON_SIZES)
    set(icon_file "${ROOT}/usr/share/icons/hicolor/${size}x${size}/apps/${icon}.png")
    if(NOT EXISTS "${icon_file}")
        message(FATAL_ERROR "the desktop entry's icon is not installed at ${size}x${size}: ${icon_file}")
    endif()
    # A PNG's width and height are the two big-endian words at bytes 16 to 23.
    file(READ "${icon_file}" header OFFSET 16 LIMIT 8 HEX)
    math(EXPR expected_word "${size}" OUTPUT_FORMAT HEXADECIMAL)
    string(SUBSTRING "${expected_word}" 2 -1 expected_word)
    string(LENGTH "${expected_word}" word_length)
    math(EXPR padding "8 - ${word_length}")
    string(REPEAT "0" ${padding} zeros)
    set(expected_header "${zeros}${expected_word}${zeros}${expected_word}")
    if(NOT header STREQUAL expected_header)
        message(FATAL_ERROR "${icon_file} is not ${size}x${size} pixels (header ${header})")
    endif()
endforeach()
