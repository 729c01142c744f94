# Mends the description files that the framework's generator writes into the LV2 bundle after
# linking, so that hosts read the plug-in right and lv2_validate accepts the bundle.
# Run with cmake -P; BUNDLE_DIR is the bundle folder, PLUGIN_URI the plug-in's URI.
# Every mend finds the generator's own text, so running it again changes nothing.
cmake_minimum_required(VERSION 3.22)

function(velmor_read_ttl name out_var)
    file(READ "${BUNDLE_DIR}/${name}" text)
    set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

function(velmor_write_ttl name text)
    file(WRITE "${BUNDLE_DIR}/${name}" "${text}")
endfunction()

# Scale points: the generator labels the values of a 0-to-1 control, while a host sends a
# parameter's real values (0 to 4 for the mode). Each point moves to minimum + index * step.
function(velmor_real_scale_points text out_var)
    set(result "")
    set(rest "${text}")

    while(rest MATCHES "\n\n")
        string(FIND "${rest}" "\n\n" end)
        math(EXPR end "${end} + 2")
        string(SUBSTRING "${rest}" 0 ${end} block)
        string(SUBSTRING "${rest}" ${end} -1 rest)

        if(block MATCHES "lv2:scalePoint" AND block MATCHES "lv2:minimum ([-0-9]+) ;" AND block MATCHES "lv2:maximum ([-0-9]+)")
            string(REGEX MATCH "lv2:minimum ([-0-9]+)" ignored "${block}")
            set(minimum ${CMAKE_MATCH_1})
            string(REGEX MATCH "lv2:maximum ([-0-9]+)" ignored "${block}")
            set(maximum ${CMAKE_MATCH_1})
            string(REGEX MATCH "lv2:scalePoint .*" points "${block}")
            string(REGEX MATCHALL "rdf:value [-0-9.e]+" values "${points}")
            list(LENGTH values count)
            math(EXPR last "${count} - 1")
            math(EXPR span "${maximum} - ${minimum}")
            math(EXPR remainder "${span} % ${last}")
            if(NOT remainder EQUAL 0)
                message(FATAL_ERROR "Scale points that do not fall on whole values in:\n${block}")
            endif()
            math(EXPR step "${span} / ${last}")

            string(FIND "${block}" "lv2:scalePoint" pointsStart)
            string(SUBSTRING "${block}" 0 ${pointsStart} head)
            set(index 0)
            foreach(value IN LISTS values)
                math(EXPR real "${minimum} + ${index} * ${step}")
                string(FIND "${points}" "${value}" at)
                string(LENGTH "${value}" length)
                math(EXPR after "${at} + ${length}")
                string(SUBSTRING "${points}" 0 ${at} before)
                string(SUBSTRING "${points}" ${after} -1 tail)
                string(APPEND head "${before}rdf:value ${real}")
                set(points "${tail}")
                math(EXPR index "${index} + 1")
            endforeach()
            set(block "${head}${points}")
        endif()

        string(APPEND result "${block}")
    endwhile()

    set(${out_var} "${result}${rest}" PARENT_SCOPE)
endfunction()

# dsp.ttl: the plug-in's class, its maintainer without empty addresses, real scale points, and
# no port properties on parameters (they belong to ports; the scale points keep the list).
velmor_read_ttl(dsp.ttl dsp)
velmor_real_scale_points("${dsp}" dsp)
string(REGEX REPLACE "\tlv2:portProperty lv2:enumeration [^;\n]*;\n" "" dsp "${dsp}")
string(REPLACE "<${PLUGIN_URI}>\n\tui:ui <${PLUGIN_URI}:UI> ;\n\ta lv2:Plugin ;"
               "<${PLUGIN_URI}>\n\tui:ui <${PLUGIN_URI}:UI> ;\n\ta lv2:Plugin , lv2:DistortionPlugin , doap:Project ;" dsp "${dsp}")
string(REPLACE "<${PLUGIN_URI}>\n\ta lv2:Plugin ;"
               "<${PLUGIN_URI}>\n\ta lv2:Plugin , lv2:DistortionPlugin , doap:Project ;" dsp "${dsp}")
string(REPLACE "\t\tfoaf:homepage <> ;\n" "" dsp "${dsp}")
string(REPLACE "\t\tfoaf:mbox <> ;\n" "" dsp "${dsp}")
# The plug-in's guard (source/hostguard) starts without the host's URI map, options and bounded
# block length, so it requires no feature at all.
string(REPLACE "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ;"
               "\tlv2:optionalFeature\n\t\tlv2:hardRTCapable ,\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;" dsp "${dsp}")
string(REPLACE "\tlv2:requiredFeature\n\t\turid:map ,\n\t\topts:options ,\n\t\tbufs:boundedBlockLength ;\n"
               "" dsp "${dsp}")
if(dsp MATCHES "lv2:requiredFeature")
    message(FATAL_ERROR "The framework's list of required features in dsp.ttl has changed")
endif()
velmor_write_ttl(dsp.ttl "${dsp}")

# ui.ttl: ui:noUserResize is a feature, not extension data; opts:interface is extension data,
# not a feature.
if(EXISTS "${BUNDLE_DIR}/ui.ttl")
    velmor_read_ttl(ui.ttl ui)
    string(REPLACE "\t\topts:interface ,\n\t\tui:noUserResize ,\n\t\tui:resize ;"
                   "\t\topts:interface ,\n\t\tui:resize ;" ui "${ui}")
    string(REPLACE "\t\topts:interface ,\n\t\topts:options ;" "\t\topts:options ;" ui "${ui}")
    velmor_write_ttl(ui.ttl "${ui}")
endif()

# manifest.ttl: the framework lists the processor's single, nameless program as a preset made of
# a property nothing defines; restoring it would change nothing. Other entries stay.
velmor_read_ttl(manifest.ttl manifest)
string(REGEX REPLACE
    "<${PLUGIN_URI}:preset1>\n\ta pset:Preset ;\n\tlv2:appliesTo <${PLUGIN_URI}> ;\n\trdfs:label \"\" ;\n\tstate:state \\[ <${PLUGIN_URI}:Program> \"0\"\\^\\^xsd:int ; \\] \\.\n\n?"
    "" manifest "${manifest}")
velmor_write_ttl(manifest.ttl "${manifest}")
