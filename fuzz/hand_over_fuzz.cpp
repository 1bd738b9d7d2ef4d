// Feeds arbitrary bytes to the reader of what a second start sends over the socket. A message
// it takes is as long as it says and within the limit, holds only absolute paths and no NUL
// byte, and is exactly what the writer makes of it.

#include <cstdint>
#include <optional>
#include <string>

#include "core/hand_over_message.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tavisto;
  using namespace tavisto::fuzz;
  const std::string_view bytes = bytesOf(data, size);
  const std::optional<HandOverMessage> message = decodeHandOver(bytes);
  if (!message) return 0;
  const std::optional<std::size_t> length = handOverLength(bytes);
  TAVISTO_FUZZ_CHECK(length == bytes.size() && *length <= kHandOverLimit);
  TAVISTO_FUZZ_CHECK(message->activationToken.find('\0') == std::string::npos);
  for (const std::string& path : message->paths) {
    TAVISTO_FUZZ_CHECK(!path.empty() && path.front() == '/' && path.find('\0') == std::string::npos);
  }
  TAVISTO_FUZZ_CHECK(encodeHandOver(*message) == std::string(bytes));
  return 0;
}
