# Packages made by CPack from the install rules (cmake/install.cmake):
#   cpack --config <build>/CPackConfig.cmake -G DEB   tevo-udtools_1.0.0_amd64.deb
#   cpack --config <build>/CPackConfig.cmake -G ZIP   tevo-udtools-1.0.0-win64.zip (Windows
#                                                    build), tevo-udtools-1.0.0-Linux.zip
# Without -G: DEB on Linux, ZIP for Windows, TGZ elsewhere.

set(CPACK_PACKAGE_NAME tevo-udtools)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "tevo-udtools developers")
set(CPACK_PACKAGE_CONTACT "tevo-udtools developers <tevo-udtools@users.noreply.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "route and alias data file tools for the TEVO route and station program")
# The long description as shown, lines of at most 72 bytes; CPack indents them for the
# control file.
set(CPACK_PACKAGE_DESCRIPTION [[
Command-line tools that prepare the user-defined data files of the TEVO
route and station program from plain text written in any editor and
saved as UTF-8 or Shift-JIS; the files are Shift-JIS (code page 932),
byte for byte as TEVO reads them:
 - routepak compiles a route source into the route listing TEVO_USD.RT
   and the route data file TEVO_URT.DAT;
 - aliaspak compiles an alias source into the alias table TEVO_USD.DAT;
 - aliaslst lists an alias table as tab-separated text;
 - routelst writes a route listing and route data file back as a route
   source that routepak compiles to the same two files.
 - routechk and aliaschk check a route or alias source before it is
   compiled and report what the compilers would cut, drop or wrap.
They ask before they replace a file (-y answers yes for scripts), refuse
to overwrite their own input, and accept sources with CR LF, CR or LF
line ends.]])
set(CPACK_STRIP_FILES ON)

# The name of the system in the package's file name: CPack itself says "win64" only for
# the Microsoft compiler, so a 64-bit MinGW build is named here.
if(WIN32)
  if(CMAKE_SIZEOF_VOID_P EQUAL 8)
    set(CPACK_SYSTEM_NAME win64)
  else()
    set(CPACK_SYSTEM_NAME win32)
  endif()
endif()

if(WIN32)
  set(CPACK_GENERATOR ZIP)
elseif(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(CPACK_GENERATOR DEB)
else()
  set(CPACK_GENERATOR TGZ)
endif()

# Debian package.
set(CPACK_DEBIAN_PACKAGE_NAME tevo-udtools)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${CPACK_PACKAGE_CONTACT})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The library dependencies come from dpkg-shlibdeps: libc6 alone, as the tools carry
# their C++ runtime (CMakeLists.txt).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Compressed manual pages, changelog.gz and the copyright file in the .deb only
# (cmake/deb-layout.cmake).
set(CPACK_TEVO_MANDIR ${CMAKE_INSTALL_MANDIR})
set(CPACK_TEVO_DOCDIR ${TEVO_INSTALL_DOCDIR})
set(CPACK_TEVO_COPYRIGHT ${CMAKE_CURRENT_LIST_DIR}/debian-copyright)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/deb-layout.cmake)

# Source archive (cpack --config <build>/CPackSourceConfig.cmake): the checkout without
# build directories and version control.
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_PACKAGE_FILE_NAME ${CPACK_PACKAGE_NAME}-${CPACK_PACKAGE_VERSION})
set(CPACK_SOURCE_IGNORE_FILES "/\\.git/" "/build/" "/out/")

# Values reach CPack as written here, without a second round of escaping.
set(CPACK_VERBATIM_VARIABLES ON)
include(CPack)
