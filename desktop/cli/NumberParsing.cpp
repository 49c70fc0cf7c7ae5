/*
 * Converts a text to a number, or to nullopt unless the conversion succeeds and stops exactly at
 * the end of the text.
 */
#include "NumberParsing.h"

#include <charconv>
#include <cmath>

#include "core/Charconv.h"

namespace gunsim {

std::optional<long> parseInteger(std::string_view text) {
  long value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // For "12abc" from_chars reports success with 12 but leaves ptr at the "a", so comparing with
  // end rejects it.
  if (text.empty() || ec != std::errc() || ptr != end) return std::nullopt;
  return value;
}

std::optional<double> parseDecimal(std::string_view text) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = ge::fromChars(text.data(), end, value);
  if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace gunsim
