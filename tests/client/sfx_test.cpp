// Sfx: the buses and their stored volumes, effects near and far with their pitch varied, the
// music and ambience loops that change only on a new name, the master switch and the lookup
// cache; heard through OpenAL Soft's loopback device. Also the game view's choice of loops.
#include "client/sound/sfx.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/audio.h"
#include "engine/settings.h"
#include "game_fixture.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

namespace fs = std::filesystem;
constexpr int RATE = 44100;

// A mono 16-bit WAV of a sine tone.
void write_tone(const fs::path& path, double seconds, double hz) {
  const uint32_t frames = uint32_t(seconds * RATE);
  std::vector<int16_t> pcm(frames);
  for (uint32_t i = 0; i < frames; ++i)
    pcm[i] = int16_t(12000 * std::sin(2 * M_PI * hz * double(i) / RATE));
  std::ofstream f(path, std::ios::binary);
  auto u32 = [&](uint32_t v) { f.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { f.write(reinterpret_cast<const char*>(&v), 2); };
  f.write("RIFF", 4);
  u32(36 + frames * 2);
  f.write("WAVEfmt ", 8);
  u32(16);
  u16(1);
  u16(1);
  u32(RATE);
  u32(RATE * 2);
  u16(2);
  u16(16);
  f.write("data", 4);
  u32(frames * 2);
  f.write(reinterpret_cast<const char*>(pcm.data()), std::streamsize(pcm.size() * 2));
}

class SfxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Per process: other checkouts on the machine run these tests at the same time.
    dir_ = fs::temp_directory_path() /
           ("wz_sfx_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "sounds");
    for (const char* name : {"hit", "step_grass", "music_village", "music_crypt", "amb_day"})
      write_tone(dir_ / "sounds" / (std::string(name) + ".wav"), 2.0, 440.0);
    settings_ = std::make_unique<Settings>((dir_ / "settings.cfg").string());
  }
  void TearDown() override {
    sfx_.reset();
    audio_.close();
    fs::remove_all(dir_);
  }
  bool loopback() {
    if (!audio_.open_loopback(RATE)) return false;
    audio_.set_listener({0, 0, 0}, {0, 0, -1});
    return true;
  }
  Sfx& sfx() {
    if (!sfx_)
      sfx_ = std::make_unique<Sfx>(audio_, settings_.get(),
                                   std::vector<std::string>{(dir_ / "sounds").string()});
    return *sfx_;
  }
  // The left channel of the next stretch of mixed output, after the mixer settled.
  std::vector<int16_t> hear(int frames = 8820) {
    audio_.update();
    std::vector<int16_t> buf(size_t(frames) * 2);
    audio_.render(buf.data(), 1024);
    audio_.render(buf.data(), frames);
    std::vector<int16_t> left(static_cast<size_t>(frames));
    for (int i = 0; i < frames; ++i) left[size_t(i)] = buf[size_t(i) * 2];
    return left;
  }
  static double rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return s.empty() ? 0 : std::sqrt(sum / double(s.size())) / 32768.0;
  }
  // The tone's frequency from its upward zero crossings.
  static double frequency(const std::vector<int16_t>& s) {
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i)
      if (s[i - 1] < 0 && s[i] >= 0) {
        if (first < 0) first = int(i);
        last = int(i);
        ++crossings;
      }
    return crossings > 1 ? double(crossings - 1) * RATE / double(last - first) : 0.0;
  }

  fs::path dir_;
  Audio audio_;
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<Sfx> sfx_;
};

TEST_F(SfxTest, VolumesMuteAtZeroHalveAtOneHalfAndAreStored) {
  EXPECT_DOUBLE_EQ(sfx().get_volume("Music"), 0.8);  // nothing stored yet
  EXPECT_DOUBLE_EQ(audio_.bus_volume("Music"), 0.8f);
  sfx().set_volume("Music", 0.0);
  EXPECT_TRUE(audio_.bus_muted("Music"));
  EXPECT_FLOAT_EQ(audio_.bus_gain("Music"), 0.0f);
  sfx().set_volume("Music", 0.5);
  EXPECT_FALSE(audio_.bus_muted("Music"));
  EXPECT_NEAR(audio_.bus_db("Music"), -6.02f, 0.05f);
  sfx().set_volume("Sfx", 7.0);  // a slider never goes past full
  EXPECT_DOUBLE_EQ(sfx().get_volume("Sfx"), 1.0);

  // The file keeps them under the bus names in lower case; a new start applies them at once.
  Settings reread(settings_->path());
  ASSERT_TRUE(reread.load());
  EXPECT_DOUBLE_EQ(reread.get_real("audio", "music", -1), 0.5);
  EXPECT_DOUBLE_EQ(reread.get_real("audio", "sfx", -1), 1.0);
  Audio fresh;
  Sfx again(fresh, &reread, {});
  EXPECT_NEAR(fresh.bus_db("Music"), -6.02f, 0.05f);
  EXPECT_DOUBLE_EQ(again.get_volume("Sfx"), 1.0);
}

TEST_F(SfxTest, AMissingSoundIsLookedUpOnceAndStaysSilent) {
  if (!loopback()) GTEST_SKIP() << "no OpenAL loopback device";
  for (int i = 0; i < 3; ++i) sfx().play("nothing_here");
  sfx().music("music_nowhere");
  sfx().music("music_nowhere");
  EXPECT_EQ(sfx().lookups(), 2);
  EXPECT_EQ(audio_.voice_count(), 0u);
  EXPECT_EQ(sfx().file_for("../sounds/hit"), "");  // a name never leaves the folder
  sfx().play("hit");
  sfx().play("hit");
  EXPECT_EQ(sfx().lookups(), 4);
  EXPECT_EQ(audio_.voice_count(), 2u);  // equal effects overlap
}

