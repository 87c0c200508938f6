// The generated sound set: every name the game plays exists and decodes, the music lasts at
// least a minute, loops wrap without a click (also as the player streams them), all files are
// about equally loud, the set is compact, a build makes the same bytes every time and they
// decode to what was made, a broken score stops the build with its reason, and a generated
// effect is heard through Sfx.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "client/sound/sfx.h"
#include "engine/audio.h"
#include "engine/sound_data.h"

namespace wz {
namespace {

namespace fs = std::filesystem;

const char* const EFFECTS[] = {"bolt",       "cast",    "death", "heal",   "hit",
                               "hurt",       "levelup", "loot",  "portal", "step_grass",
                               "step_stone", "stomp",   "swing", "warn"};
const char* const MUSIC[] = {"music_village", "music_high", "music_frost", "music_crypt",
                             "music_boss"};
const char* const AMBIENCE[] = {"amb_day", "amb_high", "amb_moor", "amb_crypt", "amb_hearth"};

std::string file_of(const std::string& name) {
  return (fs::path(WZ_SOUND_DIR) / (name + ".ogg")).string();
}

SoundData load(const std::string& name) {
  SoundData s;
  std::string error;
  EXPECT_TRUE(load_sound_file(file_of(name), s, &error)) << name << ": " << error;
  return s;
}

double rms_db(const std::vector<int16_t>& s, size_t from = 0, size_t count = SIZE_MAX) {
  double sum = 0;
  size_t n = 0;
  for (size_t i = from; i < s.size() && n < count; ++i, ++n) sum += double(s[i]) * s[i];
  return 10.0 *
         std::log10(std::max(sum / double(std::max<size_t>(n, 1)), 1e-9) / (32768.0 * 32768.0));
}

std::string bytes_of(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST(SoundSet, EveryNameExistsAndHasItsLength) {
  for (const char* n : EFFECTS) {
    const SoundData s = load(n);
    EXPECT_GT(s.seconds(), 0.08) << n;
    EXPECT_LT(s.seconds(), 3.0) << n;
    EXPECT_EQ(s.channels, 1) << n << ": positional effects are mono";
  }
  for (const char* n : MUSIC) {
    const SoundData s = load(n);
    EXPECT_GE(s.seconds(), 60.0) << n;
    EXPECT_EQ(s.channels, 2) << n;
  }
  for (const char* n : AMBIENCE) EXPECT_GE(load(n).seconds(), 20.0) << n;
}

TEST(SoundSet, LoopsWrapWithoutAClick) {
  std::vector<const char*> loops(std::begin(MUSIC), std::end(MUSIC));
  loops.insert(loops.end(), std::begin(AMBIENCE), std::end(AMBIENCE));
  for (const char* n : loops) {
    const SoundData s = load(n);
    ASSERT_GT(s.frames(), 10000u) << n;
    for (int c = 0; c < s.channels; ++c) {
      std::vector<int16_t> ch;
      for (size_t i = size_t(c); i < s.samples.size(); i += size_t(s.channels))
        ch.push_back(s.samples[i]);
      // The step from the last sample to the first is like the steps the sound takes around
      // it; a cut tail or a fresh start would stand out from them.
      int local = 16;
      for (size_t i = 1; i < 256; ++i)
        local = std::max({local, std::abs(ch[i] - ch[i - 1]),
                          std::abs(ch[ch.size() - i] - ch[ch.size() - i - 1])});
      EXPECT_LE(std::abs(ch.back() - ch.front()), local * 3 / 2) << n << " channel " << c;
    }
  }
}

TEST(SoundSet, AStreamedLoopWrapsWhereTheFileEnds) {
  // The music player reads the file piece by piece and starts over at its end: two rounds
  // are the whole file twice, sample for sample.
  for (const char* n : {"amb_hearth", "music_frost"}) {
    const SoundData whole = load(n);
    OggStream stream;
    ASSERT_TRUE(stream.open(file_of(n))) << n;
    std::vector<int16_t> played;
    std::vector<int16_t> piece(size_t(4096) * size_t(stream.channels()));
    for (int round = 0; round < 2; ++round) {
      while (int got = stream.read(piece.data(), 4096))
        played.insert(played.end(), piece.begin(), piece.begin() + got * stream.channels());
      stream.rewind();
    }
    ASSERT_EQ(played.size(), 2 * whole.samples.size()) << n;
    EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), played.begin())) << n;
    EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(),
                           played.begin() + std::ptrdiff_t(whole.samples.size())))
        << n;
  }
}

TEST(SoundSet, TheWholeSetIsCompact) {
  uintmax_t bytes = 0;
  for (const auto& list : {std::vector<const char*>(std::begin(EFFECTS), std::end(EFFECTS)),
                           std::vector<const char*>(std::begin(MUSIC), std::end(MUSIC)),
                           std::vector<const char*>(std::begin(AMBIENCE), std::end(AMBIENCE))})
    for (const char* n : list) bytes += fs::file_size(file_of(n));
  // As 16-bit WAV the same set takes 92 MB.
  EXPECT_LT(bytes, uintmax_t(16) << 20);
  EXPECT_GT(bytes, uintmax_t(1) << 20);
}

