# Build time. Precompiled headers: the heavy headers that nearly every file of a target
# includes (GoogleTest, Qt's widgets, the standard library), parsed once per target instead of
# once per file (TAVISTO_PRECOMPILE=OFF builds without them). Test binaries are also compiled
# with light optimisation and line tables only: their own speed does not matter, and -O2 -g
# doubles their build time; under the sanitizers they are not optimised at all, which halves
# the time of their instrumented build again. The code under test (the layers' libraries)
# keeps the build type's flags. None of this changes what the code means.
include_guard(GLOBAL)
option(TAVISTO_PRECOMPILE "Precompile the heavy headers of tests and window code" ON)

set(TAVISTO_STD_HEADERS <functional> <memory> <string> <string_view> <vector>)
set(TAVISTO_GTEST_HEADERS <gtest/gtest.h>)
set(TAVISTO_QT_HEADERS
  <QAbstractItemModel> <QAction> <QApplication> <QComboBox> <QCoreApplication> <QHeaderView>
  <QMainWindow> <QMenu> <QString> <QTableView> <QTimer> <QWidget>)

# tavisto_precompile(TARGET [QT]): the standard headers, and Qt's widgets where the target
# uses them.
function(tavisto_precompile target)
  cmake_parse_arguments(ARG "QT;GTEST" "" "" ${ARGN})
  if(NOT TAVISTO_PRECOMPILE)
    return()
  endif()
  set(headers ${TAVISTO_STD_HEADERS})
  if(ARG_GTEST)
    list(APPEND headers ${TAVISTO_GTEST_HEADERS})
  endif()
  if(ARG_QT)
    list(APPEND headers ${TAVISTO_QT_HEADERS})
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()

# tavisto_test_binary(TARGET [QT]): a GoogleTest binary, built as said above.
function(tavisto_test_binary target)
  tavisto_precompile(${target} GTEST ${ARGN})
  if(TAVISTO_SANITIZE)
    target_compile_options(${target} PRIVATE -O0)
  elseif(CMAKE_BUILD_TYPE MATCHES "^(RelWithDebInfo|Release)$")
    target_compile_options(${target} PRIVATE -O1 -g1)
  endif()
endfunction()
