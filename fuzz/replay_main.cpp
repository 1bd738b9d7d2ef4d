// Runs a fuzz target without the fuzzer, so that any compiler builds it: every file named on
// the command line (or found in a named folder) is given to the target whole and cut after
// each of its bytes, as a truncated file would be read. Any finding aborts the process.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

std::vector<char> contentsOf(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Each prefix goes in a buffer of its own exact size, so that a read past its end is caught
// by the address sanitizer.
void runEveryPrefix(const std::vector<char>& bytes) {
  for (std::size_t size = 0; size <= bytes.size(); ++size) {
    auto buffer = std::make_unique<std::uint8_t[]>(size);
    std::copy(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(size), buffer.get());
    LLVMFuzzerTestOneInput(buffer.get(), size);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    if (std::filesystem::is_directory(argv[i])) {
      for (const auto& entry : std::filesystem::recursive_directory_iterator(argv[i])) {
        if (entry.is_regular_file()) files.push_back(entry.path());
      }
    } else {
      files.emplace_back(argv[i]);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "usage: %s FILE-OR-FOLDER...\n", argv[0]);
    return 2;
  }
  for (const auto& file : files) runEveryPrefix(contentsOf(file));
  std::printf("%zu inputs, each cut after every byte: no finding\n", files.size());
  return 0;
}
