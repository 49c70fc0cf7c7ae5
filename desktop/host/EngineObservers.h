#pragma once
// Connects the engine's observation points to the event log: the log sink,
// the audio engine, the scene stack and the settings store. Removed again
// when this object goes.

namespace gunsim {

class EventLog;

class EngineObservers {
 public:
  explicit EngineObservers(EventLog& log);
  ~EngineObservers();
  EngineObservers(const EngineObservers&) = delete;
  EngineObservers& operator=(const EngineObservers&) = delete;

 private:
  EventLog& _log;
};

}  // namespace gunsim
