# Helpers shared by every Zantu target: warnings, sanitizers and the layer rule.

# ZANTU_ONLY_LAYERS (a list such as "shared;engine") limits a developer's build to some layers.
set(ZANTU_ONLY_LAYERS "" CACHE STRING "Build only these layers (empty: all)")

function(zantu_add_layer dir)
    get_filename_component(layer ${dir} NAME)
    if(ZANTU_ONLY_LAYERS AND NOT layer IN_LIST ZANTU_ONLY_LAYERS)
        return()
    endif()
    if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
        add_subdirectory(${CMAKE_SOURCE_DIR}/${dir} ${CMAKE_BINARY_DIR}/${dir})
    endif()
endfunction()

# Adds every subfolder of the current folder that has a CMakeLists.txt, except those named after EXCEPT
# (the editor's panels, their tests and benchmarks; the Qt-free store joins elsewhere).
function(zantu_add_subfolders)
    cmake_parse_arguments(ARG "" "" "EXCEPT" ${ARGN})
    file(GLOB folders LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
         ${CMAKE_CURRENT_SOURCE_DIR}/*)
    list(SORT folders)
    foreach(folder IN LISTS folders)
        if(NOT folder IN_LIST ARG_EXCEPT AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/CMakeLists.txt)
            add_subdirectory(${folder})
        endif()
    endforeach()
endfunction()

# Applies the project's compiler settings to a target.
function(zantu_configure_target target)
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(ZANTU_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(ZANTU_SANITIZE)
        target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
        target_link_options(${target} PRIVATE -fsanitize=address,undefined)
    endif()
endfunction()

# zantu_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# A static library whose include root is src/ (so headers are included as "shared/types/project.h").
function(zantu_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
    zantu_configure_target(${name})
    if(ZANTU_SANITIZE)
        target_link_options(${name} INTERFACE -fsanitize=address,undefined)
    endif()
endfunction()

# zantu_test(NAME SOURCES ... DEPS ... [ENV VAR=value ...] [NO_MAIN])
# A GoogleTest program registered with ctest.
function(zantu_test name)
    cmake_parse_arguments(ARG "NO_MAIN" "" "SOURCES;DEPS;ENV" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_NO_MAIN)
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock)
    else()
        target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock)
    endif()
    zantu_configure_target(${name})
    set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "${ARG_ENV}")
endfunction()
