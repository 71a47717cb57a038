# What `cmake --install` puts where: the five tools, their manual pages, and the
# documentation with the examples. Nothing else is installed (no libraries, headers
# or test programs). Included from the top-level CMakeLists.txt after the tools.

# A Windows build keeps its documentation in doc/ beside bin/, not in share/doc/.
if(WIN32 AND NOT DEFINED CACHE{CMAKE_INSTALL_DOCDIR})
  set(CMAKE_INSTALL_DOCDIR doc CACHE PATH "Documentation (doc)")
endif()
include(GNUInstallDirs)

install(TARGETS routepak aliaspak aliaslst routechk aliaschk
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are of no use where there is no man; the Windows package has the
# Markdown documents only.
if(NOT WIN32)
  install(FILES
    ${PROJECT_SOURCE_DIR}/man/routepak.1
    ${PROJECT_SOURCE_DIR}/man/aliaspak.1
    ${PROJECT_SOURCE_DIR}/man/aliaslst.1
    ${PROJECT_SOURCE_DIR}/man/routechk.1
    ${PROJECT_SOURCE_DIR}/man/aliaschk.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/README.ja.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
# docs/ keeps its name, so the links in README.md work in the installed copy too.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md")
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/ROUTE.TXT
  ${PROJECT_SOURCE_DIR}/examples/ALIAS.TXT
  ${PROJECT_SOURCE_DIR}/examples/ROUTE-CHECK.TXT
  ${PROJECT_SOURCE_DIR}/examples/ALIAS-CHECK.TXT
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
