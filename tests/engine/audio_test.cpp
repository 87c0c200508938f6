/*
 * Checks sound decoding, bus volume maths and the mixer by measuring what is heard. Test tones are
 * synthesised in memory, played through an OpenAL loopback device, rendered on request and reduced
 * to one loudness number, so a test compares ratios instead of listening. Time moves on in the
 * mixer as frames are rendered, so the frame counts passed to the measuring helper decide when a
 * sound has ended. Bus arithmetic and the no-device behaviour run without a loopback. The decoder
 * tests build WAV bytes by hand and feed them in whole, mislabelled or cut short.
 */
#include "engine/audio.h"

#include <unistd.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace wz {
namespace {

// Tones are made at the rate the loopback device is opened with, so at pitch 1 a sound of 0.1 s
// lasts 4410 rendered frames.
constexpr int RATE = 44100;

// Builds a 440 Hz sine with the same value in every channel, interleaved. Amplitude must stay
// within 1 to fit 16 bits: 0.5 peaks near 16383, an RMS of about 0.35 of full scale.
std::shared_ptr<SoundData> tone(double seconds, float amplitude = 0.5f, int channels = 1) {
  auto s = std::make_shared<SoundData>();
  s->channels = channels;
  s->rate = RATE;
  size_t frames = size_t(seconds * RATE);
  for (size_t i = 0; i < frames; ++i)
    for (int c = 0; c < channels; ++c)
      s->samples.push_back(
          int16_t(amplitude * 32767 * std::sin(2 * M_PI * 440 * double(i) / RATE)));
  return s;
}

// Loudness of the next stretch of mixed output, after the mixer has eased into new gains.
double rms(Audio& a, int frames = 4410, int settle = 2048) {
  // Output is stereo, two values per frame, and the buffer must hold the larger of the two
  // renders.
  std::vector<int16_t> buf(size_t(std::max(frames, settle)) * 2);
  a.update();
  // The settling frames also use up the sound. A default call advances it by 2048 + 4410 = 6458
  // frames, about 0.15 s; tests that count time pass 0 here.
  if (settle > 0) a.render(buf.data(), settle);
  // Cuts off leftover settling samples when settle is larger than frames, so the sum covers just
  // the measured stretch.
  buf.resize(size_t(frames) * 2);
  a.render(buf.data(), frames);
  double sum = 0;
  for (int16_t v : buf) sum += double(v) * v;
  return std::sqrt(sum / double(buf.size())) / 32768.0;
}

TEST(AudioBus, VolumeBecomesDecibelsAndMutesAtOnePercent) {
  EXPECT_NEAR(Audio::volume_to_db(1.0f), 0.0f, 1e-4f);
  EXPECT_NEAR(Audio::volume_to_db(0.5f), -6.02f, 0.01f);
  EXPECT_NEAR(Audio::volume_to_db(0.0f), -60.0f, 1e-3f);  // floored at 0.001
  EXPECT_NEAR(Audio::db_to_gain(-6.0206f), 0.5f, 1e-4f);
  Audio a;  // no device: the buses still keep their state
  // 20 * log10(0.5) is -6.02 dB.
  a.set_bus_volume("Music", 0.5f);
  EXPECT_FLOAT_EQ(a.bus_volume("Music"), 0.5f);
  EXPECT_NEAR(a.bus_db("Music"), -6.02f, 0.01f);
  EXPECT_FALSE(a.bus_muted("Music"));
  a.set_bus_volume("Music", 0.01f);
  EXPECT_TRUE(a.bus_muted("Music"));
  // One percent would still be -40 dB, so the mute has to force the gain to exactly zero.
  EXPECT_FLOAT_EQ(a.bus_gain("Music"), 0.0f);
  a.set_bus_volume("Sfx", 0.8f);
  a.set_bus_volume("Master", 0.5f);
  // A bus gain already includes Master: 0.8 * 0.5 = 0.4. Muting Master therefore zeroes Sfx as
  // well.
  EXPECT_NEAR(a.bus_gain("Sfx"), 0.4f, 1e-4f);
  a.set_bus_mute("Master", true);
  EXPECT_FLOAT_EQ(a.bus_gain("Sfx"), 0.0f);
  EXPECT_FLOAT_EQ(a.bus_volume("never set"), 1.0f);
  // NaN must end as silence, since a stored NaN would spread into each gain computed from it.
  a.set_bus_volume("Sfx", std::nanf(""));
  EXPECT_FLOAT_EQ(a.bus_volume("Sfx"), 0.0f);
}

TEST(AudioDevice, WithoutADeviceNothingPlaysAndNothingBreaks) {
  Audio a;
  EXPECT_FALSE(a.available());
  // Handle 0 means that no voice was started; callers test for it instead of catching an error.
  EXPECT_EQ(a.play(tone(0.1), {}), 0u);
  EXPECT_EQ(a.play_stream("/nonexistent.ogg", {}), 0u);
  a.stop(1);
  a.update();
  a.set_listener({1, 2, 3}, {0, 0, -1});
  EXPECT_FALSE(a.playing(1));
}

// GoogleTest builds a new fixture for each test, so voices and bus volumes don't carry over.
// Without a loopback device SetUp skips the test body rather than failing it.
class AudioLoopback : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!audio_.open_loopback(RATE)) GTEST_SKIP() << "no OpenAL loopback device";
    audio_.set_listener({0, 0, 0}, {0, 0, -1});
  }
  Audio audio_;
};

