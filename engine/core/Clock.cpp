#include "core/Clock.h"

#include <utility>

namespace ge {
namespace {
std::function<long()>& source() {
  static std::function<long()> s;
  return s;
}
}  // namespace

long processorClock() {
  auto& s = source();
  return s ? s() : static_cast<long>(std::clock());
}

std::function<long()> setProcessorClock(std::function<long()> replacement) {
  return std::exchange(source(), std::move(replacement));
}

}  // namespace ge
