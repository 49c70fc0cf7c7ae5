#pragma once
// Sound effects over SDL2_mixer, decoded (OGG Vorbis, MP3, WAV) from bytes
// read through FileUtils and cached by full path.
//
// Audio opens on first use. Without a usable audio device the engine still
// hands out ids and reports to the observer, so the game carries on silently.
// An effect that cannot be read or decoded plays nothing: id 0, a log line and
// no event. Every real play and every stop of a playing effect is reported.
// Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "resources/Data.h"

struct Mix_Chunk;

namespace ge {

struct AudioEvent {
  enum class Action { Play, Stop } action = Action::Play;
  std::string file;
  unsigned id = 0;
  bool loop = false;
  float pitch = 1.0f, pan = 0.0f, gain = 1.0f;
};

class AudioEngine {
  struct Token {};

 public:
  using Observer = std::function<void(const AudioEvent&)>;

  static AudioEngine* getInstance();
  // Stops everything, drops the cache and closes the device.
  static void resetForTests();

  explicit AudioEngine(Token);
  ~AudioEngine();
  AudioEngine(const AudioEngine&) = delete;
  AudioEngine& operator=(const AudioEngine&) = delete;

  // Ids start at 1 and rise; 0 means nothing was played. pan is -1 (left)
  // to 1 (right), gain 0 to 1. SDL_mixer cannot change pitch: it is accepted
  // and reported, and the effect plays at its own pitch.
  unsigned playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                      float gain = 1.0f);
  // An effect that has ended, or an id never issued, is ignored.
  void stopEffect(unsigned id);
  void stopAllEffects();
  // Decodes into the cache now, so the first play does not wait for it.
  void preloadEffect(const std::string& file);
  bool isEffectPlaying(unsigned id) const;

  void setObserver(Observer observer);

  // Where a sound's bytes come from before the file reader is asked: a
  // reader that returns true has answered (its bytes, possibly empty, are
  // final). Packed builds store MP3 sounds in clear, which the file reader's
  // archive hook would decipher into noise, so they are read through this.
  using SourceReader = std::function<bool(const std::string& file, Data& out)>;
  static void setSourceReader(SourceReader reader);

  // Seconds of game time, for runs that must come out the same whatever the
  // wall clock did (headless runs, recordings and their replays). While one
  // is set, an effect that is not looped counts as playing until its length
  // has passed on it, however its channel fares in real time: whether a stop
  // is reported then follows the game. An empty clock restores the channels'.
  using PlaybackClock = std::function<double()>;
  static void setPlaybackClock(PlaybackClock clock);

 private:
  struct ChunkFree {
    void operator()(Mix_Chunk* chunk) const;
  };
  using Chunk = std::unique_ptr<Mix_Chunk, ChunkFree>;
  struct Playing {
    int channel = -1;  // -1: a silent loop, playing until stopped
    AudioEvent event;
    double endsAt = 0;  // on the playback clock, when one is set
  };

  bool ensureOpen();
  // `sayWhy`: a failure is the machine's news (the silent fallback's is not).
  bool openDevice(bool sayWhy);
  void close();
  static Data readSource(const std::string& file);
  bool canPlay(const std::string& file);
  Mix_Chunk* chunkFor(const std::string& file);
  int startChannel(Mix_Chunk* chunk, bool loop, float pan, float gain);
  int freeChannel();
  int channelEndedOnTheClock();
  bool soundsOnTheClock(int channel) const;
  bool stillPlaying(unsigned id, const Playing& p) const;
  void halt(unsigned id, Playing& p);
  void forgetEndedOnTheClock();

  bool _initialised = false;
  bool _open = false;
  unsigned _nextId = 1;
  std::unordered_map<std::string, Chunk> _chunks;    // by full path
  std::unordered_set<std::string> _silentReadable;   // by full path, without a device
  std::unordered_map<unsigned, Playing> _playing;
  std::vector<unsigned> _channelOwner;                // id last started on each channel
  Observer _observer;
};

}  // namespace ge
