# What makes a build cheap: the compiler cache shared between clones, a fast linker, thin
# archives, light debug information for tests and a precompiled header shared between them.
# Each piece is used only when its tool is there; without them the same program builds, slower.

include(CheckLinkerFlag)

# The compiler cache is shared by every clone of the tree: paths below the source root are
# hashed relative to it and the working folder is left out, so a fresh clone in another folder
# finds the objects an earlier build made. The precompiled headers (-DKR_PCH=ON, below) are
# cached too: they are always included first, through -include, and the extra sloppiness
# settings let the cache take code that includes a header image made moments before (its time
# stamps are new, and the definitions it was made with are not visible to the cache). In
# depend mode a miss runs the compiler once, taking the headers from its dependency file
# instead of a second preprocessor run.
find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(kr_sloppiness pch_defines,time_macros)
  if(KR_PCH)
    string(APPEND kr_sloppiness ,include_file_mtime,include_file_ctime)
  endif()
  set(kr_ccache env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=1
      CCACHE_SLOPPINESS=${kr_sloppiness} CCACHE_DEPEND=1 ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${kr_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${kr_ccache})
  add_compile_options(-fdebug-prefix-map=${CMAKE_SOURCE_DIR}=.)
endif()

# lld when found, else the compiler's default. Not mold: the release Debian ships (1.10) now and
# then starts the read-only-after-relocation segment a few bytes before a page boundary, and the
# executable then fails to load ("cannot apply additional memory protection after relocation").
foreach(linker lld)
  check_linker_flag(CXX -fuse-ld=${linker} KR_LINKER_${linker})
  if(KR_LINKER_${linker})
    add_link_options(-fuse-ld=${linker})
    break()
  endif()
endforeach()

# Static libraries as thin archives: they name their objects instead of holding a second copy.
foreach(lang C CXX)
  set(CMAKE_${lang}_ARCHIVE_CREATE "<CMAKE_AR> qcT <TARGET> <LINK_FLAGS> <OBJECTS>")
  set(CMAKE_${lang}_ARCHIVE_APPEND "<CMAKE_AR> qT <TARGET> <LINK_FLAGS> <OBJECTS>")
endforeach()

# Test executables, test-only libraries and benchmarks carry line tables only (-g1): backtraces
# and sanitizer reports still name file and line, the libraries under test keep full debug
# information, and the objects are a quarter of the size.
function(kr_light_debug_info target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-g1>)
endfunction()

# The test executables' and test-only libraries' own code is also optimised for debugging only
# (-Og): most of a test file's compile time past its headers is spent optimising the test
# bodies, which run once, while the time a test takes is spent in the libraries under test,
# still built at -O2. Benchmarks keep -O2, since they time their own loops.
function(kr_test_code target)
  kr_light_debug_info(${target})
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-Og>)
endfunction()

# Precompiled headers for the tests (GCC): GoogleTest and the standard headers most tests
# include, built once and reused by every test executable and test-only library. A header image
# is valid only for code built with the same code-generation flags, so there are two: one for
# targets that take position-independent code from Qt and one for the rest; kr_assign_test_pch()
# gives each registered target the one its flags match, and -Winvalid-pch turns a silent
# fall-back to parsing the headers into a warning. Off by default: the image is about 100 MB,
# and loading it into every file costs more than it saves (92 test files of three executables,
# cold, no cache, -j3 at load 11-20: 676 CPU-s without, 768 with, of which 55 more system
# time), and GCC 12 then reports false array-bounds warnings through inlined standard-library
# string code in a few tests. -DKR_PCH=ON builds with them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  option(KR_PCH "Precompiled headers for the test targets" OFF)
else()
  set(KR_PCH OFF)
endif()

set(KR_PCH_HEADERS
  <algorithm> <array> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring> <filesystem>
  <fstream> <functional> <limits> <map> <memory> <optional> <set> <sstream> <string>
  <string_view> <utility> <vector> <gtest/gtest.h>)