TEST_F(AudioLoopback, BusGainScalesWhatIsHeard) {
  // Five measurements use 5 * 6458 = 32290 of the tone's 88200 frames, so silence below comes from
  // the gains and not from the tone running out.
  auto s = tone(2.0);
  Audio::PlayOptions flat;
  ASSERT_NE(audio_.play(s, flat), 0u);
  double full = rms(audio_);
  EXPECT_GT(full, 0.1);
  audio_.set_bus_volume("Sfx", 0.5f);
  EXPECT_NEAR(rms(audio_) / full, 0.5, 0.05);
  audio_.set_bus_volume("Sfx", 0.0f);
  EXPECT_LT(rms(audio_), 1e-4);
  audio_.set_bus_volume("Sfx", 1.0f);
  audio_.set_bus_mute("Master", true);
  EXPECT_LT(rms(audio_), 1e-4);
  audio_.set_bus_mute("Master", false);
  EXPECT_NEAR(rms(audio_) / full, 1.0, 0.05);
}

TEST_F(AudioLoopback, PositionalSoundsFallOffAndAreCutOffFar) {
  auto s = tone(2.0);
  Audio::PlayOptions near_opt;
  near_opt.positional = true;
  near_opt.position = {0, 0, -5};  // inside the 9 m reference distance: full loudness
  Audio::Voice v = audio_.play(s, near_opt);
  ASSERT_NE(v, 0u);
  double near_rms = rms(audio_);
  // The near voice has to stop first, or both would add up in the next measurement.
  audio_.stop(v);
  Audio::PlayOptions mid = near_opt;
  mid.position = {0, 0, -30};
  v = audio_.play(s, mid);
  double mid_rms = rms(audio_);
  // Inverse distance: 9 / (9 + (30 - 9)) = 0.3 of the near loudness.
  EXPECT_NEAR(mid_rms / near_rms, 0.3, 0.04);
  // Walking away past the cut-off silences a playing sound; one starting there never plays.
  audio_.set_listener({0, 0, 30}, {0, 0, -1});
  // The listener now stands 60 m from the sound at z = -30.
  EXPECT_LT(rms(audio_), 1e-4);
  audio_.stop(v);
  Audio::PlayOptions far_opt = near_opt;
  far_opt.position = {0, 0, -90};
  // From z = 30 to z = -90 is 120 m, and play() reports the refusal as handle 0.
  EXPECT_EQ(audio_.play(s, far_opt), 0u);
}

TEST_F(AudioLoopback, PitchShortensAndOneShotsEndByThemselves) {
  auto s = tone(0.1);
  Audio::PlayOptions fast;
  fast.pitch = 2.0f;
  Audio::Voice quick = audio_.play(s, fast);
  Audio::Voice normal = audio_.play(s, {});
  // At double pitch the 0.1 s tone ends after 0.05 s. After 0.07 s the fast one is over and the
  // normal one is not; after 0.12 s both are.
  rms(audio_, int(0.07 * RATE), 0);
  // The update() inside rms ran before its render, so another is needed to notice voices that
  // ended during it.
  audio_.update();
  EXPECT_FALSE(audio_.playing(quick));
  EXPECT_TRUE(audio_.playing(normal));
  rms(audio_, int(0.05 * RATE), 0);
  audio_.update();
  EXPECT_EQ(audio_.voice_count(), 0u);
  // A looping track keeps going past its length.
  Audio::PlayOptions loop;
  loop.loop = true;
  loop.bus = "Music";
  Audio::Voice track = audio_.play(s, loop);
  rms(audio_, int(0.3 * RATE));
  EXPECT_TRUE(audio_.playing(track));
  EXPECT_GT(rms(audio_), 0.05);
}

