// Animation clips, the player's looping and cross-fades, and skeleton modifiers.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <numeric>

#include "engine/animation.h"
#include "engine/skeleton.h"

namespace wz {
namespace {

// A clip that turns bone 0 about y from 0 to `degrees` over `length` seconds.
std::shared_ptr<AnimationClip> turn_clip(const std::string& name, float degrees, float length) {
  auto clip = std::make_shared<AnimationClip>();
  clip->name = name;
  clip->length = length;
  AnimationTrack t;
  t.bone = 0;
  t.path = TrackPath::kRotation;
  t.times = {0.0f, length};
  glm::quat q = glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0));
  // Track values hold a quaternion as x, y, z, w, while glm's own constructor takes w first. The
  // first key, (0, 0, 0, 1), is therefore no rotation.
  t.values = {glm::vec4(0, 0, 0, 1), glm::vec4(q.x, q.y, q.z, q.w)};
  clip->tracks.push_back(t);
  return clip;
}

// A turn by angle a about y alone is the quaternion (0, sin(a/2), 0, cos(a/2)), so twice the arc
// tangent of y over w gives a back. Tilted rotations have no such reading, and a quaternion with
// its sign flipped reads 360 degrees off: 85 becomes -275.
float yaw_degrees(const BoneTransform& t) {
  return glm::degrees(2.0f * std::atan2(t.rotation.y, t.rotation.w));
}

TEST(Animation, ClipTimeWrapsLoopingClipsAndHoldsOthersAtTheEnd) {
  struct Case {
    float position, length;
    bool loop;
    float expected;
  };
  // The edges matter here. Two full rounds (4.0 of 2.0) land on 0 and not on the end, a negative
  // position gives 0 instead of wrapping to 1.0, and a clip without length gives 0 where a plain
  // modulo would have no valid result.
  for (const Case& c : std::vector<Case>{{0.5f, 2.0f, true, 0.5f},
                                         {2.5f, 2.0f, true, 0.5f},
                                         {4.0f, 2.0f, true, 0.0f},
                                         {2.5f, 2.0f, false, 2.0f},
                                         {-1.0f, 2.0f, true, 0.0f},
                                         {1.0f, 0.0f, true, 0.0f}}) {
    EXPECT_FLOAT_EQ(clip_time(c.position, c.length, c.loop), c.expected)
        << c.position << " / " << c.length << (c.loop ? " loop" : "");
  }
}

TEST(Animation, SamplingInterpolatesTranslationLinearlyAndRotationAlongTheShortArc) {
  AnimationClip clip;
  clip.length = 2.0f;
  // This track and the held one set no path; the checks below read their values as translations,
  // so that has to be the default.
  AnimationTrack move;
  move.bone = 0;
  move.times = {0.0f, 1.0f, 2.0f};
  move.values = {{0, 0, 0, 0}, {2, 0, 0, 0}, {2, 4, 0, 0}};
  AnimationTrack turn;
  turn.bone = 1;
  turn.path = TrackPath::kRotation;
  turn.times = {0.0f, 1.0f};
  glm::quat q = glm::angleAxis(glm::radians(170.0f), glm::vec3(0, 1, 0));
  // The same end rotation stored with the opposite sign must still take the short way.
  turn.values = {{0, 0, 0, 1}, {-q.x, -q.y, -q.z, -q.w}};
  AnimationTrack held;
  held.bone = 2;
  held.step = true;
  held.times = {0.0f, 1.0f};
  held.values = {{1, 1, 1, 0}, {5, 5, 5, 0}};
  clip.tracks = {move, turn, held};

  std::vector<BoneTransform> pose(3);
  // Halfway between the keys at 1 and 2 s: x stays 2 and y is half of 4.
  clip.sample(1.5f, pose);
  EXPECT_NEAR(pose[0].translation.x, 2.0f, 1e-5f);
  EXPECT_NEAR(pose[0].translation.y, 2.0f, 1e-5f);
  clip.sample(0.5f, pose);
  EXPECT_NEAR(pose[0].translation.x, 1.0f, 1e-5f);
  // Half of 170 degrees is 85. Interpolating towards the negated quaternion without flipping it
  // would go the long way, 190 degrees, and show 95 here.
  EXPECT_NEAR(std::abs(yaw_degrees(pose[1])), 85.0f, 0.01f);
  EXPECT_FLOAT_EQ(pose[2].translation.x, 1.0f) << "step keys hold until the next key";
  // Past the last key of each track, the step track stays on its last value.
  clip.sample(9.0f, pose);
  EXPECT_FLOAT_EQ(pose[2].translation.x, 5.0f);
}

