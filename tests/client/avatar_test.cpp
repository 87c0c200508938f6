// Figures: the choice of clips (locomotion thresholds, the action lock at 90 % of a clip, death
// and revival, riding), the rider pose's leg turns, primitive stand-ins by body kind with the
// monster scale, the glTF path with a model of our own, smoothing and turning, mounts and the
// rising dragon, the shield bubble, ice shell, statues, cape and helm, top height and trail.
#include <gtest/gtest.h>

#include <filesystem>

#include "client/avatar.h"
#include "client/avatar_anim.h"
#include "client/client_gl_support.h"
#include "client/rider_pose.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/skeleton.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"

namespace wz {
namespace {

constexpr float LEN = 1.0f;  // length of every test clip

// Both limits belong to the slower clip: 0.4 is still idle and 3.0 still walks, while 0.41 and
// 3.01 move on to the next.
TEST(AvatarAnimator, LocomotionByThresholds) {
  AvatarAnimator a(HUMANOID_ANIMS);
  const std::pair<float, const char*> cases[] = {{0.0f, "Idle"},
                                                 {0.4f, "Idle"},
                                                 {0.41f, "Walking_A"},
                                                 {3.0f, "Walking_A"},
                                                 {3.01f, "Running_A"}};
  for (const auto& [speed, clip] : cases) EXPECT_EQ(a.locomotion(speed), clip) << speed;
  // frame takes the time step, the speed and the flags for dead and riding. It returns a clip to
  // start, or nothing while the current one should go on.
  auto first = a.frame(0.016, 0.0f, false, false);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->clip, "Idle");
  EXPECT_FLOAT_EQ(first->blend, 0.15f);
  EXPECT_FALSE(a.frame(0.016, 0.1f, false, false)) << "a clip that plays is not restarted";
  auto walk = a.frame(0.016, 1.0f, false, false);
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->clip, "Walking_A");
  EXPECT_EQ(skill_anim("whirl"), "2H_Melee_Attack_Spin");
  EXPECT_EQ(skill_anim("leap"), "Dodge_Backward");
  // A skill without an entry gives an empty clip name, not a default swing.
  EXPECT_EQ(skill_anim("nothing"), "");
}

// With a 2.0 s clip the lock ends at 1.8 s. The frames add up to 1.0, 1.79 and 1.81 s, so the last
// two lie on either side of that point.
TEST(AvatarAnimator, ActionsLockUntilNinetyPercentAndHitsWait) {
  AvatarAnimator a(HUMANOID_ANIMS);
  // A frame of zero length puts the animator into its idle clip before the action starts, without
  // using up any time.
  a.frame(0.0, 0.0f, false, false);
  auto skill = a.action("Spellcast_Long", 2.0f);
  ASSERT_TRUE(skill);
  EXPECT_TRUE(skill->restart);
  EXPECT_FLOAT_EQ(skill->blend, 0.08f);
  EXPECT_FALSE(a.frame(1.0, 1.0f, false, false)) << "walking does not cut a locked clip";
  // The third argument marks a hit reaction, which gives way to a running action. The same call
  // succeeds below once the lock has ended.
  EXPECT_FALSE(a.action("Hit_A", LEN, true)) << "a hit waits for the lock";
  a.frame(0.79, 0.0f, false, false);  // 1.79 s of 2.0: still locked
  EXPECT_TRUE(a.locked());
  a.frame(0.02, 0.0f, false, false);
  EXPECT_FALSE(a.locked());
  EXPECT_TRUE(a.action("Hit_A", LEN, true));
  // Running fast enough takes over even while locked.
  a.action("1H_Melee_Attack_Chop", LEN);
  // Speed 5 is above the running limit of 3 and breaks the lock at 0.1 s of 1.0, where the walking
  // speed of 1 above did not.
  auto run = a.frame(0.1, 5.0f, false, false);
  ASSERT_TRUE(run);
  EXPECT_EQ(run->clip, "Running_A");
}

