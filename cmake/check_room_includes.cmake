# Run before a room's library is archived (cmake/rooms.cmake): reads the
# dependency list the compiler wrote for each object, as kept beside it by
# cmake/room_compile.sh (OBJECT.rooms.d), and stops
# the build if any file an object was compiled from lies in one of the
# program's source directories (PROGRAM_DIRS) but not in the room's own
# directories (ALLOWED). The compiler's list names the files it really read,
# so an include that reached the file by a relative path is caught as well.
#   cmake -DROOM=botnim_figures -DROOT=/src -DALLOWED="machine|figures"
#         -DPROGRAM_DIRS="machine|..." -DBASE=/build/figures
#         -DOBJECTS="a.o|b.o" -P check_room_includes.cmake
string(REPLACE "|" ";" objects "${OBJECTS}")
string(REPLACE "|" ";" allowed "${ALLOWED}")
string(REPLACE "|" ";" program_dirs "${PROGRAM_DIRS}")
get_filename_component(root "${ROOT}" REALPATH)

# The file a path names, as the system finds it: a ".." goes up from where
# the links before it led, not from the path as written (which is how CMake's
# own REALPATH takes it, and how a header reached through an include root's
# link could reach a room above unseen).
function(resolve path out)
  if(NOT path MATCHES "(^|/)\\.\\.(/|$)")
    get_filename_component(path "${path}" REALPATH BASE_DIR "${BASE}")
    set(${out} "${path}" PARENT_SCOPE)
    return()
  endif()
  if(NOT IS_ABSOLUTE "${path}")
    set(path "${BASE}/${path}")
  endif()
  string(REPLACE "/" ";" parts "${path}")
  set(done "")
  foreach(part IN LISTS parts)
    if(part STREQUAL "" OR part STREQUAL ".")
      continue()
    elseif(part STREQUAL "..")
      get_filename_component(done "${done}" DIRECTORY)
    else()
      set(done "${done}/${part}")
      if(EXISTS "${done}")
        file(REAL_PATH "${done}" done)
      endif()
    endif()
  endforeach()
  set(${out} "${done}" PARENT_SCOPE)
endfunction()

# Stands for an escaped space while the list is split at the others.
string(ASCII 1 space)
set(found "")
foreach(object IN LISTS objects)
  get_filename_component(object "${object}" ABSOLUTE BASE_DIR "${BASE}")
  set(depfile "${object}.rooms.d")
  if(NOT EXISTS "${depfile}")
    # An object compiled before the launcher kept the lists: Make's own is
    # still there.
    set(depfile "${object}.d")
  endif()
  if(NOT EXISTS "${depfile}")
    message(FATAL_ERROR "${ROOM}: no dependency list ${object}.rooms.d: the includes cannot be checked")
  endif()
  file(READ "${depfile}" text)
  # Make's syntax: a backslash before a newline continues the line, one
  # before a space or a '#' makes it part of the name, '$$' is one '$'.
  string(REPLACE "\\\n" " " text "${text}")
  string(REPLACE "\\ " "${space}" text "${text}")
  string(REPLACE "\\#" "#" text "${text}")
  string(REPLACE "$$" "$" text "${text}")
  string(REGEX REPLACE "[ \t\r\n]+" ";" words "${text}")
  set(source "")
  foreach(word IN LISTS words)
    if(word STREQUAL "" OR word MATCHES ":$")
      continue()
    endif()
    string(REPLACE "${space}" " " word "${word}")
    resolve("${word}" path)
    file(RELATIVE_PATH relative "${root}" "${path}")
    if(source STREQUAL "")
      set(source "${relative}")  # the first file listed is the one compiled
    endif()
    if(relative MATCHES "^\\.\\./")
      continue()  # outside the source tree: the system's headers
    endif()
    string(REGEX MATCH "^[^/]+" top "${relative}")
    list(FIND program_dirs "${top}" in_program)
    if(in_program LESS 0)
      continue()  # made by the build (the font table)
    endif()
    set(reachable FALSE)
    foreach(dir IN LISTS allowed)
      string(FIND "${relative}" "${dir}/" at)
      if(at EQUAL 0)
        set(reachable TRUE)
        break()
      endif()
    endforeach()
    if(NOT reachable)
      list(APPEND found "  ${source} reads ${relative}")
    endif()
  endforeach()
endforeach()

if(found)
  list(REMOVE_DUPLICATES found)
  string(REPLACE ";" "\n" found "${found}")
  string(REPLACE ";" ", " reach "${allowed}")
  message(FATAL_ERROR "${ROOM} may include only from ${reach}:\n${found}")
endif()
