# One library for each folder under src/, and the layers that each may use. The list given here is
# both what the library links and what its files may include: a check that runs with every build
# stops an include that runs the wrong way (check_includes.cmake). docs/architecture.md draws it.
#
#   zep_layer(<folder> [USES <layer>...] [GENERATED <header>...] [HEADERS_ONLY] [SOURCES <file>...])
function(zep_layer folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "HEADERS_ONLY" "" "USES;GENERATED;SOURCES")
  set(target zep_${folder})
  set(uses)
  foreach(layer IN LISTS arg_USES)
    list(APPEND uses zep_${layer})
  endforeach()
  if(arg_HEADERS_ONLY)
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${uses})
  else()
    add_library(${target} STATIC ${arg_SOURCES})
    target_link_libraries(${target} PUBLIC ${uses} PRIVATE zep_warnings)
  endif()
  zep_check_includes(${folder} "${arg_USES};${arg_GENERATED}" ${target})
endfunction()

# The check of one layer's includes, for the files under src/<folder>/ (or, for the program's entry,
# the files named), before the target builds.
function(zep_check_includes layer allowed target)
  if(ARGN)
    set(files ${ARGN})
  else()
    file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${layer}/*.hpp
         ${PROJECT_SOURCE_DIR}/src/${layer}/*.cpp)
  endif()
  set(stamp ${PROJECT_BINARY_DIR}/layers/${layer}.checked)
  # Lists travel as one argument each, joined by "|".
  string(REPLACE ";" "|" file_list "${files}")
  string(REPLACE ";" "|" allowed_list "${allowed}")
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} "-DLAYER=${layer}" "-DALLOWED=${allowed_list}" "-DFILES=${file_list}" "-DSTAMP=${stamp}"
            -P ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    DEPENDS ${files} ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake
    COMMENT "Checking the includes of the layer ${layer}"
    VERBATIM)
  add_custom_target(${target}_includes ALL DEPENDS ${stamp})
  get_target_property(type ${target} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    add_dependencies(${target} ${target}_includes)
  endif()
endfunction()
