# Every header compiles on its own: each one is the only include of a source file of its own,
# built as part of the tests. A header that leans on an include its includers happen to make
# fails here rather than in some later includer.
# The source folders (MW_SOURCE_DIRS), the tests' and the fuzz harnesses'.
set(header_globs ${MW_SOURCE_DIRS} tests fuzz)
list(TRANSFORM header_globs PREPEND ${PROJECT_SOURCE_DIR}/)
list(TRANSFORM header_globs APPEND /*.h)
file(GLOB_RECURSE MW_HEADERS RELATIVE ${PROJECT_SOURCE_DIR} CONFIGURE_DEPENDS ${header_globs})
set(header_sources)
foreach(header IN LISTS MW_HEADERS)
    string(MAKE_C_IDENTIFIER ${header} name)
    set(source ${CMAKE_BINARY_DIR}/header_check/${name}.cpp)
    file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
    list(APPEND header_sources ${source})
endforeach()
add_library(header_check OBJECT ${header_sources})
set_target_properties(header_check PROPERTIES AUTOMOC OFF)
target_link_libraries(header_check PRIVATE formtestsupport mwupdexe_forms wizardui mwhostlib ftp)