TEST_F(AudioLoopback, ManyOverlappingEffectsStealTheOldestVoice) {
  auto s = tone(1.0, 0.05f);
  Audio::PlayOptions loop;
  loop.loop = true;
  Audio::Voice music = audio_.play(s, loop);
  // Nothing is rendered between these calls, so no voice ends by itself and the limit must be kept
  // by stealing. The looping track started first and would be the first to go if age alone
  // decided.
  for (int i = 0; i < Audio::MAX_VOICES + 10; ++i) audio_.play(s, {});
  EXPECT_LE(audio_.voice_count(), size_t(Audio::MAX_VOICES));
  EXPECT_TRUE(audio_.playing(music));  // looping tracks are never stolen
}

TEST_F(AudioLoopback, MissingFilesAreSilentAndRememberedAsMissing) {
  EXPECT_EQ(audio_.play("/nonexistent/step_grass.wav", {}), 0u);
  // Asks again for the path that just failed to play; the answer must still be null.
  EXPECT_EQ(audio_.load("/nonexistent/step_grass.wav"), nullptr);
  EXPECT_EQ(audio_.play_stream("/nonexistent/music_village.ogg", {}), 0u);
}

// tests/data/audio/tone.ogg: 0.6 s of 440 Hz left and 660 Hz right at 22050 Hz, made for these
// tests with oggenc at its lowest quality.
TEST_F(AudioLoopback, OggTracksStreamAndLoop) {
  const std::string path = std::string(WZ_TEST_DATA) + "/audio/tone.ogg";
  SoundData whole;
  std::string err;
  ASSERT_TRUE(load_sound_file(path, whole, &err)) << err;
  EXPECT_EQ(whole.channels, 2);
  EXPECT_EQ(whole.rate, 22050);
  EXPECT_NEAR(whole.seconds(), 0.6, 0.01);
  // Read piece by piece, the stream gives the same number of frames.
  OggStream stream;
  ASSERT_TRUE(stream.open(path));
  std::vector<int16_t> buf(1000 * 2);
  size_t frames = 0;
  // read() counts frames, not samples, and returns 0 or less at the end, which stops the loop.
  for (int got; (got = stream.read(buf.data(), 1000)) > 0;) frames += size_t(got);
  EXPECT_EQ(frames, whole.frames());
  stream.rewind();
  EXPECT_GT(stream.read(buf.data(), 1000), 0);

  Audio::PlayOptions once;
  once.bus = "Music";
  Audio::Voice v = audio_.play_stream(path, once);
  ASSERT_NE(v, 0u);
  EXPECT_GT(rms(audio_, 4410, 0), 0.05);
  // Together with the call above this renders 9 * 4410 frames, 0.9 s, well past the 0.6 s track.
  for (int i = 0; i < 8; ++i) rms(audio_, 4410, 0);
  audio_.update();
  EXPECT_FALSE(audio_.playing(v));
  // Looping: refilled frame after frame, still sounding after five times its length.
  Audio::PlayOptions loop = once;
  loop.loop = true;
  v = audio_.play_stream(path, loop);
  for (int i = 0; i < 30; ++i) rms(audio_, 2205, 0);
  EXPECT_TRUE(audio_.playing(v));
  EXPECT_GT(rms(audio_, 2205, 0), 0.05);
}

// ---- WAV decoding ----

std::vector<uint8_t> wav(int format, int channels, int bits, const std::vector<uint8_t>& data,
                         uint32_t data_len_override = 0) {
  // Writes a 44-byte header followed by the data. Numbers go out byte by byte, lowest first, as
  // WAV requires, whatever the host's byte order.
  std::vector<uint8_t> b;
  auto u32 = [&](uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
  };
  auto u16 = [&](uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
  };
  b.insert(b.end(), {'R', 'I', 'F', 'F'});
  // 36 is the header size after the first 8 bytes, which the RIFF length leaves out.
  u32(36 + uint32_t(data.size()));
  b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  u32(16);
  u16(uint16_t(format));
  u16(uint16_t(channels));
  u32(22050);
  u32(22050 * channels * bits / 8);
  u16(uint16_t(channels * bits / 8));
  u16(uint16_t(bits));
  b.insert(b.end(), {'d', 'a', 't', 'a'});
  // An override of 0 means the true length. The RIFF length above stays true either way, so just
  // the data chunk can lie.
  u32(data_len_override ? data_len_override : uint32_t(data.size()));
  b.insert(b.end(), data.begin(), data.end());
  return b;
}

