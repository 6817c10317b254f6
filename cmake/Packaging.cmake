# The Debian package: `cpack -G DEB` in a Release build for the prefix /usr (see README.md).

set(CPACK_PACKAGE_NAME ${MW_PACKAGE_NAME})
set(CPACK_PACKAGE_VENDOR "Marblewing")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Downloads, verifies and starts Marblewing updates")
# Lines of at most 80 columns, as Debian's control files want them.
set(CPACK_PACKAGE_DESCRIPTION
    "The updater lists the update programs offered on anonymous FTP sites,\n\
downloads the one the user picks, checks its minisign signature against\n\
trusted keys and starts it. It comes as the program MWUPDEXE and as the\n\
update library libMWupd.so that the Marblewing host loads.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY ${MW_PACKAGE_NAME})
# The binaries stripped of their symbols, and then of the compiler's .comment section,
# which strip keeps (PackageStrip.cmake, run on the staged files).
set(CPACK_STRIP_FILES ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/PackageStrip.cmake)
set(CPACK_MW_OBJCOPY ${CMAKE_OBJCOPY})

set(CPACK_DEBIAN_PACKAGE_MAINTAINER "Marblewing updater developers <updates@marblewing.net>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Depends from the binaries' libraries (dpkg-shlibdeps), plus the Qt platform plugins,
# which the programs load at run time and so do not link against.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_INSTALL_FULL_LIBDIR}/marblewing)
# fonts-liberation2: faces of the widths of the forms' own (Arial's, Times New Roman's,
# Courier New's), so that every text fits the place its form gives it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation2")
# Qt's own texts (the buttons of message boxes, the command line's help) in the user's
# language, without which those stay English; and Qt's SVG icon engine, which draws the
# scalable icon where a theme offers it (the PNG sizes need none).
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n, libqt6svg6")

set(CPACK_MW_CONFIGURED_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_MW_DEB_BUILDFLAGS ${MW_DEB_BUILDFLAGS})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/PackageChecks.cmake)

include(CPack)
