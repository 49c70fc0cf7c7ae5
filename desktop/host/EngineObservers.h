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

  // Stops logging what the game does (scene changes, sounds, settings) and
  // keeps the log sink: taking the game down is no part of its play, but
  // what the engine writes meanwhile still goes where the run's log goes.
  void stopObservingPlay();

 private:
  EventLog& _log;
};

}  // namespace gunsim
