# Debian's hardening flags for the package build (-DMW_DEB_BUILDFLAGS=ON, see README.md):
# dpkg-buildflags with every hardening feature (PIE, stack protector, fortify, relro, now),
# added to the compile and link flags of every target. Its CPPFLAGS (fortify) go with the
# compile flags, as CMake has no preprocessor flags of its own.

option(MW_DEB_BUILDFLAGS "Compile and link with dpkg-buildflags and hardening=+all (the Debian package)" OFF)

if(MW_DEB_BUILDFLAGS)
    if(MW_SANITIZE OR MW_FUZZ)
        message(FATAL_ERROR "MW_DEB_BUILDFLAGS is for the package build, not with MW_SANITIZE or MW_FUZZ.")
    endif()
    find_program(DPKG_BUILDFLAGS_PROGRAM dpkg-buildflags REQUIRED)
    set(_mw_maint_options "hardening=+all")
    if(DEFINED ENV{DEB_BUILD_MAINT_OPTIONS})
        set(_mw_maint_options "$ENV{DEB_BUILD_MAINT_OPTIONS} ${_mw_maint_options}")
    endif()
    foreach(_mw_kind CPPFLAGS CXXFLAGS LDFLAGS)
        # From the source directory, so that -ffile-prefix-map maps the sources' paths.
        execute_process(
            COMMAND ${CMAKE_COMMAND} -E env "DEB_BUILD_MAINT_OPTIONS=${_mw_maint_options}"
                    ${DPKG_BUILDFLAGS_PROGRAM} --get ${_mw_kind}
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE _mw_flags_${_mw_kind}
            OUTPUT_STRIP_TRAILING_WHITESPACE
            COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    string(APPEND CMAKE_CXX_FLAGS " ${_mw_flags_CPPFLAGS} ${_mw_flags_CXXFLAGS}")
    foreach(_mw_kind EXE SHARED MODULE)
        string(APPEND CMAKE_${_mw_kind}_LINKER_FLAGS " ${_mw_flags_LDFLAGS}")
    endforeach()
    message(STATUS "dpkg-buildflags: ${CMAKE_CXX_FLAGS} | ${_mw_flags_LDFLAGS}")
endif()
