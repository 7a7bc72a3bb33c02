# A static library of every .cpp below DIR, or an interface library while DIR has none yet.
# Sets <name>_SCOPE in the caller to PUBLIC or INTERFACE for target_link_libraries.
# Further arguments name sources (relative to the top folder) that belong to another library.
function(tarvessa_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.cpp)
  foreach(excluded ${ARGN})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${excluded})
  endforeach()
  if(srcs)
    add_library(${name} STATIC ${srcs})
    set(${name}_SCOPE PUBLIC PARENT_SCOPE)
  else()
    add_library(${name} INTERFACE)
    set(${name}_SCOPE INTERFACE PARENT_SCOPE)
  endif()
endfunction()