TEST_F(SfxTest, EffectsAreHeardNearAndNotStartedFar) {
  if (!loopback()) GTEST_SKIP() << "no OpenAL loopback device";
  sfx().seed(11);
  const glm::vec3 far{0, 0, -60}, near{0, 0, -5};
  sfx().play("step_grass", &far);
  EXPECT_EQ(audio_.voice_count(), 0u);
  EXPECT_LT(rms(hear()), 1e-4);

  sfx().play("hit");  // flat
  EXPECT_GT(rms(hear()), 0.05);
  audio_.stop_all();

  // Near ones play at full loudness with the pitch varied by at most 7 %, rarely twice alike.
  std::vector<double> pitches;
  for (int i = 0; i < 4; ++i) {
    sfx().play("step_grass", &near);
    const std::vector<int16_t> s = hear();
    EXPECT_GT(rms(s), 0.05);
    pitches.push_back(frequency(s) / 440.0);
    audio_.stop_all();
  }
  for (double p : pitches) {
    EXPECT_GE(p, Sfx::PITCH_MIN - 0.005);
    EXPECT_LE(p, Sfx::PITCH_MAX + 0.005);
  }
  std::sort(pitches.begin(), pitches.end());
  EXPECT_GT(pitches.back() - pitches.front(), 0.005);
}

TEST_F(SfxTest, LoopsChangeOnlyOnANewNameAndSurviveTheMasterSwitch) {
  if (!loopback()) GTEST_SKIP() << "no OpenAL loopback device";
  sfx().music("music_village");
  sfx().ambience("amb_day");
  ASSERT_TRUE(sfx().music_playing());
  ASSERT_TRUE(sfx().ambience_playing());
  EXPECT_GT(rms(hear()), 0.02);
  const size_t voices = audio_.voice_count();
  // Staying in a place asks again and again: nothing restarts. The 2 s file loops on.
  for (int i = 0; i < 3; ++i) {
    sfx().music("music_village");
    sfx().ambience("amb_day");
    hear(RATE);
  }
  EXPECT_EQ(audio_.voice_count(), voices);
  EXPECT_EQ(sfx().lookups(), 2);
  EXPECT_TRUE(sfx().music_playing());

  sfx().music("music_crypt");
  EXPECT_EQ(sfx().music_name(), "music_crypt");
  EXPECT_TRUE(sfx().music_playing());
  EXPECT_EQ(audio_.voice_count(), voices);  // the old track went, the new one came

  // Off: silence, effects refused, names kept. On: both tracks come back.
  sfx().set_enabled(false);
  sfx().play("hit");
  sfx().music("music_crypt");
  EXPECT_EQ(audio_.voice_count(), 0u);
  EXPECT_LT(rms(hear()), 1e-4);
  EXPECT_EQ(sfx().ambience_name(), "amb_day");
  sfx().set_enabled(true);
  EXPECT_TRUE(sfx().music_playing());
  EXPECT_TRUE(sfx().ambience_playing());
  EXPECT_GT(rms(hear()), 0.02);

  sfx().music("");
  EXPECT_FALSE(sfx().music_playing());
  EXPECT_EQ(audio_.voice_count(), 1u);
}

}  // namespace

namespace client_test {
namespace {

class MusicChoiceTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    game->set_music([this](std::string_view m, std::string_view a) {
      picks.push_back(std::string(m) + " " + std::string(a));
    });
  }
  std::vector<std::string> picks;
};

TEST_F(MusicChoiceTest, ABossInCombatWithin35MetresBringsTheBossMusic) {
  start(0.0, 20.0);
  ASSERT_FALSE(picks.empty());
  EXPECT_EQ(picks.back(), "music_village amb_day");
  const size_t before = picks.size();
  // Standing still for seconds asks nothing new.
  snapshot(json::object(), json::array(), json::array({mob_row(90, "troll", 0.0, 60.0)}));
  frames(150, 1.0 / 30.0);
  EXPECT_EQ(picks.size(), before);

  struct Case {
    double z;
    bool combat;
    const char* music;
  };
  const Case cases[] = {
      {60.0, true, "music_village"},   // 40 m: too far
      {52.0, false, "music_village"},  // near, but not fighting
      {52.0, true, "music_boss"},      // 32 m and fighting
      {52.0, true, "music_boss"},
  };
  for (const Case& c : cases) {
    json row = mob_row(90, "troll", 0.0, c.z, 900);
    row[7] = c.combat;
    snapshot(json::object(), json::array(), json::array({row}));
    frames(40, 1.0 / 30.0);  // past the one-second check
    EXPECT_EQ(game->music, c.music) << c.z << " " << c.combat;
  }
  // Each change was handed over once, however long it lasted.
  EXPECT_EQ(picks.size(), before + 1);
  EXPECT_EQ(picks.back(), "music_boss amb_day");
}

TEST_F(MusicChoiceTest, WalkingIntoTheMoorChangesTheAmbienceOnce) {
  start(0.0, 20.0);
  const size_t before = picks.size();
  const Vec2 moor = WorldLayout::MOOR_CENTER;
  // The server puts the hero in the moor; the client follows its word.
  snapshot(json{{"x", moor.x}, {"z", moor.z}, {"seq", 1}});
  frames(120, 1.0 / 30.0);
  EXPECT_LT(game->me_pos.distance_to(moor), 1.0);
  ASSERT_EQ(picks.size(), before + 1);
  EXPECT_EQ(picks.back(), "music_village amb_moor");
}

}  // namespace
}  // namespace client_test
}  // namespace wz