TEST(SoundSet, EveryFileIsAboutEquallyLoud) {
  std::vector<std::pair<double, std::string>> levels;
  auto add = [&](const char* n) { levels.emplace_back(rms_db(load(n).samples), n); };
  for (const char* n : EFFECTS) add(n);
  for (const char* n : MUSIC) add(n);
  for (const char* n : AMBIENCE) add(n);
  std::vector<std::pair<double, std::string>> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  const double median = sorted[sorted.size() / 2].first;
  for (const auto& [db, n] : levels) EXPECT_NEAR(db, median, 3.0) << n;
}

class SoundGenerator : public ::testing::Test {
 protected:
  void SetUp() override {
    // Per process: other checkouts on the machine run these tests at the same time.
    dir_ = fs::temp_directory_path() /
           ("wz_sound_gen_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "out");
  }
  void TearDown() override { fs::remove_all(dir_); }
  int run(const std::string& scores, const std::string& names, bool wav = false) {
    std::string cmd = WZ_SOUND_GEN;
    if (wav) cmd += " --wav";
    for (const std::string& arg : {scores, (dir_ / "out").string()}) cmd += " '" + arg + "'";
    cmd += " " + names;
    cmd += " 2> '" + (dir_ / "err.txt").string() + "'";
    return std::system(cmd.c_str());
  }
  fs::path dir_;
};

TEST_F(SoundGenerator, MakesTheSameBytesEveryTimeAndTheyDecodeToWhatWasMade) {
  ASSERT_EQ(run(WZ_SCORE_DIR, "hit step_grass amb_hearth music_crypt", true), 0)
      << bytes_of((dir_ / "err.txt").string());
  for (const char* n : {"hit", "step_grass", "amb_hearth", "music_crypt"}) {
    const fs::path base = dir_ / "out" / n;
    const std::string made = bytes_of(base.string() + ".ogg");
    EXPECT_GT(made.size(), 1000u) << n;
    EXPECT_TRUE(made == bytes_of(file_of(n))) << n << " differs from the build's";
    // Against the generator's own samples: as long to the frame, every part as loud (within
    // 1 dB over each 23 ms where it sounds) and the tonal music close in its very waveform. The
    // coder keeps what is heard, not each sample of a noise: a lost channel, a shift, a gap or
    // a wrong length would stand out, its faint hiss does not.
    SoundData ref, dec;
    ASSERT_TRUE(load_sound_file(base.string() + ".wav", ref)) << n;
    ASSERT_TRUE(load_sound_file(base.string() + ".ogg", dec)) << n;
    ASSERT_EQ(dec.channels, ref.channels) << n;
    ASSERT_EQ(dec.samples.size(), ref.samples.size()) << n;
    const size_t window = size_t(1024 * ref.channels);
    const double loud = rms_db(ref.samples) - 20.0;
    int windows = 0;
    for (size_t at = 0; at + window <= ref.samples.size(); at += window) {
      const double r = rms_db(ref.samples, at, window);
      if (r < loud) continue;
      ++windows;
      EXPECT_NEAR(rms_db(dec.samples, at, window), r, 1.0)
          << n << " at frame " << at / size_t(ref.channels);
    }
    EXPECT_GT(windows, 0) << n;
    if (std::string(n).starts_with("music")) {
      double signal = 0.0, error = 0.0;
      for (size_t i = 0; i < ref.samples.size(); ++i) {
        const double d = double(dec.samples[i]) - ref.samples[i];
        signal += double(ref.samples[i]) * ref.samples[i];
        error += d * d;
      }
      EXPECT_GT(10.0 * std::log10(signal / std::max(error, 1.0)), 20.0) << n;
    }
  }
}

TEST_F(SoundGenerator, ABrokenScoreStopsWithItsReason) {
  struct Case {
    const char* score;
    const char* reason;
  };
  const Case cases[] = {
      {"tempo 90\nvoice a pluck 0 0\na: C4 H9 E4\n", "not a note: H9"},
      {"tempo 90\nvoice a pluck 0 0\nvoice b bass 0 0\na: C4 D4\nb: C2\n", "lasts 1"},
      {"tempo 90\nvoice a kazoo 0 0\na: C4\n", "no instrument kazoo"},
      {"tempo 90\nvoice a pluck 0 0\na: [ C4 D4\n", "a [ without ]"},
      {"tempo 9000\n", "bad tempo"},
  };
  for (const Case& c : cases) {
    std::ofstream(dir_ / "music_boss.txt") << c.score;
    EXPECT_NE(run(dir_.string(), "music_boss"), 0) << c.score;
    EXPECT_NE(bytes_of((dir_ / "err.txt").string()).find(c.reason), std::string::npos)
        << bytes_of((dir_ / "err.txt").string());
    EXPECT_FALSE(fs::exists(dir_ / "out" / "music_boss.ogg"));
  }
}

TEST(SoundSet, AGeneratedEffectIsHeard) {
  Audio audio;
  if (!audio.open_loopback(44100)) GTEST_SKIP() << "no OpenAL loopback device";
  audio.set_listener({0, 0, 0}, {0, 0, -1});
  Sfx sfx(audio, nullptr);
  const glm::vec3 at{2, 0, -3};
  sfx.play("levelup", &at);
  ASSERT_EQ(audio.voice_count(), 1u) << "levelup not found in " << Sfx::default_folders().back();
  audio.update();
  std::vector<int16_t> buf(44100 * 2);
  audio.render(buf.data(), 44100);
  EXPECT_GT(rms_db(buf), -40.0);
}

}  // namespace
}  // namespace wz
