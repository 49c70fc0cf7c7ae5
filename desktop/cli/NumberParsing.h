#pragma once
// Whole-text number parsing for options and script arguments: "12abc" and
// "" are not numbers.

#include <optional>
#include <string_view>

namespace gunsim {

std::optional<long> parseInteger(std::string_view text);
// Finite decimals only ("1.5", "-3", "2e1"); no "nan" or "inf".
std::optional<double> parseDecimal(std::string_view text);

}  // namespace gunsim
