# Install rules and the Debian package. The version is the project's:
# project(lexiweave VERSION ...) in the top CMakeLists.txt.
include(GNUInstallDirs)

install(TARGETS lexiweave-k lexiweave-p RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Man pages go out compressed, as Debian wants them; man reads both.
set(LEXIWEAVE_MAN_PAGES ${PROJECT_SOURCE_DIR}/man/lexiweave-k.6 ${PROJECT_SOURCE_DIR}/man/lexiweave-p.6)
find_program(GZIP_PROGRAM gzip)
if(GZIP_PROGRAM)
  set(installed_pages)
  foreach(page IN LISTS LEXIWEAVE_MAN_PAGES)
    get_filename_component(name ${page} NAME)
    set(compressed ${PROJECT_BINARY_DIR}/man/${name}.gz)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${page} > ${compressed}
      DEPENDS ${page} VERBATIM)
    list(APPEND installed_pages ${compressed})
  endforeach()
  add_custom_target(lexiweave_man_pages ALL DEPENDS ${installed_pages})
else()
  set(installed_pages ${LEXIWEAVE_MAN_PAGES})
endif()
install(FILES ${installed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexiweave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The LEXIWEAVE developers")
set(CPACK_PACKAGE_CONTACT "The LEXIWEAVE developers")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "word-search puzzles woven for printing
LEXIWEAVE asks for the size of a puzzle, a heading and a list of words,
weaves the words into a letter grid, crossing them where it can, and
writes two pages for an 80-column printer: the puzzle, with the word list
optionally enciphered by a random letter substitution, and the solution,
with the placed words traced by line glyphs. Each page can go to a file
and to the printer through lp, in any number of copies.
.
Two programs: lexiweave-k lays words down, right, down-right and
up-right; lexiweave-p lays them only down and right. Both read their
answers from a terminal or from a file, so that an answers file keeps a
puzzle.")
include(CPack)
