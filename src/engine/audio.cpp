/*
 * Plays cached sounds, whole files and decoded streams as OpenAL sources, one per voice. The play
 * functions prepare a buffer or queue, obtain a source from take_source() and hand both to
 * start(), which configures the source, plays it and records the voice under a new id. update()
 * then has to run regularly, since it refills streams, recomputes gains from bus, voice and
 * distance, and frees voices that have ended. Shared sample buffers stay in buffers_ until
 * close(), while stream buffers and the buffers of whole-file voices go with their voice. Calls
 * that touch OpenAL first pass through make_current(), which also turns them into no-ops without a
 * device.
 */
#include "engine/audio.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "core/log.h"

namespace wz {

namespace {
// Four buffers of 8192 frames hold 32768 frames, about 0.74 s at 44100 Hz; a longer gap between
// updates lets a stream run dry.
constexpr int STREAM_BUFFERS = 4;
constexpr int STREAM_FRAMES = 8192;
const std::string MASTER = "Master";

ALenum format_of(int channels) {
  return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
}
}  // namespace

// A voice gets its samples in one of three ways: stream is set for a file decoded during playback,
// own_buffer for a file loaded for this voice alone, and otherwise the source borrows a buffer
// from buffers_ that must outlive it.
struct Audio::VoiceState {
  ALuint source = 0;
  PlayOptions opt;
  std::unique_ptr<OggStream> stream;
  ALuint stream_buffers[STREAM_BUFFERS] = {};
  bool stream_ended = false;
  std::shared_ptr<const SoundData> data;
  ALuint own_buffer = 0;  // a long WAV loop's samples, freed with the voice
};

float Audio::volume_to_db(float volume) {
  // NaN is the one value that differs from itself; it is treated as silence. The floor of 0.001
  // avoids log10(0), so volume 0 gives -60 dB and 0.5 gives about -6 dB.
  if (!(volume == volume)) volume = 0;
  return 20.0f * std::log10(std::max(volume, 0.001f));
}

float Audio::db_to_gain(float db) {
  return std::pow(10.0f, db / 20.0f);
}

Audio::Audio() {
  buses_[MASTER] = Bus{};
}

Audio::~Audio() {
  close();
}

// OpenAL calls act on whichever context is current, so this one is selected again if another has
// taken its place. False means no device is open.
bool Audio::make_current() const {
  if (!context_) return false;
  ALCcontext* ctx = static_cast<ALCcontext*>(context_);
  if (alcGetCurrentContext() != ctx) alcMakeContextCurrent(ctx);
  return true;
}

bool Audio::open() {
  close();
  ALCdevice* dev = alcOpenDevice(nullptr);
  if (!dev) {
    log_line("[audio] no sound device, playing nothing");
    return false;
  }
  ALCcontext* ctx = alcCreateContext(dev, nullptr);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    log_line("[audio] sound device unusable, playing nothing");
    return false;
  }
  // The members are set only after every step has succeeded, so a failed open leaves context_ null
  // and the object silent.
  device_ = dev;
  context_ = ctx;
  // With reference distance 9 and rolloff 1, a voice 18 away plays at 9 / 18 = 0.5. At 50 it would
  // still have 0.18, so the silence beyond max_distance comes from apply_gain.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return true;
}

bool Audio::open_loopback(int rate) {
  close();
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  // Extension functions are fetched by name at run time. The render pointer is kept as void* so
  // that the header needs no OpenAL types.
  auto open_fn = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto supported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
      alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
  render_fn_ = reinterpret_cast<void*>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open_fn || !supported || !render_fn_) return false;
  ALCdevice* dev = open_fn(nullptr);
  if (!dev) return false;
  if (!supported(dev, rate, ALC_STEREO_SOFT, ALC_SHORT_SOFT)) {
    alcCloseDevice(dev);
    return false;
  }
  // Pairs of key and value ended by 0. The format has to match the interleaved 16-bit stereo that
  // render() promises its caller.
  ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                    ALC_STEREO_SOFT,
                    ALC_FORMAT_TYPE_SOFT,
                    ALC_SHORT_SOFT,
                    ALC_FREQUENCY,
                    rate,
                    0};
  ALCcontext* ctx = alcCreateContext(dev, attrs);
  if (!ctx || !alcMakeContextCurrent(ctx)) {
    if (ctx) alcDestroyContext(ctx);
    alcCloseDevice(dev);
    return false;
  }
  device_ = dev;
  context_ = ctx;
  loopback_ = true;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return true;
}

