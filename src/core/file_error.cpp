#include "core/file_error.h"

#include <string>

#include "core/error.h"
#include "core/file_system.h"

namespace tavisto {

void throwFileError(FileSystem& fs, int error, std::string_view beginning) {
  std::string message(beginning);
  message += fs.errorText(error);
  message += ')';
  throw Error(message);
}

}  // namespace tavisto