// Goes through one figure's life in order, each step starting from the state the one before left:
// attack, death, revival, riding.
TEST(AvatarAnimator, DeathOnceRevivalWalksAtOnceRidersIdle) {
  AvatarAnimator a(ANIMAL_ANIMS);
  a.frame(0.0, 0.0f, false, false);
  a.action("attack", LEN);
  // Death cuts into the attack, which is still locked at 0.1 s. It is returned once; the second
  // dead frame gives nothing, so the clip is not restarted.
  auto death = a.frame(0.1, 0.0f, true, false);
  ASSERT_TRUE(death);
  EXPECT_EQ(death->clip, "death");
  EXPECT_FLOAT_EQ(death->blend, 0.1f);
  EXPECT_FALSE(a.frame(0.1, 0.0f, true, false));
  EXPECT_FALSE(a.action("attack", LEN)) << "no action on a dead figure";
  // Revival must also clear the lock, or the figure would slide along without a walking clip.
  auto walk = a.frame(0.1, 1.0f, false, false);
  ASSERT_TRUE(walk);
  EXPECT_EQ(walk->clip, "walk");
  EXPECT_FALSE(a.locked());
  // Speed 8 would mean running on foot. A rider idles, as the mount does the moving.
  auto ride = a.frame(0.1, 8.0f, false, true);
  ASSERT_TRUE(ride);
  EXPECT_EQ(ride->clip, "idle");
}

TEST(RiderPose, LegsGoForwardOutwardAndKneesBend) {
  Skeleton s;
  // The second argument is the parent's index, -1 for the root. Thigh and shin hang straight down
  // at rest, the left leg at positive x; the foot bones give the shin an end point to measure to.
  int hips = s.add_bone("hips", -1, {{0, 0.95f, 0}});
  int ul = s.add_bone("upperleg.l", hips, {{0.11f, -0.06f, 0}});
  int ll = s.add_bone("lowerleg.l", ul, {{0, -0.42f, 0}});
  int foot = s.add_bone("foot.l", ll, {{0, -0.4f, 0}});
  int ur = s.add_bone("upperleg.r", hips, {{-0.11f, -0.06f, 0}});
  int lr = s.add_bone("lowerleg.r", ur, {{0, -0.42f, 0}});
  int foot_r = s.add_bone("foot.r", lr, {{0, -0.4f, 0}});
  RiderPose pose;
  pose.attach(s);
  pose.spread_degrees = 32.0f;
  // Returns the unit directions of thigh and shin, taken from joint positions. Without the reset
  // the turns of one measurement would be added to those of the next.
  auto leg_dirs = [&](int upper, int lower, int end) {
    s.reset_pose();  // as a model does before each frame's pose
    s.update();
    glm::vec3 a(s.global(upper)[3]), b(s.global(lower)[3]), c(s.global(end)[3]);
    return std::pair{glm::normalize(b - a), glm::normalize(c - b)};
  };
  auto [thigh0, shin0] = leg_dirs(ul, ll, foot);
  EXPECT_NEAR(thigh0.y, -1.0f, 1e-5f);
  pose.active = true;
  auto [thigh, shin] = leg_dirs(ul, ll, foot);
  // The right leg must mirror the left: x changes its sign and keeps its size, which the
  // comparison below checks.
  auto [thigh_r, shin_r] = leg_dirs(ur, lr, foot_r);
  EXPECT_GT(thigh.z, 0.4f) << "thigh forward";
  EXPECT_GT(thigh.x, 0.3f) << "left thigh out to the left";
  EXPECT_LT(thigh_r.x, -0.3f) << "right thigh out to the right";
  EXPECT_NEAR(thigh.x, -thigh_r.x, 1e-4f);
  EXPECT_LT(shin.z, 0.0f) << "shin folded back under the knee";
  // The knee bends 85 degrees relative to the thigh.
  EXPECT_NEAR(glm::degrees(std::acos(glm::dot(thigh, shin))), 85.0f, 0.5f);
  // Switching the pose off must bring back the resting leg, so the pose may not leave changes in
  // the skeleton's rest data.
  pose.active = false;
  auto [thigh1, shin1] = leg_dirs(ul, ll, foot);
  EXPECT_NEAR(thigh1.y, -1.0f, 1e-5f);
  pose.detach();
}

// Gives each test a scene of its own and avatars built from primitives.
class AvatarGl : public ::testing::Test {
 protected:
  void SetUp() override {
    WZ_CLIENT_REQUIRE_GL();
    // A folder that does not exist makes the model lookup fail, so the results do not depend on
    // which assets are installed. The setting is static and would reach later tests, hence the
    // reset in TearDown.
    Avatar::set_asset_dir("/nonexistent/assets");
  }
  void TearDown() override { Avatar::set_asset_dir(""); }
  // The scene's root owns the avatar; the returned pointer is good as long as the fixture's scene.
  Avatar* make(const char* kind, const char* type, Color c = {0.5f, 0.5f, 0.5f}) {
    auto* a = scene.root().add<Avatar>();
    a->setup(kind, type, c, Color(0.8f, 0.7f, 0.45f));
    return a;
  }
  // The small tolerance keeps rounding in t from adding a step: run(1.0) at 1/30 s should make 30
  // steps, even if the sum ends just below 1.
  void run(double seconds, double dt = 1.0 / 30.0) {
    for (double t = 0; t < seconds - 1e-9; t += dt) scene.update(dt);
  }
  Scene scene;
};

