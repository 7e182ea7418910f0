# Each room of the program is one static library whose sources may include
# only the headers of its own room and of the rooms below it. A room names
# its own directory and the rooms it links; the directories it may include
# from follow from those links:
#
#   botnim_room(TARGET botnim_game DIR game
#               SOURCES ... LINKS botnim_figures botnim_sound)
#
# The library gets an include root of its own in the build tree that holds
# links to just those directories, so an #include of a room above fails to
# compile. An include written relative to the including file
# (#include "../shell/...") is found beside that file and passes any include
# root; so before a library is archived, every file its objects were compiled
# from, as the compiler listed them, is checked to lie in those directories
# (cmake/check_room_includes.cmake), and the build stops if one does not.
# The compiler's lists are kept for that by a launcher of the rooms' own
# (cmake/room_compile.sh), as Ninja deletes them once it has read them.
#
# Programs, tools and tests include from the source root and see every room.

get_filename_component(BOTNIM_ROOT "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)

# The rooms, lowest first: every build (native, browser) adds these.
set(BOTNIM_ROOM_DIRECTORIES machine sound figures game shell hosts)
# The directories that hold the program's sources: a file in one of them that
# is not in a room's directories is out of that room's reach.
set(BOTNIM_SOURCE_DIRECTORIES ${BOTNIM_ROOM_DIRECTORIES} tools tests bench)

set(BOTNIM_ROOM_CHECK "${CMAKE_CURRENT_LIST_DIR}/check_room_includes.cmake")
set(BOTNIM_ROOM_COMPILE "${CMAKE_CURRENT_LIST_DIR}/room_compile.sh")

# Adds every room's directory to the build.
macro(botnim_add_rooms)
  foreach(room_dir IN LISTS BOTNIM_ROOM_DIRECTORIES)
    add_subdirectory(${BOTNIM_ROOT}/${room_dir} ${CMAKE_BINARY_DIR}/${room_dir})
  endforeach()
endmacro()

function(botnim_room)
  cmake_parse_arguments(ROOM "" "TARGET;DIR" "SOURCES;LINKS" ${ARGN})
  if(NOT ROOM_DIR)
    message(FATAL_ERROR "botnim_room(${ROOM_TARGET}): DIR names the room's directory")
  endif()
  set(dirs ${ROOM_DIR})
  foreach(link IN LISTS ROOM_LINKS)
    if(TARGET ${link})
      get_target_property(below ${link} BOTNIM_ROOM_DIRS)
      if(below)
        list(APPEND dirs ${below})
      endif()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES dirs)

  add_library(${ROOM_TARGET} STATIC ${ROOM_SOURCES})
  set_target_properties(${ROOM_TARGET} PROPERTIES BOTNIM_ROOM_DIRS "${dirs}")
  set(root ${CMAKE_BINARY_DIR}/include-roots/${ROOM_TARGET})
  foreach(dir IN LISTS dirs)
    get_filename_component(parent ${root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    if(NOT EXISTS ${root}/${dir})
      file(CREATE_LINK ${BOTNIM_ROOT}/${dir} ${root}/${dir} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${ROOM_TARGET} PRIVATE ${root})
  # The compiler's dependency lists, kept for the check below whatever the
  # generator; a launcher the build was given (ccache) runs inside this one.
  set_property(TARGET ${ROOM_TARGET} PROPERTY
    CXX_COMPILER_LAUNCHER sh ${BOTNIM_ROOM_COMPILE} ${CMAKE_CXX_COMPILER_LAUNCHER})
  if(ROOM_LINKS)
    target_link_libraries(${ROOM_TARGET} PUBLIC ${ROOM_LINKS})
  endif()
  botnim_warnings(${ROOM_TARGET})

  string(JOIN "|" allowed ${dirs})
  string(JOIN "|" program_dirs ${BOTNIM_SOURCE_DIRECTORIES})
  add_custom_command(TARGET ${ROOM_TARGET} PRE_LINK
    COMMAND ${CMAKE_COMMAND} -DROOM=${ROOM_TARGET} -DROOT=${BOTNIM_ROOT} "-DALLOWED=${allowed}"
            "-DPROGRAM_DIRS=${program_dirs}" -DBASE=${CMAKE_CURRENT_BINARY_DIR}
            "-DOBJECTS=$<JOIN:$<TARGET_OBJECTS:${ROOM_TARGET}>,|>" -P ${BOTNIM_ROOM_CHECK}
    VERBATIM)
  set_property(GLOBAL APPEND PROPERTY BOTNIM_ROOM_TARGETS ${ROOM_TARGET})
endfunction()
