#pragma once
// Bad input to the host (an option, a script line, a file it cannot read):
// reported as one line, exit status 2.

#include <stdexcept>
#include <string>

namespace gunsim {

inline constexpr int kExitBadInput = 2;

class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace gunsim
