# The map of what the build made: each layer library and each unit-test executable with the
# folders it takes its sources from and the libraries it links, written to library-map.md in the
# build folder at every configure, so that it is always the build's own.
#
#   ork_map_entry(<LAYERS|TESTS> <target> <folder>...)
#   ork_write_library_map()       (once, after every target is declared and linked)

function(ork_map_entry table target)
    set_property(GLOBAL APPEND PROPERTY ORK_MAP_${table} ${target})
    set_property(GLOBAL PROPERTY ORK_MAP_FOLDERS_${target} ${ARGN})
endfunction()

# What every target of ours links for its build settings rather than for its code.
set(ORK_MAP_SETTINGS_LINKS ork_warnings ork_test_main juce::juce_recommended_config_flags juce::juce_recommended_warning_flags)

function(_ork_map_rows table out_var)
    get_property(targets GLOBAL PROPERTY ORK_MAP_${table})
    set(rows)
    foreach(target IN LISTS targets)
        get_property(paths GLOBAL PROPERTY ORK_MAP_FOLDERS_${target})
        set(folders)
        foreach(path IN LISTS paths)
            file(RELATIVE_PATH path ${CMAKE_SOURCE_DIR} ${path})
            list(APPEND folders "`${path}/`")
        endforeach()
        get_target_property(links ${target} LINK_LIBRARIES)
        list(REMOVE_ITEM links ${ORK_MAP_SETTINGS_LINKS})
        # Generator expressions, and what the framework's plug-in target adds to its own.
        list(FILTER links EXCLUDE REGEX "^(\\$<|juce::)")
        list(TRANSFORM links REPLACE "^(.+)$" "`\\1`")
        list(JOIN folders ", " folders)
        list(JOIN links ", " links)
        list(APPEND rows "| `${target}` | ${folders} | ${links} |")
    endforeach()
    list(JOIN rows "\n" rows)
    set(${out_var} "${rows}" PARENT_SCOPE)
endfunction()

function(ork_write_library_map)
    _ork_map_rows(LAYERS layers)
    _ork_map_rows(TESTS tests)
    file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/library-map.md @ONLY CONTENT [[
# What this build made (written by CMake at configure time)

Libraries, from the bottom up (`ORK8810` takes the folders below `Source/` that no library
before it takes):

| library | folders | links |
| --- | --- | --- |
@layers@

Unit-test executables:

| executable | folders | links |
| --- | --- | --- |
@tests@
]])
endfunction()
