# Fuzz targets for the statement dialect and the date literals, with their seed corpus.
#
# With QUILLET_FUZZ=ON (the `fuzz` preset: clang, libFuzzer, address and undefined-behaviour
# sanitizers) each target is a libFuzzer program, and CTest runs a short fuzzing session of
# each, starting from the seeds. In every other build the same targets are linked with a small
# driver that replays the seed corpus once, so the ordinary and the asan suites keep them
# compiling and passing.
set(QUILLET_FUZZ_SOURCE_DIR ${CMAKE_CURRENT_LIST_DIR}/fuzz)
set(QUILLET_FUZZ_RUNS 50000 CACHE STRING "Inputs each fuzz target tries in the test run")
set(QUILLET_FUZZ_SECONDS 120 CACHE STRING "Upper bound in seconds of each fuzz target's test run")

foreach(target dialect dates)
    set(seeds ${QUILLET_FUZZ_SOURCE_DIR}/corpus/${target})
    if(QUILLET_FUZZ)
        add_executable(fuzz_${target}
            ${QUILLET_FUZZ_SOURCE_DIR}/fuzz_${target}.cpp ${QUILLET_FUZZ_SOURCE_DIR}/FuzzInput.h)
        target_link_options(fuzz_${target} PRIVATE -fsanitize=fuzzer)
        # New inputs the fuzzer finds go to the build tree, never into the sources.
        set(found ${CMAKE_BINARY_DIR}/fuzz-corpus/${target})
        set(artifacts ${CMAKE_BINARY_DIR}/fuzz-artifacts/)
        file(MAKE_DIRECTORY ${found} ${artifacts})
        set(options -runs=${QUILLET_FUZZ_RUNS} -max_total_time=${QUILLET_FUZZ_SECONDS}
                    -artifact_prefix=${artifacts}${target}- -print_final_stats=1)
        if(EXISTS ${QUILLET_FUZZ_SOURCE_DIR}/${target}.dict)
            list(APPEND options -dict=${QUILLET_FUZZ_SOURCE_DIR}/${target}.dict)
        endif()
        add_test(NAME fuzz_${target} COMMAND fuzz_${target} ${options} ${found} ${seeds})
    else()
        add_executable(fuzz_${target}
            ${QUILLET_FUZZ_SOURCE_DIR}/fuzz_${target}.cpp ${QUILLET_FUZZ_SOURCE_DIR}/FuzzInput.h
            ${QUILLET_FUZZ_SOURCE_DIR}/replay_main.cpp)
        add_test(NAME fuzz_${target}_corpus COMMAND fuzz_${target} ${seeds})
    endif()
    target_include_directories(fuzz_${target} PRIVATE ${CMAKE_SOURCE_DIR})
    target_link_libraries(fuzz_${target} PRIVATE quillet_schema quillet_data Qt6::Core)
endforeach()
