# Build options shared by every target: warnings, sanitizers, fuzzing, benchmarks, and the
# lean "Check" build type that the test script and CI use.

set(KARVO_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan + UBSan) or 'thread' (TSan)")
option(KARVO_FUZZ "Instrument every object for libFuzzer and build the fuzz targets (needs clang)" OFF)
option(KARVO_BENCH "Build the Google Benchmark targets" ON)
option(KARVO_UNITY "Compile each target's sources in batches (unity build): much faster from scratch" OFF)

add_compile_options(-Wall -Wextra)

# "Check": optimised enough for the tests to run at speed, with assertions kept and no
# debug information, whose generation costs more than the optimiser. Sanitizer builds keep
# line tables so their reports name files and lines.
set(CMAKE_CXX_FLAGS_CHECK "-O1")
set(CMAKE_C_FLAGS_CHECK "-O1")
if(CMAKE_BUILD_TYPE STREQUAL "Check" AND NOT KARVO_SANITIZE STREQUAL "")
    if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        add_compile_options(-gline-tables-only)
    else()
        add_compile_options(-g1)
    endif()
endif()

if(KARVO_UNITY)
    set(CMAKE_UNITY_BUILD ON)
    set(CMAKE_UNITY_BUILD_BATCH_SIZE 16)
endif()

# A faster linker when the machine has one (the set-up script installs lld); the result is
# the same. The system's default linker takes seconds for each of the many test programs,
# which on a two-core machine is minutes of every build.
find_program(KARVO_MOLD mold)
find_program(KARVO_LLD ld.lld)
if(KARVO_MOLD)
    add_link_options(-fuse-ld=mold)
elseif(KARVO_LLD)
    add_link_options(-fuse-ld=lld)
endif()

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
    if(NOT KARVO_SANITIZE STREQUAL "address")
        message(FATAL_ERROR "KARVO_FUZZ goes with KARVO_SANITIZE=address: the fuzz targets share that build's objects")
    endif()
    # Every object carries coverage counters, so the tests and the fuzz targets of one
    # sanitizer build share their objects; only the fuzz mains link the fuzzer runtime.
    add_compile_options(-fsanitize=fuzzer-no-link)
    set(KARVO_BENCH OFF)
endif()

# Adds a GoogleTest executable and registers its cases with ctest.
#   THREADED     the target's cases also run in the ThreadSanitizer build (ctest label "threads");
#                give it to tests of code whose threads share state.
#   QT           the cases run Qt offscreen (no display needed).
#   SERIAL       no other test runs beside a case: it keeps real time on real devices,
#                which a machine busy with other tests would starve.
#   MEMORY       the target's cases also run in the AddressSanitizer build (ctest label
#                "memory"); give it to tests of code that reads outside bytes (files,
#                replies, messages from other programs) or keeps buffers by hand.
#   ENVIRONMENT  extra NAME=value pairs for every case.
# A ThreadSanitizer build (KARVO_SANITIZE=thread) adds only THREADED targets to its
# "tsan_tests" target, an AddressSanitizer build only MEMORY targets to "asan_tests", so
# each run compiles and runs just the code it matters for.
function(karvo_add_test name)
    cmake_parse_arguments(ARG "THREADED;QT;SERIAL;MEMORY" "" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
    set(labels "")
    set(environment ${ARG_ENVIRONMENT})
    if(ARG_THREADED)
        list(APPEND labels threads)
        set_property(GLOBAL APPEND PROPERTY KARVO_THREADED_TESTS ${name})
    endif()
    if(ARG_MEMORY)
        list(APPEND labels memory)
        set_property(GLOBAL APPEND PROPERTY KARVO_MEMORY_TESTS ${name})
    endif()
    if(ARG_QT)
        list(APPEND environment QT_QPA_PLATFORM=offscreen)
    endif()
    if((KARVO_SANITIZE STREQUAL "thread" AND NOT ARG_THREADED) OR (KARVO_SANITIZE STREQUAL "address" AND NOT ARG_MEMORY))
        add_executable(${name} EXCLUDE_FROM_ALL ${ARG_SOURCES})
    else()
        add_executable(${name} ${ARG_SOURCES})
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
    # Lists do not survive gtest_discover_tests' PROPERTIES, so labels and environment are
    # set by a script of our own that ctest reads after the discovered list.
    set(properties "${CMAKE_CURRENT_BINARY_DIR}/${name}_properties.cmake")
    set(serial "")
    if(ARG_SERIAL)
        set(serial " RUN_SERIAL TRUE")
    endif()
    file(WRITE "${properties}" "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS [==[${labels}]==] ENVIRONMENT [==[${environment}]==]${serial})\nendif()\n")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${properties}")
endfunction()

# Adds a libFuzzer target when fuzzing is on; the file defines LLVMFuzzerTestOneInput.
function(karvo_add_fuzzer name source)
    # scripts/run-fuzzers.sh runs what it finds by this prefix; another name would never run.
    if(NOT name MATCHES "^fuzz_")
        message(FATAL_ERROR "fuzz target ${name}: its name must start with fuzz_")
    endif()
    if(KARVO_FUZZ)
        add_executable(${name} ${source})
        target_link_libraries(${name} PRIVATE ${ARGN})
        target_link_options(${name} PRIVATE -fsanitize=fuzzer)
        set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
        set_property(GLOBAL APPEND PROPERTY KARVO_FUZZERS ${name})
    endif()
endfunction()
