# Install rules and the Debian package. The version is the project's:
# project(lexiweave VERSION ...) in the top CMakeLists.txt.
include(GNUInstallDirs)

install(TARGETS lexiweave-k lexiweave-p RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(LEXIWEAVE_MAINTAINER "The LEXIWEAVE developers <lexiweave@example.org>")

# Man pages and documents go out compressed with gzip -9n, as Debian wants
# them (-n: no name or time stamp, so the same sources give the same bytes);
# man and zless read them as they are.
set(LEXIWEAVE_MAN_PAGES ${PROJECT_SOURCE_DIR}/man/lexiweave-k.6 ${PROJECT_SOURCE_DIR}/man/lexiweave-p.6)
find_program(GZIP_PROGRAM gzip)
function(lexiweave_compressed out source compressed)
  if(GZIP_PROGRAM)
    add_custom_command(OUTPUT ${compressed}
      COMMAND ${GZIP_PROGRAM} -9 -n -c ${source} > ${compressed}
      DEPENDS ${source} VERBATIM)
    set(${out} ${compressed} PARENT_SCOPE)
  else()
    set(${out} ${source} PARENT_SCOPE)
  endif()
endfunction()

set(installed_pages)
file(MAKE_DIRECTORY ${PROJECT_BINARY_DIR}/man ${PROJECT_BINARY_DIR}/doc)
foreach(page IN LISTS LEXIWEAVE_MAN_PAGES)
  get_filename_component(name ${page} NAME)
  lexiweave_compressed(installed ${page} ${PROJECT_BINARY_DIR}/man/${name}.gz)
  list(APPEND installed_pages ${installed})
endforeach()
install(FILES ${installed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)

# The documents of share/doc/lexiweave: the copyright file in Debian's
# machine-readable form, made from LICENSE; the changelog in Debian's form,
# made from NEWS.md (the release dates come from there, not from the clock);
# and NEWS.md itself.
set(doc ${PROJECT_BINARY_DIR}/doc)
add_custom_command(OUTPUT ${doc}/copyright
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${doc}/copyright
          -DNAME=LEXIWEAVE -DCONTACT=${LEXIWEAVE_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/cmake/debian-copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/debian-copyright.cmake VERBATIM)
add_custom_command(OUTPUT ${doc}/changelog
  COMMAND ${CMAKE_COMMAND} -DNEWS=${PROJECT_SOURCE_DIR}/NEWS.md -DOUTPUT=${doc}/changelog
          -DPACKAGE=lexiweave -DMAINTAINER=${LEXIWEAVE_MAINTAINER}
          -P ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/NEWS.md ${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake VERBATIM)
lexiweave_compressed(changelog ${doc}/changelog ${doc}/changelog.gz)
lexiweave_compressed(news ${PROJECT_SOURCE_DIR}/NEWS.md ${doc}/NEWS.md.gz)
add_custom_target(lexiweave_documents ALL DEPENDS ${installed_pages} ${doc}/copyright ${changelog} ${news})
install(FILES ${doc}/copyright ${changelog} ${news} DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME lexiweave)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The LEXIWEAVE developers")
set(CPACK_PACKAGE_CONTACT "${LEXIWEAVE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${LEXIWEAVE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian's section games is for programs in /usr/games; puzzle generators
# that stay in /usr/bin, with their manual pages in section 6, go in misc.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# What the programs need to run comes from dpkg-shlibdeps; lp is only
# needed for printing.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS cups-client)
# The font that pictures of pages are drawn in is read at run time, where
# dpkg-shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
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
