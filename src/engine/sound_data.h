#pragma once
// Decoded sound: 16-bit samples, interleaved, one or two channels. WAV (PCM 8/16/24/32-bit and
// 32-bit float) is parsed here; OGG Vorbis goes through stb_vorbis, whose implementation lives in
// sound_data.cpp alone (every other file includes it with STB_VORBIS_HEADER_ONLY).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wz {

struct SoundData {
  int channels = 1;  // 1 or 2
  int rate = 44100;
  std::vector<int16_t> samples;

  size_t frames() const { return channels > 0 ? samples.size() / size_t(channels) : 0; }
  double seconds() const { return rate > 0 ? double(frames()) / rate : 0.0; }
  // The same sound in one channel (positional players need mono).
  SoundData to_mono() const;
};

// By the file's contents (RIFF/WAVE or Ogg), not its name. False with the reason when missing,
// broken or unsupported.
bool load_sound_file(const std::string& path, SoundData& out, std::string* error = nullptr);
bool decode_wav(const uint8_t* bytes, size_t size, SoundData& out, std::string* error = nullptr);

// An Ogg Vorbis file read piece by piece, for music that should not sit decoded in memory.
//
// A loop carries the comment LOOPLENGTH=n and, past its n frames, the first frames of the loop
// once more, encoded as they follow its end. Read as a loop the file ends after n frames, and
// its first frames are blended from those encoded after the end into those encoded at the
// start: the coder's small error differs at the two ends of a file, and this makes the wrap
// as smooth as any other place of the sound.
class OggStream {
 public:
  static constexpr const char* LOOP_TAG = "LOOPLENGTH";
  static constexpr int MAX_LOOP_TAIL = 44100;  // frames past the loop that are read, at most

  OggStream() = default;
  ~OggStream();
  OggStream(const OggStream&) = delete;
  OggStream& operator=(const OggStream&) = delete;

  bool open(const std::string& path, std::string* error = nullptr);
  // The same from bytes that outlive the stream.
  bool open_memory(const uint8_t* bytes, size_t size, std::string* error = nullptr);
  int channels() const { return channels_; }
  int rate() const { return rate_; }
  // The loop's length in frames; 0 for a file without the loop comment.
  int64_t loop_frames() const { return loop_frames_; }
  // Fills up to `frames` frames (interleaved, channels() wide); answers the frames written,
  // 0 at the end.
  int read(int16_t* out, int frames);
  void rewind();

 private:
  bool setup(void* vorbis, const std::string& what, std::string* error);
  int read_raw(int16_t* out, int frames);
  void close();

  void* vorbis_ = nullptr;
  int channels_ = 0, rate_ = 0;
  int64_t loop_frames_ = 0, pos_ = 0;
  std::vector<int16_t> tail_;  // the frames encoded past the loop's end, interleaved
};

}  // namespace wz
