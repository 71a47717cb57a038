# What `cmake --install` puts where: the six tools, their manual pages (English and
# Japanese), and the documentation with the examples and the licence. Nothing else is
# installed (no libraries, headers or test programs). Included from the top-level CMakeLists.txt after the tools.

include(GNUInstallDirs)
# A Windows build keeps its documentation in doc/ beside bin/, not in share/doc/: always,
# whatever CMAKE_INSTALL_DOCDIR holds (in a build with tests, GoogleTest's own include of
# GNUInstallDirs has already put share/doc/... in the cache).
if(WIN32)
  set(TEVO_INSTALL_DOCDIR doc)
else()
  set(TEVO_INSTALL_DOCDIR ${CMAKE_INSTALL_DOCDIR})
endif()

install(TARGETS routepak aliaspak aliaslst routelst routechk aliaschk
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Manual pages are of no use where there is no man; the Windows package has the
# Markdown documents only.
if(NOT WIN32)
  install(FILES
    ${PROJECT_SOURCE_DIR}/man/routepak.1
    ${PROJECT_SOURCE_DIR}/man/aliaspak.1
    ${PROJECT_SOURCE_DIR}/man/aliaslst.1
    ${PROJECT_SOURCE_DIR}/man/routelst.1
    ${PROJECT_SOURCE_DIR}/man/routechk.1
    ${PROJECT_SOURCE_DIR}/man/aliaschk.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The Japanese pages (UTF-8), found by man in a Japanese locale.
  install(FILES
    ${PROJECT_SOURCE_DIR}/man/ja/routepak.1
    ${PROJECT_SOURCE_DIR}/man/ja/aliaspak.1
    ${PROJECT_SOURCE_DIR}/man/ja/aliaslst.1
    ${PROJECT_SOURCE_DIR}/man/ja/routelst.1
    ${PROJECT_SOURCE_DIR}/man/ja/routechk.1
    ${PROJECT_SOURCE_DIR}/man/ja/aliaschk.1
    DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
endif()

install(FILES
  ${PROJECT_SOURCE_DIR}/README.md
  ${PROJECT_SOURCE_DIR}/README.ja.md
  ${PROJECT_SOURCE_DIR}/CHANGELOG.md
  ${PROJECT_SOURCE_DIR}/LICENSE
  DESTINATION ${TEVO_INSTALL_DOCDIR})
# docs/ keeps its name, so the links in README.md work in the installed copy too.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/
  DESTINATION ${TEVO_INSTALL_DOCDIR}/docs
  FILES_MATCHING PATTERN "*.md")
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/ROUTE.TXT
  ${PROJECT_SOURCE_DIR}/examples/ALIAS.TXT
  ${PROJECT_SOURCE_DIR}/examples/ROUTE-CHECK.TXT
  ${PROJECT_SOURCE_DIR}/examples/ALIAS-CHECK.TXT
  DESTINATION ${TEVO_INSTALL_DOCDIR}/examples)

include(${CMAKE_CURRENT_LIST_DIR}/package.cmake)
