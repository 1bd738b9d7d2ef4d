# Tests CheckLayers.cmake: for each case below, copies the real source tree SRC_DIR into
# WORK_DIR, adds one include line to one file (creating the file when it does not exist) and
# runs the check. A case marked "fails" passes only when the check fails and names the file and
# the include; a case marked "passes" only when the check succeeds. Fails on the first case that
# does not behave, with the check's output.
# Run as: cmake -DSRC_DIR=<src> -DWORK_DIR=<scratch folder> -P CheckLayersTest.cmake
cmake_minimum_required(VERSION 3.25)

# outcome|file under src|include line
set(cases
  "fails|core/cell_text.cpp|#include \"platform/move_file.h\""
  "fails|core/options.h|#include <unistd.h>"
  "fails|core/entry_list.h|#include <QString>"
  "fails|core/rename_run.cpp|#include <xcb/xcb.h>"
  "fails|core/path_parts.cpp|#include \"path_parts.h\""
  "fails|core/line_reader.cpp|#include <gtest/gtest.h>"
  "fails|core/edit_file.cpp|#include \"core/testing/fake_clock.h\""
  "fails|core/testing/fake_clock.h|#include <sys/stat.h>"
  "fails|core/edit_file_test.cpp|#include \"settings/settings.h\""
  "fails|platform/process.cpp|#include \"settings/ini_file.h\""
  "fails|platform/x11/x11_windows.cpp|#include <QWindow>"
  "fails|settings/settings.cpp|#include \"editor/editor_control.h\""
  "fails|settings/ini_file.cpp|#include <QtCore/qstring.h>"
  "fails|settings/ini_file.cpp|#include <X11/Xlib.h>"
  "fails|editor/editor_control.cpp|#include \"settings/settings.h\""
  "fails|editor/editor_host.h|#include <xcb/xcb.h>"
  "fails|editor/editor_control_test.cpp|#include \"app/main_window.h\""
  "fails|core/edit_file_test.cpp|#include \"platform/real_file_system.h\""
  "fails|testing/memory_file_system.cpp|#include \"platform/real_file_system.h\""
  "fails|testing/entry_cells.h|#include <QString>"
  "fails|settings/ini_file.cpp|#include \"testing/temp_folder.h\""
  "passes|core/edit_file_test.cpp|#include \"testing/memory_file_system.h\""
  "passes|settings/ini_file_test.cpp|#include \"platform/real_file_system.h\""
  "passes|testing/temp_folder.h|#include <sys/stat.h>"
  "passes|core/testing/fake_clock.h|#include \"core/error.h\""
  "passes|platform/x11/x11_windows.cpp|#include <xcb/xcb.h>"
  "passes|settings/settings.cpp|#include \"platform/read_and_replace_file.h\""
  "passes|editor/editor_control.cpp|#include <errno.h>"
  "passes|editor/testing/editor_cycle_fixture.h|#include \"platform/testing/process_state.h\""
  "passes|app/main.cpp|#include \"settings/ini_file.h\""
  "passes|app/main.cpp|#include <QWindow>")

set(index 0)
foreach(case IN LISTS cases)
  math(EXPR index "${index} + 1")
  string(REPLACE "|" ";" fields "${case}")
  list(GET fields 0 outcome)
  list(GET fields 1 file)
  list(GET fields 2 line)
  set(tree "${WORK_DIR}/case${index}")
  file(REMOVE_RECURSE "${tree}")
  file(COPY "${SRC_DIR}/" DESTINATION "${tree}/src")
  file(APPEND "${tree}/src/${file}" "\n${line}\n")
  execute_process(
    COMMAND ${CMAKE_COMMAND} -DSRC_DIR=${tree}/src -P ${CMAKE_CURRENT_LIST_DIR}/CheckLayers.cmake
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  string(FIND "${output}" "${file}: ${line}" named)
  if(outcome STREQUAL "fails" AND (result EQUAL 0 OR named EQUAL -1))
    message(FATAL_ERROR "'${line}' in ${file} was not reported:\n${output}")
  endif()
  if(outcome STREQUAL "passes" AND NOT result EQUAL 0)
    message(FATAL_ERROR "'${line}' in ${file} was refused:\n${output}")
  endif()
  file(REMOVE_RECURSE "${tree}")
endforeach()
message(STATUS "${index} cases: the check refuses every wrong include and lets the rest pass")
