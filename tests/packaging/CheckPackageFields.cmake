# Checks the package's control fields: name, version and architecture as the file name says,
# section, maintainer, a summary and a long description, and dependencies that include what the
# binaries link and the X libraries the framework opens for its windows.
# cmake -DPACKAGE_FILE=<deb> -DVERSION=<project version> -DARCHITECTURE=<dpkg arch> -P <this file>
function(field name out)
    execute_process(COMMAND dpkg-deb -f "${PACKAGE_FILE}" "${name}"
        RESULT_VARIABLE result OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0 OR value STREQUAL "")
        message(FATAL_ERROR "the package has no ${name} field")
    endif()
    set(${out} "${value}" PARENT_SCOPE)
endfunction()

function(expect_field name expected)
    field("${name}" value)
    if(NOT value STREQUAL expected)
        message(FATAL_ERROR "${name} is \"${value}\", expected \"${expected}\"")
    endif()
endfunction()

expect_field(Package velmor)
expect_field(Version "${VERSION}")
expect_field(Architecture "${ARCHITECTURE}")
expect_field(Section sound)

field(Maintainer maintainer)
if(NOT maintainer MATCHES "^[^<>]+ <[^@<> ]+@[^@<> ]+\\.[^@<> ]+>$")
    message(FATAL_ERROR "Maintainer is not a name and an address: ${maintainer}")
endif()

field(Description description)
string(REPLACE "\n" ";" description_lines "${description}")
list(LENGTH description_lines description_length)
list(GET description_lines 0 summary)
if(description_length LESS 3 OR summary MATCHES "^ " OR summary MATCHES "\\.$")
    message(FATAL_ERROR "Description needs a one-line summary and a long text:\n${description}")
endif()

# Package names with a version constraint come from dpkg-shlibdeps, the others are given.
field(Depends depends)
foreach(dependency "libc6 \\(>= " "libstdc\\+\\+6 \\(>= " "libasound2 \\(>= " "libfreetype6 \\(>= " "libx11-6" "libxext6")
    if(NOT depends MATCHES "(^|, )${dependency}")
        message(FATAL_ERROR "Depends lacks ${dependency}: ${depends}")
    endif()
endforeach()
