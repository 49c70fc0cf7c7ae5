#pragma once
// std::from_chars and std::to_chars for every arithmetic type, also where the
// standard library lacks their floating-point overloads (the browser build's
// libc++): there the same texts are read through strtod and written through
// snprintf, which in that library's only locale read and write them the same
// way. Reading: locale-free, no leading space or '+', decimal only, as
// std::from_chars with the general format; writing: the shortest round trip.

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <system_error>
#include <type_traits>

namespace ge {

namespace detail {

template <class T>
std::from_chars_result floatFromChars(const char* first, const char* last, T& value) {
  const char* digits = first != last && *first == '-' ? first + 1 : first;
  if (digits == last || std::isspace(static_cast<unsigned char>(*digits)) || *digits == '+') {
    return {first, std::errc::invalid_argument};
  }
  // strtod would read a hexadecimal number; the general format reads its "0".
  const bool hex = last - digits >= 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X');
  const std::string text(first, hex ? digits + 1 : last);  // strtod wants the end marked
  char* end = nullptr;
  errno = 0;
  // Each type's own conversion: one rounding, as std::from_chars makes.
  T parsed;
  if constexpr (std::is_same_v<T, float>) {
    parsed = std::strtof(text.c_str(), &end);
  } else if constexpr (std::is_same_v<T, double>) {
    parsed = std::strtod(text.c_str(), &end);
  } else {
    parsed = std::strtold(text.c_str(), &end);
  }
  if (end == text.c_str()) return {first, std::errc::invalid_argument};
  const char* stop = first + (end - text.c_str());
  // strtod also says ERANGE for a subnormal result, which from_chars gives.
  if (errno == ERANGE && (parsed == 0 || std::isinf(parsed))) return {stop, std::errc::result_out_of_range};
  value = parsed;
  return {stop, std::errc()};
}

// The shortest text that reads back as `value`, written as std::to_chars
// writes it: fixed or scientific, whichever is shorter (fixed on a tie),
// the exponent with a sign and at least two digits.
template <class T>
std::to_chars_result floatToChars(char* first, char* last, T value) {
  std::string text;
  if (std::isnan(value)) {
    text = std::signbit(value) ? "-nan" : "nan";
  } else if (std::isinf(value)) {
    text = value < 0 ? "-inf" : "inf";
  } else if (value == 0) {
    text = std::signbit(value) ? "-0" : "0";
  } else {
    char scientific[64];
    for (int digits = 1; digits <= std::numeric_limits<T>::max_digits10; ++digits) {
      std::snprintf(scientific, sizeof scientific, "%.*Le", digits - 1, static_cast<long double>(value));
      T back;
      if constexpr (std::is_same_v<T, float>) {
        back = std::strtof(scientific, nullptr);
      } else if constexpr (std::is_same_v<T, double>) {
        back = std::strtod(scientific, nullptr);
      } else {
        back = std::strtold(scientific, nullptr);
      }
      if (back == value) break;
    }
    const std::string written = scientific;
    const bool negative = written[0] == '-';
    const size_t e = written.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i) {
      if (written[i] != '.') digits += written[i];
    }
    const int exponent = std::atoi(written.c_str() + e + 1);
    const int count = static_cast<int>(digits.size());
    std::string sci = digits.substr(0, 1) + (count > 1 ? "." + digits.substr(1) : "");
    char tail[16];
    std::snprintf(tail, sizeof tail, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    sci += tail;
    std::string fixed;
    if (exponent < 0) {
      fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else if (count <= exponent + 1) {
      fixed = digits + std::string(static_cast<size_t>(exponent + 1 - count), '0');
    } else {
      fixed = digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
    }
    text = (negative ? "-" : "") + (fixed.size() <= sci.size() ? fixed : sci);
  }
  if (static_cast<size_t>(last - first) < text.size()) return {last, std::errc::value_too_large};
  return {std::copy(text.begin(), text.end(), first), std::errc()};
}

}  // namespace detail

template <class T>
std::from_chars_result fromChars(const char* first, const char* last, T& value) {
#if defined(__cpp_lib_to_chars)
  return std::from_chars(first, last, value);
#else
  if constexpr (std::is_floating_point_v<T>) {
    return detail::floatFromChars(first, last, value);
  } else {
    return std::from_chars(first, last, value);
  }
#endif
}

template <class T>
std::to_chars_result toChars(char* first, char* last, T value) {
#if defined(__cpp_lib_to_chars)
  return std::to_chars(first, last, value);
#else
  if constexpr (std::is_floating_point_v<T>) {
    return detail::floatToChars(first, last, value);
  } else {
    return std::to_chars(first, last, value);
  }
#endif
}

}  // namespace ge