TEST_F(AvatarGl, PrimitiveStandInsByBodyKindWithTheMonsterScale) {
  // The factor 1.15 must show in the body and in the top height, which becomes 1.8 * 1.15 = 2.07.
  // A name label placed by an unscaled height would sink into a large monster.
  Avatar* boar = make("mob", "boar");
  EXPECT_FALSE(boar->has_model());
  EXPECT_FLOAT_EQ(boar->body()->scale().x, 1.15f);
  EXPECT_EQ(boar->rig().legs.size(), 4u);
  EXPECT_TRUE(boar->rig().has("tusk"));
  EXPECT_FLOAT_EQ(boar->top_height(), 1.8f * 1.15f);
  Avatar* wolf = make("mob", "wolf");
  EXPECT_TRUE(wolf->rig().has("tail"));
  EXPECT_FALSE(wolf->rig().has("tusk"));
  Avatar* lord = make("mob", "crypt_lord");
  EXPECT_FLOAT_EQ(lord->body_scale(), 2.1f);
  EXPECT_TRUE(lord->rig().has("moss"));
  Avatar* crystal = make("mob", "ice_crystal");
  EXPECT_EQ(crystal->body()->children().size(), 4u);
  Avatar* hero = make("player", "mage");
  EXPECT_FLOAT_EQ(hero->top_height(), 1.8f);
  EXPECT_TRUE(hero->rig().has("orb"));
  EXPECT_TRUE(hero->rig().has("cone_hat"));
  // NPCs show what their model would: the tailor carries no staff, the captain a big axe.
  Avatar* tailor = make("npc", "tailor");
  EXPECT_FALSE(tailor->rig().has("orb"));
  EXPECT_TRUE(tailor->rig().has("cape"));
  Avatar* captain = make("npc", "captain");
  EXPECT_TRUE(captain->rig().has("axe_head"));
  // The pieces are merged into a few meshes per moving part: one or two for the body itself.
  int body_meshes = 0;
  // Counts the meshes directly under the body; those of moving parts hang below nodes of their own
  // and are left out.
  for (const auto& child : hero->body()->children())
    if (dynamic_cast<MeshNode*>(child.get())) ++body_meshes;
  EXPECT_LE(body_meshes, 4) << "body pieces, cape and shield bubble";
  // Every figure has its shadow disc, scaled like the body.
  Node* shadow = lord->find("shadow");
  ASSERT_TRUE(shadow);
  // The disc is scaled with the figure, here 0.6 * 2.1 = 1.26.
  EXPECT_FLOAT_EQ(shadow->scale().x, 0.6f * 2.1f);
}

// Checks one smoothing step against the formula, then lets death and revival run for a second each
// so that their movements can settle.
TEST_F(AvatarGl, SmoothingTurningDeathAndRevival) {
  Avatar* a = make("mob", "wolf");
  a->place({0, 0, 0}, 3.0f);
  a->target_pos = {10, 0, 0};
  // From 3.0 to -3.0 the way through pi is about 0.28 rad, the way back across zero 6.0.
  a->target_yaw = -3.0f;  // the short way crosses pi
  scene.update(0.1);
  // The position closes the gap at a rate of 12 per second: in 0.1 s the share is 1 - exp(-1.2),
  // about 0.70, so x is near 7.0. The speed comes from the distance really moved, about 70 per
  // second, not from the distance to the target.
  const float k = 1.0f - std::exp(-1.2f);
  EXPECT_NEAR(a->position().x, 10.0f * k, 1e-3f);
  EXPECT_NEAR(a->speed(), 10.0f * k / 0.1f, 1e-2f);
  EXPECT_GT(std::abs(a->yaw()), 3.0f) << "turned through pi, not back across zero";
  a->dead = true;
  run(1.0);
  // A dead figure lies tipped by a quarter turn (pi/2) and sunk by 0.2.
  EXPECT_NEAR(glm::angle(a->body()->rotation()), 1.5708f, 0.01f);
  EXPECT_NEAR(a->body()->position().y, -0.2f, 0.01f);
  a->dead = false;
  run(1.0);
  EXPECT_NEAR(glm::angle(a->body()->rotation()), 0.0f, 0.01f);
}

