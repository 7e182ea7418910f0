# The font table comes from two console fonts:
#  - console-data's cp865-8x8: the IBM PC 8x8 glyphs, indexed by code. Code
#    page 865 equals code page 437 except at 155, 157 and 175.
#  - console-setup-linux's Uni2-VGA8: the same IBM glyphs with a Unicode map,
#    which supplies the three code page 437 glyphs cp865 lacks.
set(BOTNIM_FONT_DIR "/usr/share/consolefonts" CACHE PATH "Where the console fonts are installed")
set(BOTNIM_FONT_BASE "${BOTNIM_FONT_DIR}/cp865-8x8.psf.gz")
set(BOTNIM_FONT_EXTRA "${BOTNIM_FONT_DIR}/Uni2-VGA8.psf.gz")
foreach(font IN ITEMS "${BOTNIM_FONT_BASE}" "${BOTNIM_FONT_EXTRA}")
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "Missing console font ${font}: install the Debian packages console-data and console-setup-linux (scripts/install-deps.sh does).")
  endif()
endforeach()

add_executable(botnim-fontgen tools/fontgen/fontgen.cpp)
botnim_warnings(botnim-fontgen)

set(BOTNIM_FONT_SOURCE "${CMAKE_CURRENT_BINARY_DIR}/generated/cp437_font.cpp")
add_custom_command(
  OUTPUT "${BOTNIM_FONT_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${CMAKE_CURRENT_BINARY_DIR}/generated"
  COMMAND sh -c "gzip -dc '${BOTNIM_FONT_BASE}' > '${CMAKE_CURRENT_BINARY_DIR}/generated/base.psf'"
  COMMAND sh -c "gzip -dc '${BOTNIM_FONT_EXTRA}' > '${CMAKE_CURRENT_BINARY_DIR}/generated/extra.psf'"
  COMMAND botnim-fontgen "${CMAKE_CURRENT_BINARY_DIR}/generated/base.psf"
          "${CMAKE_CURRENT_BINARY_DIR}/generated/extra.psf" "${BOTNIM_FONT_SOURCE}"
  DEPENDS botnim-fontgen "${BOTNIM_FONT_BASE}" "${BOTNIM_FONT_EXTRA}"
  COMMENT "Building the code page 437 font table"
  VERBATIM)
# The machine's library is in a directory of its own; this target lets it
# wait for the table.
add_custom_target(botnim_font DEPENDS "${BOTNIM_FONT_SOURCE}")
