# Checks every test CTest knows in a build: each has a timeout, and each runs with the given
# DISPLAY setting, so that no test waits forever and none reaches a display it did not start.
# -DCTEST=<ctest> -DBUILD_DIR=<build folder> -DNO_DISPLAY=<the DISPLAY=set:... modification>

execute_process(
    COMMAND "${CTEST}" --show-only=json-v1 --test-dir "${BUILD_DIR}"
    RESULT_VARIABLE exit_code
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE errors)
if(NOT exit_code EQUAL 0)
    message(FATAL_ERROR "ctest could not list the tests (${exit_code}): ${errors}")
endif()

string(JSON tests GET "${listing}" tests)
string(JSON count LENGTH "${tests}")
if(count EQUAL 0)
    message(FATAL_ERROR "ctest lists no tests in ${BUILD_DIR}")
endif()

set(without_timeout "")
set(without_no_display "")
math(EXPR last "${count} - 1")
foreach(index RANGE ${last})
    # One test's entry at a time: each JSON query reads the whole text it is given.
    string(JSON test GET "${tests}" ${index})
    string(JSON name GET "${test}" name)
    set(timeout "")
    set(environment "")
    string(JSON properties ERROR_VARIABLE no_properties GET "${test}" properties)
    if(no_properties)
        set(properties "[]")
    endif()
    string(JSON property_count LENGTH "${properties}")
    if(property_count GREATER 0)
        math(EXPR last_property "${property_count} - 1")
        foreach(property RANGE ${last_property})
            string(JSON property_name GET "${properties}" ${property} name)
            if(property_name STREQUAL "TIMEOUT")
                string(JSON timeout GET "${properties}" ${property} value)
            elseif(property_name STREQUAL "ENVIRONMENT_MODIFICATION")
                string(JSON environment GET "${properties}" ${property} value)
            endif()
        endforeach()
    endif()
    if(NOT timeout GREATER 0)
        list(APPEND without_timeout "${name}")
    endif()
    # One setting is listed as a string, several as an array of strings.
    if(NOT "${environment}" STREQUAL "${NO_DISPLAY}" AND NOT environment MATCHES "\"${NO_DISPLAY}\"")
        list(APPEND without_no_display "${name}")
    endif()
endforeach()

set(problems "")
if(without_timeout)
    list(JOIN without_timeout "\n  " names)
    string(APPEND problems "tests without a TIMEOUT:\n  ${names}\n")
endif()
if(without_no_display)
    list(JOIN without_no_display "\n  " names)
    string(APPEND problems "tests without ${NO_DISPLAY} in their ENVIRONMENT_MODIFICATION:\n  ${names}\n")
endif()
if(problems)
    message(FATAL_ERROR "${problems}Register tests with velmor_add_test, velmor_discover_tests or velmor_test_properties (tests/CMakeLists.txt).")
endif()
message("all ${count} tests have a timeout and ${NO_DISPLAY}")