if(KR_PCH)
  set(kr_pch_source ${CMAKE_BINARY_DIR}/kr_pch/pch.cpp)
  file(CONFIGURE OUTPUT ${kr_pch_source} CONTENT "// Holds a shared precompiled header.\n")
  foreach(variant kr_pch_test kr_pch_test_pic)
    add_library(${variant} OBJECT ${kr_pch_source})
    target_compile_options(${variant} PRIVATE -Wall -Wextra -Winvalid-pch -fpch-preprocess)
    target_link_libraries(${variant} PRIVATE GTest::gtest)
    kr_test_code(${variant})
    target_precompile_headers(${variant} PRIVATE ${KR_PCH_HEADERS})
  endforeach()
  set_target_properties(kr_pch_test_pic PROPERTIES POSITION_INDEPENDENT_CODE ON)
endif()

# kr_use_test_pch(target): registers a test target; kr_assign_test_pch() gives it its header.
function(kr_use_test_pch target)
  if(KR_PCH)
    set_property(GLOBAL APPEND PROPERTY KR_PCH_TARGETS ${target})
  endif()
endfunction()

# Whether `target` takes Qt's compile flags: it links a Qt target itself or through the public
# (interface) link libraries of what it links. Link-only dependencies pass no flags.
function(kr_takes_qt_flags target out)
  set(seen)
  get_target_property(queue ${target} LINK_LIBRARIES)
  if(NOT queue)
    set(queue)
  endif()
  while(queue)
    list(POP_FRONT queue lib)
    if(lib MATCHES "^\\$<LINK_ONLY:" OR lib IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${lib})
    if(lib MATCHES "^Qt6::")
      set(${out} TRUE PARENT_SCOPE)
      return()
    endif()
    if(TARGET ${lib})
      get_target_property(more ${lib} INTERFACE_LINK_LIBRARIES)
      if(more)
        list(APPEND queue ${more})
      endif()
    endif()
  endwhile()
  set(${out} FALSE PARENT_SCOPE)
endfunction()

# Run once every target exists.
function(kr_assign_test_pch)
  if(NOT KR_PCH)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY KR_PCH_TARGETS)
  list(REMOVE_DUPLICATES targets)
  foreach(target IN LISTS targets)
    kr_takes_qt_flags(${target} qt)
    get_target_property(pic ${target} POSITION_INDEPENDENT_CODE)
    if(qt OR pic)
      set(from kr_pch_test_pic)
    else()
      set(from kr_pch_test)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${from})
    target_compile_options(${target} PRIVATE -Winvalid-pch -fpch-preprocess)
  endforeach()
endfunction()

# Definitions that name a path inside the tree (the sample game in the build folder, a tool's
# executable) differ between clones, and a definition on a whole target makes every file of it
# miss the compiler cache in a fresh clone. kr_localize_path_definitions(), run once every
# target exists, moves each such definition from the target to the files of it that use the
# macro, so only those files miss. A macro that a header in the target's folder uses, or that
# no file names, stays on the target.
function(kr_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kr_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(kr_path_definition def out)
  set(${out} "" PARENT_SCOPE)
  if(NOT def MATCHES "^([A-Za-z_][A-Za-z0-9_]*)=")
    return()
  endif()
  set(name ${CMAKE_MATCH_1})
  foreach(marker ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR} "$<TARGET_FILE")
    string(FIND "${def}" "${marker}" at)
    if(at GREATER_EQUAL 0)
      set(${out} ${name} PARENT_SCOPE)
      return()
    endif()
  endforeach()
endfunction()

