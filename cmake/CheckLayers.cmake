# Fails when a file under SRC_DIR includes a header its layer may not use, and lists every such
# file with the offending include line. Run as: cmake -DSRC_DIR=<src> -P CheckLayers.cmake
#
# Each layer includes only its own headers and those of the layers below it:
#   core     -> core
#   platform -> platform, core
#   settings -> settings, platform, core
#   editor   -> editor, platform, core
#   app      -> every layer
# System headers: the core uses the C++ standard library only (no Qt, POSIX or X11); settings
# and editor use no Qt and no X11; only the platform layer talks to X11 (xcb); only the app
# uses Qt.
#
# Test files (*_test.cpp and everything under a layer's testing/ folder) follow the same rules
# with these additions: they may include GoogleTest and the test-support library (testing/),
# and, except in the core, the platform layer, which gives a test binary the real file system
# and processes. The core's tests run the core on the in-memory file system of testing/, never
# on the real one. Code outside tests never includes a testing/ header. The test-support
# library itself includes only itself and the core (and system headers, but no Qt or X11):
# the core's tests link it.
# Every project header is included with its layer folder ("core/error.h"), so that a quoted
# include without one is reported too.
cmake_minimum_required(VERSION 3.25)
if(NOT IS_DIRECTORY "${SRC_DIR}")
  message(FATAL_ERROR "CheckLayers: SRC_DIR is not a folder: '${SRC_DIR}'")
endif()

set(layers core platform settings editor app testing)
set(allowed_core core)
set(allowed_platform platform core)
set(allowed_settings settings platform core)
set(allowed_editor editor platform core)
set(allowed_app app editor settings platform core)
set(allowed_testing testing core)

set(qt_headers "<Q[A-Za-z]*>" "<Qt[A-Za-z]*/")
set(x11_headers "<xcb/" "<X11/")
set(posix_headers
  "<unistd\\.h>" "<fcntl\\.h>" "<dirent\\.h>" "<sys/" "<pthread\\.h>" "<signal\\.h>"
  "<spawn\\.h>" "<poll\\.h>" "<linux/" "<pwd\\.h>" "<termios\\.h>" "<dlfcn\\.h>"
  "<errno\\.h>" "<cerrno>" "<stdlib\\.h>" "<string\\.h>" "<stdio\\.h>" "<time\\.h>"
  "<limits\\.h>")
set(forbidden_core ${qt_headers} ${x11_headers} ${posix_headers})
set(forbidden_platform ${qt_headers})
set(forbidden_settings ${qt_headers} ${x11_headers})
set(forbidden_editor ${qt_headers} ${x11_headers})
set(forbidden_app "")
set(forbidden_testing ${qt_headers} ${x11_headers})

set(bad "")
set(checked 0)
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${SRC_DIR}/${layer}")
    continue()
  endif()
  file(GLOB_RECURSE files "${SRC_DIR}/${layer}/*.h" "${SRC_DIR}/${layer}/*.cpp")
  foreach(file IN LISTS files)
    math(EXPR checked "${checked} + 1")
    file(RELATIVE_PATH name "${SRC_DIR}" "${file}")
    set(is_test FALSE)
    if(name MATCHES "_test\\.cpp$" OR name MATCHES "^${layer}/testing/" OR layer STREQUAL "testing")
      set(is_test TRUE)
    endif()
    set(allowed ${allowed_${layer}})
    if(is_test)
      list(APPEND allowed testing)
      if(NOT layer STREQUAL "core" AND NOT layer STREQUAL "testing")
        list(APPEND allowed platform)
      endif()
    endif()
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      string(STRIP "${line}" line)
      if(line MATCHES "^#[ \t]*include[ \t]*\"([^\"]*)\"")
        set(header "${CMAKE_MATCH_1}")
        if(NOT header MATCHES "^([a-z_]+)/")
          string(APPEND bad "${name}: ${line} (a project header is included with its layer folder)\n")
          continue()
        endif()
        set(target "${CMAKE_MATCH_1}")
        if(NOT target IN_LIST allowed)
          string(APPEND bad "${name}: ${line} (the ${layer} layer may include only: ${allowed})\n")
        elseif(NOT is_test AND header MATCHES "^[a-z_]+/testing/")
          string(APPEND bad "${name}: ${line} (only tests include testing/ headers)\n")
        endif()
      elseif(line MATCHES "^#[ \t]*include[ \t]*<")
        if(line MATCHES "<gtest/|<gmock/")
          if(NOT is_test)
            string(APPEND bad "${name}: ${line} (only tests include GoogleTest)\n")
          endif()
          continue()
        endif()
        foreach(pattern IN LISTS forbidden_${layer})
          if(line MATCHES "${pattern}")
            string(APPEND bad "${name}: ${line} (a system header the ${layer} layer may not use)\n")
            break()
          endif()
        endforeach()
      endif()
    endforeach()
  endforeach()
endforeach()

if(bad)
  message(FATAL_ERROR "Includes that cross the layers:\n${bad}")
endif()
if(checked EQUAL 0)
  message(FATAL_ERROR "CheckLayers: no source files under '${SRC_DIR}'")
endif()
message(STATUS "${checked} files checked, every include within its layer")
