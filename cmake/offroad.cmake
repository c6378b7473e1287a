# offroad_library(<name> [DIRS dir...] [SOURCES file...] [DEPS ...] [PRIVATE_DEPS ...])
#
# One static library per subsystem, sources found by glob so that adding a file
# needs no CMake edit. DIRS are folders below src/ (default: the current
# folder); nested folders that are their own library are skipped through
# OFFROAD_EXCLUDE_SUBDIRS.
#
# Components register themselves from static initialisers in their own
# translation units, which nothing else references, so an ordinary link would
# drop them. Every library therefore comes with an INTERFACE target
# `offroad::<name>` that links it whole; consumers link only `offroad::*`.
# (The feature cannot sit on the library itself: CMake drops a self-link of
# it.)
function(offroad_library name)
  cmake_parse_arguments(ARG "" "" "DIRS;SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(srcs ${ARG_SOURCES})
  if(NOT ARG_SOURCES)
    if(ARG_DIRS)
      foreach(dir ${ARG_DIRS})
        file(GLOB_RECURSE found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${dir}/*.cpp)
        list(APPEND srcs ${found})
      endforeach()
    else()
      file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
      foreach(sub ${OFFROAD_EXCLUDE_SUBDIRS})
        list(FILTER srcs EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
      endforeach()
    endif()
  endif()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  add_library(${name}_whole INTERFACE)
  target_link_libraries(${name}_whole INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}>")
  add_library(offroad::${name} ALIAS ${name}_whole)
endfunction()

# offroad_test(<name> [DEPS ...]): one GoogleTest executable per tests/ folder.
# LOCK names a resource the program's tests share and must not use at once.
function(offroad_test name)
  cmake_parse_arguments(ARG "" "LOCK;TIMEOUT" "DEPS" ${ARGN})
  if(NOT ARG_TIMEOUT)
    set(ARG_TIMEOUT 120)
  endif()
  math(EXPR ARG_TIMEOUT "${ARG_TIMEOUT} * ${OFFROAD_TIMEOUT_SCALE}")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE OFFROAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  # One query worker: tests run side by side, and a test that wants more
  # asks for them.
  set(lock "")
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES TIMEOUT ${ARG_TIMEOUT} ENVIRONMENT OFFROAD_WORKERS=1 ${lock})
endfunction()
