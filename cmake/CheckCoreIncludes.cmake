# Fails when a file of the core includes a Qt, POSIX or X11 header:
# the core reaches the window and the system only through its interfaces.
file(GLOB files ${CORE_DIR}/*.h ${CORE_DIR}/*.cpp)
set(forbidden
  "<Q[A-Za-z]*>" "<Qt[A-Za-z]*/" "<unistd\\.h>" "<fcntl\\.h>" "<dirent\\.h>" "<sys/"
  "<pthread\\.h>" "<signal\\.h>" "<spawn\\.h>" "<poll\\.h>" "<xcb/" "<X11/" "<linux/"
  "<pwd\\.h>" "<termios\\.h>" "<dlfcn\\.h>" "<errno\\.h>" "<cerrno>")
set(bad "")
foreach(file IN LISTS files)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS includes)
    foreach(pattern IN LISTS forbidden)
      if(line MATCHES "${pattern}")
        string(APPEND bad "${file}: ${line}\n")
      endif()
    endforeach()
  endforeach()
endforeach()
if(bad)
  message(FATAL_ERROR "The core includes system or Qt headers:\n${bad}")
endif()
message(STATUS "core: ${CMAKE_MATCH_COUNT}checked, no system or Qt headers")
