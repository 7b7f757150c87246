# The folders of the headless layers that the engine's benchmark needs, named once for the
# product's build and for the engine's cross build (bench/cross), so that both compile the same
# sources. Each folder's headers are found by name, its .cpp files make the layer.
get_filename_component(ORK_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

set(ORK_TEXT_FOLDERS ${ORK_SOURCE_ROOT}/Source/text)
set(ORK_SOUNDFONT_MODEL_FOLDERS ${ORK_SOURCE_ROOT}/Source/soundfont)
# The engine's rooms: every folder below Source/engine belongs to it, so a new one needs no
# change here.
file(GLOB ORK_ENGINE_ENTRIES LIST_DIRECTORIES true CONFIGURE_DEPENDS ${ORK_SOURCE_ROOT}/Source/engine/*)
set(ORK_ENGINE_FOLDERS)
foreach(entry IN LISTS ORK_ENGINE_ENTRIES)
    if(IS_DIRECTORY ${entry})
        list(APPEND ORK_ENGINE_FOLDERS ${entry})
    endif()
endforeach()
list(SORT ORK_ENGINE_FOLDERS)
# What the voice's sound check renders and measures, shared by its test, the tool that writes
# its features and the benchmark's list of output hashes.
set(ORK_SOUND_CHECK_FOLDERS ${ORK_SOURCE_ROOT}/soundcheck)

# ork_folder_sources(<variable> <folder>... [RECURSE])
# Every .cpp in the folders (below them too with RECURSE).
function(ork_folder_sources variable)
    cmake_parse_arguments(ARG "RECURSE" "" "" ${ARGN})
    set(patterns ${ARG_UNPARSED_ARGUMENTS})
    list(TRANSFORM patterns APPEND /*.cpp)
    if(ARG_RECURSE)
        file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${patterns})
    else()
        file(GLOB sources CONFIGURE_DEPENDS ${patterns})
    endif()
    set(${variable} ${sources} PARENT_SCOPE)
endfunction()
