# Installs the build into a scratch prefix and checks that the program, its desktop entry
# (opening files and folders) and its icon are where desktops look for them.
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
foreach(path bin/tavisto share/applications/tavisto.desktop share/icons/hicolor/scalable/apps/tavisto.svg)
  if(NOT EXISTS ${PREFIX}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(STRINGS ${PREFIX}/share/applications/tavisto.desktop exec REGEX "^Exec=")
if(NOT exec STREQUAL "Exec=tavisto %F")
  message(FATAL_ERROR "the desktop entry does not open files and folders: ${exec}")
endif()
file(REMOVE_RECURSE ${PREFIX})
