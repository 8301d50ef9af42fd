# Build options shared by every target: warnings, sanitizers, fuzzing, benchmarks.

set(KARVO_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan + UBSan) or 'thread' (TSan)")
option(KARVO_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
option(KARVO_BENCH "Build the Google Benchmark targets" ON)

add_compile_options(-Wall -Wextra)

if(KARVO_SANITIZE STREQUAL "address")
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
elseif(KARVO_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
elseif(NOT KARVO_SANITIZE STREQUAL "")
    message(FATAL_ERROR "KARVO_SANITIZE must be empty, 'address' or 'thread'")
endif()

if(KARVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        message(FATAL_ERROR "KARVO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
    endif()
    # Every object is instrumented for coverage; only the fuzz mains link the fuzzer runtime.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    set(KARVO_BENCH OFF)
endif()

# Adds a GoogleTest executable and registers its cases with ctest.
#   THREADED     the target's cases also run in the ThreadSanitizer build (label "threads");
#                give it to tests of code whose threads share state.
#   QT           the cases run Qt offscreen (no display needed).
#   ENVIRONMENT  extra NAME=value pairs for every case.
# A ThreadSanitizer build (KARVO_SANITIZE=thread) adds only THREADED targets to its
# "tsan_tests" target, so that run compiles and runs just the code it matters for.
function(karvo_add_test name)
    cmake_parse_arguments(ARG "THREADED;QT" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    set(labels unit)
    set(environment ${ARG_ENVIRONMENT})
    if(ARG_THREADED)
        list(APPEND labels threads)
        set_property(GLOBAL APPEND PROPERTY KARVO_THREADED_TESTS ${name})
    endif()
    if(ARG_QT)
        list(APPEND labels qt)
        list(APPEND environment QT_QPA_PLATFORM=offscreen)
    endif()
    if(KARVO_SANITIZE STREQUAL "thread" AND NOT ARG_THREADED)
        add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    else()
        add_executable(${name} ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300 LABELS "${labels}" ENVIRONMENT "${environment}")
endfunction()

# Adds a libFuzzer target when fuzzing is on; the file defines LLVMFuzzerTestOneInput.
function(karvo_add_fuzzer name source)
    if(KARVO_FUZZ)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE ${ARGN})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        set_property(GLOBAL APPEND PROPERTY KARVO_FUZZERS ${name})
    endif()
endfunction()
