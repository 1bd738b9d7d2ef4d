# tavisto_layer(NAME DEPS...) builds src/<layer> into the static library tavisto_<layer>
# and its *_test.cpp files into one GoogleTest binary <layer>_tests, whose tests are labelled
# with the layer's name. FOLDERS names subfolders whose files join the layer's own
# (SOURCES_EXCLUDE paths are relative too). X11_TESTS, WAYLAND_TESTS and PROCESS_TESTS are
# GoogleTest filters ("Suite.*:Suite.Test") of the tests that get the label x11, wayland or
# process as well (see tavisto_discover_tests).
include(${CMAKE_CURRENT_LIST_DIR}/TavistoPrecompiled.cmake)

function(tavisto_layer layer)
  cmake_parse_arguments(ARG "" "X11_TESTS;WAYLAND_TESTS;PROCESS_TESTS" "DEPS;TEST_DEPS;SOURCES_EXCLUDE;FOLDERS" ${ARGN})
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
    tavisto_discover_tests(${layer}_tests "${layer}"
      X11 "${ARG_X11_TESTS}" WAYLAND "${ARG_WAYLAND_TESTS}" PROCESS "${ARG_PROCESS_TESTS}")
  endif()
endfunction()

# Discovers the tests of a GoogleTest binary, each labelled `labels` (a layer's name, or a
# list). A test that one of the GoogleTest filters selects gets that group's label as well, the
# first group's that selects it:
#   X11      x11: needs an X server (TAVISTO_TEST_DISPLAY, or an Xvfb of its own);
#   WAYLAND  wayland: starts a Wayland session or a session bus of its own;
#   PROCESS  process: starts other processes (an editor, the program, a tool) and is neither.
# So `ctest -LE x11` runs everything that needs no X server, and `ctest -L 'x11|wayland|process'`
# everything that waits for other processes or windows. PROPERTIES are more test properties,
# as name value pairs. (A list cannot pass through the PROPERTIES of gtest_discover_tests, so a
# script that CTest reads after the discovered tests sets the labels.)
function(tavisto_discover_tests target labels)
  cmake_parse_arguments(ARG "" "X11;WAYLAND;PROCESS" "PROPERTIES" ${ARGN})
  set(properties "")
  if(ARG_PROPERTIES)
    set(properties PROPERTIES ${ARG_PROPERTIES})
  endif()
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}_labels.cmake)
  set(lines "")
  set(taken "")
  foreach(group IN ITEMS x11 wayland process)
    string(TOUPPER ${group} key)
    set(filter "${ARG_${key}}")
    if(NOT filter)
      continue()
    endif()
    # A test that an earlier group selected stays out of this one.
    set(selected "${filter}")
    if(taken)
      string(APPEND selected "-${taken}")
      string(APPEND taken ":${filter}")
    else()
      set(taken "${filter}")
    endif()
    gtest_discover_tests(${target} TEST_FILTER "${selected}" TEST_LIST ${target}_${group}_tests
      ${properties} DISCOVERY_TIMEOUT 60)
    string(APPEND lines
      "if(${target}_${group}_tests)\n"
      "  set_tests_properties(\${${target}_${group}_tests} PROPERTIES LABELS \"${labels};${group}\")\n"
      "endif()\n")
  endforeach()
  set(rest "")
  if(taken)
    set(rest TEST_FILTER "-${taken}")
  endif()
  gtest_discover_tests(${target} ${rest} TEST_LIST ${target}_other_tests ${properties} DISCOVERY_TIMEOUT 60)
  file(WRITE ${script} "${lines}"
    "if(${target}_other_tests)\n"
    "  set_tests_properties(\${${target}_other_tests} PROPERTIES LABELS \"${labels}\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${script})
endfunction()
