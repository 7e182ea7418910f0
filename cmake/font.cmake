# The font table is built from two public-domain console fonts of Debian's
# console-setup-linux package and a few glyphs drawn for this program:
#  - Uni2-VGA8: the IBM VGA 8x8 glyphs with a Unicode map; every glyph of
#    code page 437 it has as itself.
#  - FullGreek-VGA8: the double and mixed box-drawing pieces and the
#    triangles, which Uni2-VGA8 shows only with single-line look-alikes.
#  - assets/font/glyphs.txt: the few neither font has.
set(BOTNIM_FONT_DIR "/usr/share/consolefonts" CACHE PATH "Where the console fonts are installed")
set(BOTNIM_FONT_MAIN "${BOTNIM_FONT_DIR}/Uni2-VGA8.psf.gz")
set(BOTNIM_FONT_SECOND "${BOTNIM_FONT_DIR}/FullGreek-VGA8.psf.gz")
set(BOTNIM_FONT_DRAWN "${CMAKE_SOURCE_DIR}/assets/font/glyphs.txt")
foreach(font IN ITEMS "${BOTNIM_FONT_MAIN}" "${BOTNIM_FONT_SECOND}")
  if(NOT EXISTS "${font}")
    message(FATAL_ERROR "Missing console font ${font}: install the Debian package console-setup-linux (scripts/install-deps.sh does).")
  endif()
endforeach()

add_library(botnim_fontgen_lib STATIC tools/fontgen/font_sources.cpp
            tools/fontgen/font_table.cpp)
target_include_directories(botnim_fontgen_lib PUBLIC ${CMAKE_SOURCE_DIR})
botnim_warnings(botnim_fontgen_lib)
add_executable(botnim-fontgen tools/fontgen/main.cpp)
target_link_libraries(botnim-fontgen PRIVATE botnim_fontgen_lib)
botnim_warnings(botnim-fontgen)

set(generated "${CMAKE_CURRENT_BINARY_DIR}/generated")
set(BOTNIM_FONT_SOURCE "${generated}/cp437_font.cpp")
add_custom_command(
  OUTPUT "${BOTNIM_FONT_SOURCE}"
  COMMAND ${CMAKE_COMMAND} -E make_directory "${generated}"
  COMMAND sh -c "gzip -dc '${BOTNIM_FONT_MAIN}' > '${generated}/main.psf'"
  COMMAND sh -c "gzip -dc '${BOTNIM_FONT_SECOND}' > '${generated}/second.psf'"
  COMMAND botnim-fontgen "${generated}/main.psf" "${generated}/second.psf" "${BOTNIM_FONT_DRAWN}"
          "${BOTNIM_FONT_SOURCE}"
  DEPENDS botnim-fontgen "${BOTNIM_FONT_MAIN}" "${BOTNIM_FONT_SECOND}" "${BOTNIM_FONT_DRAWN}"
  COMMENT "Building the code page 437 font table"
  VERBATIM)
# The machine's library is in a directory of its own; this target lets it
# wait for the table.
add_custom_target(botnim_font DEPENDS "${BOTNIM_FONT_SOURCE}")