void Audio::close() {
  if (!context_) return;
  make_current();
  // Voices go first because a buffer still attached to a source cannot be deleted. The context is
  // then released before it is destroyed, and the device closes last. Decoded files and bus
  // settings survive, so a later open() can use them again.
  stop_all();
  for (auto& b : buffers_) {
    if (b.buffer) alDeleteBuffers(1, &b.buffer);
    if (b.mono) alDeleteBuffers(1, &b.mono);
  }
  buffers_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(static_cast<ALCcontext*>(context_));
  alcCloseDevice(static_cast<ALCdevice*>(device_));
  context_ = device_ = nullptr;
  loopback_ = false;
}

// ---- buses ----

void Audio::set_bus_volume(const std::string& bus, float volume) {
  if (!(volume == volume)) volume = 0;
  // Indexing creates the bus on first use. The update() below makes the new level audible on
  // voices already playing.
  buses_[bus].volume = std::clamp(volume, 0.0f, 1.0f);
  update();
}

float Audio::bus_volume(const std::string& bus) const {
  auto it = buses_.find(bus);
  return it == buses_.end() ? 1.0f : it->second.volume;
}

void Audio::set_bus_mute(const std::string& bus, bool muted) {
  // The switch is separate from the volume, so unmuting brings back the previous level.
  buses_[bus].switched_off = muted;
  update();
}

bool Audio::bus_muted(const std::string& bus) const {
  auto it = buses_.find(bus);
  if (it == buses_.end()) return false;
  return it->second.switched_off || it->second.volume <= MUTE_VOLUME;
}

float Audio::bus_db(const std::string& bus) const {
  return volume_to_db(bus_volume(bus));
}

float Audio::bus_gain(const std::string& bus) const {
  float g = bus_muted(bus) ? 0.0f : db_to_gain(bus_db(bus));
  // The master is skipped for itself, or its gain would count twice. A bus at 0.5 under a master
  // at 0.5 yields 0.25.
  if (bus != MASTER) g *= bus_muted(MASTER) ? 0.0f : db_to_gain(bus_db(MASTER));
  return g;
}

// ---- sounds ----

std::shared_ptr<const SoundData> Audio::load(const std::string& path) {
  auto it = files_.find(path);
  if (it != files_.end()) return it->second;
  auto data = std::make_shared<SoundData>();
  std::string error;
  std::shared_ptr<const SoundData> result;
  // A failed or empty decode leaves result null, and that null is cached too, so the file is not
  // tried again on later calls.
  if (load_sound_file(path, *data, &error) && !data->samples.empty()) result = data;
  files_.emplace(path, result);
  return result;
}

unsigned Audio::buffer_for(Buffers& b, bool mono) {
  // OpenAL does not position stereo buffers, so a positional voice needs a mono mix. Sounds that
  // are already mono use the same buffer for both cases. id refers to the slot itself, so the
  // upload is remembered for the next play.
  unsigned& id = mono && b.data->channels > 1 ? b.mono : b.buffer;
  if (id) return id;
  // Clears any older error, so that the check after the upload reports on these calls alone.
  alGetError();
  alGenBuffers(1, &id);
  if (mono && b.data->channels > 1) {
    SoundData m = b.data->to_mono();
    alBufferData(id, AL_FORMAT_MONO16, m.samples.data(), ALsizei(m.samples.size() * 2), m.rate);
  } else {
    alBufferData(id, format_of(b.data->channels), b.data->samples.data(),
                 ALsizei(b.data->samples.size() * 2), b.data->rate);
  }
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    // Back to 0, so the next play attempts the upload again instead of using a deleted buffer.
    id = 0;
  }
  return id;
}

unsigned Audio::take_source() {
  if (voices_.size() >= size_t(MAX_VOICES)) {
    // Steal the oldest one-shot; looping tracks are kept.
    auto victim = voices_.begin();
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
      if (!it->second->opt.loop) {
        victim = it;
        break;
      }
    free_voice(*victim->second);
    voices_.erase(victim);
  }
  alGetError();
  ALuint src = 0;
  alGenSources(1, &src);
  return alGetError() == AL_NO_ERROR ? src : 0;
}

void Audio::apply_gain(VoiceState& v) const {
  float gain = db_to_gain(v.opt.volume_db) * bus_gain(v.opt.bus);
  // Only the gain drops to 0; the voice keeps running and is heard again once it is back in range.
  if (v.opt.positional && glm::distance(v.opt.position, listener_) > v.opt.max_distance) gain = 0;
  alSourcef(v.source, AL_GAIN, gain);
}

