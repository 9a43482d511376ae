# Project-wide build helpers: every library, test, fuzz target and benchmark is declared
# through these so warnings, sanitizers and labels are set in one place.

add_library(zuq_options INTERFACE)
target_include_directories(zuq_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(zuq_options INTERFACE -Wall -Wextra -Wpedantic)
if(ZUQ_WERROR)
  target_compile_options(zuq_options INTERFACE -Werror)
endif()
# At -O3 GCC inlines enough of libstdc++'s string code to raise -Wrestrict and
# -Wmaybe-uninitialized on code that neither overlaps nor reads uninitialised bytes (string
# concatenation, short-string assignment). Both stay on in the -O2 presets, where they are reliable.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_BUILD_TYPE STREQUAL "Release")
  target_compile_options(zuq_options INTERFACE -Wno-restrict -Wno-maybe-uninitialized)
endif()

if(ZUQ_SANITIZE STREQUAL "address")
  set(_zuq_san -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
elseif(ZUQ_SANITIZE STREQUAL "thread")
  set(_zuq_san -fsanitize=thread -fno-omit-frame-pointer)
elseif(NOT ZUQ_SANITIZE STREQUAL "")
  message(FATAL_ERROR "ZUQ_SANITIZE must be address, thread or empty")
endif()
if(ZUQ_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "Fuzz targets need clang")
  endif()
  # clang 14 cannot assemble a coroutine instrumented for coverage and the function-type check
  # together ("Cannot represent a difference across sections"); that check only guards calls
  # through a function pointer of the wrong type, which C++ code here never casts.
  list(APPEND _zuq_san -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize=function
       -fno-sanitize-recover=all -fno-omit-frame-pointer)
endif()
if(_zuq_san)
  target_compile_options(zuq_options INTERFACE ${_zuq_san})
  target_link_options(zuq_options INTERFACE ${_zuq_san})
endif()

# Every fuzz target, so the fuzz preset can build just those.
add_custom_target(zuq_fuzzers)

# zuq_library(<name> SOURCES ... [DEPS ...])
# A static library of one subsystem; headers are included by their path from the repository root.
function(zuq_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_link_libraries(${name} PUBLIC zuq_options ${ARG_DEPS})
endfunction()

# zuq_test(<name> SOURCES ... [DEPS ...] LABELS ...)
# A GoogleTest program registered with CTest; label it with its subsystem and, when it starts
# threads, with `threaded` (the ThreadSanitizer run picks those).
function(zuq_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE zuq_options ${ARG_DEPS} GTest::gtest GTest::gmock
                                        GTest::gtest_main Threads::Threads)
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 300)
  endif()
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES LABELS "${ARG_LABELS}" TIMEOUT ${ARG_TIMEOUT})
endfunction()

# zuq_fuzz(<name> SOURCE <file> [DEPS ...] [CORPUS <dir>])
# A libFuzzer target (entry point LLVMFuzzerTestOneInput). With ZUQ_FUZZ it links libFuzzer and
# its test fuzzes over the committed corpus for ZUQ_FUZZ_SECONDS; otherwise a small driver replays
# the corpus, so every build checks that the committed inputs still pass.
function(zuq_fuzz name)
  cmake_parse_arguments(ARG "" "SOURCE;CORPUS" "DEPS;LABELS" ${ARGN})
  if(NOT ARG_CORPUS)
    set(ARG_CORPUS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  endif()
  add_executable(${name} ${ARG_SOURCE})
  target_link_libraries(${name} PRIVATE zuq_options ${ARG_DEPS})
  add_dependencies(zuq_fuzzers ${name})
  if(ZUQ_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set(work ${CMAKE_BINARY_DIR}/fuzz-work/${name})
    file(MAKE_DIRECTORY ${work})
    add_test(NAME ${name}
             COMMAND ${name} -max_total_time=${ZUQ_FUZZ_SECONDS} -timeout=10 -rss_limit_mb=2048
                     -print_final_stats=1 ${work} ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz;${ARG_LABELS}"
                         TIMEOUT 600)
  else()
    target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_replay_main.cpp)
    add_test(NAME ${name} COMMAND ${name} ${ARG_CORPUS})
    set_tests_properties(${name} PROPERTIES LABELS "fuzz-replay;${ARG_LABELS}")
  endif()
endfunction()

# zuq_bench(<name> SOURCES ... [DEPS ...])
# A Google Benchmark program under bench/; built with the project, run by hand.
function(zuq_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/bench/allocation_count.cpp)
  target_link_libraries(${name} PRIVATE zuq_options ${ARG_DEPS} benchmark::benchmark
                                        benchmark::benchmark_main)
endfunction()
