# Run by cpack on the staged files before it packs them: removes the .comment section (the
# compilers' version strings) from every ELF file, as Debian's packages have it.

if(NOT CPACK_MW_OBJCOPY)
    message(FATAL_ERROR "No objcopy was found when the build was configured (package binutils).")
endif()

set(_mw_elf_files 0)
file(GLOB_RECURSE _mw_staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(_mw_file IN LISTS _mw_staged)
    if(IS_SYMLINK "${_mw_file}")
        continue()
    endif()
    file(READ "${_mw_file}" _mw_magic LIMIT 4 HEX)
    if(_mw_magic STREQUAL "7f454c46")
        execute_process(COMMAND ${CPACK_MW_OBJCOPY} --remove-section=.comment "${_mw_file}"
                        COMMAND_ERROR_IS_FATAL ANY)
        math(EXPR _mw_elf_files "${_mw_elf_files} + 1")
    endif()
endforeach()
if(_mw_elf_files EQUAL 0)
    message(FATAL_ERROR "No ELF file among the staged files in ${CPACK_TEMPORARY_INSTALL_DIRECTORY}.")
endif()
message(STATUS "Removed .comment from ${_mw_elf_files} files")
