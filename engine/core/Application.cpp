#include "core/Application.h"

#include "core/Log.h"

namespace ge {
namespace {
// The process-wide application (documented singleton): set by the constructor.
Application* gApplication = nullptr;
}  // namespace

Application::Application() {
  GE_EXPECT(gApplication == nullptr, "only one application may exist at a time");
  gApplication = this;
}

Application::~Application() {
  if (gApplication == this) gApplication = nullptr;
}

Application* Application::getInstance() { return gApplication; }

}  // namespace ge
