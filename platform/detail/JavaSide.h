#pragma once
// What the archive reader asks of the engine's Java renderer class.

#include <optional>
#include <string>

namespace bigfile_detail {

inline constexpr const char* kRendererClass = "ge/lib/GERenderer";

// The app's package name from the renderer class's static getPackageName();
// empty when there is no Java VM, no such method, or it answers null.
std::optional<std::string> packageNameFromJava();

}  // namespace bigfile_detail
