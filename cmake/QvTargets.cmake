# Helpers shared by every folder's CMakeLists.txt.

# qv_library(<name> [SOURCES...] [DEPS...])
# A static library for one leaf folder. Its folder's parent is on the include
# path, so code includes headers as "Core/Foo.h", "IO/Console/Bar.h".
function(qv_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}")
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# qv_deliverable(<target> [ALLOCATOR <library>] [COUNTING_NEW])
# Every program and shared library the system ships allocates through memcore:
# link it and the global allocation functions that forward to it. memcore's
# own tests name its test build (memcore_test) as the allocator instead;
# COUNTING_NEW takes the allocation functions that count their calls.
function(qv_deliverable target)
  cmake_parse_arguments(ARG "COUNTING_NEW" "ALLOCATOR" "" ${ARGN})
  if(NOT ARG_ALLOCATOR)
    set(ARG_ALLOCATOR memcore)
  endif()
  set(new_functions memcore_new)
  if(ARG_COUNTING_NEW)
    set(new_functions memcore_counting_new)
  endif()
  target_link_libraries(${target} PRIVATE ${new_functions} ${ARG_ALLOCATOR})
endfunction()
