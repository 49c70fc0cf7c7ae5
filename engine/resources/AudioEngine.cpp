#include "resources/AudioEngine.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <iterator>

#include "core/Log.h"
#include "resources/FileUtils.h"

namespace ge {

namespace {

constexpr int kInitialChannels = 32;
constexpr int kMaxChannels = 256;

std::unique_ptr<AudioEngine>& instanceSlot() {
  static std::unique_ptr<AudioEngine> instance;
  return instance;
}

AudioEngine::PlaybackClock& playbackClock() {
  static AudioEngine::PlaybackClock clock;
  return clock;
}

// The chunk's length at the device's rate and format.
double chunkSeconds(const Mix_Chunk& chunk) {
  int frequency = 0;
  int channels = 0;
  Uint16 format = 0;
  if (Mix_QuerySpec(&frequency, &format, &channels) == 0 || frequency <= 0 || channels <= 0) return 0;
  const int bytesPerSecond = frequency * channels * static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8);
  return bytesPerSecond > 0 ? static_cast<double>(chunk.alen) / bytesPerSecond : 0;
}

}  // namespace

void AudioEngine::ChunkFree::operator()(Mix_Chunk* chunk) const { Mix_FreeChunk(chunk); }

AudioEngine* AudioEngine::getInstance() {
  auto& slot = instanceSlot();
  if (!slot) slot = std::make_unique<AudioEngine>(Token{});
  return slot.get();
}

void AudioEngine::resetForTests() { instanceSlot().reset(); }

AudioEngine::AudioEngine(Token) {}

AudioEngine::~AudioEngine() { close(); }

unsigned AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
  ensureOpen();
  AudioEvent event{AudioEvent::Action::Play, file, 0, loop, pitch, pan, gain};
  int channel = -1;
  double length = 0;
  if (_open) {
    Mix_Chunk* chunk = chunkFor(file);
    if (chunk == nullptr) return 0;
    channel = startChannel(chunk, loop, pan, gain);
    if (channel < 0) return 0;
    length = chunkSeconds(*chunk);
  } else if (!canPlay(file)) {
    return 0;
  }
  event.id = _nextId++;
  const PlaybackClock& clock = playbackClock();
  if (channel >= 0) {
    // The channel was free, so whatever played on it before has ended, in
    // real time; on the playback clock it may still be sounding.
    if (unsigned previous = _channelOwner[channel]; previous != 0 && !clock) _playing.erase(previous);
    _channelOwner[channel] = event.id;
  }
  if (clock) forgetEndedOnTheClock();
  if (channel >= 0 || loop) _playing[event.id] = Playing{channel, event, clock ? clock() + length : 0};
  if (_observer) _observer(event);
  return event.id;
}

void AudioEngine::stopEffect(unsigned id) {
  auto it = _playing.find(id);
  if (it == _playing.end()) return;
  if (stillPlaying(id, it->second)) halt(id, it->second);
  _playing.erase(it);
}

void AudioEngine::stopAllEffects() {
  std::vector<unsigned> ids;
  for (const auto& [id, p] : _playing) ids.push_back(id);
  std::sort(ids.begin(), ids.end());  // events in the order the effects started
  for (unsigned id : ids) stopEffect(id);
  if (_open) Mix_HaltChannel(-1);
}

void AudioEngine::preloadEffect(const std::string& file) {
  if (ensureOpen()) {
    chunkFor(file);
  } else {
    canPlay(file);
  }
}

bool AudioEngine::isEffectPlaying(unsigned id) const {
  auto it = _playing.find(id);
  return it != _playing.end() && stillPlaying(id, it->second);
}

void AudioEngine::setObserver(Observer observer) { _observer = std::move(observer); }

bool AudioEngine::ensureOpen() {
  if (_initialised) return _open;
  _initialised = true;
  if (openDevice(true)) return true;
  // On the playback clock, which effects still sound and when each stops
  // must not depend on the machine: without a device, SDL's silent one keeps
  // the same account of them that a headless run keeps.
  if (!playbackClock()) return false;
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  const bool opened = openDevice(false);
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  return opened;
}

bool AudioEngine::openDevice(bool sayWhy) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    if (sayWhy) logMachine(LogPriority::Warn, "AUDIO", "cannot start SDL audio (%s); sounds are silent", SDL_GetError());
    return false;
  }
  int wanted = MIX_INIT_OGG | MIX_INIT_MP3;
  if ((Mix_Init(wanted) & wanted) != wanted) {
    logMachine(LogPriority::Warn, "AUDIO", "some decoders are missing: %s", Mix_GetError());
  }
  if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    if (sayWhy) {
      logMachine(LogPriority::Warn, "AUDIO", "cannot open the audio device (%s); sounds are silent", Mix_GetError());
    }
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  _channelOwner.assign(static_cast<size_t>(Mix_AllocateChannels(kInitialChannels)), 0);
  _open = true;
  return true;
}

void AudioEngine::close() {
  _playing.clear();
  if (!_open) return;
  Mix_HaltChannel(-1);
  _chunks.clear();  // chunks go before the device they were converted for
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  _open = false;
}

namespace {
AudioEngine::SourceReader& sourceReader() {
  static AudioEngine::SourceReader reader;
  return reader;
}
}  // namespace

void AudioEngine::setSourceReader(SourceReader reader) { sourceReader() = std::move(reader); }

void AudioEngine::setPlaybackClock(PlaybackClock clock) { playbackClock() = std::move(clock); }

