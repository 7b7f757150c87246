# The folders of the headless layers that the engine's benchmark needs, named once for the
# product's build and for the engine's cross build (bench/cross), so that both compile the same
# sources. Each folder's headers are found by name, its .cpp files make the layer.
get_filename_component(ORK_SOURCE_ROOT ${CMAKE_CURRENT_LIST_DIR} DIRECTORY)

# The names of the parameter places: headers only, below both the engine and the layout tables.
set(ORK_PARAMETERS_FOLDERS ${ORK_SOURCE_ROOT}/Source/parameters)
set(ORK_TEXT_FOLDERS ${ORK_SOURCE_ROOT}/Source/text)
set(ORK_SOUNDFONT_MODEL_FOLDERS ${ORK_SOURCE_ROOT}/Source/soundfont)
# ork_subfolders(<variable> <folder>): the folders right below a layer's folder. A layer made of
# rooms takes every one of them, so a new room needs no change here.
function(ork_subfolders variable folder)
    file(GLOB entries LIST_DIRECTORIES true CONFIGURE_DEPENDS ${folder}/*)
    set(folders)
    foreach(entry IN LISTS entries)
        if(IS_DIRECTORY ${entry})
            list(APPEND folders ${entry})
        endif()
    endforeach()
    list(SORT folders)
    set(${variable} ${folders} PARENT_SCOPE)
endfunction()

# The engine's rooms: the host, the voice, the effects, the programs and their math.
ork_subfolders(ORK_ENGINE_FOLDERS ${ORK_SOURCE_ROOT}/Source/engine)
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
