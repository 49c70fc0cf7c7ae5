// The page's files have no watch: every uncached read looks for the patch.

#include "platform/detail/PatchWatch.h"

namespace bigfile_detail {

struct PatchWatch::Folders {};

PatchWatch::PatchWatch() = default;

PatchWatch::~PatchWatch() = default;

bool PatchWatch::lookAgain(const std::string&, const char*) { return true; }

void PatchWatch::foundNothing() {}

}  // namespace bigfile_detail
