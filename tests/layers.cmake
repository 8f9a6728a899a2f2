# The layers: every "folder/..." include of the layers' files is held to layers.txt, and each
# target links exactly the targets whose headers it includes. The build's targets, their
# sources and their links are written out once every folder is configured, for the check to read.
set(layers_targets ${CMAKE_CURRENT_BINARY_DIR}/layers_targets.cmake)

# Writes each target of the folders below the root: its folder, its sources in the source tree
# and the targets it links, with aliases resolved, as relative paths and plain names.
function(erlang_lines_write_layer_targets file)
  set(text "")
  set(names "")
  get_property(dirs DIRECTORY ${PROJECT_SOURCE_DIR} PROPERTY SUBDIRECTORIES)
  while(dirs)
    list(POP_FRONT dirs dir)
    get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
    list(APPEND dirs ${subdirs})
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
      get_target_property(type ${target} TYPE)
      if(type STREQUAL "UTILITY")
        continue()
      endif()
      list(APPEND names ${target})
      get_property(sources TARGET ${target} PROPERTY SOURCES)
      set(relative "")
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${dir} NORMALIZE)
        cmake_path(IS_PREFIX PROJECT_BINARY_DIR "${source}" generated)
        cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${source}" ours)
        if(ours AND NOT generated)
          file(RELATIVE_PATH source ${PROJECT_SOURCE_DIR} ${source})
          list(APPEND relative ${source})
        endif()
      endforeach()
      if(type STREQUAL "INTERFACE_LIBRARY")
        get_property(links TARGET ${target} PROPERTY INTERFACE_LINK_LIBRARIES)
      else()
        get_property(links TARGET ${target} PROPERTY LINK_LIBRARIES)
      endif()
      set(linked "")
      foreach(link IN LISTS links)
        if(TARGET "${link}")
          get_target_property(aliased ${link} ALIASED_TARGET)
          if(aliased)
            set(link ${aliased})
          endif()
          list(APPEND linked ${link})
        endif()
      endforeach()
      string(APPEND text "set(target_${target}_folder \"${folder}\")\n"
                         "set(target_${target}_sources \"${relative}\")\n"
                         "set(target_${target}_links \"${linked}\")\n")
    endforeach()
  endwhile()
  file(WRITE ${file} "# Written by tests/layers.cmake when the build is configured.\n"
                     "set(targets \"${names}\")\n${text}")
endfunction()
cmake_language(EVAL CODE "cmake_language(DEFER DIRECTORY \"${PROJECT_SOURCE_DIR}\"
                            CALL erlang_lines_write_layer_targets \"${layers_targets}\")")

add_test(NAME layers
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DTARGETS=${layers_targets} -P
                 ${CMAKE_CURRENT_LIST_DIR}/layers_check.cmake)

# The check itself, on a copy of the tree with an include of each kind of fault added.
add_test(NAME layers_faults
         COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR} -DTARGETS=${layers_targets}
                 -DCOPY=${CMAKE_CURRENT_BINARY_DIR}/layers-faults -P
                 ${CMAKE_CURRENT_LIST_DIR}/layers_faults.cmake)
