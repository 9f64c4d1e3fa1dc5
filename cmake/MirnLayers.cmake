# mirn_layer(<name> <folder>... [DEPS <target>...])
# One library per layer of the instrument: every .cpp of the folders and their subfolders (a STATIC
# library; the editor keeps its page builders in editor/pages), or an
# INTERFACE library while the folders hold headers only. Each exports the source root as its
# include path (includes name their folder: "voice/VoiceSynthState.h"); the include rules between
# layers are held by a test (tests/layout).
function(mirn_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "DEPS")
  set(sources)
  foreach(folder ${arg_UNPARSED_ARGUMENTS})
    file(GLOB_RECURSE found CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
    list(APPEND sources ${found})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${arg_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${arg_DEPS})
  endif()
endfunction()
