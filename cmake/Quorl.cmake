# Build helpers shared by every layer. Sources are found by globbing so that a
# new file in a layer's directory needs no edit here.

set(QUORL_LINKED_LIBS "" CACHE INTERNAL "")

# quorl_add_library(dir [deps...]): one static library per top-level
# directory, named after it, holding every .cpp of the directory and of its
# Unix/ platform subdirectory. A directory without files yields no target.
# A directory's optional Deps.cmake adds what only it needs (system
# libraries, generated files).
function(quorl_add_library dir)
  file(GLOB srcs CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c
       ${CMAKE_SOURCE_DIR}/${dir}/Unix/*.cpp)
  file(GLOB hdrs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${dir}/*.h)
  if(srcs)
    add_library(${dir} STATIC ${srcs})
    set(scope PUBLIC)
  elseif(hdrs)
    # Headers only so far: an interface target keeps the layering visible.
    add_library(${dir} INTERFACE)
    set(scope INTERFACE)
  else()
    return()
  endif()
  target_include_directories(${dir} ${scope} ${CMAKE_SOURCE_DIR}
                                            ${CMAKE_BINARY_DIR}/include)
  foreach(dep ${ARGN})
    if(TARGET ${dep})
      target_link_libraries(${dir} ${scope} ${dep})
    endif()
  endforeach()
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/Deps.cmake)
    include(${CMAKE_SOURCE_DIR}/${dir}/Deps.cmake)
  endif()
endfunction()

# quorl_add_tests(dir): one GoogleTest executable per layer from
# test/<dir>/*.cpp, each test registered with ctest. Tests run from the
# test's source directory so fixtures are found by relative path.
# The tests of tool/ run the quorl-format executable and link the formatter
# library below it; they learn the executable's path as QUORL_TOOL_PATH.
function(quorl_add_tests dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/test/${dir}/*.cpp)
  set(lib ${dir})
  if(dir STREQUAL "tool")
    set(lib format)
  endif()
  if(NOT srcs OR NOT TARGET ${lib})
    return()
  endif()
  add_executable(${dir}_tests ${srcs})
  target_link_libraries(${dir}_tests PRIVATE ${lib} testsupport GTest::gtest
                        GTest::gtest_main GTest::gmock)
  target_compile_definitions(${dir}_tests PRIVATE
    QUORL_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/test/${dir}"
    QUORL_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
  if(dir STREQUAL "tool" AND TARGET quorl-format)
    add_dependencies(${dir}_tests quorl-format)
    target_compile_definitions(${dir}_tests PRIVATE
      QUORL_TOOL_PATH="$<TARGET_FILE:quorl-format>")
  endif()
  gtest_discover_tests(${dir}_tests
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/test/${dir}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()

# quorl_add_test_support(): the helpers every layer's tests share, from
# test/testsupport/*.cpp. Its compiled part uses the support layer only;
# helpers of higher layers are header-only there.
function(quorl_add_test_support)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/test/testsupport/*.cpp)
  add_library(testsupport STATIC ${srcs})
  target_include_directories(testsupport PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(testsupport PUBLIC support GTest::gtest GTest::gmock)
endfunction()

# quorl_add_tool(): tool/*.cpp build the quorl-format executable, linked with
# the formatter library and everything below it, at build/<config>/bin/. No
# sources, no target.
function(quorl_add_tool)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tool/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(quorl-format ${srcs})
  set_target_properties(quorl-format PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  target_include_directories(quorl-format PRIVATE ${CMAKE_SOURCE_DIR})
  foreach(dep format tooling rewrite lex basic support demangle)
    if(TARGET ${dep})
      target_link_libraries(quorl-format PRIVATE ${dep})
    endif()
  endforeach()
endfunction()