// Ended effects are otherwise forgotten when their channel is reused, which
// follows real time; on the playback clock they go as they end.
void AudioEngine::forgetEndedOnTheClock() {
  const double now = playbackClock()();
  for (auto it = _playing.begin(); it != _playing.end();) {
    const Playing& p = it->second;
    it = p.channel >= 0 && !p.event.loop && now >= p.endsAt ? _playing.erase(it) : std::next(it);
  }
}

Data AudioEngine::readSource(const std::string& file) {
  Data bytes;
  if (const SourceReader& reader = sourceReader(); reader && reader(file, bytes)) return bytes;
  return FileUtils::getInstance()->getDataFromFile(file);
}

// Without a device nothing decodes; an effect counts as played when its bytes are there.
bool AudioEngine::canPlay(const std::string& file) {
  FileUtils* files = FileUtils::getInstance();
  std::string path = files->fullPathForFilename(file);
  if (_silentReadable.count(path)) return true;
  if (readSource(file).isNull()) {
    logAt(LogPriority::Error, "AUDIO", "cannot read \"%s\"", file.c_str());
    return false;
  }
  _silentReadable.insert(path);
  return true;
}

Mix_Chunk* AudioEngine::chunkFor(const std::string& file) {
  FileUtils* files = FileUtils::getInstance();
  std::string path = files->fullPathForFilename(file);
  if (auto it = _chunks.find(path); it != _chunks.end()) return it->second.get();
  Data bytes = readSource(file);
  if (bytes.isNull()) {
    logAt(LogPriority::Error, "AUDIO", "cannot read \"%s\"", file.c_str());
    return nullptr;
  }
  // The chunk holds its own decoded samples; the file's bytes can go.
  Chunk chunk(Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.getBytes(), static_cast<int>(bytes.getSize())), 1));
  if (!chunk) {
    logAt(LogPriority::Error, "AUDIO", "cannot decode \"%s\": %s", file.c_str(), Mix_GetError());
    return nullptr;
  }
  return _chunks.emplace(path, std::move(chunk)).first->second.get();
}

int AudioEngine::startChannel(Mix_Chunk* chunk, bool loop, float pan, float gain) {
  int channel = freeChannel();
  if (channel < 0) {
    logAt(LogPriority::Warn, "AUDIO", "all %d channels are busy", static_cast<int>(_channelOwner.size()));
    return -1;
  }
  pan = std::clamp(pan, -1.0f, 1.0f);
  auto left = static_cast<Uint8>(255 * std::min(1.0f, 1.0f - pan));
  auto right = static_cast<Uint8>(255 * std::min(1.0f, 1.0f + pan));
  Mix_Volume(channel, static_cast<int>(std::clamp(gain, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  Mix_SetPanning(channel, left, right);
  if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
    logAt(LogPriority::Warn, "AUDIO", "cannot play: %s", Mix_GetError());
    return -1;
  }
  return channel;
}

int AudioEngine::freeChannel() {
  const bool onTheClock = static_cast<bool>(playbackClock());
  int channel = Mix_GroupAvailable(-1);
  if (channel >= 0 && (!onTheClock || !soundsOnTheClock(channel))) return channel;
  if (onTheClock && (channel = channelEndedOnTheClock()) >= 0) return channel;
  if (_channelOwner.size() >= static_cast<size_t>(kMaxChannels)) return -1;
  int count = Mix_AllocateChannels(static_cast<int>(_channelOwner.size()) * 2);
  _channelOwner.resize(static_cast<size_t>(count), 0);
  return Mix_GroupAvailable(-1);
}

// Whether the effect that last took `channel` still sounds on the playback
// clock, whatever the device has done with it.
bool AudioEngine::soundsOnTheClock(int channel) const {
  auto it = _playing.find(_channelOwner[static_cast<size_t>(channel)]);
  return it != _playing.end() && (it->second.event.loop || playbackClock()() < it->second.endsAt);
}

// On the playback clock a channel is free when its effect has ended on the
// clock, not on the device: a run faster than real time reaches an effect's
// end while the device still sounds it (the channel is taken back), and a
// run slower than real time, as under a loaded machine, has the device done
// with effects that still sound (their channels stay taken). Whether one is
// free follows the game and not the machine's speed.
int AudioEngine::channelEndedOnTheClock() {
  for (size_t channel = 0; channel < _channelOwner.size(); ++channel) {
    if (soundsOnTheClock(static_cast<int>(channel))) continue;
    Mix_HaltChannel(static_cast<int>(channel));
    _channelOwner[channel] = 0;
    return static_cast<int>(channel);
  }
  return -1;
}

bool AudioEngine::stillPlaying(unsigned id, const Playing& p) const {
  if (p.channel < 0) return true;
  if (const PlaybackClock& clock = playbackClock(); clock && !p.event.loop) return _open && clock() < p.endsAt;
  return _open && _channelOwner[p.channel] == id && Mix_Playing(p.channel) != 0;
}

void AudioEngine::halt(unsigned id, Playing& p) {
  // On the playback clock the channel may already sound another effect.
  if (p.channel >= 0 && _channelOwner[p.channel] == id) {
    Mix_HaltChannel(p.channel);
    _channelOwner[p.channel] = 0;
  }
  AudioEvent event = p.event;
  event.action = AudioEvent::Action::Stop;
  if (_observer) _observer(event);
}

}  // namespace ge
