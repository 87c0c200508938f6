// The interiors: every dungeon kind's hall with its exit portal, pillars, boss circle and stones
// at their places and its chest where the server puts it, the home with its stash and the
// decoration of the owned cards, and a game view that enters and leaves fifty times and keeps
// nothing of it.
#include <gtest/gtest.h>

#include <cmath>

#include "client/game_fixture.h"
#include "client/world/dungeon_builder.h"
#include "client/world_builder.h"
#include "engine/font.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/text3d.h"
#include "rules/game_data.h"
#include "rules/game_data_items.h"
#include "rules/game_data_world.h"
#include "rules/world_layout.h"

namespace wz {
namespace {

using client_test::GameFixture;

int slot_of(std::string_view kind) {
  for (size_t k = 0; k < GameData::DUNGEON_KINDS.size(); ++k)
    if (GameData::DUNGEON_KINDS[k] == kind) return int(k) * GameData::DUNGEON_SLOTS;
  return -1;
}

int count_nodes(Node& n) {
  int c = 0;
  n.for_each([&](Node&) { ++c; });
  return c;
}

template <class T>
int count_of(Node& n) {
  int c = 0;
  n.for_each([&](Node& x) { c += dynamic_cast<T*>(&x) != nullptr; });
  return c;
}

glm::vec3 local(Node& root, Node& n) {
  return glm::vec3(glm::inverse(root.world_matrix()) * glm::vec4(n.world_position(), 1.0f));
}

class DungeonBuilderTest : public ::testing::Test {
 protected:
  void SetUp() override { WZ_CLIENT_REQUIRE_GL(); }
  static void TearDownTestSuite() { WorldBuilder::clear_caches(); }
};

TEST(DungeonLayoutRules, PillarsCircleAndStonesFollowTheRoomSizes) {
  EXPECT_EQ(DungeonBuilder::pillar_rows(34.0f), (std::vector<float>{10.0f, 22.0f}));
  EXPECT_EQ(DungeonBuilder::pillar_rows(66.0f),
            (std::vector<float>{10.0f, 22.0f, 34.0f, 46.0f, 58.0f}));
  EXPECT_EQ(DungeonBuilder::pillar_rows(28.0f), (std::vector<float>{10.0f, 22.0f}));
  EXPECT_FLOAT_EQ(DungeonBuilder::circle_scale(30.0f), 9.0f);
  EXPECT_FLOAT_EQ(DungeonBuilder::circle_scale(26.0f), 9.0f);
  EXPECT_FLOAT_EQ(DungeonBuilder::circle_scale(20.0f), 7.0f);
  EXPECT_FLOAT_EQ(DungeonBuilder::stone_ring(30.0f), 11.0f);
  EXPECT_NEAR(DungeonBuilder::stone_ring(26.0f), 10.92f, 1e-5);
}

TEST(DungeonLayoutRules, TrophiesStayInsideTheHome) {
  const GameData::Dungeon& home = *GameData::find_dungeon("home");
  const float back = float(home.boss_room.max_z());
  const int n = int(DungeonBuilder::boss_types().size());
  ASSERT_GE(n, 2);
  // A short row starts at 7 m; the real, longer one is moved in so it ends before the wall.
  EXPECT_FLOAT_EQ(DungeonBuilder::trophy_z(0, 2, back), 7.0f);
  EXPECT_FLOAT_EQ(DungeonBuilder::trophy_z(1, 2, back), 7.9f);
  EXPECT_LT(DungeonBuilder::trophy_z(n - 1, n, back) + 0.6f, back);
  EXPECT_NEAR(DungeonBuilder::trophy_z(1, n, back) - DungeonBuilder::trophy_z(0, n, back), 0.9f,
              1e-5);
}

TEST_F(DungeonBuilderTest, EveryKindHasItsHallPortalCircleAndChestInPlace) {
  for (std::string_view kind : {"crypt", "cave", "ember", "reif", "veil"}) {
    SCOPED_TRACE(std::string(kind));
    const int slot = slot_of(kind) + 3;
    const GameData::Dungeon& def = GameData::dungeon_def(slot);
    Scene scene;
    Node* root = DungeonBuilder::build(scene.root(), slot);
    const Vec2 o = WorldLayout::dungeon_origin(slot);
    EXPECT_EQ(root->position(), glm::vec3(float(o.x), 0.0f, float(o.z)));
    EXPECT_EQ(root->data()["kind"], std::string(kind));

    Node* exit = root->find("exit_portal");
    ASSERT_TRUE(exit);
    EXPECT_LT(glm::length(local(*root, *exit)), 1e-4f);
    auto* circle = root->find_as<MeshNode>("boss_circle");
    ASSERT_TRUE(circle);
    const glm::vec3 c = local(*root, *circle);
    EXPECT_NEAR(c.x, def.boss_room.center().x, 1e-4);
    EXPECT_NEAR(c.z, def.boss_room.center().z, 1e-4);
    EXPECT_NEAR(circle->scale().x, DungeonBuilder::circle_scale(float(def.boss_room.size.x)), 1e-5);
    EXPECT_EQ(circle->material()->shader, "rune_circle");
    // Three hall lights, the chest's comes later.
    EXPECT_EQ(count_of<PointLight>(*root), 3);

    // The walls close the rooms: the merged shell's bounds reach a wall's thickness past the
    // hall and boss room on every side.
    Node* shell = root->find("hall_shell");
    ASSERT_TRUE(shell);
    const Aabb box = shell->subtree_bounds();
    const float t = DungeonBuilder::WALL_THICK;
    EXPECT_NEAR(box.min.x - float(o.x), float(def.boss_room.min_x()) - t, 1e-3);
    EXPECT_NEAR(box.max.x - float(o.x), float(def.boss_room.max_x()) + t, 1e-3);
    EXPECT_NEAR(box.min.z, float(def.hall.min_z()) - t, 1e-3);
    EXPECT_NEAR(box.max.z, float(def.boss_room.max_z()) + t, 1e-3);
    EXPECT_NEAR(
        box.max.y,
        DungeonBuilder::WALL_H + DungeonBuilder::BOSS_WALL_EXTRA + DungeonBuilder::CEILING_THICK,
        1e-3);
    EXPECT_NEAR(box.min.y, -DungeonBuilder::FLOOR_THICK, 1e-3);

    Node* chest = DungeonBuilder::place_chest(*root, slot, false);
    const glm::vec3 at = chest->position();
    const Vec2 want = GameData::chest_local(def);
    EXPECT_NEAR(at.x, want.x, 1e-4);
    EXPECT_NEAR(at.z, want.z, 1e-4);
    EXPECT_TRUE(def.boss_room.contains({at.x, at.z}));
  }
  // The cave's chest, the one the game really opens, stands at (0, 48).
  EXPECT_EQ(GameData::chest_local(*GameData::find_dungeon("cave")), (Vec2{0.0, 48.0}));
}

TEST_F(DungeonBuilderTest, HomeHasItsRoomStashAndDecorationOfTheOwnedCards) {
  static Font font;
  static const bool loaded = font.load_default();
  ASSERT_TRUE(loaded) << font.error();
  const int slot = slot_of("home");
  Scene scene;
  Node* home = DungeonBuilder::build(scene.root(), slot);
  Node* stash = home->find("stash");
  ASSERT_TRUE(stash);
  const glm::vec3 s = stash->position();
  EXPECT_NEAR(s.x, GameData::HOME_STASH_AT.x, 1e-4);
  EXPECT_NEAR(s.z, GameData::HOME_STASH_AT.z, 1e-4);
  EXPECT_TRUE(home->find("exit_circle"));
  EXPECT_FALSE(home->find("exit_portal")) << "the home's exit is a rune circle";
  EXPECT_EQ(count_of<PointLight>(*home), 4);  // fire, table, entrance and the stash chest

  // No cards: only empty slabs, dark faces and plain names.
  DungeonBuilder::home_decor(*home, json::array(), &font);
  Node* decor = home->find("home_decor");
  ASSERT_TRUE(decor);
  EXPECT_EQ(count_of<Avatar>(*decor), 0);
  ASSERT_EQ(count_of<Text3d>(*decor), int(GameData::CARD_SETS.size()));
  for (size_t r = 0; r < GameData::CARD_SETS.size(); ++r)
    EXPECT_FALSE(decor->find("set_" + std::to_string(r))->data()["complete"].get<bool>());
  home->remove_child(decor);

  // The crypt's set complete and one meadow card: the crypt lord as a bronze statuette, the
  // crypt's name in gold, the meadows' not.
  DungeonBuilder::home_decor(*home, json::array({"crypt_guard", "crypt_lord", "wolf"}), &font);
  decor = home->find("home_decor");
  ASSERT_TRUE(decor);
  EXPECT_EQ(count_of<Avatar>(*decor), 1);
  auto* statue = decor->find_as<Avatar>("trophy_crypt_lord");
  ASSERT_TRUE(statue);
  EXPECT_TRUE(statue->statue());
  const GameData::MobType* lord = GameData::find_mob("crypt_lord");
  EXPECT_NEAR(statue->scale().x, 0.5f / float(lord->scale), 1e-5);
  EXPECT_LT(local(*home, *statue).z + 0.3f,
            float(GameData::find_dungeon("home")->boss_room.max_z()));
  for (size_t r = 0; r < GameData::CARD_SETS.size(); ++r) {
    const bool crypt = GameData::CARD_SETS[r].name == "Moderkrypta";
    auto* label = decor->find_as<Text3d>("set_" + std::to_string(r));
    ASSERT_TRUE(label);
    EXPECT_EQ(label->data()["complete"].get<bool>(), crypt) << GameData::CARD_SETS[r].name;
    EXPECT_EQ(label->color.r > 0.88f, crypt) << "gold for a complete set only";
  }
}

class InteriorLifetimeTest : public GameFixture {};

TEST_F(InteriorLifetimeTest, FiftyEntriesAndExitsLeaveTheSceneAndBuffersAsTheyWere) {
  start(0.0, 20.0);
  const int crypt = slot_of("crypt"), home = slot_of("home"), cave = slot_of("cave") + 1;
  game->on_event(json{{"t", "inv"}, {"cards", json::array({"troll", "crypt_lord"})}});
  // One round first: caches of materials, textures and figure parts fill once and stay.
  for (int slot : {crypt, home, cave}) {
    game->on_event(json{{"t", "dungeon"}, {"slot", slot}});
    game->on_event(json{{"t", "chest"}, {"slot", slot}, {"open", false}});
    frames(1);
    game->on_event(json{{"t", "dungeon"}, {"slot", -1}});
    frames(1);
  }
  const int nodes = count_nodes(game->scene().root());
  const long meshes = Mesh::live_count();
  const size_t bytes = Mesh::live_buffer_bytes();

  const int kinds[3] = {crypt, home, cave};
  for (int i = 0; i < 50; ++i) {
    const int slot = kinds[i % 3];
    game->on_event(json{{"t", "dungeon"}, {"slot", slot}});
    ASSERT_TRUE(game->dungeon);
    if (i == 0) {
      EXPECT_GT(count_nodes(game->scene().root()), nodes + 15) << "an interior stands";
    }
    game->on_event(json{{"t", "chest"}, {"slot", slot}, {"open", i % 2 == 0}});
    game->on_event(json{{"t", "chest"}, {"slot", slot}, {"open", true}});
    frames(1);
    game->on_event(json{{"t", "dungeon"}, {"slot", -1}});
    frames(1);
    ASSERT_EQ(game->dungeon, nullptr);
  }
  EXPECT_EQ(count_nodes(game->scene().root()), nodes);
  EXPECT_EQ(Mesh::live_count(), meshes);
  EXPECT_EQ(Mesh::live_buffer_bytes(), bytes);
}

}  // namespace
}  // namespace wz
