# Fails when a shared header under FOLDER branches on the platform
# (#if/#ifdef/#ifndef naming _WIN32). A declaration that differs per platform
# lives in Name_linux.h and Name_windows.h instead, picked by the build.
file(GLOB_RECURSE headers ${FOLDER}/*.h)
if(NOT headers)
  message(FATAL_ERROR "no headers under ${FOLDER}")
endif()
foreach(header IN LISTS headers)
  if(header MATCHES "_(linux|windows)\\.h$")
    continue()
  endif()
  file(STRINGS ${header} branches REGEX "^[ \t]*#[ \t]*(if|ifdef|ifndef|elif)[ \t].*_WIN32")
  if(branches)
    message(SEND_ERROR "${header}: ${branches}")
  endif()
endforeach()
