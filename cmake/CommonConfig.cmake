# One interface target carries the language level and the warnings for every target.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()
set(CMAKE_CXX_EXTENSIONS OFF)

add_library(qamo_common INTERFACE)
target_compile_features(qamo_common INTERFACE cxx_std_20)
target_compile_options(qamo_common INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual -Wcast-qual)

# The core layers handle bytes: narrowing conversions there must be spelled out.
add_library(qamo_core_warnings INTERFACE)
target_compile_options(qamo_core_warnings INTERFACE -Wconversion)

# The Qt code spells out how bytes become a QString, and a connection never
# narrows what a signal carries. Linked PRIVATE by the Qt libraries and programs.
add_library(qamo_qt_strict INTERFACE)
target_compile_definitions(qamo_qt_strict INTERFACE QT_NO_CAST_FROM_ASCII QT_NO_NARROWING_CONVERSIONS_IN_CONNECT)

find_package(Threads REQUIRED)

# Include walls. The repository root is on no include path: a target sees
# "<layer>/Name.h" only for the layers it links, so an include across a wall
# fails to compile. Each library publishes its headers in a folder of the
# build tree, include/<target>/<prefix>, made of symbolic links to the sources
# (the include spelling stays "net/Probes.h", "scan/RangeScan.h", ...):
#   qamo_publish_headers(<target> <folder> [AS <prefix>] [HEADERS <name>...])
# <folder> is relative to the repository root; <prefix> defaults to it.
# Without HEADERS the whole folder is published, with HEADERS only those files.
function(qamo_publish_headers target folder)
  cmake_parse_arguments(PARSE_ARGV 2 arg "" "AS" "HEADERS")
  if(NOT arg_AS)
    set(arg_AS ${folder})
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  set(published ${root}/${arg_AS})
  if(arg_HEADERS)
    foreach(header IN LISTS arg_HEADERS)
      get_filename_component(link_dir ${published}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${link_dir})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${header} ${published}/${header} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(link_dir ${published} DIRECTORY)
    file(MAKE_DIRECTORY ${link_dir})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${published} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  elseif(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# Sanitizers for a second build tree: -DQAMO_SANITIZE=address,undefined (or
# thread). Any report ends the program with a failure, so a test that
# triggers one fails.
set(QAMO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")
if(QAMO_SANITIZE)
  target_compile_options(qamo_common INTERFACE
    -fsanitize=${QAMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(qamo_common INTERFACE -fsanitize=${QAMO_SANITIZE})
endif()
