# Checks that the package holds exactly the files a user gets, each with the right mode:
# the VST3 and LV2 bundles, the factory presets the build makes, the programs, the
# desktop entry and its icons, the manual pages, the copyright and the changelog.
# cmake -DPACKAGE_FILE=<deb> -DVST3_BUNDLE=<built bundle> -DLV2_BUNDLE=<built bundle>
#       -DINSTALLED=<scratch prefix> [-DPRESET_DIR=<made presets> -DSTATE_PRESETS=<their destination>]
#       -DICON_SIZES=<sizes,...> -DMANUAL_TOOLS=<tools,...> -P <this file>
cmake_minimum_required(VERSION 3.22)

string(REPLACE "," ";" ICON_SIZES "${ICON_SIZES}")
string(REPLACE "," ";" MANUAL_TOOLS "${MANUAL_TOOLS}")
set(expected "")

foreach(program VELMOR ${MANUAL_TOOLS})
    list(APPEND expected "-rwxr-xr-x usr/bin/${program}")
endforeach()

# The bundles' contents are the build's to choose: the package carries a bundle as the install
# rules lay it out, which must include every file of the bundle as built.
function(expect_bundle built_bundle destination)
    get_filename_component(bundle_name "${built_bundle}" NAME)
    set(installed_bundle "${INSTALLED}/${destination}/${bundle_name}")
    file(GLOB_RECURSE built_files LIST_DIRECTORIES false RELATIVE "${built_bundle}" "${built_bundle}/*")
    file(GLOB_RECURSE installed_files LIST_DIRECTORIES false RELATIVE "${installed_bundle}" "${installed_bundle}/*")
    if(NOT built_files)
        message(FATAL_ERROR "the built bundle ${built_bundle} is empty")
    endif()

    set(bundle_expected "")
    foreach(relative IN LISTS built_files)
        if(NOT relative IN_LIST installed_files)
            message(FATAL_ERROR "the install leaves ${relative} out of ${bundle_name}")
        endif()
    endforeach()
    foreach(relative IN LISTS installed_files)
        # Shared objects too: the dynamic loader needs no executable bit.
        list(APPEND bundle_expected "-rw-r--r-- usr/${destination}/${bundle_name}/${relative}")
    endforeach()
    set(expected ${expected} ${bundle_expected} PARENT_SCOPE)
endfunction()

expect_bundle("${VST3_BUNDLE}" lib/vst3)
expect_bundle("${LV2_BUNDLE}" lib/lv2)

# The factory presets are the build's to name: the package carries every VST3 preset file the
# build makes, in the folder VST3 hosts look in, and every saved-state preset where the build
# installs them. A build without presets gives neither.
function(expect_presets made_folder extension destination)
    file(GLOB made_files LIST_DIRECTORIES false RELATIVE "${made_folder}" "${made_folder}/*")
    # Without the generator's record of the files it wrote.
    list(FILTER made_files EXCLUDE REGEX "^\\.")
    if(NOT made_files)
        message(FATAL_ERROR "the build made no presets in ${made_folder}")
    endif()
    set(others ${made_files})
    list(FILTER others EXCLUDE REGEX "\\.${extension}$")
    if(others)
        message(FATAL_ERROR "not .${extension} files among the presets in ${made_folder}: ${others}")
    endif()

    set(preset_expected "")
    foreach(name IN LISTS made_files)
        list(APPEND preset_expected "-rw-r--r-- usr/${destination}/${name}")
    endforeach()
    set(expected ${expected} ${preset_expected} PARENT_SCOPE)
endfunction()

if(PRESET_DIR)
    expect_presets("${PRESET_DIR}/vst3" vstpreset share/vst3/presets/VELMOR/VELMOR)
    expect_presets("${PRESET_DIR}/state" state "${STATE_PRESETS}")
endif()

list(APPEND expected "-rw-r--r-- usr/share/applications/velmor.desktop")
foreach(size IN LISTS ICON_SIZES)
    list(APPEND expected "-rw-r--r-- usr/share/icons/hicolor/${size}x${size}/apps/velmor.png")
endforeach()
foreach(page VELMOR ${MANUAL_TOOLS})
    list(APPEND expected "-rw-r--r-- usr/share/man/man1/${page}.1.gz")
endforeach()
list(APPEND expected
    "-rw-r--r-- usr/share/doc/velmor/copyright"
    "-rw-r--r-- usr/share/doc/velmor/changelog.gz")

execute_process(COMMAND dpkg-deb -c "${PACKAGE_FILE}" RESULT_VARIABLE result OUTPUT_VARIABLE listing)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb -c failed (${result})")
endif()

# Lines such as "-rwxr-xr-x root/root 6265360 2026-12-21 02:04 ./usr/bin/VELMOR".
set(found "")
set(folders "")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line STREQUAL "")
        continue()
    endif()
    if(NOT line MATCHES "^([-dl][-rwxsStT]+) +([^ ]+) +[0-9]+ +[0-9-]+ +[0-9:]+ +\\./(.*)$")
        message(FATAL_ERROR "unreadable line of dpkg-deb -c: ${line}")
    endif()
    set(mode "${CMAKE_MATCH_1}")
    set(owner "${CMAKE_MATCH_2}")
    string(REGEX REPLACE "/$" "" path "${CMAKE_MATCH_3}")
    if(NOT owner STREQUAL "root/root")
        message(FATAL_ERROR "${path} belongs to ${owner}, not root/root")
    endif()
    if(mode MATCHES "^d")
        if(NOT mode STREQUAL "drwxr-xr-x")
            message(FATAL_ERROR "folder ${path} has mode ${mode}")
        endif()
        list(APPEND folders "${path}")
    else()
        list(APPEND found "${mode} ${path}")
    endif()
endforeach()

list(SORT expected)
list(SORT found)
if(NOT found STREQUAL expected)
    set(missing ${expected})
    list(REMOVE_ITEM missing ${found})
    set(unexpected ${found})
    list(REMOVE_ITEM unexpected ${expected})
    string(REPLACE ";" "\n  " missing "${missing}")
    string(REPLACE ";" "\n  " unexpected "${unexpected}")
    message(FATAL_ERROR "package files differ from the expected ones\nmissing or with another mode:\n  ${missing}\n"
        "unexpected or with another mode:\n  ${unexpected}")
endif()

# Every folder leads to a file: the package leaves no empty folders behind.
foreach(folder IN LISTS folders)
    if(folder STREQUAL "")
        continue()
    endif()
    string(FIND "${found}" " ${folder}/" position)
    if(position EQUAL -1)
        message(FATAL_ERROR "empty folder in the package: ${folder}")
    endif()
endforeach()
