# What a desktop needs besides the program (a menu entry, icons drawn by
# the sprite tool, AppStream metainfo, man pages) and the Debian package:
#   cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DBOTNIM_GAMES_LAYOUT=ON
#   cmake --build build-deb && (cd build-deb && cpack -G DEB)
include(GNUInstallDirs)
# botnim-replay is a command of the game's, so the games layout puts it
# beside the launcher.
if(BOTNIM_GAMES_LAYOUT)
  install(TARGETS botnim-replay RUNTIME DESTINATION games)
else()
  install(TARGETS botnim-replay RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES packaging/botling-nim.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The metainfo and the man pages carry the version and release date of
# packaging/changelog (cmake/version.cmake).
set(metainfo ${CMAKE_BINARY_DIR}/packaging/io.github.botling_nim.metainfo.xml)
configure_file(packaging/io.github.botling_nim.metainfo.xml.in ${metainfo} @ONLY)
install(FILES ${metainfo} DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(DIRECTORY ${CMAKE_BINARY_DIR}/icons/ DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
foreach(page botnim botnim-replay)
  set(gz ${CMAKE_BINARY_DIR}/man/${page}.6.gz)
  configure_file(packaging/${page}.6 ${CMAKE_BINARY_DIR}/man/${page}.6 @ONLY)
  add_custom_command(OUTPUT ${gz}
    COMMAND gzip -9n -c ${CMAKE_BINARY_DIR}/man/${page}.6 > ${gz}
    DEPENDS ${CMAKE_BINARY_DIR}/man/${page}.6)
  list(APPEND man_pages ${gz})
endforeach()
add_custom_target(botnim_man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The package's copyright file and changelog, where Debian looks for them
# (share/doc/botling-nim); the changelog compressed as Debian wants it.
set(changelog_gz ${CMAKE_BINARY_DIR}/packaging/changelog.gz)
add_custom_command(OUTPUT ${changelog_gz}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/packaging
  COMMAND gzip -9n -c ${CMAKE_SOURCE_DIR}/packaging/changelog > ${changelog_gz}
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog)
add_custom_target(botnim_changelog ALL DEPENDS ${changelog_gz})
install(FILES packaging/copyright ${changelog_gz} DESTINATION ${BOTNIM_DOC_DIR})

set(CPACK_PACKAGE_NAME botling-nim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# A placeholder until the project has an address of its own (README's
# packaging notes); the same one as in packaging/changelog.
set(CPACK_PACKAGE_CONTACT "Botling Nim developers <botling-nim@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Nim played by animated robot figures")
# CPack puts the summary first and indents every line of this below it.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Three rows hold 7, 5 and 3 botlings; players take turns removing\nbotlings from one row, and whoever takes the last one wins. A\n320x200 four-colour screen, PC-speaker sound, keyboard play.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# No Homepage field while the project has no homepage.
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/strip_comment.cmake)
set(CPACK_GENERATOR DEB)
include(CPack)
