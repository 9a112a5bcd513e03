# Read by ctest through a test executable's include file (see kr_add_tests): lists the
# executable's GoogleTest cases and adds one ctest entry per test suite (a long one, several in
# parts), which runs the suite's cases in one process. A test process pays about half a CPU-second to start before its first
# case (loading Qt, the GL driver and the program-wide services), more than most cases cost,
# so one process per suite instead of one per case takes most of the suite's time away.
# GoogleTest's own output still names each failed case, and `ctest --output-on-failure` shows it.
#
# Set by the include file:
#   KR_TEST_EXECUTABLE   the executable
#   KR_TEST_NAME         its target name
#   KR_TEST_WORKING_DIR  the folder it runs in
#   KR_TEST_LABEL        the ctest label of its entries
#   KR_TEST_ENVIRONMENT  NAME=value entries its tests run with
#   KR_TEST_OWN_PROCESS  cases (Suite.Case, or Suite.* for a whole suite) that keep an entry and
#                        a process of their own
#   KR_TEST_PER_CASE     when true, every case gets its own entry, as with one process per case
#   KR_TEST_LONG         suites that take long (Suite, or Suite:n to run it as n entries of its
#                        cases split in order, named Suite#1 to Suite#n)
#   KR_TEST_COST_LONG    the cost the entries of those suites get, so they start first
#   KR_TEST_INCLUDE_FILE the include file itself
#   KR_TEST_LIST_FILE    where the entries are written, remade when the executable, the
#                        include file or this script changes
#
# Entries are named after the suite; a suite whose name an earlier executable of the same
# folder already took gets the executable's name after it. A suite whose cases were all
# skipped shows as skipped (only then: GoogleTest's summary ends in the list of skipped cases,
# with no failed case after it).

cmake_policy(PUSH)
cmake_policy(VERSION 3.25)

if(NOT EXISTS "${KR_TEST_EXECUTABLE}")
  # Not built (a partial build): an entry without a label, so label-selected runs leave it out.
  add_test(${KR_TEST_NAME}_NOT_BUILT ${KR_TEST_NAME}_NOT_BUILT)
  cmake_policy(POP)
  return()
endif()

if(NOT EXISTS "${KR_TEST_LIST_FILE}"
   OR NOT "${KR_TEST_LIST_FILE}" IS_NEWER_THAN "${KR_TEST_EXECUTABLE}"
   OR NOT "${KR_TEST_LIST_FILE}" IS_NEWER_THAN "${KR_TEST_INCLUDE_FILE}"
   OR NOT "${KR_TEST_LIST_FILE}" IS_NEWER_THAN "${CMAKE_CURRENT_LIST_DIR}/KrTestEntries.cmake")
  execute_process(
    COMMAND "${KR_TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${KR_TEST_WORKING_DIR}"
    TIMEOUT 60
    OUTPUT_VARIABLE listing
    ERROR_VARIABLE listing_errors
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "Listing the tests of ${KR_TEST_EXECUTABLE} failed (${result}):\n"
      "${listing}\n${listing_errors}")
  endif()

  # Suites in order of appearance, each with its cases.
  set(suites)
  set(suite)
  string(REPLACE ";" "" listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE " *#.*$" "" line "${line}")
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.$")
      set(suite "${CMAKE_MATCH_1}")
      string(MAKE_C_IDENTIFIER "${suite}" key)
      list(APPEND suites "${suite}")
      set(cases_${key})
    elseif(suite AND line MATCHES "^  +([A-Za-z_][A-Za-z0-9_/]*)$")
      list(APPEND cases_${key} "${CMAKE_MATCH_1}")
    endif()
  endforeach()

  set(script "# Made by ctest from the test list of ${KR_TEST_NAME}.\n")
  foreach(suite IN LISTS suites)
    string(MAKE_C_IDENTIFIER "${suite}" key)
    set(cost 0)
    set(parts 1)
    foreach(long IN LISTS KR_TEST_LONG)
      if(long MATCHES "^([^:]+)(:([0-9]+))?$" AND CMAKE_MATCH_1 STREQUAL suite)
        set(cost ${KR_TEST_COST_LONG})
        if(CMAKE_MATCH_3)
          set(parts ${CMAKE_MATCH_3})
        endif()
      endif()
    endforeach()
    set(own)
    set(shared)
    foreach(case IN LISTS cases_${key})
      if(case MATCHES "^DISABLED_")
        continue()
      elseif(KR_TEST_PER_CASE OR "${suite}.${case}" IN_LIST KR_TEST_OWN_PROCESS OR "${suite}.*" IN_LIST KR_TEST_OWN_PROCESS)
        list(APPEND own "${case}")
      else()
        list(APPEND shared "${case}")
      endif()
    endforeach()
    set(entries)
    foreach(case IN LISTS own)
      list(APPEND entries "${suite}.${case}|${suite}.${case}")
    endforeach()
    list(LENGTH shared count)
    if(parts GREATER count)
      set(parts ${count})
    endif()
    if(parts GREATER 1)
      # Part i of n holds the cases from i * count / n up to (i + 1) * count / n, in order.
      foreach(part RANGE 1 ${parts})
        math(EXPR first "(${part} - 1) * ${count} / ${parts}")
        math(EXPR length "${part} * ${count} / ${parts} - ${first}")
        list(SUBLIST shared ${first} ${length} cases)
        list(JOIN cases ":${suite}." filter)
        list(APPEND entries "${suite}#${part}|${suite}.${filter}")
      endforeach()
    elseif(shared)
      if(own)
        list(JOIN own ":${suite}." excluded)
        set(filter "${suite}.*-${suite}.${excluded}")
      else()
        set(filter "${suite}.*")
      endif()
      list(APPEND entries "${suite}|${filter}")
    endif()
    foreach(entry IN LISTS entries)
      string(REPLACE "|" ";" entry "${entry}")
      list(GET entry 0 name)
      list(GET entry 1 filter)
      string(APPEND script
        "kr_test_entry([==[${name}]==] [==[--gtest_filter=${filter}]==] ${cost})\n")
    endforeach()
  endforeach()
  file(WRITE "${KR_TEST_LIST_FILE}" "${script}")
endif()

# kr_test_entry(name filter cost): the entry, under a name no earlier executable of this folder
# took.
macro(kr_test_entry kr_entry_name kr_entry_filter kr_entry_cost)
  set(kr_entry "${kr_entry_name}")
  if(kr_entry IN_LIST KR_TEST_ENTRIES_TAKEN)
    set(kr_entry "${kr_entry_name}@${KR_TEST_NAME}")
  endif()
  list(APPEND KR_TEST_ENTRIES_TAKEN "${kr_entry}")
  add_test("${kr_entry}" "${KR_TEST_EXECUTABLE}" "${kr_entry_filter}")
  set_tests_properties("${kr_entry}" PROPERTIES
    WORKING_DIRECTORY "${KR_TEST_WORKING_DIR}"
    LABELS "${KR_TEST_LABEL}"
    ENVIRONMENT "${KR_TEST_ENVIRONMENT}"
    SKIP_REGULAR_EXPRESSION "\\[  PASSED  \\] 0 tests\\.\n(\\[  SKIPPED \\][^\n]*\n)+$")
  if(NOT "${kr_entry_cost}" STREQUAL "0")
    set_tests_properties("${kr_entry}" PROPERTIES COST "${kr_entry_cost}")
  endif()
endmacro()

include("${KR_TEST_LIST_FILE}")
cmake_policy(POP)
