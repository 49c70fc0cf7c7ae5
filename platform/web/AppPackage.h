#pragma once
// In a browser there is no Java renderer class to ask for the app's package
// name, which keys every archive: the host says it, from the page's query,
// before the first archive is read.

#include <string>

namespace bigfile_detail {

// The name the phone's build answers unless the host sets another.
inline constexpr const char* kDefaultPackageName = "com.pelko.kitra";

void setAppPackageName(std::string name);

}  // namespace bigfile_detail
