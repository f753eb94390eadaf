# One interface target carries the language level and the warnings for every target.
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "Build type" FORCE)
endif()

add_library(qamo_common INTERFACE)
target_compile_features(qamo_common INTERFACE cxx_std_20)
target_compile_options(qamo_common INTERFACE -Wall -Wextra -Wpedantic)
target_include_directories(qamo_common INTERFACE ${PROJECT_SOURCE_DIR})
if(WIN32)
  # Windows 10 and later: GetIpNetTable2, console control sequences.
  target_compile_definitions(qamo_common INTERFACE _WIN32_WINNT=0x0A00 WINVER=0x0A00
                             WIN32_LEAN_AND_MEAN NOMINMAX)
endif()

find_package(Threads REQUIRED)
