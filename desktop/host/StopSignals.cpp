/*
 * The handler just sets a flag; nothing stops until a caller polls stopSignalled() and acts on it.
 */
#include "StopSignals.h"

#include <csignal>

namespace gunsim {
namespace {

volatile std::sig_atomic_t gStop = 0;

extern "C" void onStopSignal(int) { gStop = 1; }

}  // namespace

void installStopSignals() {
  std::signal(SIGINT, onStopSignal);
  std::signal(SIGTERM, onStopSignal);
}

bool stopSignalled() { return gStop != 0; }

}  // namespace gunsim