TEST(SoundDecode, WavEncodingsBecomeSixteenBitSamples) {
  SoundData s;
  // 16-bit stereo: two frames.
  auto b = wav(1, 2, 16, {0x00, 0x40, 0x00, 0xC0, 0xFF, 0x7F, 0x00, 0x80});
  ASSERT_TRUE(decode_wav(b.data(), b.size(), s));
  EXPECT_EQ(s.channels, 2);
  EXPECT_EQ(s.rate, 22050);
  ASSERT_EQ(s.samples.size(), 4u);
  EXPECT_NEAR(s.samples[0], 16384, 2);
  EXPECT_NEAR(s.samples[1], -16384, 2);
  EXPECT_EQ(s.to_mono().samples.size(), 2u);
  // 8-bit unsigned mono, 24-bit, and float.
  b = wav(1, 1, 8, {128, 255, 0});
  ASSERT_TRUE(decode_wav(b.data(), b.size(), s));
  // Unsigned 8-bit audio has its silence at 128, so 128 becomes 0 and the ends land near full
  // scale.
  EXPECT_EQ(s.samples[0], 0);
  EXPECT_GT(s.samples[1], 32000);
  EXPECT_LT(s.samples[2], -32000);
  b = wav(1, 1, 24, {0x00, 0x00, 0x40});
  ASSERT_TRUE(decode_wav(b.data(), b.size(), s));
  // The bytes are 0x400000, half of the 24-bit range, which is 16384 in 16 bits.
  EXPECT_NEAR(s.samples[0], 16384, 2);
  float half = -0.5f;
  std::vector<uint8_t> fbytes(4);
  std::memcpy(fbytes.data(), &half, 4);
  b = wav(3, 1, 32, fbytes);
  ASSERT_TRUE(decode_wav(b.data(), b.size(), s));
  EXPECT_NEAR(s.samples[0], -16384, 2);
  // Six channels are mixed down to one.
  b = wav(1, 6, 16, std::vector<uint8_t>(12 * 3, 0));
  ASSERT_TRUE(decode_wav(b.data(), b.size(), s));
  EXPECT_EQ(s.channels, 1);
  // Six 16-bit channels make a 12-byte frame, so 36 bytes are three frames.
  EXPECT_EQ(s.samples.size(), 3u);
}

TEST(SoundDecode, DamagedFilesAreRefusedOrCutWithoutReadingPastTheEnd) {
  SoundData s;
  std::string err;
  // A data chunk that claims more than the file holds: what is there plays.
  auto b = wav(1, 1, 16, {1, 0, 2, 0}, 4000000);
  ASSERT_TRUE(decode_wav(b.data(), b.size(), s, &err)) << err;
  EXPECT_EQ(s.samples.size(), 2u);
  // Format tag 2 is ADPCM, a compressed encoding.
  auto compressed = wav(2, 1, 4, {1, 2, 3});
  EXPECT_FALSE(decode_wav(compressed.data(), compressed.size(), s, &err));
  auto no_channels = wav(1, 0, 16, {1, 2});
  EXPECT_FALSE(decode_wav(no_channels.data(), no_channels.size(), s, &err));
  std::vector<uint8_t> junk = {'R', 'I', 'F', 'F', 1, 2, 3};
  EXPECT_FALSE(decode_wav(junk.data(), junk.size(), s, &err));
  // Tries each length from 0 to 47 of the 48-byte file whose data chunk overstates its size.
  // Results are ignored; surviving is the test.
  for (size_t cut = 0; cut < b.size(); ++cut) decode_wav(b.data(), cut, s);  // never crashes

  auto dir = std::filesystem::temp_directory_path();
  std::string fake_ogg = (dir / ("wz_fake_" + std::to_string(::getpid()) + ".ogg")).string();
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(fake_ogg, std::ios::binary) << "OggS this is no vorbis stream";
  EXPECT_FALSE(load_sound_file(fake_ogg, s, &err));
  OggStream stream;
  EXPECT_FALSE(stream.open(fake_ogg));
  std::filesystem::remove(fake_ogg);
  std::string wav_path = (dir / "wz_test.wav").string();
  auto good = wav(1, 1, 16, {0, 0x20, 0, 0xE0});
  std::ofstream(wav_path, std::ios::binary)
      .write(reinterpret_cast<const char*>(good.data()), good.size());
  ASSERT_TRUE(load_sound_file(wav_path, s, &err)) << err;
  EXPECT_EQ(s.samples.size(), 2u);
  std::filesystem::remove(wav_path);
}

}  // namespace
}  // namespace wz
