# The screens' folders in their order, lowest first: a source may include headers of its own
# folder, of folders at its own rank and of lower ones, never of a higher one or of the
# standalone program. Folders not named here (the processor's own files at the top of Source/,
# and the headless layers, which their own libraries fence off) are not ranked.
#
#   cmake -DORK_SOURCE_ROOT=<tree holding Source/ and Standalone/> -P GuiFolderOrder.cmake
#
# Prints every include that reaches up and fails if there is one.
set(ORK_GUI_RANKS
    "lookandfeel keyboard layout screenhost"
    "sections lists extin settings editing"
    "screens editview playview zel"
    "editor")

if(NOT ORK_SOURCE_ROOT)
    message(FATAL_ERROR "ORK_SOURCE_ROOT is not set")
endif()
set(source_dir ${ORK_SOURCE_ROOT}/Source)
set(standalone_dir ${ORK_SOURCE_ROOT}/Standalone)

set(rank 0)
set(ranked_folders)
foreach(group IN LISTS ORK_GUI_RANKS)
    string(REPLACE " " ";" folders "${group}")
    foreach(folder IN LISTS folders)
        set(rank_of_${folder} ${rank})
        list(APPEND ranked_folders ${folder})
    endforeach()
    math(EXPR rank "${rank} + 1")
endforeach()

set(violations 0)
foreach(folder IN LISTS ranked_folders)
    file(GLOB_RECURSE sources ${source_dir}/${folder}/*.h ${source_dir}/${folder}/*.cpp)
    foreach(source IN LISTS sources)
        get_filename_component(own_dir ${source} DIRECTORY)
        file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
        foreach(line IN LISTS lines)
            string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
            set(target_folder)
            set(from_standalone FALSE)
            if(header MATCHES "^([^/]+)/")
                set(target_folder ${CMAKE_MATCH_1})
            elseif(EXISTS ${own_dir}/${header})
                set(target_folder ${folder})
            elseif(EXISTS ${source_dir}/lookandfeel/${header})
                set(target_folder lookandfeel)
            elseif(NOT EXISTS ${source_dir}/${header} AND EXISTS ${standalone_dir}/${header})
                set(from_standalone TRUE)
            endif()

            file(RELATIVE_PATH shown ${ORK_SOURCE_ROOT} ${source})
            if(from_standalone)
                message("${shown} includes the standalone program's \"${header}\"")
                math(EXPR violations "${violations} + 1")
            elseif(target_folder AND DEFINED rank_of_${target_folder}
                   AND rank_of_${target_folder} GREATER rank_of_${folder})
                message("${shown} includes \"${header}\" from ${target_folder}/, above ${folder}/")
                math(EXPR violations "${violations} + 1")
            endif()
        endforeach()
    endforeach()
endforeach()

if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) reach up the screens' folders")
endif()
message("The screens' folders include downward only")
