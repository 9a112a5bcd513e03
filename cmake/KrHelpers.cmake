# Shared build helpers for the project's own targets.

# Warnings for the project's own code; the tree is kept free of them.
function(kr_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
endfunction()

# Environment every test runs in, so a bare ctest run is headless too.
set(KR_TEST_ENVIRONMENT
  QT_QPA_PLATFORM=offscreen
  ALSOFT_DRIVERS=null
  LIBGL_ALWAYS_SOFTWARE=1
  TZ=UTC)

# What a test's own time limit (a ctest TIMEOUT sized for the optimised build) is multiplied by:
# the sanitized build is unoptimised and checks every access, and beside the rest of its suite on
# a loaded machine a real-input group ran past the optimised build's limit while still working,
# so those limits would stop tests that are only slower, not stuck.
if(KR_SANITIZE)
  set(KR_TEST_TIME_SCALE 4)
else()
  set(KR_TEST_TIME_SCALE 1)
endif()

# kr_add_library(name [TEST_ONLY] SOURCES... [PUBLIC_LIBS ...] [PRIVATE_LIBS ...] [INCLUDE dir...])
# A library that is not TEST_ONLY is linked into krtoolset.
function(kr_add_library name)
  cmake_parse_arguments(ARG "TEST_ONLY" "" "SOURCES;PUBLIC_LIBS;PRIVATE_LIBS;INCLUDE" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  if(NOT ARG_TEST_ONLY)
    set_property(GLOBAL APPEND PROPERTY KR_TOOLSET_LIBS ${name})
  endif()
  kr_warnings(${name})
  if(ARG_INCLUDE)
    target_include_directories(${name} PUBLIC ${ARG_INCLUDE})
  endif()
  target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_LIBS} PRIVATE ${ARG_PRIVATE_LIBS})
  if(ARG_TEST_ONLY)
    kr_test_code(${name})
    kr_unity_candidate(${name})
    if("${ARG_PUBLIC_LIBS};${ARG_PRIVATE_LIBS}" MATCHES "GTest::|test_support|plat_testkit")
      kr_use_test_pch(${name})
    endif()
  endif()
endfunction()

# Test cases that keep a ctest entry and a process of their own (Suite.Case, or Suite.* for all
# of a suite's cases); every other suite runs its cases in one process. Each says why.
set(KR_TESTS_OWN_PROCESS
)
# ctest starts the entries that cost most first, by the times of the last run kept in the build
# folder; a fresh build has none and starts them in the order they are defined, which puts the
# long real-input groups and scenarios last, where they stretch the run's end. Entries given
# this cost (seconds) start before any that has none.
set(KR_TEST_COST_LONG 30)
# An entry under an X server of its own (kr_add_xvfb_test) takes a few seconds, more than most.
set(KR_TEST_COST_XVFB 10)
# Suites whose entry takes several seconds (at ctest -j8, measured on a busy machine): they get
# KR_TEST_COST_LONG, and one given as Suite:n runs as n entries, its cases split in order, so
# that no one entry holds up the run's end.
set(KR_TESTS_LONG
  ModuleCommands:3 ObjectPopupInFrame:2 ScriptEditorTest:2 FrameTest:2 AreaHostingTest:2
  BlueprintCommandsInFrame:2 DoorDialogInFrame PalettePaneTest ScriptPinnedOutput SampleBuilder
  ItemEditorTest ModuleProperties PlotWizardInFrame CreatureServicesInFrame)
# A suite's entry prints the output of all its cases; ctest keeps up to a megabyte of a failed
# entry's output, cutting from the middle beyond that so GoogleTest's closing list of the
# failed cases stays.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/CTestCustom.cmake CONTENT
  "set(CTEST_CUSTOM_MAXIMUM_FAILED_TEST_OUTPUT_SIZE 1048576)\nset(CTEST_CUSTOM_TEST_OUTPUT_TRUNCATION middle)\n")
# -DKR_TEST_PER_CASE=ON gives every case its own entry and process, as a bisection aid.
option(KR_TEST_PER_CASE "One ctest entry and process per test case instead of per suite" OFF)

