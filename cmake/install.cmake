# What `cmake --install` puts where: the six tools and the language server, their manual pages (English and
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

install(TARGETS ${TEVO_TOOLS} tevo-lsp
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Where there is no man (Windows), the manual pages go into the package as text,
# rendered at build time: doc/man/TOOL.txt in English, doc/man/ja/TOOL.txt in Japanese.
if(WIN32)
  find_program(TEVO_GROFF groff REQUIRED)
  set(texts)
  foreach(tool ${TEVO_TOOLS} tevo-lsp)
    foreach(lang en ja)
      if(lang STREQUAL "ja")
        set(page ${PROJECT_SOURCE_DIR}/man/ja/${tool}.1)
        set(out ${PROJECT_BINARY_DIR}/man-text/ja/${tool}.txt)
      else()
        set(page ${PROJECT_SOURCE_DIR}/man/${tool}.1)
        set(out ${PROJECT_BINARY_DIR}/man-text/${tool}.txt)
      endif()
      add_custom_command(OUTPUT ${out}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man-text/ja
        COMMAND ${CMAKE_COMMAND} -DGROFF=${TEVO_GROFF} -DPAGE=${page} -DOUT=${out}
                -P ${CMAKE_CURRENT_LIST_DIR}/render-man.cmake
        DEPENDS ${page} ${CMAKE_CURRENT_LIST_DIR}/render-man.cmake
        VERBATIM)
      list(APPEND texts ${out})
    endforeach()
  endforeach()
  add_custom_target(tevo_man_text ALL DEPENDS ${texts})
  install(DIRECTORY ${PROJECT_BINARY_DIR}/man-text/
    DESTINATION ${TEVO_INSTALL_DOCDIR}/man FILES_MATCHING PATTERN "*.txt")
else()
  set(pages)
  set(pages_ja)
  foreach(tool ${TEVO_TOOLS} tevo-lsp)
    list(APPEND pages ${PROJECT_SOURCE_DIR}/man/${tool}.1)
    list(APPEND pages_ja ${PROJECT_SOURCE_DIR}/man/ja/${tool}.1)
  endforeach()
  install(FILES ${pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The Japanese pages (UTF-8), found by man in a Japanese locale.
  install(FILES ${pages_ja} DESTINATION ${CMAKE_INSTALL_MANDIR}/ja/man1)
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