function(kr_localize_path_definitions)
  kr_collect_targets(${CMAKE_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(defs ${target} COMPILE_DEFINITIONS)
    if(NOT defs)
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    file(GLOB headers ${source_dir}/*.h)
    set(kept)
    set(changed FALSE)
    foreach(def IN LISTS defs)
      kr_path_definition("${def}" name)
      if(NOT name)
        list(APPEND kept "${def}")
        continue()
      endif()
      set(users)
      set(in_header FALSE)
      foreach(header IN LISTS headers)
        file(STRINGS ${header} hits REGEX "${name}")
        if(hits)
          set(in_header TRUE)
        endif()
      endforeach()
      foreach(source IN LISTS sources)
        if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc|c)$")
          continue()
        endif()
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE path)
        if(EXISTS ${path})
          file(STRINGS ${path} hits REGEX "${name}")
          if(hits)
            list(APPEND users ${path})
          endif()
        endif()
      endforeach()
      if(in_header OR NOT users)
        list(APPEND kept "${def}")
        continue()
      endif()
      foreach(path IN LISTS users)
        get_property(present SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_DEFINITIONS)
        if(NOT "${def}" IN_LIST present)
          set_property(SOURCE ${path} TARGET_DIRECTORY ${target} APPEND PROPERTY COMPILE_DEFINITIONS "${def}")
        endif()
      endforeach()
      set(changed TRUE)
    endforeach()
    if(changed)
      set_property(TARGET ${target} PROPERTY COMPILE_DEFINITIONS "${kept}")
    endif()
  endforeach()
endfunction()

# Unity batches for the test executables and test-only libraries: each batch of up to
# KR_UNITY_BATCH_SIZE of a target's files is compiled as one translation unit, so the heavy headers
# every test includes (GoogleTest, the class-library layer, the main window) are parsed, and the
# inline code they share generated, once a batch instead of once a file. Not CMake's UNITY_BUILD:
# its batch files name the sources by absolute path, so a fresh clone in another folder would
# miss the compiler cache on every batch; these name them relative to the batch file. Files with
# definitions of their own (the paths that kr_localize_path_definitions() moved onto them) are
# batched with the target's other such files, the batch taking all their definitions (those
# files miss the cache in a fresh clone anyway). A file
# is compiled on its own when it has options or include folders of its own, is marked
# SKIP_UNITY_BUILD_INCLUSION or listed in KR_UNITY_ALONE, or is shared with a target that is not
# batched. The product's libraries are not batched. The files of a batch share one anonymous
# namespace and one set of using-directives: a helper, constant or type that a file defines for
# itself must not have the name of another one in its batch (a clash is a compile error naming
# both). -DKR_UNITY_BUILD=OFF compiles every file on its own.
option(KR_UNITY_BUILD "Compile the tests in unity batches" ON)
set(KR_UNITY_BATCH_SIZE 8 CACHE STRING "Files of a test target compiled as one translation unit")

# Files compiled on their own because their internal names clash with another file of their
# batch (paths from the source root). A new file that clashes goes here, or gets distinct names.
set(KR_UNITY_ALONE
  tests/build/importexportdialog_test.cpp
  tests/dialogs/dlgwizard_test.cpp
  tests/exobase/exopackedfile_test.cpp
  tests/exobase/resgffcompact_test.cpp
  tests/item/itemwizard_test.cpp
  tests/platform/ui/treeview_test.cpp
  tests/scenarios/manual_test.cpp
  tests/support/plot/plotworkfolder.cpp
  tests/support/recordinggob.cpp
)

function(kr_unity_candidate target)
  set_property(GLOBAL APPEND PROPERTY KR_UNITY_TARGETS ${target})
endfunction()

# out: TRUE when the file must be compiled on its own, DEFINITIONS when only definitions of its
# own set it apart, FALSE otherwise.
function(kr_unity_source_alone target path out)
  set(${out} TRUE PARENT_SCOPE)
  foreach(prop COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_UNITY_BUILD_INCLUSION GENERATED
               HEADER_FILE_ONLY)
    get_property(value SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY ${prop})
    if(value)
      return()
    endif()
  endforeach()
  get_property(value SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_DEFINITIONS)
  if(value)
    set(${out} DEFINITIONS PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Writes `paths` of `target` as batch files in `folder`, numbered from the value of the variable
# named by `index_var` (advanced), giving each batch `definitions`; appends the batch files to the
# variable named by `made_var`.
function(kr_unity_write_batches target folder paths definitions index_var made_var)
  set(index ${${index_var}})
  set(made ${${made_var}})
  list(LENGTH paths count)
  math(EXPR last "${count} - 1")
  set(batch)
  foreach(i RANGE ${last})
    list(GET paths ${i} path)
    list(APPEND batch ${path})
    list(LENGTH batch size)
    if(size EQUAL KR_UNITY_BATCH_SIZE OR i EQUAL last)
      set(file ${folder}/batch_${index}.cpp)
      set(content "// Made by the build: one translation unit for these files of ${target}.\n")
      foreach(member IN LISTS batch)
        file(RELATIVE_PATH relative ${folder} ${member})
        string(APPEND content "#include \"${relative}\"\n")
      endforeach()
      set(old "")
      if(EXISTS ${file})
        file(READ ${file} old)
      endif()
      if(NOT old STREQUAL content)
        file(WRITE ${file} "${content}")
      endif()
      if(definitions)
        set_source_files_properties(${file} TARGET_DIRECTORY ${target} PROPERTIES
          COMPILE_DEFINITIONS "${definitions}")
      endif()
      list(APPEND made ${file})
      set(batch)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  set(${index_var} ${index} PARENT_SCOPE)
  set(${made_var} ${made} PARENT_SCOPE)
endfunction()

# Run once every target exists, after kr_localize_path_definitions().
function(kr_unity_batches)
  if(NOT KR_UNITY_BUILD)
    return()
  endif()
  get_property(targets GLOBAL PROPERTY KR_UNITY_TARGETS)
  # Sources that a target outside the batched ones compiles, by directory scope.
  kr_collect_targets(${CMAKE_SOURCE_DIR} all)
  set(foreign)
  foreach(target IN LISTS all)
    if(target IN_LIST targets)
      continue()
    endif()
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "INTERFACE_LIBRARY" OR type STREQUAL "UTILITY")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    foreach(source IN LISTS sources)
      if(NOT source MATCHES "\\$<")
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
        list(APPEND foreign "${path}")
      endif()
    endforeach()
  endforeach()
  foreach(target IN LISTS targets)
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(binary_dir ${target} BINARY_DIR)
    # The plain files in one group, the files with definitions of their own in another that
    # takes all their definitions (a file whose macro has another value there stays alone).
    set(plain)
    set(defined)
    set(definitions)
    foreach(source IN LISTS sources)
      if(source MATCHES "\\$<" OR NOT source MATCHES "\\.(cpp|cc)$")
        continue()
      endif()
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} NORMALIZE OUTPUT_VARIABLE path)
      kr_unity_source_alone(${target} ${path} alone)
      file(RELATIVE_PATH from_root ${CMAKE_SOURCE_DIR} ${path})
      if(alone STREQUAL "TRUE" OR path IN_LIST foreign OR from_root IN_LIST KR_UNITY_ALONE)
        continue()
      endif()
      set(entry_${path} "${source}")
      if(NOT alone STREQUAL "DEFINITIONS")
        list(APPEND plain ${path})
        continue()
      endif()
      get_property(own SOURCE ${path} TARGET_DIRECTORY ${target} PROPERTY COMPILE_DEFINITIONS)
      set(fits TRUE)
      foreach(def IN LISTS own)
        string(REGEX REPLACE "=.*" "" name "${def}")
        foreach(taken IN LISTS definitions)
          string(REGEX REPLACE "=.*" "" taken_name "${taken}")
          if(name STREQUAL taken_name AND NOT def STREQUAL taken)
            set(fits FALSE)
          endif()
        endforeach()
      endforeach()
      if(fits)
        list(APPEND defined ${path})
        list(APPEND definitions ${own})
        list(REMOVE_DUPLICATES definitions)
      endif()
    endforeach()
    set(folder ${binary_dir}/kr_unity/${target})
    set(index 0)
    set(made)
    set(batched)
    list(LENGTH plain count)
    if(count GREATER 1)
      kr_unity_write_batches(${target} ${folder} "${plain}" "" index made)
      list(APPEND batched ${plain})
    endif()
    list(LENGTH defined count)
    if(count GREATER 1)
      kr_unity_write_batches(${target} ${folder} "${defined}" "${definitions}" index made)
      list(APPEND batched ${defined})
    endif()
    if(NOT batched)
      continue()
    endif()
    # Taken out of this target's sources only: another target of the same folder may compile
    # the same file on its own.
    set(entries)
    foreach(path IN LISTS batched)
      list(APPEND entries "${entry_${path}}")
    endforeach()
    list(REMOVE_ITEM sources ${entries})
    set_property(TARGET ${target} PROPERTY SOURCES ${sources} ${made})
  endforeach()
endfunction()