// Gives each test a fresh player and a skeleton whose single bone is the one the clips turn. The
// clips reach different angles (0, 90 and 60 degrees), so the yaw of the pose tells how they are
// mixed. Attack is left without looping, which the tests of finishing rely on.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    skeleton.add_bone("root", -1, BoneTransform());
    player.add_clip(turn_clip("idle", 0.0f, 2.0f));
    player.add_clip(turn_clip("run", 90.0f, 1.0f));
    player.add_clip(turn_clip("attack", 60.0f, 0.6f));
    player.set_loop("idle", true);
    player.set_loop("run", true);
  }
  Skeleton skeleton;
  AnimationPlayer player;
};

TEST_F(PlayerTest, CrossFadeWeightsRiseOverTheBlendAndAlwaysAddUpToOne) {
  ASSERT_TRUE(player.play("idle"));
  player.advance(0.5f);
  ASSERT_TRUE(player.play("run", 0.2f));
  for (float t : {0.0f, 0.05f, 0.1f, 0.15f}) {
    // Read before the advance, so the first round sees the new clip at weight 0 with the old one
    // still at 1. At 0.05 s of the 0.2 s fade the weights are 0.75 and 0.25.
    std::vector<float> w = player.layer_weights();
    ASSERT_EQ(w.size(), 2u) << "at " << t;
    EXPECT_NEAR(w[1], t / 0.2f, 1e-4f) << "at " << t;
    EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1.0f, 1e-5f);
    player.advance(0.05f);
  }
  // The loop has advanced four times 0.05 s, which is just the length of the fade. One more step
  // takes it clearly past the end, whatever the rounding of the sum.
  player.advance(0.05f);
  EXPECT_EQ(player.layers().size(), 1u) << "a finished fade drops what lies under it";
  EXPECT_EQ(player.current(), "run");
}

TEST_F(PlayerTest, ABlendHalfwayGivesTheMiddlePose) {
  player.play("idle");
  player.play("attack", 0.1f);
  player.advance(0.05f);  // attack now at 0.05 of 0.6 s: 5 degrees; weight 0.5
  player.apply(skeleton);
  EXPECT_NEAR(yaw_degrees(skeleton.pose()[0]), 2.5f, 0.05f);
}

TEST_F(PlayerTest, OverlappingFadesStillAddUpToOne) {
  player.play("idle");
  player.play("run", 0.2f);
  player.advance(0.05f);
  player.play("attack", 0.1f);
  player.advance(0.03f);
  std::vector<float> w = player.layer_weights();
  // Run has had 0.08 s of its 0.2 s fade when attack has had 0.03 s, so neither fade is over and
  // idle still lies at the bottom.
  ASSERT_EQ(w.size(), 3u);
  EXPECT_NEAR(std::accumulate(w.begin(), w.end(), 0.0f), 1.0f, 1e-5f);
  // The newest layer gets the full share of its own fade, 0.03 / 0.1 = 0.3, which leaves 0.7 for
  // the two below it together.
  EXPECT_NEAR(w[2], 0.3f, 1e-4f);
}

TEST_F(PlayerTest, PlayingTheCurrentClipKeepsItsPlaceUnlessRestarted) {
  player.play("run");
  player.advance(0.4f);
  // Asking again for what already plays adds no layer and starts no fade, so a caller may repeat
  // the request without the clip jumping back. Only the third argument, used below, restarts it.
  player.play("run", 0.15f);
  EXPECT_NEAR(player.position(), 0.4f, 1e-5f);
  EXPECT_EQ(player.layers().size(), 1u);
  player.play("run", 0.0f, true);
  EXPECT_NEAR(player.position(), 0.0f, 1e-5f);
  EXPECT_FALSE(player.play("no_such_clip"));
  EXPECT_EQ(player.current(), "run") << "a missing clip leaves what plays";
}

TEST_F(PlayerTest, LoopingWrapsOneShotClipsFinishAndHoldTheirLastPose) {
  player.play("run");
  // 1.25 s into a clip of 1 s wraps to 0.25; a looping clip does not count as finished after a
  // full round.
  player.advance(1.25f);
  EXPECT_NEAR(player.position(), 0.25f, 1e-5f);
  EXPECT_FALSE(player.finished());
  player.play("attack");
  player.advance(0.5f);
  EXPECT_FALSE(player.finished());
  // 0.7 s in all, beyond the 0.6 s of the clip. The pose below must be attack's last key alone, so
  // any fade from run has to be over by now as well.
  player.advance(0.2f);
  EXPECT_TRUE(player.finished());
  player.apply(skeleton);
  EXPECT_NEAR(yaw_degrees(skeleton.pose()[0]), 60.0f, 0.05f);
}

