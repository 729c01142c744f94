# Run at install time for one folder of factory presets. The folders it installs into are
# shared: VST3 hosts save their users' own presets beside the factory ones. A file there is
# replaced or removed only when an earlier install put it there and it is unchanged since, as
# the folder's record (.velmor-installed, "<SHA-256>  <name>" a line) says; any other file of a
# preset's name is left as it is, and named.
# Set before it is included: VELMOR_PRESETS_FROM, the built folder; VELMOR_PRESETS_TO, the
# destination, absolute or under the install prefix.
if(IS_ABSOLUTE "${VELMOR_PRESETS_TO}")
    set(destination "${VELMOR_PRESETS_TO}")
else()
    set(destination "${CMAKE_INSTALL_PREFIX}/${VELMOR_PRESETS_TO}")
endif()
# file(INSTALL) adds DESTDIR itself; everything read and removed here is under it.
set(staged "$ENV{DESTDIR}${destination}")
set(record "${staged}/.velmor-installed")

set(recorded_names "")
set(recorded_hashes "")
if(EXISTS "${record}")
    file(STRINGS "${record}" lines)
    foreach(line IN LISTS lines)
        if(line MATCHES "^([0-9a-f]+)  (.+)$")
            list(APPEND recorded_hashes "${CMAKE_MATCH_1}")
            list(APPEND recorded_names "${CMAKE_MATCH_2}")
        endif()
    endforeach()
endif()

# Whether the installed file of this name is one an earlier install put there, unchanged.
function(velmor_is_own_unchanged name result)
    set(${result} FALSE PARENT_SCOPE)
    list(FIND recorded_names "${name}" index)
    if(index EQUAL -1 OR NOT EXISTS "${staged}/${name}")
        return()
    endif()
    list(GET recorded_hashes ${index} recorded)
    file(SHA256 "${staged}/${name}" current)
    if(current STREQUAL recorded)
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

file(GLOB presets LIST_DIRECTORIES false RELATIVE "${VELMOR_PRESETS_FROM}" "${VELMOR_PRESETS_FROM}/*")
list(FILTER presets EXCLUDE REGEX "^\\.")
set(installed "")

foreach(name IN LISTS presets)
    file(SHA256 "${VELMOR_PRESETS_FROM}/${name}" built)
    velmor_is_own_unchanged("${name}" own)

    if(EXISTS "${staged}/${name}" AND NOT own)
        file(SHA256 "${staged}/${name}" current)
        if(NOT current STREQUAL built)
            message(STATUS "Left as it is, not installed by VELMOR or changed since: ${staged}/${name}")
        endif()
        continue()
    endif()

    file(INSTALL DESTINATION "${destination}" TYPE FILE FILES "${VELMOR_PRESETS_FROM}/${name}")
    string(APPEND installed "${built}  ${name}\n")
endforeach()

# Presets an earlier install put there that this build no longer has.
foreach(name IN LISTS recorded_names)
    list(FIND presets "${name}" index)
    velmor_is_own_unchanged("${name}" own)
    if(index EQUAL -1 AND own)
        message(STATUS "Removing: ${staged}/${name}")
        file(REMOVE "${staged}/${name}")
    endif()
endforeach()

if(installed STREQUAL "")
    file(REMOVE "${record}")
else()
    file(WRITE "${record}" "${installed}")
endif()
