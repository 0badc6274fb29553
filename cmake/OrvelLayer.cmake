# orvel_layer(NAME [DEPENDS targets...])
# One static library per layer, made of every .cpp under the layer's folder,
# so that a new class only needs its files.
function(orvel_layer name)
  cmake_parse_arguments(ARG "" "" "DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  # The objects are compiled once: the static library serves the tests and
  # benchmarks, and the driver takes every object of every layer directly.
  add_library(${name}_objects OBJECT ${sources})
  target_include_directories(${name}_objects PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(${name}_objects PRIVATE -Wall -Wextra)
  set_target_properties(${name}_objects PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_link_libraries(${name}_objects PUBLIC ${ARG_DEPENDS})
  add_library(${name} STATIC $<TARGET_OBJECTS:${name}_objects>)
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS})
  # Include directories a layer adds to its library later apply to its objects.
  target_include_directories(${name}_objects PRIVATE $<TARGET_PROPERTY:${name},INTERFACE_INCLUDE_DIRECTORIES>)
endfunction()

# orvel_test_executable(NAME [LABELS labels...] [DEPENDS targets...])
# One GoogleTest executable per tests/ folder, made of every .cpp below it
# except those in sub-folders that define executables of their own.
# Tests whose name contains "Concurrent" exercise threads and carry the ctest
# label "threads", which the ThreadSanitizer build runs. LABELS go on every
# test of the executable ("cassandra": needs the test nodes; "cassandra_cluster":
# needs the three-node cluster; "e2e": runs the driver inside an uninstrumented
# host such as isql or pyodbc). RESOURCE_LOCK keeps the executable's tests from
# running at the same time as each other or as other tests holding that lock.
function(orvel_test_executable name)
  cmake_parse_arguments(ARG "" "RESOURCE_LOCK" "LABELS;DEPENDS" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB_RECURSE nested RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(file IN LISTS nested)
    get_filename_component(dir ${file} DIRECTORY)
    list(FILTER sources EXCLUDE REGEX "^${CMAKE_CURRENT_SOURCE_DIR}/${dir}/")
  endforeach()
  # Which builds need the executable: the sanitizer build runs every test but
  # those that host the driver in an uninstrumented program ("e2e"); the
  # ThreadSanitizer build runs only the "Concurrent" tests, so there an
  # executable is made of the sources holding them and the sources holding no
  # test at all (fixtures, environments, helpers).
  set(concurrent_sources)
  set(helper_sources)
  foreach(source IN LISTS sources)
    file(STRINGS ${source} concurrent REGEX "^TEST(_F|_P)?\\(.*Concurrent" LIMIT_COUNT 1)
    if(concurrent)
      list(APPEND concurrent_sources ${source})
    else()
      file(STRINGS ${source} tests REGEX "^(TEST|TEST_F|TEST_P|TYPED_TEST|INSTANTIATE_TEST_SUITE_P)\\(" LIMIT_COUNT 1)
      if(NOT tests)
        list(APPEND helper_sources ${source})
      endif()
    endif()
  endforeach()
  if(NOT "e2e" IN_LIST ARG_LABELS)
    set_property(GLOBAL APPEND PROPERTY ORVEL_SANITIZER_TESTS ${name})
  endif()
  if(concurrent_sources)
    set_property(GLOBAL APPEND PROPERTY ORVEL_THREAD_TESTS ${name})
  endif()
  if(ORVEL_SANITIZE STREQUAL "thread" AND concurrent_sources)
    set(sources ${concurrent_sources} ${helper_sources})
  endif()
  add_executable(${name} ${sources})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(${name} PRIVATE -Wall -Wextra ${ORVEL_TEST_CODE_OPTIONS})
  # GoogleTest's headers are parsed once for all test executables.
  target_precompile_headers(${name} REUSE_FROM OrvelTestHeaders)
  target_link_libraries(${name} PRIVATE ${ARG_DEPENDS} OrvelTestPaths GTest::gmock_main GTest::gmock GTest::gtest)
  # gtest_discover_tests cannot pass a list as one property value, so each
  # test gets one label; ctest's -L and -LE take regular expressions, so
  # "threads_cassandra" is selected by -L threads and excluded by -LE cassandra.
  list(JOIN ARG_LABELS "_" label)
  if(label STREQUAL "")
    set(thread_label threads)
  else()
    set(thread_label threads_${label})
  endif()
  set(lock)
  if(ARG_RESOURCE_LOCK)
    set(lock RESOURCE_LOCK ${ARG_RESOURCE_LOCK})
  endif()
  gtest_discover_tests(${name} TEST_FILTER "*Concurrent*" PROPERTIES LABELS "${thread_label}" ${lock}
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${name} TEST_FILTER "-*Concurrent*" PROPERTIES LABELS "${label}" ${lock}
                       DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60)
endfunction()