TEST_F(PlayerTest, SeekPauseAndSpeed) {
  player.play("idle");
  player.play("attack", 0.1f);
  player.seek(0.3f);
  EXPECT_EQ(player.layers().size(), 1u) << "seeking ends a fade";
  EXPECT_NEAR(player.position(), 0.3f, 1e-5f);
  player.set_paused(true);
  player.advance(0.2f);
  EXPECT_NEAR(player.position(), 0.3f, 1e-5f);
  player.set_paused(false);
  player.speed = 0.5f;
  player.advance(0.2f);
  // 0.2 s at half speed moves the clip by 0.1 s, from 0.3 to 0.4. The time spent paused is not
  // made up.
  EXPECT_NEAR(player.position(), 0.4f, 1e-5f);
  EXPECT_FLOAT_EQ(player.length("attack"), 0.6f);
  EXPECT_FLOAT_EQ(player.length("nothing"), 0.0f);
}

TEST(Skeleton, GlobalsFollowParentsAndModifiersRunAfterThePose) {
  Skeleton s;
  BoneTransform up;
  up.translation = {0, 1, 0};
  int hip = s.add_bone("hips", -1, up);
  int leg = s.add_bone("upperleg.l", hip, up);
  // Only bones 0 and 1 exist, so parent 7 is refused with -1 and no bone is added under that name.
  EXPECT_EQ(s.add_bone("bad", 7, up), -1) << "a parent must come before its child";
  EXPECT_EQ(s.find("upperleg.l"), leg);
  EXPECT_EQ(s.find("nope"), -1);

  s.set_pose_rotation(hip, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  float seen_rotation = 0.0f;
  int id = s.add_modifier([&](Skeleton& sk) {
    // Sees the animated pose, and its own change reaches the globals.
    seen_rotation = glm::degrees(glm::angle(sk.pose()[size_t(hip)].rotation));
    sk.set_pose_rotation(leg, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 0, 1)));
  });
  Skin skin;
  skin.joints = {leg};
  // Taken from the rest pose, this matrix brings a vertex from model space into the leg's own
  // space, here 2 down.
  skin.inverse_binds = {glm::inverse(s.global_rest(leg))};
  int k = s.add_skin(skin);
  s.update();
  EXPECT_NEAR(seen_rotation, 90.0f, 1e-3f);
  // Hips turned 90° about z send the leg's origin to (-1, 1, 0).
  glm::vec3 leg_at(s.global(leg)[3]);
  EXPECT_NEAR(leg_at.x, -1.0f, 1e-5f);
  EXPECT_NEAR(leg_at.y, 1.0f, 1e-5f);
  // The palette moves a rest-pose vertex at the leg's origin to where the leg is now.
  glm::vec4 v = s.palette(k)[0] * glm::vec4(0, 2, 0, 1);
  EXPECT_NEAR(v.x, -1.0f, 1e-5f);
  EXPECT_NEAR(v.y, 1.0f, 1e-5f);
  s.remove_modifier(id);
  // Puts the hips back to rest, so the leg stands 1 + 1 = 2 up again after the update.
  s.reset_pose();
  s.update();
  EXPECT_NEAR(glm::vec3(s.global(leg)[3]).y, 2.0f, 1e-5f);
}

TEST(Skeleton, BlendTakesTheShortArcAndClampsItsWeight) {
  BoneTransform a, b;
  b.translation = {2, 0, 0};
  // Negating a quaternion leaves the rotation the same but puts it on the far side for
  // interpolation. The halfway angle is 50 degrees only if the blend flips the sign; the long way
  // of 260 degrees would give 130.
  b.rotation = -glm::angleAxis(glm::radians(100.0f), glm::vec3(0, 1, 0));
  BoneTransform mid = blend(a, b, 0.5f);
  EXPECT_NEAR(mid.translation.x, 1.0f, 1e-5f);
  EXPECT_NEAR(glm::degrees(glm::angle(mid.rotation)), 50.0f, 0.01f);
  // Weights outside 0 to 1 give the nearer end and do not extrapolate: -1 yields a, 3 yields b.
  EXPECT_EQ(blend(a, b, -1.0f).translation, a.translation);
  EXPECT_EQ(blend(a, b, 3.0f).translation, b.translation);
}

}  // namespace
}  // namespace wz