# kr_add_tests(name LABEL label SOURCES... LIBS... [ENVIRONMENT var=value...])
# One GoogleTest executable, labelled by area, with one ctest entry per test suite, listed when
# ctest starts. Its tests run with KR_TEST_ENVIRONMENT followed by the given ENVIRONMENT
# entries (later entries win).
function(kr_add_tests name)
  cmake_parse_arguments(ARG "" "LABEL" "SOURCES;LIBS;ENVIRONMENT" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  kr_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  if(NOT ARG_LIBS MATCHES "GTest::gtest_main|plat_testkit_main|test_support_main")
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock)
  kr_test_code(${name})
  kr_unity_candidate(${name})
  kr_use_test_pch(${name})
  # The suites are listed when ctest starts (cmake/KrTestEntries.cmake makes their entries).
  set(environment ${KR_TEST_ENVIRONMENT} ${ARG_ENVIRONMENT})
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}_entries.cmake)
  set(own)
  foreach(case IN LISTS KR_TESTS_OWN_PROCESS)
    list(APPEND own "[==[${case}]==]")
  endforeach()
  list(JOIN own " " own)
  set(long)
  foreach(suite IN LISTS KR_TESTS_LONG)
    list(APPEND long "[==[${suite}]==]")
  endforeach()
  list(JOIN long " " long)
  string(CONCAT content
    "set(KR_TEST_NAME [==[${name}]==])\n"
    "set(KR_TEST_EXECUTABLE [==[$<TARGET_FILE:${name}>]==])\n"
    "set(KR_TEST_WORKING_DIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(KR_TEST_LABEL [==[${ARG_LABEL}]==])\n"
    "set(KR_TEST_ENVIRONMENT [==[${environment}]==])\n"
    "set(KR_TEST_OWN_PROCESS ${own})\n"
    "set(KR_TEST_PER_CASE ${KR_TEST_PER_CASE})\n"
    "set(KR_TEST_LONG ${long})\n"
    "set(KR_TEST_COST_LONG ${KR_TEST_COST_LONG})\n"
    "set(KR_TEST_INCLUDE_FILE [==[${script}]==])\n"
    "set(KR_TEST_LIST_FILE [==[${CMAKE_CURRENT_BINARY_DIR}/${name}_entries_list.cmake]==])\n"
    "include([==[${CMAKE_SOURCE_DIR}/cmake/KrTestEntries.cmake]==])\n")
  file(GENERATE OUTPUT ${script} CONTENT "${content}")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()

# kr_add_benchmark(name SOURCES... LIBS...): built with everything, run only by `make bench`.
function(kr_add_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT TARGET benchmark::benchmark)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  kr_warnings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main)
  kr_light_debug_info(${name})
  set_property(GLOBAL APPEND PROPERTY KR_BENCHMARKS ${name})
endfunction()

# Adds every direct subdirectory that has a CMakeLists.txt; `first` ones come first.
function(kr_add_subdirectories)
  cmake_parse_arguments(ARG "" "" "FIRST" ${ARGN})
  foreach(dir IN LISTS ARG_FIRST)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
  file(GLOB children RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  list(SORT children)
  foreach(dir IN LISTS children)
    if(dir IN_LIST ARG_FIRST)
      continue()
    endif()
    if(IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${dir} AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# A test that runs `filter`'s cases of the test executable `target` in real X11 windows on an
# Xvfb server of its own (cmake/kr-xvfb.sh), with the software renderer and no sound device,
# `environment` (NAME=value) added; none where Xvfb is not installed.
function(kr_add_xvfb_test name target filter label environment)
  find_program(XVFB Xvfb)
  if(NOT XVFB)
    return()
  endif()
  add_test(NAME ${name}
    COMMAND sh ${CMAKE_SOURCE_DIR}/cmake/kr-xvfb.sh $<TARGET_FILE:${target}> --gtest_filter=${filter})
  set_tests_properties(${name} PROPERTIES LABELS ${label} COST ${KR_TEST_COST_XVFB} SKIP_RETURN_CODE 77
    ENVIRONMENT "LIBGL_ALWAYS_SOFTWARE=1;ALSOFT_DRIVERS=null;${environment}")
endfunction()
