#pragma once
// What the host's Java VM is started with; the launch's measuring tool
// starts one the same way.

#include <string>
#include <vector>

#include "JavaRuntime.h"

namespace gunsim {

std::vector<std::string> javaVmOptions(const JavaConfig& config);

}  // namespace gunsim
