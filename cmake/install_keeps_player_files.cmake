# Run by `cmake --install` before it copies anything (hosts/sdl/CMakeLists.txt):
# stops when the directory the game's files would be installed to is the
# installing player's own game directory, where the launcher keeps their
# CONFIG.BOT and links to the installed files. Installing there would replace
# their settings and leave the launcher linking each file to itself.
# BOTNIM_DATA_DIR is the data directory below the prefix.
if(NOT "$ENV{DESTDIR}" STREQUAL "")
  return() # a staging tree (the package's): no player's files there
endif()
if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
  set(player_dir "$ENV{XDG_DATA_HOME}/botling-nim")
elseif("$ENV{HOME}" MATCHES "^/")
  set(player_dir "$ENV{HOME}/.local/share/botling-nim")
else()
  return()
endif()
get_filename_component(player_dir "${player_dir}" REALPATH)
get_filename_component(data_dir "${CMAKE_INSTALL_PREFIX}/${BOTNIM_DATA_DIR}" REALPATH)
if(data_dir STREQUAL player_dir)
  message(FATAL_ERROR "${data_dir} is your own game directory (XDG_DATA_HOME/botling-nim), "
                      "where the game keeps your settings: installing there would replace them. "
                      "Install with another --prefix, or run it with XDG_DATA_HOME set elsewhere.")
endif()
