# The one source of the version: the newest entry of packaging/changelog.
# Its first line gives the version ("botling-nim (1.0) unstable; ..."), its
# trailer line the release date (" -- NAME <ADDRESS>  Mon, 21 Dec 2026 ...").
# Read before project(), which takes the version; the metainfo, the man
# pages and the programs' --version take it from there.
set(changelog "${CMAKE_CURRENT_LIST_DIR}/../packaging/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${changelog}")
file(STRINGS "${changelog}" changelog_lines LIMIT_INPUT 65536)
set(BOTNIM_VERSION "")
set(BOTNIM_RELEASE_DATE "")
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
foreach(line IN LISTS changelog_lines)
  if(BOTNIM_VERSION STREQUAL "" AND line MATCHES "^botling-nim \\(([^)]*)\\) ")
    set(BOTNIM_VERSION "${CMAKE_MATCH_1}")
  elseif(NOT BOTNIM_VERSION STREQUAL "" AND
         line MATCHES "^ -- .*  [A-Z][a-z][a-z], ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
    set(day "${CMAKE_MATCH_1}")
    list(FIND months "${CMAKE_MATCH_2}" month)
    set(year "${CMAKE_MATCH_3}")
    math(EXPR month "${month} + 1")
    if(month LESS 10)
      set(month "0${month}")
    endif()
    if(day LESS 10)
      string(REGEX REPLACE "^0?" "0" day "${day}")
    endif()
    set(BOTNIM_RELEASE_DATE "${year}-${month}-${day}")
    break()
  endif()
endforeach()
# CMake's project version is numbers only: an upstream version, without a
# Debian revision.
if(NOT BOTNIM_VERSION MATCHES "^[0-9]+(\\.[0-9]+)*$")
  message(FATAL_ERROR "packaging/changelog: the newest entry's version \"${BOTNIM_VERSION}\" is not numbers and dots")
endif()
if(BOTNIM_RELEASE_DATE STREQUAL "" OR BOTNIM_RELEASE_DATE MATCHES "-0$")
  message(FATAL_ERROR "packaging/changelog: the newest entry has no trailer line with a date")
endif()
