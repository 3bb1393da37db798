// Parses arbitrary text as a password record. Only the parser: a record that
// parses would otherwise spend up to ten million hash rounds per input.
#include <cstdint>
#include <string_view>

#include "crypto/PasswordRecord.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  (void)lmv::IsPasswordRecord(text);
  return 0;
}
