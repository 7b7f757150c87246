# The framework's modules, each compiled exactly once.
#
# The framework describes a module (juce::juce_core, juce::juce_gui_basics, ...) as an INTERFACE
# target that carries the module's source files, so every target that links a module compiles it
# again, and two static libraries that both link juce_core each hold a copy of it. Here every
# module is compiled once, into a library of its own named ork_<module> (ork_juce_core,
# ork_juce_gui_basics, ...), built with the product's settings (ork_juce_settings) and linking
# the libraries of the modules it depends on. The framework's target juce::<module> is left as
# a plain way in to that library: linking either gives the same compiled module, and the
# framework's own plug-in targets (which link juce::juce_audio_plugin_client) compile no module
# of their own either.
#
# A module is compiled knowing of the modules it depends on, not of every module the product
# uses; on Linux that leaves out only the XEmbed bridge in juce_gui_basics, which serves hosts
# that embed another program's window (the test host builds its own modules, bridge included).
#
# Each module's headers are seen through a folder that holds that module alone, so a target
# sees the headers of the modules it links and of no others: #include <juce_gui_basics/...> in
# a library that does not link the GUI modules fails to compile.
#
# A program that needs the modules built with settings of its own (a host built with VST3
# hosting on, say) does not link them: ork_compile_juce_modules compiles them into it.

# Settings that every translation unit of the product sees alike, the framework's modules
# included (they change the modules' code, so two parts built with different ones would not
# fit together).
add_library(ork_juce_settings INTERFACE)
target_compile_definitions(ork_juce_settings INTERFACE
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=1
    JUCE_USE_OGGVORBIS=1
    JUCE_USE_MP3AUDIOFORMAT=1
    # The standalone program brings its own application object (Standalone/).
    JUCE_USE_CUSTOM_PLUGIN_STANDALONE_APP=1)
target_link_libraries(ork_juce_settings INTERFACE juce::juce_recommended_config_flags)

function(_ork_juce_module_dependencies module out_var)
    get_property(all_modules GLOBAL PROPERTY _juce_module_names)
    get_property(links GLOBAL PROPERTY ORK_JUCE_LINK_LIBRARIES_${module})
    set(result)
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^juce::" "" name "${link}")
        if(name IN_LIST all_modules)
            list(APPEND result ${name})
        endif()
    endforeach()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

function(_ork_juce_module_system_links module out_var)
    get_property(all_modules GLOBAL PROPERTY _juce_module_names)
    get_property(links GLOBAL PROPERTY ORK_JUCE_LINK_LIBRARIES_${module})
    set(result)
    foreach(link IN LISTS links)
        string(REGEX REPLACE "^juce::" "" name "${link}")
        if(NOT name IN_LIST all_modules)
            list(APPEND result ${link})
        endif()
    endforeach()
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

