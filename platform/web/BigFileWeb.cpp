// The archive reader's questions to the app, answered by the browser host.

#include "platform/detail/AppSide.h"
#include "platform/web/AppPackage.h"

namespace bigfile_detail {
namespace {

std::string& packageName() {
  static std::string name = kDefaultPackageName;
  return name;
}

}  // namespace

void setAppPackageName(std::string name) { packageName() = std::move(name); }

std::optional<std::string> packageNameFromApp() {
  if (packageName().empty()) return std::nullopt;  // an empty name would make every key a bare file name
  return packageName();
}

}  // namespace bigfile_detail
