# cmake -DEXE=path/to/arena -P NoVideoLibraries.cmake
# Fails when EXE needs FFmpeg at start: the decoder module brings it with the first video instead.
file(GET_RUNTIME_DEPENDENCIES EXECUTABLES "${EXE}" RESOLVED_DEPENDENCIES_VAR resolved UNRESOLVED_DEPENDENCIES_VAR unresolved)
foreach(lib IN LISTS resolved unresolved)
  if(lib MATCHES "lib(avcodec|avformat|avutil|swscale|swresample)[.]so")
    message(FATAL_ERROR "${EXE} loads ${lib} at start")
  endif()
endforeach()
list(LENGTH resolved count)
message(STATUS "${EXE}: ${count} libraries at start, none of them FFmpeg's")
