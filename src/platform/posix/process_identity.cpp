#include "platform/process_identity.h"

#include <fstream>
#include <sstream>
#include <string>

namespace tavisto {

std::uint64_t processStartTime(int pid) {
  if (pid <= 0) return 0;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  // The program's name, in parentheses, may hold anything, ')' and blanks too: the fields
  // that follow it start after its last ')'. The start time is the 22nd field, the 20th of
  // those (the state is the 3rd).
  const std::size_t nameEnd = line.rfind(')');
  if (nameEnd == std::string::npos) return 0;
  std::istringstream fields(line.substr(nameEnd + 1));
  std::string field;
  for (int i = 3; i < 22; ++i) {
    if (!(fields >> field)) return 0;
  }
  std::uint64_t start = 0;
  return fields >> start ? start : 0;
}

}  // namespace tavisto
