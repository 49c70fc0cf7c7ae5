// gunsim: plays the game on a desktop, in a window or headless.

#include <cstdio>
#include <string>
#include <vector>

#include "Host.h"
#include "JavaRuntime.h"
#include "Options.h"
#include "UsageError.h"

int main(int argc, char** argv) {
  using namespace gunsim;
  // Lines must not wait in a buffer when the run ends abruptly.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    Options options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (options.help) {
      std::fputs(usageText().c_str(), stdout);
      return 0;
    }
    Host host(std::move(options));
    return host.run();
  } catch (const UsageError& bad) {
    std::fprintf(stderr, "gunsim: %s\n", bad.what());
    return kExitBadInput;
  } catch (const HostError& failure) {
    std::fprintf(stderr, "gunsim: %s\n", failure.what());
    return 1;
  }
}
