// gunsim in a browser page. The page's script has put the packed assets,
// the persistent data folder and the script (when there is one) in place,
// and passes the page's query as the desktop host's options.

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "JavaRuntime.h"
#include "Options.h"
#include "UsageError.h"
#include "WebHost.h"

namespace {

std::unique_ptr<gunsim::WebHost> g_host;

void report(const char* what) {
  std::fprintf(stderr, "gunsim: %s\n", what);
  EM_ASM({ if (Module.gunsimFailed) Module.gunsimFailed(UTF8ToString($0)); }, what);
}

EM_BOOL onAnimationFrame(double now, void*) {
  try {
    return g_host->animationFrame(now) ? EM_TRUE : EM_FALSE;
  } catch (const std::exception& failure) {
    report(failure.what());
    g_host->shutdown();
    return EM_FALSE;
  }
}

}  // namespace

// What the page tells the game, by name from its script.
extern "C" {
EMSCRIPTEN_KEEPALIVE void gunsim_page_hidden(int hidden) {
  if (g_host) g_host->pageHidden(hidden != 0);
}
EMSCRIPTEN_KEEPALIVE void gunsim_page_back() {
  if (g_host) g_host->pageBack();
}
EMSCRIPTEN_KEEPALIVE int gunsim_running() { return g_host && g_host->running() ? 1 : 0; }
}

int main(int argc, char** argv) {
  using namespace gunsim;
  try {
    Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    g_host = std::make_unique<WebHost>(std::move(options), WebHost::Folders{"/assets", "/persist", "/screenshots"});
    try {
      g_host->launch();
    } catch (const std::exception& refused) {
      g_host->refuseLaunch(refused.what());
      throw;
    }
  } catch (const std::exception& failure) {
    report(failure.what());
    return 1;
  }
  emscripten_request_animation_frame_loop(onAnimationFrame, nullptr);
  return 0;
}