Audio::Voice Audio::start(unsigned source, const PlayOptions& opt,
                          std::unique_ptr<VoiceState> state) {
  state->source = source;
  state->opt = opt;
  alSourcef(source, AL_PITCH, std::clamp(opt.pitch, 0.05f, 4.0f));
  if (opt.positional) {
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSource3f(source, AL_POSITION, opt.position.x, opt.position.y, opt.position.z);
    alSourcef(source, AL_REFERENCE_DISTANCE, std::max(0.01f, opt.reference_distance));
    // Kept at or above the reference distance so that the clamping range is not inverted.
    alSourcef(source, AL_MAX_DISTANCE, std::max(opt.reference_distance, opt.max_distance));
    alSourcef(source, AL_ROLLOFF_FACTOR, 1.0f);
  } else {
    // A position of zero relative to the listener, with no rolloff, keeps a flat voice at the same
    // loudness wherever the listener goes.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
  }
  // The gain is set before playback starts, so the first samples do not sound at the default
  // level.
  apply_gain(*state);
  alSourcePlay(source);
  Voice id = next_voice_++;
  // 0 means no voice, so it is skipped when the counter wraps.
  if (next_voice_ == 0) next_voice_ = 1;
  voices_.emplace(id, std::move(state));
  return id;
}

Audio::Voice Audio::play(const std::string& path, const PlayOptions& opt) {
  if (!available()) return 0;
  auto data = load(path);
  return data ? play(data, opt) : 0;
}

Audio::Voice Audio::play(const std::shared_ptr<const SoundData>& data, const PlayOptions& opt) {
  if (!make_current() || !data || data->samples.empty()) return 0;
  // A one-shot that starts out of earshot is not worth a voice.
  if (opt.positional && !opt.loop && glm::distance(opt.position, listener_) > opt.max_distance)
    return 0;
  // Buffers are matched by pointer, not content: the same data object is uploaded once, while an
  // equal copy gets its own entry.
  auto it = std::find_if(buffers_.begin(), buffers_.end(),
                         [&](const Buffers& b) { return b.data == data; });
  if (it == buffers_.end()) {
    buffers_.push_back({data, 0, 0});
    it = buffers_.end() - 1;
  }
  // The upload comes before take_source(), so a failed one does not cost another voice its place.
  unsigned buffer = buffer_for(*it, opt.positional);
  if (!buffer) return 0;
  unsigned src = take_source();
  if (!src) return 0;
  alSourcei(src, AL_BUFFER, ALint(buffer));
  alSourcei(src, AL_LOOPING, opt.loop ? AL_TRUE : AL_FALSE);
  auto state = std::make_unique<VoiceState>();
  state->data = data;
  return start(src, opt, std::move(state));
}

Audio::Voice Audio::play_stream(const std::string& path, const PlayOptions& opt) {
  if (!make_current()) return 0;
  auto stream = std::make_unique<OggStream>();
  // A file that does not open as an OGG stream is decoded in full instead.
  if (!stream->open(path)) return play_whole(path, opt);
  unsigned src = take_source();
  if (!src) return 0;
  auto state = std::make_unique<VoiceState>();
  state->stream = std::move(stream);
  alGenBuffers(STREAM_BUFFERS, state->stream_buffers);
  // Source looping would repeat just the queued buffers; looping a stream is done by rewinding the
  // decoder.
  alSourcei(src, AL_LOOPING, AL_FALSE);
  state->source = src;
  state->opt = opt;
  // Room for two channels: a full stereo read is 8192 * 2 samples, or 32768 bytes.
  std::vector<int16_t> pcm(size_t(STREAM_FRAMES) * 2);
  for (ALuint b : state->stream_buffers) {
    int got = state->stream->read(pcm.data(), STREAM_FRAMES);
    if (got <= 0 && opt.loop) {
      state->stream->rewind();
      got = state->stream->read(pcm.data(), STREAM_FRAMES);
    }
    if (got <= 0) {
      // A short track may fill fewer than four buffers; the unused ones are still deleted with the
      // voice.
      state->stream_ended = true;
      break;
    }
    alBufferData(b, format_of(state->stream->channels()), pcm.data(),
                 ALsizei(got * state->stream->channels() * 2), state->stream->rate());
    alSourceQueueBuffers(src, 1, &b);
  }
  return start(src, opt, std::move(state));
}

Audio::Voice Audio::play_whole(const std::string& path, const PlayOptions& opt) {
  // Decoded for this voice alone, not cached: the tracks left behind give their memory back.
  SoundData data;
  if (!load_sound_file(path, data) || data.samples.empty()) return 0;
  alGetError();
  ALuint buffer = 0;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, format_of(data.channels), data.samples.data(),
               ALsizei(data.samples.size() * 2), data.rate);
  // A source is requested only if the upload worked, and on either failure the buffer is deleted
  // here because no voice owns it yet.
  unsigned src = alGetError() == AL_NO_ERROR ? take_source() : 0;
  if (!src) {
    alDeleteBuffers(1, &buffer);
    return 0;
  }
  alSourcei(src, AL_BUFFER, ALint(buffer));
  alSourcei(src, AL_LOOPING, opt.loop ? AL_TRUE : AL_FALSE);
  auto state = std::make_unique<VoiceState>();
  state->own_buffer = buffer;
  return start(src, opt, std::move(state));
}

