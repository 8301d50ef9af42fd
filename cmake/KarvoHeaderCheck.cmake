# Every public header of a library compiles on its own, so a program may include any one
# of them first: one generated source per header, compiled with the normal build.
#   karvo_check_public_headers(<library> <include folder> [SOURCES <more checks>...])
# SOURCES adds hand-written checks that see only the include folder (a program that
# uses one header alone for a whole task).
function(karvo_check_public_headers library includeDir)
    cmake_parse_arguments(ARG "" "" "SOURCES" ${ARGN})
    file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${includeDir} ${includeDir}/*.h)
    set(sources ${ARG_SOURCES})
    foreach(header ${headers})
        string(MAKE_C_IDENTIFIER ${header} name)
        set(source ${CMAKE_CURRENT_BINARY_DIR}/header_check/${name}.cpp)
        file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
        list(APPEND sources ${source})
    endforeach()
    add_library(${library}_header_check OBJECT ${sources})
    target_include_directories(${library}_header_check PRIVATE ${includeDir})
endfunction()
