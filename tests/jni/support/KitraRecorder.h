#pragma once
// The native side of the recording helper class (tests/java): what it
// answers, and the calls it has seen. Needs a VM whose class path holds it.

#include <optional>
#include <string>
#include <vector>

namespace ge::testjvm {

// Method name first, then the arguments as the Java side saw them: strings
// as they arrived, ints and booleans as Java prints them.
using HelperCall = std::vector<std::optional<std::string>>;

// Everything recorded since the last take, in call order.
std::vector<HelperCall> takeHelperCalls();

void setHelperIntAnswer(int value);
void setHelperBoolAnswer(bool value);
void setHelperStringAnswer(const std::optional<std::string>& value);  // nullopt: the Java method returns null
void setHelperAppVersion(int version);
// The next helper call records itself and then throws.
void makeNextHelperCallThrow();

// A HelperCall from plain texts, for comparisons.
HelperCall call(std::initializer_list<const char*> parts);

}  // namespace ge::testjvm