# Takes over every module the framework declared. Call once, after find_package(JUCE).
function(ork_take_over_juce_modules)
    get_property(all_modules GLOBAL PROPERTY _juce_module_names)
    set(view_root ${CMAKE_BINARY_DIR}/juce_module_headers)

    # First what the framework says of each module, before any of it is changed.
    foreach(module IN LISTS all_modules)
        foreach(property SOURCES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_FEATURES
                         COMPILE_OPTIONS LINK_DIRECTORIES LINK_LIBRARIES)
            get_target_property(value ${module} INTERFACE_${property})
            if(NOT value)
                set(value "")
            endif()
            set_property(GLOBAL PROPERTY ORK_JUCE_${property}_${module} "${value}")
        endforeach()
    endforeach()

    foreach(module IN LISTS all_modules)
        get_target_property(module_root ${module} INTERFACE_JUCE_MODULE_PATH)
        file(MAKE_DIRECTORY ${view_root}/${module})
        file(CREATE_LINK ${module_root}/${module} ${view_root}/${module}/${module} SYMBOLIC)

        get_property(framework_includes GLOBAL PROPERTY ORK_JUCE_INCLUDE_DIRECTORIES_${module})
        set(includes)
        foreach(folder IN LISTS framework_includes)
            if(folder STREQUAL module_root)
                set(folder ${view_root}/${module})
            endif()
            list(APPEND includes ${folder})
        endforeach()
        set_property(GLOBAL PROPERTY ORK_JUCE_INCLUDE_DIRECTORIES_${module} "${includes}")

        get_property(sources GLOBAL PROPERTY ORK_JUCE_SOURCES_${module})
        set(library ork_${module})
        if(sources)
            # Built only where something links it.
            add_library(${library} STATIC EXCLUDE_FROM_ALL ${sources})
            set(scope PUBLIC)
            target_link_libraries(${library} PUBLIC ork_juce_settings)
        else()
            add_library(${library} INTERFACE)
            set(scope INTERFACE)
        endif()

        get_property(definitions GLOBAL PROPERTY ORK_JUCE_COMPILE_DEFINITIONS_${module})
        get_property(features GLOBAL PROPERTY ORK_JUCE_COMPILE_FEATURES_${module})
        get_property(options GLOBAL PROPERTY ORK_JUCE_COMPILE_OPTIONS_${module})
        get_property(directories GLOBAL PROPERTY ORK_JUCE_LINK_DIRECTORIES_${module})
        _ork_juce_module_dependencies(${module} dependencies)
        _ork_juce_module_system_links(${module} system_links)
        list(TRANSFORM dependencies PREPEND ork_)

        target_include_directories(${library} ${scope} ${includes})
        target_compile_definitions(${library} ${scope} ${definitions})
        target_compile_features(${library} ${scope} ${features})
        target_compile_options(${library} ${scope} ${options})
        target_link_directories(${library} ${scope} ${directories})
        target_link_libraries(${library} ${scope} ${dependencies} ${system_links})

        set_target_properties(${module} PROPERTIES
            INTERFACE_SOURCES ""
            INTERFACE_INCLUDE_DIRECTORIES ""
            INTERFACE_COMPILE_DEFINITIONS ""
            INTERFACE_COMPILE_FEATURES ""
            INTERFACE_COMPILE_OPTIONS ""
            INTERFACE_LINK_DIRECTORIES ""
            INTERFACE_LINK_LIBRARIES ${library})
    endforeach()

    # The image codecs that the framework adds to its own app and plug-in targets; every program
    # that draws needs them.
    if(TARGET juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
        target_link_libraries(ork_juce_graphics PUBLIC juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    endif()
endfunction()

# ork_compile_juce_modules(<target> <module>...): compiles the modules and all they depend on
# into <target> itself, with <target>'s own settings. For a program that must not share the
# product's build of the framework; it must link no module library then.
function(ork_compile_juce_modules target)
    set(pending ${ARGN})
    set(done)
    while(pending)
        list(POP_FRONT pending module)
        if(module IN_LIST done)
            continue()
        endif()
        list(APPEND done ${module})
        _ork_juce_module_dependencies(${module} dependencies)
        list(APPEND pending ${dependencies})
    endwhile()

    foreach(module IN LISTS done)
        foreach(property SOURCES INCLUDE_DIRECTORIES COMPILE_DEFINITIONS COMPILE_FEATURES
                         COMPILE_OPTIONS LINK_DIRECTORIES)
            get_property(${property} GLOBAL PROPERTY ORK_JUCE_${property}_${module})
        endforeach()
        _ork_juce_module_system_links(${module} system_links)
        target_sources(${target} PRIVATE ${SOURCES})
        target_include_directories(${target} PRIVATE ${INCLUDE_DIRECTORIES})
        target_compile_definitions(${target} PRIVATE ${COMPILE_DEFINITIONS})
        target_compile_features(${target} PRIVATE ${COMPILE_FEATURES})
        target_compile_options(${target} PRIVATE ${COMPILE_OPTIONS})
        target_link_directories(${target} PRIVATE ${LINK_DIRECTORIES})
        target_link_libraries(${target} PRIVATE ${system_links})
    endforeach()
endfunction()
