# offroad_library(<name> [DEPS ...]): one library per src/ folder, sources found
# by glob so that adding a file needs no CMake edit.
function(offroad_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Nested folders that are their own library are left out.
  foreach(sub ${OFFROAD_EXCLUDE_SUBDIRS})
    list(FILTER srcs EXCLUDE REGEX "${CMAKE_CURRENT_SOURCE_DIR}/${sub}/")
  endforeach()
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  set_property(GLOBAL APPEND PROPERTY OFFROAD_LIBS ${name})
  set_property(GLOBAL PROPERTY OFFROAD_DEPS_${name} ${ARG_DEPS})
endfunction()

# The project's own libraries reachable from the given ones.
function(_offroad_closure out)
  get_property(all GLOBAL PROPERTY OFFROAD_LIBS)
  set(result "")
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo lib)
    if(lib IN_LIST all AND NOT lib IN_LIST result)
      list(APPEND result ${lib})
      get_property(deps GLOBAL PROPERTY OFFROAD_DEPS_${lib})
      list(APPEND todo ${deps})
    endif()
  endwhile()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Components register themselves from static initialisers in their own
# translation units, which nothing else references; executables therefore take
# the project's libraries whole.
function(offroad_link_game target)
  target_link_libraries(${target} PRIVATE ${ARGN})
  _offroad_closure(libs ${ARGN})
  set(files "")
  foreach(lib ${libs})
    list(APPEND files $<TARGET_FILE:${lib}>)
  endforeach()
  if(files)
    target_link_options(${target} PRIVATE "LINKER:--whole-archive" ${files} "LINKER:--no-whole-archive")
  endif()
endfunction()

# offroad_test(<name> [DEPS ...]): one GoogleTest executable per tests/ folder.
function(offroad_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_executable(${name} ${srcs})
  offroad_link_game(${name} ${ARG_DEPS})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE OFFROAD_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
                       PROPERTIES TIMEOUT 120)
endfunction()
