# tavisto_layer(NAME DEPS...) builds src/<layer> into the static library tavisto_<layer>
# and its *_test.cpp files into one GoogleTest binary <layer>_tests, whose tests are labelled
# with the layer's name. FOLDERS names subfolders whose files join the layer's own
# (SOURCES_EXCLUDE paths are relative too). X11_TESTS is a GoogleTest filter
# ("Suite.*:Suite.Test") of the tests that need an X server (TAVISTO_TEST_DISPLAY or an Xvfb of
# their own): they get the label x11 as well, so that `ctest -LE x11` runs everything that needs
# no X server.
include(${CMAKE_CURRENT_LIST_DIR}/TavistoPrecompiled.cmake)

function(tavisto_layer layer)
  cmake_parse_arguments(ARG "" "X11_TESTS" "DEPS;TEST_DEPS;SOURCES_EXCLUDE;FOLDERS" ${ARGN})
  set(folders ${CMAKE_CURRENT_SOURCE_DIR})
  foreach(folder IN LISTS ARG_FOLDERS)
    list(APPEND folders ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
  endforeach()
  list(TRANSFORM folders APPEND /*.cpp OUTPUT_VARIABLE source_globs)
  list(TRANSFORM folders APPEND /*_test.cpp OUTPUT_VARIABLE test_globs)
  file(GLOB sources CONFIGURE_DEPENDS ${source_globs})
  file(GLOB tests CONFIGURE_DEPENDS ${test_globs})
  list(REMOVE_ITEM sources ${tests})
  foreach(excluded IN LISTS ARG_SOURCES_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(tavisto_${layer} STATIC ${sources})
    target_include_directories(tavisto_${layer} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tavisto_${layer} PUBLIC ${ARG_DEPS})
  else()
    add_library(tavisto_${layer} INTERFACE)
    target_include_directories(tavisto_${layer} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(tavisto_${layer} INTERFACE ${ARG_DEPS})
  endif()
  if(tests)
    add_executable(${layer}_tests ${tests})
    target_link_libraries(${layer}_tests PRIVATE tavisto_${layer} ${ARG_TEST_DEPS} GTest::gtest GTest::gtest_main)
    tavisto_test_binary(${layer}_tests)
    tavisto_discover_tests(${layer}_tests "${layer}" "${ARG_X11_TESTS}")
  endif()
endfunction()

# Discovers the tests of a GoogleTest binary, labelled `label`; those that the GoogleTest filter
# x11_tests selects are labelled `label` and x11. (A list cannot pass through the PROPERTIES of
# gtest_discover_tests, so a script that CTest reads after the discovered tests sets the two.)
# Further arguments are more test properties, as name value pairs.
function(tavisto_discover_tests target label x11_tests)
  if(NOT x11_tests)
    gtest_discover_tests(${target} PROPERTIES LABELS ${label} ${ARGN} DISCOVERY_TIMEOUT 60)
    return()
  endif()
  gtest_discover_tests(${target} TEST_FILTER "-${x11_tests}"
    PROPERTIES LABELS ${label} ${ARGN} DISCOVERY_TIMEOUT 60)
  gtest_discover_tests(${target} TEST_FILTER "${x11_tests}" TEST_LIST ${target}_x11_tests
    PROPERTIES LABELS ${label} ${ARGN} DISCOVERY_TIMEOUT 60)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_x11_labels.cmake)
  file(WRITE ${script}
    "if(${target}_x11_tests)\n"
    "  set_tests_properties(\${${target}_x11_tests} PROPERTIES LABELS \"${label};x11\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
