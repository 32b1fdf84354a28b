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
function(quorl_add_tests dir)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/test/${dir}/*.cpp)
  if(NOT srcs OR NOT TARGET ${dir})
    return()
  endif()
  add_executable(${dir}_tests ${srcs})
  target_link_libraries(${dir}_tests PRIVATE ${dir} GTest::gtest
                        GTest::gtest_main GTest::gmock)
  target_compile_definitions(${dir}_tests PRIVATE
    QUORL_TEST_SOURCE_DIR="${CMAKE_SOURCE_DIR}/test/${dir}"
    QUORL_SOURCE_ROOT="${CMAKE_SOURCE_DIR}")
  gtest_discover_tests(${dir}_tests
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}/test/${dir}
    DISCOVERY_TIMEOUT 60
    PROPERTIES TIMEOUT 300)
endfunction()
