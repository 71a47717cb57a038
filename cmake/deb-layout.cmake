# Run by CPack (CPACK_PRE_BUILD_SCRIPTS) on the staged files of a package, before the
# package is made. For the Debian package it gives the files the forms Debian wants:
# manual pages compressed (routepak.1.gz, the Japanese ones under ja/ too), a
# changelog.gz, and the machine-readable copyright file in the documentation directory
# in place of LICENSE, whose text it holds. Other packages are left as installed.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
find_program(TEVO_GZIP gzip REQUIRED)

# -n keeps the name and time stamp out, so the same files give the same bytes.
function(tevo_gzip file)
  execute_process(COMMAND ${TEVO_GZIP} -9nf "${file}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip failed on ${file}")
  endif()
endfunction()

file(GLOB pages "${root}/${CPACK_TEVO_MANDIR}/man*/*.[1-9]"
     "${root}/${CPACK_TEVO_MANDIR}/*/man*/*.[1-9]")
if(NOT pages)
  message(FATAL_ERROR "no manual pages staged under ${root}/${CPACK_TEVO_MANDIR}")
endif()
foreach(page IN LISTS pages)
  tevo_gzip("${page}")
endforeach()

# A native package's changelog.gz is a Debian changelog: one entry for this version,
# dated as the version's heading in CHANGELOG.md ("## [1.0.0] - 2026-12-20"), which
# stays in the package beside it with the changes themselves.
set(docdir "${root}/${CPACK_TEVO_DOCDIR}")
if(NOT EXISTS "${docdir}/LICENSE")
  message(FATAL_ERROR "no LICENSE staged in ${docdir}")
endif()
file(REMOVE "${docdir}/LICENSE")
configure_file("${CPACK_TEVO_COPYRIGHT}" "${docdir}/copyright" COPYONLY)
string(REPLACE "." "\\." version_pattern "${CPACK_PACKAGE_VERSION}")
file(STRINGS "${docdir}/CHANGELOG.md" heading
     REGEX "^## \\[${version_pattern}\\] - [0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]$")
if(NOT heading)
  message(FATAL_ERROR "CHANGELOG.md has no heading \"## [${CPACK_PACKAGE_VERSION}] - YYYY-MM-DD\"")
endif()
string(REGEX REPLACE ".* - " "" day "${heading}")
execute_process(COMMAND date -u -R -d "${day} 00:00:00" OUTPUT_VARIABLE stamp
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cannot turn ${day} into a changelog date")
endif()
file(WRITE "${docdir}/changelog"
"${CPACK_DEBIAN_PACKAGE_NAME} (${CPACK_PACKAGE_VERSION}) unstable; urgency=medium

  * Release ${CPACK_PACKAGE_VERSION}; the changes are listed in CHANGELOG.md in
    this directory.

 -- ${CPACK_DEBIAN_PACKAGE_MAINTAINER}  ${stamp}
")
tevo_gzip("${docdir}/changelog")
