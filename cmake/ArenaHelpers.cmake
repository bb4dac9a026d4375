# Shared build settings and helpers for the arena project.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Single-header libraries are compiled into our sources; their own warnings are not ours.
include_directories(SYSTEM /usr/include/stb)

add_library(arena_warnings INTERFACE)
# -Wrestrict and -Wstringop-overflow give known false positives inside libstdc++ with GCC 12 at -O3.
target_compile_options(arena_warnings INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
                       $<$<CXX_COMPILER_ID:GNU>:-Wno-restrict -Wno-stringop-overflow>)
if(ARENA_WERROR)
  target_compile_options(arena_warnings INTERFACE -Werror)
endif()
if(ARENA_SANITIZE)
  # The sanitizers' instrumentation makes GCC 12 see uninitialised reads inside libstdc++
  # (std::variant moves, std::regex) that are not there.
  target_compile_options(arena_warnings INTERFACE $<$<CXX_COMPILER_ID:GNU>:-Wno-maybe-uninitialized>)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every direct child folder of DIR that has a CMakeLists.txt, in name order.
function(arena_add_subdirectories dir)
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/${dir} ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*)
  list(SORT children)
  foreach(child IN LISTS children)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/${child}/CMakeLists.txt)
      if(ARENA_ONLY AND NOT "${dir}/${child}" MATCHES "${ARENA_ONLY}")
        continue()
      endif()
      add_subdirectory(${dir}/${child})
    endif()
  endforeach()
endfunction()

# arena_module(NAME SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Declares a static library for one engine or game module. The include root is the
# repository root, so code includes "engine/core/Node.h" or "game/core/TimeManager.h".
function(arena_module name)
  cmake_parse_arguments(M "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${name} STATIC ${M_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${M_DEPS} PRIVATE arena_warnings ${M_PRIVATE_DEPS})
  set_property(GLOBAL APPEND PROPERTY ARENA_MODULES ${name})
endfunction()

# Links component libraries whole, so that their self-registering components survive
# the linker dropping unreferenced object files. The libraries are also linked normally, which
# carries their usage requirements and build order.
function(arena_link_whole target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  set(archives "")
  foreach(lib IN LISTS ARGN)
    list(APPEND archives "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${archives} "LINKER:--no-whole-archive")
endfunction()

# arena_test(NAME SOURCES ... LIBS ... [WHOLE ...])
# One GoogleTest executable; every test is registered with CTest.
function(arena_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;WHOLE" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} arena_warnings GTest::gtest GTest::gmock GTest::gtest_main)
  if(T_WHOLE)
    arena_link_whole(${name} ${T_WHOLE})
  endif()
  target_compile_definitions(${name} PRIVATE ARENA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} DISCOVERY_TIMEOUT 60
                       PROPERTIES ENVIRONMENT "ARENA_CONTENT=${PROJECT_SOURCE_DIR}/content")
endfunction()

if(ARENA_BUILD_TESTS)
  find_package(GTest REQUIRED)
  include(GoogleTest)
endif()