// Follows one figure through horse, dragon, on foot and horse again. Comparing node pointers shows
// whether a mount was kept or built anew.
TEST_F(AvatarGl, MountsAreMadeOnceSwitchAndTheDragonRisesGradually) {
  Avatar* a = make("player", "warrior");
  a->set_mounted(true, "horse");
  Node* horse = a->mount_node();
  ASSERT_TRUE(horse);
  EXPECT_TRUE(a->mounted);
  EXPECT_EQ(a->mount_kind, "horse");
  // Repeating the same mount must change nothing, so set_mounted can be called again for a state
  // that already holds.
  a->set_mounted(true, "horse");
  EXPECT_EQ(a->mount_node(), horse);
  run(0.2);
  // On the horse the body is raised to the seat height from the mount table; the primitive seat
  // applies, as there is no model here.
  EXPECT_NEAR(a->body()->position().y, Avatar::find_mount("horse")->primitive_seat, 1e-4f);
  a->set_mounted(true, "dragon");
  Node* dragon = a->mount_node();
  ASSERT_NE(dragon, horse);
  // The old mount is hidden and kept, which is what lets the last check find the same node.
  EXPECT_FALSE(horse->visible());
  EXPECT_TRUE(dragon->visible());
  // A single step of 1/30 s must start the climb without jumping: above 0 but below 0.5 of the 6
  // units reached later.
  scene.update(1.0 / 30.0);
  EXPECT_GT(a->lift(), 0.0f);
  EXPECT_LT(a->lift(), 0.5f);
  run(6.0);
  EXPECT_NEAR(a->lift(), 6.0f, 0.02f);
  // A new fly_alt moves the goal during flight, and the lift follows it by the same gradual way.
  a->fly_alt = 20.0f;
  run(8.0);
  EXPECT_NEAR(a->lift(), 20.0f, 0.02f);
  // Dismounting sets the body back to the ground at once, with no frame run in between, even from
  // a lift of 20.
  a->set_mounted(false);
  EXPECT_FALSE(dragon->visible());
  EXPECT_FLOAT_EQ(a->body()->position().y, 0.0f);
  a->set_mounted(true, "horse");
  EXPECT_EQ(a->mount_node(), horse) << "loaded once per figure";
}

// Covers the parts that are switched on and off on a finished figure, with no rebuild of the body.
TEST_F(AvatarGl, BubbleShellStatueLookTopAndTrail) {
  Avatar* hero = make("player", "warrior", {0.72f, 0.18f, 0.14f});
  EXPECT_FALSE(hero->rig().bubble->visible());
  hero->set_shield(true);
  EXPECT_TRUE(hero->rig().bubble->visible());
  ASSERT_TRUE(hero->rig().headgear);
  // The first argument selects the cape colour, the second shows or hides the headgear.
  hero->set_look(2, false);
  EXPECT_FALSE(hero->rig().headgear->visible());
  const auto& blue = GameData::CAPE_COLORS[2].rgb;
  EXPECT_NEAR(hero->rig().cape->material()->albedo.b, float(blue[2]), 1e-4f);
  // Cape 0 is no table colour: it is the figure's own colour darkened to 0.8, so red is 0.72 * 0.8
  // = 0.576.
  hero->set_look(0, true);
  EXPECT_TRUE(hero->rig().headgear->visible());
  EXPECT_NEAR(hero->rig().cape->material()->albedo.r, 0.72f * 0.8f, 1e-3f);

  EXPECT_EQ(hero->trail_color(), Avatar::TRAIL_PLAIN);
  // The second entry of the gear list is the weapon's rarity, used as an index into RARITIES.
  // Rarity 3 colours the trail while rarity 1 keeps the plain one; the list of two entries further
  // down shows that the rest may be left out.
  hero->set_gear(json::array({"sword", 3, 2, "", json::array(), ""}));
  EXPECT_EQ(hero->weapon_rarity, 3);
  const auto& epic = GameData::RARITIES[3].color;
  EXPECT_FLOAT_EQ(hero->trail_color().r, float(epic[0]));
  hero->set_gear(json::array({"sword", 1}));
  EXPECT_EQ(hero->trail_color(), Avatar::TRAIL_PLAIN);

  Avatar* wolf = make("mob", "frostwolf");
  // The shell does not exist until the first shield. After that it is hidden and shown, so the
  // pointer stays valid once it is set.
  EXPECT_FALSE(wolf->ice_shell());
  wolf->set_ice_shield(true);
  ASSERT_TRUE(wolf->ice_shell());
  EXPECT_TRUE(wolf->ice_shell()->visible());
  wolf->set_ice_shield(false);
  EXPECT_FALSE(wolf->ice_shell()->visible());

  auto stone = Material::make_color({0.5f, 0.5f, 0.5f, 1.0f});
  wolf->make_statue(stone);
  // With process off the avatar ignores its target: half a second of updates leaves it at the
  // origin.
  EXPECT_FALSE(wolf->process);
  wolf->target_pos = {5, 0, 5};
  run(0.5);
  EXPECT_EQ(wolf->position(), glm::vec3(0.0f));
  int stone_parts = 0;
  // Walks the whole subtree and compares material pointers, so a part counts when it carries this
  // very stone material and not just an equal colour.
  wolf->for_each([&](Node& n) {
    if (auto* m = dynamic_cast<MeshNode*>(&n); m && m->material_override == stone) ++stone_parts;
  });
  EXPECT_GT(stone_parts, 5);
}

