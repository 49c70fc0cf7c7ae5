#pragma once
// SIGINT and SIGTERM end a run cleanly (the event log complete, the settings
// store closed) instead of killing it mid-frame.

namespace gunsim {

void installStopSignals();
bool stopSignalled();

}  // namespace gunsim
