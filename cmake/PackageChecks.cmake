# Read by cpack: the Debian package's paths (lib/<multiarch>/ among them) come from the
# prefix the build was configured with, so a package is made only from a build for /usr;
# and its binaries are made only with Debian's hardening flags.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_MW_CONFIGURED_PREFIX STREQUAL "/usr")
    message(FATAL_ERROR "The Debian package needs a build configured with "
                        "-DCMAKE_INSTALL_PREFIX=/usr (this one has ${CPACK_MW_CONFIGURED_PREFIX}).")
endif()
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_MW_DEB_BUILDFLAGS)
    message(FATAL_ERROR "The Debian package needs a build configured with -DMW_DEB_BUILDFLAGS=ON "
                        "(Debian's hardening flags from dpkg-buildflags).")
endif()

# The package's times are the build's SOURCE_DATE_EPOCH (cmake/SourceDate.cmake) unless
# cpack's own environment sets one.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH} AND DEFINED CPACK_MW_SOURCE_DATE_EPOCH)
    set(ENV{SOURCE_DATE_EPOCH} "${CPACK_MW_SOURCE_DATE_EPOCH}")
endif()
