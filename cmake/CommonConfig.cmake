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
if(WIN32)
  # Windows 10 and later: GetIpNetTable2, console control sequences.
  target_compile_definitions(qamo_common INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00
                             WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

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
  # A tree configured before may hold the other form here: a link to the
  # whole folder (writing header links through it would replace the sources
  # with links to themselves), or a folder of header links.
  if(arg_HEADERS AND IS_SYMLINK ${published})
    file(REMOVE ${published})
  elseif(NOT arg_HEADERS AND IS_DIRECTORY ${published} AND NOT IS_SYMLINK ${published})
    file(REMOVE_RECURSE ${published})
  endif()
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

# A header with one version per platform, <folder>/<stem>_linux.h and
# <folder>/<stem>_windows.h: this platform's version is published as
# <folder>/<stem>.h, so shared headers include one name and hold no
# #ifdef _WIN32. The links live in a root of their own (include/<target>.platform),
# as a library may publish its whole folder as one link.
#   qamo_publish_platform_header(<target> <folder> <stem>)
function(qamo_publish_platform_header target folder stem)
  if(WIN32)
    set(platform windows)
  else()
    set(platform linux)
  endif()
  set(root ${PROJECT_BINARY_DIR}/include/${target}.platform)
  file(MAKE_DIRECTORY ${root}/${folder})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder}/${stem}_${platform}.h ${root}/${folder}/${stem}.h SYMBOLIC)
  target_include_directories(${target} PUBLIC ${root})
endfunction()

# libFuzzer targets (tests/fuzz) in a build tree of their own, built with
# clang: CC=clang CXX=clang++ cmake -B build-fuzz -DQAMO_FUZZ=ON. Every
# library gets the fuzzer's coverage hooks and AddressSanitizer; only the
# fuzz targets link the fuzzer's main.
option(QAMO_FUZZ "Build the libFuzzer targets (clang only)" OFF)
if(QAMO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "QAMO_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  # -Wno-cast-qual -Wno-sign-compare: clang reports these inside the
  # kernel's netlink macros (NLMSG_DATA, RTA_NEXT), which GCC leaves alone.
  target_compile_options(qamo_common INTERFACE -fsanitize=fuzzer-no-link,address,undefined
    -fno-sanitize-recover=all -fno-omit-frame-pointer -Wno-cast-qual -Wno-sign-compare)
  target_link_options(qamo_common INTERFACE -fsanitize=address,undefined)
endif()

# Sanitizers for a second build tree: -DQAMO_SANITIZE=address,undefined (or
# thread). Any report ends the program with a failure, so a test that
# triggers one fails.
set(QAMO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")
if(QAMO_SANITIZE)
  target_compile_options(qamo_common INTERFACE
    -fsanitize=${QAMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(qamo_common INTERFACE -fsanitize=${QAMO_SANITIZE})
endif()
