# Each room of the program is one static library whose sources may include
# only the headers of its own room and of the rooms below it. A library gets
# an include root of its own in the build tree that holds links to just those
# directories, so an #include of a room above fails to compile:
#
#   botnim_room(TARGET botnim_game DIRS machine sound figures game
#               SOURCES ... LINKS botnim_figures botnim_sound)
#
# Programs, tools and tests include from the source root and see every room.
function(botnim_room)
  cmake_parse_arguments(ROOM "" "TARGET" "DIRS;SOURCES;LINKS" ${ARGN})
  add_library(${ROOM_TARGET} STATIC ${ROOM_SOURCES})
  set(root ${CMAKE_BINARY_DIR}/include-roots/${ROOM_TARGET})
  foreach(dir IN LISTS ROOM_DIRS)
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${dir})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${ROOM_TARGET} PRIVATE ${root})
  if(ROOM_LINKS)
    target_link_libraries(${ROOM_TARGET} PUBLIC ${ROOM_LINKS})
  endif()
  botnim_warnings(${ROOM_TARGET})
  set_property(GLOBAL APPEND PROPERTY BOTNIM_ROOM_TARGETS ${ROOM_TARGET})
endfunction()
