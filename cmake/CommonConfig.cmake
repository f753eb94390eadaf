# One interface target carries the language level and the warnings for every target.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_library(qamo_common INTERFACE)
target_compile_features(qamo_common INTERFACE cxx_std_20)
target_compile_options(qamo_common INTERFACE -Wall -Wextra -Wpedantic)
target_include_directories(qamo_common INTERFACE ${PROJECT_SOURCE_DIR})

find_package(Threads REQUIRED)

# Sanitizers for a second build tree: -DQAMO_SANITIZE=address,undefined (or
# thread). Any report ends the program with a failure, so a test that
# triggers one fails.
set(QAMO_SANITIZE "" CACHE STRING "Sanitizers to build with, e.g. address,undefined or thread")
if(QAMO_SANITIZE)
  target_compile_options(qamo_common INTERFACE
    -fsanitize=${QAMO_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  target_link_options(qamo_common INTERFACE -fsanitize=${QAMO_SANITIZE})
endif()