void Audio::fill_stream(VoiceState& v) {
  ALint processed = 0;
  alGetSourcei(v.source, AL_BUFFERS_PROCESSED, &processed);
  std::vector<int16_t> pcm;
  // Played buffers are taken off the queue, refilled and appended again, so the order of the audio
  // is kept. At the end of the track the loop stops, and what is still queued plays out.
  while (processed-- > 0 && !v.stream_ended) {
    ALuint b = 0;
    alSourceUnqueueBuffers(v.source, 1, &b);
    if (pcm.empty()) pcm.resize(size_t(STREAM_FRAMES) * 2);
    int got = v.stream->read(pcm.data(), STREAM_FRAMES);
    if (got <= 0 && v.opt.loop) {
      v.stream->rewind();
      got = v.stream->read(pcm.data(), STREAM_FRAMES);
    }
    if (got <= 0) {
      v.stream_ended = true;
      break;
    }
    alBufferData(b, format_of(v.stream->channels()), pcm.data(),
                 ALsizei(got * v.stream->channels() * 2), v.stream->rate());
    alSourceQueueBuffers(v.source, 1, &b);
  }
  // An underrun (a long frame) stops the source although data follows: start it again.
  ALint state = 0, queued = 0;
  alGetSourcei(v.source, AL_SOURCE_STATE, &state);
  alGetSourcei(v.source, AL_BUFFERS_QUEUED, &queued);
  // Without this check on stream_ended, a finished track would be started over from its last
  // queued buffers.
  if (state == AL_STOPPED && !v.stream_ended && queued > 0) alSourcePlay(v.source);
}

// Stops and detaches the source before deleting any buffer it uses. The entry in voices_ is left
// for the caller to erase.
void Audio::free_voice(VoiceState& v) {
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  alDeleteSources(1, &v.source);
  if (v.stream) alDeleteBuffers(STREAM_BUFFERS, v.stream_buffers);
  if (v.own_buffer) alDeleteBuffers(1, &v.own_buffer);
}

void Audio::stop(Voice id) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !make_current()) return;
  free_voice(*it->second);
  voices_.erase(it);
}

void Audio::stop_all() {
  if (!make_current()) return;
  for (auto& [id, v] : voices_) free_voice(*v);
  voices_.clear();
}

bool Audio::playing(Voice id) const {
  auto it = voices_.find(id);
  if (it == voices_.end() || !make_current()) return false;
  ALint state = 0;
  alGetSourcei(it->second->source, AL_SOURCE_STATE, &state);
  // A stream that has run dry is stopped for a moment but still counts as playing until its
  // decoder has ended.
  return state == AL_PLAYING || state == AL_INITIAL ||
         (it->second->stream && !it->second->stream_ended);
}

void Audio::set_voice_position(Voice id, glm::vec3 pos) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !make_current()) return;
  // Stored as well as sent, because the cut-off in apply_gain measures from opt.position.
  it->second->opt.position = pos;
  alSource3f(it->second->source, AL_POSITION, pos.x, pos.y, pos.z);
  apply_gain(*it->second);
}

void Audio::set_voice_volume(Voice id, float volume_db) {
  auto it = voices_.find(id);
  if (it == voices_.end() || !make_current()) return;
  it->second->opt.volume_db = volume_db;
  apply_gain(*it->second);
}

void Audio::set_listener(glm::vec3 pos, glm::vec3 forward, glm::vec3 up) {
  // Kept even without a device, since play() and apply_gain measure distance from it. Voices
  // already playing get their cut-off recomputed at the next update().
  listener_ = pos;
  if (!make_current()) return;
  alListener3f(AL_POSITION, pos.x, pos.y, pos.z);
  ALfloat orient[6] = {forward.x, forward.y, forward.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orient);
}

void Audio::update() {
  if (!make_current()) return;
  for (auto it = voices_.begin(); it != voices_.end();) {
    VoiceState& v = *it->second;
    // Refilling comes before the state test so that a stream stopped by an underrun is restarted
    // rather than freed as ended.
    if (v.stream) fill_stream(v);
    apply_gain(v);
    ALint state = 0;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    bool ended = state == AL_STOPPED && (!v.stream || v.stream_ended);
    if (ended) {
      free_voice(v);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

// out needs room for frames * 2 samples; it is left untouched when there is no loopback device.
void Audio::render(int16_t* out, int frames) {
  if (!loopback_ || !make_current() || frames <= 0) return;
  reinterpret_cast<LPALCRENDERSAMPLESSOFT>(render_fn_)(static_cast<ALCdevice*>(device_), out,
                                                       frames);
}

}  // namespace wz
