# ThreadSanitizer for our own sources only, the way ORK_SANITIZE instruments them: the framework's
# modules stay uninstrumented. Included after project(); the source properties are set once the
# whole tree has been read. Use:
#   cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
#         -DCMAKE_PROJECT_INCLUDE=$PWD/tools/tsan-own-sources.cmake -DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread \
#         -DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread -DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread
#   cmake --build build-tsan --target ork_processor_tests     (or any other ork_*_tests)
# Races inside the framework itself are not seen; its own thread hand-overs (a thread's end
# found by polling) can show up as reports at exit.
function(ork_tsan_own_sources)
    set(flags -fsanitize=thread -fno-omit-frame-pointer -g)
    file(GLOB_RECURSE own ${CMAKE_SOURCE_DIR}/Source/*.cpp ${CMAKE_SOURCE_DIR}/Standalone/*.cpp ${CMAKE_SOURCE_DIR}/bxjuce/*.cpp
         ${CMAKE_SOURCE_DIR}/soundcheck/*.cpp)
    set_property(SOURCE ${own} APPEND PROPERTY COMPILE_OPTIONS ${flags})
    file(GLOB_RECURSE tests ${CMAKE_SOURCE_DIR}/tests/unit/*.cpp)
    set_property(SOURCE ${tests} DIRECTORY ${CMAKE_SOURCE_DIR}/tests APPEND PROPERTY COMPILE_OPTIONS ${flags})
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL ork_tsan_own_sources)
