#include "Startup.h"

#include "GameApplication.h"
#include "core/Log.h"

void startApplication() {
  ge::androidLog(ge::LogPriority::Debug, "main", "native start-up: creating the application");
  // The engine's base class registers the instance as the process's
  // application; nothing else keeps the pointer.
  new GameApplication;
}