// The model path with a skinned figure of our own, placed where the table looks for models.
class AvatarModels : public AvatarGl {
 protected:
  // Replaces the base setup, since the asset folder must exist here. The process id in its name
  // keeps test programs running side by side from deleting each other's files.
  void SetUp() override {
    WZ_CLIENT_REQUIRE_GL();
    dir =
        std::filesystem::temp_directory_path() / ("wz_avatar_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "animals");
    std::filesystem::create_directories(dir / "chars");
    // One small test figure stands in for both the wolf's and the warrior's model, under the file
    // names that the avatar looks up.
    const std::string figure = std::string(WZ_SOURCE_ROOT) + "/assets/test/figure.gltf";
    std::filesystem::copy_file(figure, dir / "animals/animal_fox.gltf",
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(figure, dir / "chars/Knight.gltf",
                               std::filesystem::copy_options::overwrite_existing);
    Avatar::set_asset_dir(dir.string());
  }
  // The asset folder is reset before the files go, so no later avatar looks into a removed folder.
  void TearDown() override {
    Avatar::set_asset_dir("");
    std::filesystem::remove_all(dir);
  }
  std::filesystem::path dir;
};

TEST_F(AvatarModels, AModelFileIsUsedInsteadOfPrimitives) {
  // The lookup asks for a .glb file and accepts a .gltf of the same name; a file in neither form
  // gives an empty path.
  EXPECT_EQ(Avatar::find_asset("animals/animal_fox.glb"),
            (dir / "animals/animal_fox.gltf").string());
  EXPECT_EQ(Avatar::find_asset("animals/boar.glb"), "");
  Avatar* wolf = make("mob", "wolf");
  ASSERT_TRUE(wolf->has_model());
  EXPECT_FLOAT_EQ(wolf->model()->scale().x, 2.2f);
  // With a model loaded, the primitive legs must not be built as well.
  EXPECT_TRUE(wolf->rig().legs.empty());
  EXPECT_EQ(wolf->model()->animation().current(), "idle");
  wolf->place({0, 0, 0}, 0.0f);
  // A target 30 units away makes the first step far faster than the running limit of 3, so the
  // animator wants the running clip and has to fall back.
  wolf->target_pos = {30, 0, 0};
  scene.update(0.05);
  EXPECT_EQ(wolf->model()->animation().current(), "walk") << "run is missing, walk still plays";
  // A missing clip is skipped: the figure has no attack clip.
  wolf->swing();
  // A lock for a clip that does not play would hold back the following clips for nothing.
  EXPECT_FALSE(wolf->animator().locked());

  // The warrior's table lists meshes the figure lacks; its own sword is hidden.
  Avatar* knight = make("player", "warrior");
  ASSERT_TRUE(knight->has_model());
  EXPECT_TRUE(knight->shown_meshes().empty());
  MeshNode* sword = knight->model()->find_mesh("Test_Sword");
  ASSERT_TRUE(sword);
  EXPECT_FALSE(sword->visible());

  // Riding bends the model's legs through the rider pose.
  Skeleton& sk = knight->model()->skeleton();
  // The vector from the hip joint to the knee shows the thigh's direction. Its z part points
  // forward: near 0 while standing, above 0.15 once the rider pose has lifted the leg.
  const int ul = sk.find("upperleg.l"), ll = sk.find("lowerleg.l");
  scene.update(0.016);
  glm::vec3 before = glm::vec3(sk.global(ll)[3]) - glm::vec3(sk.global(ul)[3]);
  knight->set_mounted(true, "horse");
  scene.update(0.016);
  glm::vec3 after = glm::vec3(sk.global(ll)[3]) - glm::vec3(sk.global(ul)[3]);
  EXPECT_LT(before.z, 0.05f);
  EXPECT_GT(after.z, 0.15f);
  EXPECT_FALSE(knight->mount_has_model()) << "no horse model: the primitive horse";
}

}  // namespace
}  // namespace wz
