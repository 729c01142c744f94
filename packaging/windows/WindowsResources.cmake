# The Windows files' metadata: the VST3 module and the standalone program each get one version
# resource and the application manifest (the invoker's execution level, version 6 of the common
# controls), and the module keeps to its three exports under the internal name VELMOR.dll.
set(velmor_windows_source "${CMAKE_CURRENT_LIST_DIR}")
set(velmor_windows_build "${CMAKE_BINARY_DIR}/packaging/windows")

get_target_property(velmor_company_name VELMOR JUCE_COMPANY_NAME)
get_target_property(velmor_product_name VELMOR JUCE_PRODUCT_NAME)
set(velmor_manifest "${velmor_windows_source}/VELMOR.manifest")
string(REPLACE "." "," velmor_version_commas "${PROJECT_VERSION}")

# Windows reads a program's manifest from resource 1 when it starts the program, and a DLL's
# from resource 2 when the DLL is loaded.
set(velmor_file_type VFT_DLL)
set(velmor_manifest_id 2)
configure_file("${velmor_windows_source}/VELMOR.rc.in" "${velmor_windows_build}/VELMOR_VST3.rc" @ONLY)
set(velmor_file_type VFT_APP)
set(velmor_manifest_id 1)
configure_file("${velmor_windows_source}/VELMOR.rc.in" "${velmor_windows_build}/VELMOR_Standalone.rc" @ONLY)

target_sources(VELMOR_VST3 PRIVATE "${velmor_windows_source}/VELMOR.def")

# The framework gives the program (JUCE 7) or both files (JUCE 8) a version resource of its own
# making, without the manifest, as a source (resources.rc) or as a library of it (VELMOR_rc_lib):
# ours takes its place.
foreach(target VELMOR_VST3 VELMOR_Standalone)
    get_target_property(velmor_sources ${target} SOURCES)
    if(velmor_sources)
        list(FILTER velmor_sources EXCLUDE REGEX "resources\\.rc$")
        set_target_properties(${target} PROPERTIES SOURCES "${velmor_sources}")
    endif()
    get_target_property(velmor_libraries ${target} LINK_LIBRARIES)
    if(velmor_libraries)
        list(REMOVE_ITEM velmor_libraries VELMOR_rc_lib)
        set_target_properties(${target} PROPERTIES LINK_LIBRARIES "${velmor_libraries}")
    endif()
    target_sources(${target} PRIVATE "${velmor_windows_build}/${target}.rc")
    set_property(SOURCE "${velmor_windows_build}/${target}.rc" APPEND PROPERTY OBJECT_DEPENDS "${velmor_manifest}")
endforeach()
