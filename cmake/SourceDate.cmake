# One time for everything the build and the package record: SOURCE_DATE_EPOCH, from the
# environment when it is set there, else the time of the last commit. rcc takes it for the
# resources' file times (instead of their checkout times), and cpack for the times of the
# package's archives and files, so two builds of one commit give the same bytes wherever
# and whenever they are made.

if(DEFINED ENV{SOURCE_DATE_EPOCH})
    set(MW_SOURCE_DATE_EPOCH "$ENV{SOURCE_DATE_EPOCH}")
else()
    find_package(Git QUIET)
    if(GIT_FOUND)
        execute_process(
            COMMAND ${GIT_EXECUTABLE} log -1 --format=%ct
            WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
            OUTPUT_VARIABLE MW_SOURCE_DATE_EPOCH
            OUTPUT_STRIP_TRAILING_WHITESPACE
            ERROR_QUIET)
    endif()
endif()

if(MW_SOURCE_DATE_EPOCH MATCHES "^[0-9]+$")
    # Every custom command (rcc's among them) runs with it in its environment.
    set_property(GLOBAL PROPERTY RULE_LAUNCH_CUSTOM
                 "${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${MW_SOURCE_DATE_EPOCH}")
    # Read by cmake/PackageChecks.cmake, which puts it into cpack's environment.
    set(CPACK_MW_SOURCE_DATE_EPOCH ${MW_SOURCE_DATE_EPOCH})
else()
    message(STATUS "No SOURCE_DATE_EPOCH and no commit: the build records its own times")
    unset(MW_SOURCE_DATE_EPOCH)
endif()
