# Build helpers shared by every area of the tree.

set(WYX_COMPILE_OPTIONS -Wall -Wextra)
if(WYX_WERROR)
  list(APPEND WYX_COMPILE_OPTIONS -Werror)
endif()
# GCC 12 warns (-Wrestrict) about overlapping copies inside std::string's own inlined code when
# strings are concatenated, with sizes no string can have: a known false alarm of that compiler
# version, not a fault of ours. It is off for GCC 12 only; every other warning stays on.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12
   AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  list(APPEND WYX_COMPILE_OPTIONS -Wno-restrict)
endif()

# The sanitizer and fuzz trees build at -O1 with line tables only (-g1), as sanitizer builds usually
# do: the checks are the same, reports still name file and line, and the compiler spends half the
# time of -O2 -g on each file (most of it on the inlined bodies of the tests' assertions).
if(WYX_SANITIZE OR WYX_TSAN OR WYX_FUZZ)
  foreach(lang C CXX)
    set(CMAKE_${lang}_FLAGS_RELWITHDEBINFO "-O1 -g1 -DNDEBUG")
  endforeach()
endif()

# lld links the large sanitizer programs in a fraction of the time of the default linker.
include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld WYX_HAVE_LLD)
if(WYX_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

if(WYX_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
endif()

# ThreadSanitizer: a separate build of the threaded tests and the programs they start. Only the
# test programs of the folders listed here are registered there (the target wyx_tsan_tests builds
# them); a new threaded test folder joins by adding its name to the list.
set(WYX_TSAN_TESTS platform protocol serialserver model files monitoring monitor simulator wyxserial wyxmon commclient)
if(WYX_TSAN)
  if(WYX_SANITIZE OR WYX_FUZZ)
    message(FATAL_ERROR "WYX_TSAN cannot be combined with WYX_SANITIZE or WYX_FUZZ")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
add_custom_target(wyx_tsan_tests)

if(WYX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "WYX_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# Precompiled headers: the outside headers that most files include (the standard library,
# GoogleTest, Qt Widgets) are parsed once per tree instead of once per file. Each set is compiled
# by a small target of its own and reused by every target of its kind, which builds with the same
# flags (the compiler's -Winvalid-pch, an error with WYX_WERROR, stops a build where they differ).
# A compiler cache does not cache a compilation that reads a precompiled header, so a tree that
# builds through one (CMAKE_CXX_COMPILER_LAUNCHER) goes without them unless told otherwise. So does
# the ThreadSanitizer tree: there GCC 12 reports false array-bounds alarms inside std::string's
# inlined code when that code comes from a precompiled header (and not when it is parsed).
if(CMAKE_CXX_COMPILER_LAUNCHER OR WYX_TSAN)
  set(wyx_pch_default OFF)
else()
  set(wyx_pch_default ON)
endif()
option(WYX_PCH "Precompile the common outside headers of the libraries and the tests"
       ${wyx_pch_default})
set(WYX_PCH_STD <algorithm> <atomic> <chrono> <cstdint> <filesystem> <fstream> <functional> <map>
    <memory> <mutex> <set> <string> <string_view> <thread> <vector>)
set(WYX_PCH_QT <QApplication> <QCheckBox> <QComboBox> <QDialog> <QHBoxLayout> <QLabel> <QLineEdit>
    <QPlainTextEdit> <QPushButton> <QTableWidget> <QVBoxLayout> <QWidget>)
set(WYX_PCH_GTEST <gtest/gtest.h>)

# wyx_pch_holders(): the targets that compile each set (called once Qt and GoogleTest are found):
# wyx_pch_core for the libraries of the core, wyx_pch_qt for the Qt libraries, wyx_pch_tests and
# wyx_pch_qt_tests for the tests without and with Qt. A holder links what its users link, so that
# both see the same definitions and flags.
function(wyx_pch_holders)
  if(NOT WYX_PCH)
    return()
  endif()
  set(kinds core)
  if(WYX_WITH_QT)
    list(APPEND kinds qt)
  endif()
  if(WYX_BUILD_TESTS)
    list(APPEND kinds tests)
    if(WYX_WITH_QT)
      list(APPEND kinds qt_tests)
    endif()
  endif()
  foreach(kind IN LISTS kinds)
    set(holder wyx_pch_${kind})
    set(src ${PROJECT_BINARY_DIR}/pch/${holder}.cpp)
    if(NOT EXISTS ${src})
      file(WRITE ${src} "// Compiles the precompiled headers that other targets reuse.\n")
    endif()
    add_library(${holder} STATIC ${src})
    set_target_properties(${holder} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_compile_options(${holder} PRIVATE ${WYX_COMPILE_OPTIONS})
    target_link_libraries(${holder} PRIVATE Threads::Threads)
    set(headers ${WYX_PCH_STD})
    if(kind MATCHES "qt")
      list(APPEND headers ${WYX_PCH_QT})
      target_link_libraries(${holder} PRIVATE Qt6::Widgets)
    endif()
    if(kind MATCHES "tests")
      if(WYX_SANITIZE OR WYX_TSAN)
        target_compile_options(${holder} PRIVATE -Og)
      endif()
      list(APPEND headers ${WYX_PCH_GTEST})
      target_link_libraries(${holder} PRIVATE GTest::gtest)
    endif()
    list(TRANSFORM headers PREPEND "$<$<COMPILE_LANGUAGE:CXX>:")
    list(TRANSFORM headers APPEND ">")
    target_precompile_headers(${holder} PRIVATE ${headers})
  endforeach()
endfunction()

# wyx_use_pch(<target> <kind>): <target> reuses the precompiled headers of <kind>.
function(wyx_use_pch target kind)
  if(TARGET wyx_pch_${kind})
    target_precompile_headers(${target} REUSE_FROM wyx_pch_${kind})
  endif()
endfunction()

# wyx_links_qt(<out> libs...): whether any of the libraries, or what they link, is Qt.
function(wyx_links_qt out)
  set(result FALSE)
  foreach(lib IN LISTS ARGN)
    if(lib MATCHES "^Qt6::")
      set(result TRUE)
    elseif(TARGET ${lib} AND NOT lib MATCHES "::")
      get_target_property(libs ${lib} INTERFACE_LINK_LIBRARIES)
      if(libs)
        wyx_links_qt(sub ${libs})
        if(sub)
          set(result TRUE)
        endif()
      endif()
    endif()
    if(result)
      break()
    endif()
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# wyx_library(<area> [QT] [DEPS libs...])
# One static library per area: every .cpp/.h of the area's folder (recursively).
# Code includes headers as "<area>/File.h".
function(wyx_library area)
  cmake_parse_arguments(A "QT" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_library(wyx_${area} STATIC ${srcs})
  target_include_directories(wyx_${area} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(wyx_${area} PRIVATE ${WYX_COMPILE_OPTIONS})
  target_link_libraries(wyx_${area} PUBLIC ${A_DEPS} Threads::Threads)
  if(A_QT)
    target_link_libraries(wyx_${area} PUBLIC Qt6::Widgets)
    wyx_use_pch(wyx_${area} qt)
  else()
    wyx_use_pch(wyx_${area} core)
  endif()
endfunction()

# wyx_program(<name> [DEPS libs...]): a program of the suite, from the folder's sources.
function(wyx_program name)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h ${CMAKE_CURRENT_SOURCE_DIR}/*.ui)
  add_executable(${name} ${srcs})
  target_compile_options(${name} PRIVATE ${WYX_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  install(TARGETS ${name} RUNTIME DESTINATION lib/zorvawyx)
endfunction()

# wyx_tests(<area> [DEPS libs...]): one GoogleTest program per test folder, every .cpp in it.
# Tests find their fixtures through WYX_TEST_DATA (the folder's data/) and the built programs
# through WYX_PROGRAM_DIR.
function(wyx_tests area)
  cmake_parse_arguments(A "" "" "DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(${area}_tests ${srcs})
  target_compile_options(${area}_tests PRIVATE ${WYX_COMPILE_OPTIONS})
  target_compile_definitions(${area}_tests PRIVATE
    WYX_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/data"
    WYX_PROGRAM_DIR="${WYX_PROGRAM_DIR}")
  target_link_libraries(${area}_tests PRIVATE ${A_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  # In the sanitizer trees the tests' own files build at -Og: their long bodies of assertions take a
  # quarter less time to compile than at -O1, and the code under test keeps the libraries' -O1.
  if(WYX_SANITIZE OR WYX_TSAN)
    target_compile_options(${area}_tests PRIVATE -Og)
  endif()
  wyx_links_qt(qt ${A_DEPS})
  if(qt)
    wyx_use_pch(${area}_tests qt_tests)
  else()
    wyx_use_pch(${area}_tests tests)
  endif()
  if(area IN_LIST WYX_TSAN_TESTS)
    add_dependencies(wyx_tsan_tests ${area}_tests)
  elseif(WYX_TSAN)
    set_target_properties(${area}_tests PROPERTIES EXCLUDE_FROM_ALL ON)
    return()
  endif()
  gtest_discover_tests(${area}_tests DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS ${area})
endfunction()

# wyx_fuzzer(<name> SOURCES files... DEPS libs... SEEDS dir)
# A libFuzzer target, run by CTest for a short bounded time from its seed corpus.
set(WYX_FUZZ_SECONDS 20 CACHE STRING "Seconds each fuzz target runs under CTest")
function(wyx_fuzzer name)
  cmake_parse_arguments(A "" "SEEDS" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set(corpus ${CMAKE_CURRENT_BINARY_DIR}/corpus/${name})
  file(MAKE_DIRECTORY ${corpus})
  add_test(NAME ${name}
           COMMAND ${name} -max_total_time=${WYX_FUZZ_SECONDS} -rss_limit_mb=2048 -timeout=10
                   ${corpus} ${A_SEEDS})
  set_tests_properties(${name} PROPERTIES LABELS fuzz TIMEOUT 300)
endfunction()

# wyx_benchmark(<name> SOURCES files... DEPS libs...)
function(wyx_benchmark name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_compile_options(${name} PRIVATE ${WYX_COMPILE_OPTIONS})
  target_link_libraries(${name} PRIVATE ${A_DEPS} benchmark::benchmark)
endfunction()
