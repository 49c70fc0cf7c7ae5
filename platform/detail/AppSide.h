#pragma once
// What the archive reader asks of the app around it (the engine's Java
// renderer class on a phone).

#include <optional>
#include <string>

namespace bigfile_detail {

inline constexpr const char* kRendererClass = "ge/lib/GERenderer";

// The app's package name: on a phone from the renderer class's static
// getPackageName(), in a browser from the host;
// empty when there is no answer (no Java VM, no such method, null).
std::optional<std::string> packageNameFromApp();

}  // namespace bigfile_detail
