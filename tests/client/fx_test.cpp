// The effects: each one removes itself and all it built once it is over (a thousand of every
// kind leave the scene as it was), glows share one material per colour, a warning fills its ring
// exactly when the attack lands, and the events play their effects only at figures in view.
#include <gtest/gtest.h>

#include <functional>
#include <glm/vec2.hpp>
#include <map>
#include <string>

#include "client/fx/fx.h"
#include "client/fx/fx_reactions.h"
#include "client/loot_marker_gather.h"
#include "client/game_fixture.h"
#include "engine/camera.h"
#include "engine/gl_util.h"
#include "engine/image.h"
#include "engine/particles.h"
#include "engine/mesh_node.h"
#include "engine/primitives.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "engine/scene.h"

namespace wz {
namespace {

using client_test::GameFixture;

// Counts the node itself and its whole subtree. An empty name matches every node, so
// count_nodes(hero) is 1 for a hero with nothing hanging on it, while a given name counts exact
// matches only.
int count_nodes(const Node& n, std::string_view name = {}) {
  int total = name.empty() || n.name() == name ? 1 : 0;
  for (const auto& c : n.children()) total += count_nodes(*c, name);
  return total;
}

// Advances the scene in small equal steps instead of one large one, so effects pass through their
// intermediate states as they would in play. The loop runs while t is below seconds, so the time
// simulated can exceed the request by a part of a step.
void run(Scene& scene, double seconds, double step = 1.0 / 30.0) {
  for (double t = 0.0; t < seconds; t += step) scene.update(step);
}

// Compares node counts of the whole tree before, during and after. The base count is taken once
// the house stands, so a leftover node of any name, or a house removed along with its mark, shows
// up at the end.
TEST(FxTest, EveryEffectCleansUpAfterItself) {
  WZ_CLIENT_REQUIRE_GL();
  Scene scene;
  Node& world = *scene.root().add<Node>("world");
  world.add<Node>("house");
  const int before = count_nodes(scene.root());
  const Color c(0.5f, 0.8f, 1.0f);
  // Each entry starts one kind at a given point. They capture world and c by reference, so the
  // table must not outlive this test. Durations passed here stay at or below 3 s, which the 5 s
  // run further down relies on.
  const std::function<void(const glm::vec3&)> kinds[] = {
      [&](const glm::vec3& p) { Fx::sparks(world, p, c); },
      [&](const glm::vec3& p) { Fx::rising(world, p, c, 1.2f); },
      [&](const glm::vec3& p) { Fx::rune_circle(world, p, c, 2.0f, 1.0f); },
      [&](const glm::vec3& p) { Fx::warn_zone(world, p, 6.0f, 1.4f); },
      [&](const glm::vec3& p) { Fx::burn_zone(world, p, 3.2f, 2.0f); },
      [&](const glm::vec3& p) { Fx::light_column(world, p, c); },
      [&](const glm::vec3& p) { Fx::ring(world, p, c, 3.0f, 0.45f); },
      [&](const glm::vec3& p) { Fx::bolt(world, p, p + glm::vec3(8.0f, 0.0f, 0.0f), c); },
      [&](const glm::vec3& p) {
        Fx::slash(world, p, {1.0f, 0.0f, 0.0f}, c);
      },
      [&](const glm::vec3& p) {
        Fx::claw(world, p, {0.0f, 0.0f, -1.0f}, c);
      },
      [&](const glm::vec3& p) {
        // The veil mark needs a figure to ride on, so the one house is moved and marked again each
        // time. A later mark replaces the earlier, so this kind never piles up like the others.
        Node& hero = *world.find("house");
        hero.set_position(p);
        Fx::veil_mark(hero, 6.0f, 3.0f);
      },
  };
  // Walks through the eleven kinds in turn and spreads them over a grid 40 wide and 25 deep: i =
  // 85 starts kind 8 at x = 5, z = 2.
  for (int i = 0; i < 1000; ++i) {
    kinds[i % std::size(kinds)](glm::vec3(float(i % 40), 0.0f, float(i / 40)));
    // Runs for i = 0, 100 up to 900, ten steps or a third of a second in all.
    if (i % 100 == 0) scene.update(1.0 / 30.0);  // some start while others are running
  }
  // Several kinds build more than one node, a warning for instance a zone with a ring and a disc,
  // so the live nodes outnumber the effects started.
  EXPECT_GT(count_nodes(scene.root()), before + 1000);
  run(scene, 1.0);
  EXPECT_GT(count_nodes(scene.root()), before) << "the longer effects still play";
  // With the second before it this makes 5 s, past the 3 s of the veil mark, the longest duration
  // given above.
  run(scene, 4.0);
  EXPECT_EQ(count_nodes(scene.root()), before);
  EXPECT_NE(scene.find("house"), nullptr);
}

// Follows one mark of 3 s through its life: 1.5 s in it is half grown, at 2.99 s it still hangs on
// the hero, at 3.01 s it is gone.
TEST(FxTest, AVeilMarkFollowsItsHeroAndGrowsToFullSize) {
  WZ_CLIENT_REQUIRE_GL();
  Scene scene;
  Node& hero = *scene.root().add<Node>("hero");
  Fx::veil_mark(hero, 6.0f, 3.0f);
  Fx::veil_mark(hero, 6.0f, 3.0f);
  scene.update(1.5);
  EXPECT_EQ(count_nodes(hero, "fx_veilmark"), 1) << "a later mark replaces the earlier";
  Node* mark = hero.find("fx_veilmark");
  ASSERT_NE(mark, nullptr);
  ASSERT_EQ(mark->children().size(), 2u);
  // position() is relative to the hero, so the lift stays the same wherever the hero walks; the
  // world position below is what changes.
  EXPECT_FLOAT_EQ(mark->position().y, Fx::VEIL_RING_LIFT);
  EXPECT_FLOAT_EQ(mark->children()[0]->scale().x, 1.0f);
  // The second child grows linearly from a tenth of its size: 0.1 + 0.9 * 1.5 / 3.0 = 0.55. The
  // first child stands at full scale from the start.
  EXPECT_NEAR(mark->children()[1]->scale().x, 0.55f, 1e-4f) << "half way from 0.1 to full";
  hero.set_position({5.0f, 0.0f, 5.0f});
  EXPECT_FLOAT_EQ(mark->world_position().x, 5.0f) << "the mark moves with the hero";
  scene.update(1.49);
  EXPECT_NE(hero.find("fx_veilmark"), nullptr);
  scene.update(0.02);
  // Only the hero node itself is left, so the mark took its children with it.
  EXPECT_EQ(count_nodes(hero), 1);
}

// The material is compared by pointer, not by content: two calls with equal colour must hand back
// the very same object, and another colour a different one.
TEST(FxTest, GlowsShareOneMaterialPerColour) {
  WZ_CLIENT_REQUIRE_GL();
  const MaterialPtr gold = Fx::glow({1.0f, 0.82f, 0.35f});
  EXPECT_EQ(Fx::glow({1.0f, 0.82f, 0.35f}), gold);
  EXPECT_NE(Fx::glow({0.5f, 0.8f, 1.0f}), gold);
  EXPECT_EQ(gold->blend, BlendMode::kAdditive);
  EXPECT_TRUE(gold->billboard);
  EXPECT_EQ(gold->albedo_texture, Fx::dot_texture());
  // Every spark of one colour draws with that colour's material.
  Scene scene;
  EXPECT_EQ(Fx::sparks(scene.root(), {}, {1.0f, 0.82f, 0.35f})->material, gold);
  // The number of sparks must not influence the choice of material, so an explicit count still
  // gets the shared one.
  EXPECT_EQ(Fx::sparks(scene.root(), {}, {1.0f, 0.82f, 0.35f}, 30)->material, gold);
}

// Checks the radius formula alone first, then the same numbers on the live nodes. The disc grows
// linearly from 0.3 to the full radius: at 0.7 of 1.4 s it is 0.3 + 5.7 * 0.5 = 3.15.
TEST(FxTest, AWarningFillsItsRingWhenTheAttackLands) {
  WZ_CLIENT_REQUIRE_GL();
  EXPECT_FLOAT_EQ(Fx::warn_disc_radius(0.0f, 6.0f, 1.4f), 0.3f);
  EXPECT_FLOAT_EQ(Fx::warn_disc_radius(0.7f, 6.0f, 1.4f), 3.15f);
  EXPECT_FLOAT_EQ(Fx::warn_disc_radius(1.4f, 6.0f, 1.4f), 6.0f);
  Scene scene;
  Node* zone = Fx::warn_zone(scene.root(), {4.0f, 1.0f, 2.0f}, 6.0f, 1.4f);
  ASSERT_EQ(zone->children().size(), 2u);
  // The order of the children matters here: the ring comes first, the disc second. Both belong to
  // the zone, so these references must not be used after the update that ends the warning.
  const Node& ring = *zone->children()[0];
  const Node& disc = *zone->children()[1];
  EXPECT_FLOAT_EQ(ring.scale().x, 6.0f);
  EXPECT_FLOAT_EQ(ring.position().y, Fx::WARN_RING_LIFT);
  EXPECT_FLOAT_EQ(disc.position().y, Fx::WARN_DISC_LIFT);
  scene.update(0.7);
  EXPECT_NEAR(disc.scale().x, 3.15f, 1e-4f);
  scene.update(0.69);
  // At 1.39 s the radius is 0.3 + 5.7 * 1.39 / 1.4, about 5.96, so the ring is all but full. The
  // next step passes 1.4 s and removes the zone.
  EXPECT_NEAR(disc.scale().x, 5.96f, 1e-3f);
  EXPECT_NE(scene.find("fx_warn"), nullptr) << "still warning just before it lands";
  scene.update(0.02);
  EXPECT_EQ(scene.find("fx_warn"), nullptr);
}

// Markers are told apart by kind: the second root takes the place of the first, while stun and
// poison stand beside it. The checks fall at roughly 0.02, 0.52, 1.52 and 3.12 s after the start,
// each past the end of one more marker.
TEST(FxTest, AStatusMarkerOfAKindReplacesTheEarlierOneAndGoes) {
  WZ_CLIENT_REQUIRE_GL();
  Scene scene;
  Node& figure = *scene.root().add<Node>("wolf");
  const int before = count_nodes(scene.root());
  Fx::status(figure, "root", 2.0f);
  Fx::status(figure, "stun", 1.0f);
  Fx::status(figure, "root", 3.0f);
  Fx::status(figure, "poison", 0.2f);
  scene.update(1.0 / 60.0);
  EXPECT_EQ(count_nodes(figure, "status_root"), 1) << "the later one stays";
  EXPECT_EQ(count_nodes(figure, "status_stun"), 1);
  EXPECT_EQ(count_nodes(figure, "status_poison"), 1);
  run(scene, 0.5);
  EXPECT_EQ(count_nodes(figure, "status_poison"), 0) << "a short marker still lives 0.1 s";
  run(scene, 1.0);
  EXPECT_EQ(count_nodes(figure, "status_stun"), 0);
  EXPECT_EQ(count_nodes(figure, "status_root"), 1) << "the replaced one's 2 s do not count";
  run(scene, 1.6);
  // Counts the whole scene rather than the figure, so a marker parked elsewhere in the tree would
  // be noticed too.
  EXPECT_EQ(count_nodes(scene.root()), before);
}

// Yaw is measured from +z toward +x, and the height is ignored: (1, 5, 0) gives a quarter turn,
// (0, 0, -1) a half turn. A direction without a horizontal part has no yaw of its own and falls
// back to 0. This is plain arithmetic, so the test needs no GL.
TEST(FxTest, ASlashFacesItsDirectionsHorizontalPart) {
  EXPECT_FLOAT_EQ(Fx::facing_yaw({0.0f, 1.0f, 0.0f}), 0.0f) << "straight up faces yaw 0";
  EXPECT_FLOAT_EQ(Fx::facing_yaw({0.0f, -3.0f, 0.0f}), 0.0f);
  EXPECT_NEAR(Fx::facing_yaw({1.0f, 5.0f, 0.0f}), 1.5708f, 1e-4f);
  EXPECT_NEAR(Fx::facing_yaw({0.0f, 0.0f, -1.0f}), 3.14159f, 1e-4f);
}

// Pins the curves at their ends and at one point between, without GL or a scene.
TEST(FxTest, TheColumnWidensHoldsAndFades) {
  EXPECT_FLOAT_EQ(Fx::column_width(0.0f), 0.2f);
  EXPECT_FLOAT_EQ(Fx::column_width(0.25f), 1.0f);
  EXPECT_FLOAT_EQ(Fx::column_fade(0.4f, 1.6f), 1.0f);
  // A straight fall from 1 at 0.4 s to 0 at 2.0 s would already be at 0.75 here, so the bound of
  // 0.9 tells an eased fade from a linear one.
  EXPECT_GT(Fx::column_fade(0.8f, 1.6f), 0.9f) << "the fade eases in";
  EXPECT_FLOAT_EQ(Fx::column_fade(2.0f, 1.6f), 0.0f);
  EXPECT_FLOAT_EQ(Fx::burn_fade(0.0f, 4.0f), 1.0f);
  // The burning ground dims to 0.6 over its duration and does not fade out to nothing.
  EXPECT_FLOAT_EQ(Fx::burn_fade(4.0f, 4.0f), 0.6f);
  // The flight time grows with distance but is held between limits. The middle value, 10 units in
  // 0.25 s, is 40 units a second; at that speed 1 unit would take 0.025 s and 30 units 0.75 s, and
  // the results are 0.12 and 0.4 instead.
  EXPECT_FLOAT_EQ(FxReactions::bolt_time({0, 0, 0}, {1, 0, 0}), 0.12f);
  EXPECT_FLOAT_EQ(FxReactions::bolt_time({0, 0, 0}, {10, 0, 0}), 0.25f);
  EXPECT_FLOAT_EQ(FxReactions::bolt_time({0, 0, 0}, {30, 0, 0}), 0.4f);
}

TEST(FxTest, APictureOfTheEffectsShowsTheWarningInRed) {
  // Written for a look at both sizes (wz_client_tests/fx_1280.png, fx_800.png).
  WZ_CLIENT_REQUIRE_GL();
  // Each size gets a fresh scene, so both pictures show the effects at the same age.
  for (const glm::ivec2 size : {glm::ivec2(1280, 720), glm::ivec2(800, 600)}) {
    Scene scene;
    scene.sun.set_angles(-50.0f, 30.0f);
    scene.root().add<MeshNode>("ground", Mesh::create(primitives::plane(60.0f, 60.0f)),
                               Material::make_color({0.25f, 0.3f, 0.22f, 1.0f}));
    Fx::warn_zone(scene.root(), {-4.0f, 0.0f, 0.0f}, 3.0f, 1.4f);
    Fx::burn_zone(scene.root(), {4.5f, 0.0f, 0.0f}, 2.0f, 4.0f);
    Fx::light_column(scene.root(), {0.0f, 0.0f, -5.0f}, {1.0f, 0.82f, 0.35f}, 3.0f);
    Fx::rising(scene.root(), {0.0f, 0.0f, -5.0f}, {1.0f, 0.82f, 0.35f}, 1.2f, 36, 1.6f);
    Fx::bolt(scene.root(), {-6.0f, 1.5f, 3.0f}, {6.0f, 1.0f, 3.0f}, {0.5f, 0.8f, 1.0f}, 0.4f);
    for (int f = 0; f < 12; ++f) scene.update(1.0 / 60.0);
    // Started 0.2 s after the others: the picture catches the burst and the slash 0.1 s into their
    // play, and the warning, fire and column at 0.3 s.
    Fx::sparks(scene.root(), {0.0f, 1.0f, 0.0f}, {1.0f, 0.85f, 0.5f}, 40);
    Fx::slash(scene.root(), {0.0f, 0.9f, 2.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.6f, 0.3f});
    for (int f = 0; f < 6; ++f) scene.update(1.0 / 60.0);
    Camera cam;
    cam.fov_y_degrees = 50.0f;
    cam.set_position({0.0f, 9.0f, 13.0f});
    cam.look_at({0.0f, 0.5f, 0.0f});
    gl::Framebuffer fb;
    fb.create(size.x, size.y, {gl::TextureFormat::kRgba8}, false);
    client_test::gl_renderer()->render_to(scene, cam, fb);
    Image img = read_framebuffer(fb.id(), size.x, size.y);
    // Every fourth byte is alpha. Blended effects can leave it below 255 in the target, which
    // would make parts of the saved picture see-through.
    for (size_t p = 3; p < img.pixels.size(); p += 4) img.pixels[p] = 255;
    save_png(client_test::output_dir() + "/fx_" + std::to_string(size.x) + ".png", img);
    // The warning's centre, projected: red clearly above green and blue.
    const glm::vec4 clip = cam.projection_matrix(float(size.x) / float(size.y)) *
                           cam.view_matrix() * glm::vec4(-4.0f, 0.1f, 0.0f, 1.0f);
    // Clip space runs from -1 to 1 with y upward, the image from its top row down, so y is
    // flipped. At 1280 by 720 the centre lands near pixel (444, 376).
    const int px = int((clip.x / clip.w * 0.5f + 0.5f) * float(size.x));
    const int py = int((0.5f - clip.y / clip.w * 0.5f) * float(size.y));
    int red = 0;
    // The window is 40 by 40 pixels and is indexed without a bounds check, so camera and warning
    // must be placed to keep the centre at least 20 pixels inside the picture.
    for (int y = py - 20; y < py + 20; ++y)
      for (int x = px - 20; x < px + 20; ++x) {
        const uint8_t* c = &img.pixels[(size_t(y) * size_t(size.x) + size_t(x)) * 4];
        // Red has to be bright and lead both other channels by more than 40: (200, 100, 90)
        // counts, a light grey (200, 190, 180) does not. The ground's colour has more green than
        // red and cannot pass.
        if (c[0] > 120 && c[0] > c[1] + 40 && c[0] > c[2] + 40) ++red;
      }
    EXPECT_GT(red, 100) << "the warning is seen at " << size.x;
  }
}

// Sets up a mage of id 7 with figures before and behind the camera, then remembers how many nodes
// of each effect name the world already holds. Tests send events to the game and read the
// difference through shown().
class FxReactionsTest : public GameFixture {
 protected:
  void SetUp() override {
    GameFixture::SetUp();
    // A skip inside the base SetUp only returns from that function, so without this check the code
    // below would go on without a game to work with.
    if (IsSkipped()) return;
    start(0.0, 40.0, "mage");
    // The camera follows from behind (+z): all stand before it but Sigrun and the boss at z = 75.
    snapshot(json{{"seq", 1}},
             json::array({hero_row(9, "Brun", 2.0, 37.0), hero_row(10, "Sigrun", 1.0, 73.0)}),
             json::array({mob_row(3, "wolf", 3.0, 34.0, 40), mob_row(4, "troll", 1.0, 37.0, 90),
                          mob_row(5, "crypt_lord", 0.0, 75.0, 900)}));
    // The base is counted after one frame and before any event, so whatever the world itself shows
    // under these names is not taken for an effect.
    frames(1);
    count_base();
  }
  // Nodes of that name beyond those the world had before any event.
  int shown(std::string_view name) const {
    // at() throws for a name missing from NAMES, so other nodes, such as the status markers, are
    // counted with count_nodes directly. The map's at() takes a std::string, hence the conversion.
    return count_nodes(game->scene().root(), name) - base_.at(std::string(name));
  }
  void count_base() {
    for (const char* name : NAMES) base_[name] = count_nodes(game->scene().root(), name);
  }
  // An effect must be listed here to be usable with shown() and to be covered by the leftover
  // checks at the end of the tests.
  static constexpr const char* NAMES[] = {
      "fx_bolt", "fx_sparks", "fx_rising", "rune_circle", "fx_light_column", "fx_warn",
      "fx_burn", "fx_slash",  "fx_claw",   "fx_ring",     "fx_veilmark"};

 private:
  std::map<std::string, int, std::less<>> base_;
};

// No frame runs between the events, so no effect ends and the counts add up from one check to the
// next until the long run at the end.
TEST_F(FxReactionsTest, EventsPlayTheirEffectsOnlyAtFiguresInView) {
  // A bolt flies only from a caster in view to a target in view.
  game->on_event(json{{"t", "cast"}, {"src", 7}, {"skill", "runebolt"}, {"target", 3}});
  EXPECT_EQ(shown("fx_bolt"), 1);
  game->on_event(json{{"t", "cast"}, {"src", 7}, {"skill", "runebolt"}, {"target", 77}});
  game->on_event(json{{"t", "cast"}, {"src", 55}, {"skill", "runebolt"}, {"target", 3}});
  EXPECT_EQ(shown("fx_bolt"), 1);
  // A ground skill marks its point and sparks on every monster it struck, not on a zero hit.
  game->on_event(json{{"t", "cast"},
                      {"src", 7},
                      {"skill", "starfall"},
                      {"x", 3.0},
                      {"z", 34.0},
                      {"hits", json::array({{3, 0}, {88, 20}})}});
  EXPECT_EQ(shown("rune_circle"), 1);
  EXPECT_EQ(shown("fx_sparks"), 1) << "the burst at the point only";
  game->on_event(json{{"t", "cast"},
                      {"src", 7},
                      {"skill", "starfall"},
                      {"x", 3.0},
                      {"z", 34.0},
                      {"hits", json::array({{3, 12}})}});
  // One burst at the point and one on the wolf join the earlier burst: 1 + 2 = 3.
  EXPECT_EQ(shown("fx_sparks"), 3);
  // A level-up is a light column at a hero in view only; a monster's blow of 0 shows nothing.
  game->on_event(json{{"t", "levelup"}, {"pid", 123}, {"level", 4}});
  EXPECT_EQ(shown("fx_light_column"), 0);
  game->on_event(json{{"t", "levelup"}, {"pid", 9}, {"level", 4}});
  EXPECT_EQ(shown("fx_light_column"), 1);
  game->on_event(json{{"t", "mhit"}, {"mob", 3}, {"pid", 7}, {"amt", 0}});
  EXPECT_EQ(shown("fx_sparks"), 3);
  game->on_event(json{{"t", "mhit"}, {"mob", 3}, {"pid", 7}, {"amt", 9}});
  EXPECT_EQ(shown("fx_sparks"), 4);
  EXPECT_EQ(shown("fx_claw"), 1) << "a beast's blow claws";
  game->on_event(json{{"t", "mhit"}, {"mob", 4}, {"pid", 7}, {"amt", 9}});
  EXPECT_EQ(shown("fx_ring"), 1) << "the troll smashes by its own style";
  // The claw count stays at the wolf's one, so the troll's ring came instead of a claw and not in
  // addition.
  EXPECT_EQ(shown("fx_claw"), 1);
  // A binding skill marks what it strikes.
  game->on_event(json{{"t", "cast"}, {"src", 7}, {"skill", "frostbind"}, {"target", 3}});
  EXPECT_EQ(count_nodes(game->scene().root(), "status_root"), 1);
  // A blade skill swings at its target.
  game->on_event(json{{"t", "cast"}, {"src", 9}, {"skill", "slash"}, {"target", 3}});
  EXPECT_EQ(shown("fx_slash"), 4) << "three claws and the blade";
  // The boss's telegraph and its fire stand on the ground point; a broken one plays nothing.
  game->on_event(
      json{{"t", "warn"}, {"mob", 3}, {"x", 6.0}, {"z", 44.0}, {"r", 6.0}, {"dur", 1.4}});
  game->on_event(json{{"t", "warn"}, {"mob", 3}, {"x", 6.0}, {"z", 44.0}, {"r", "?"}});
  game->on_event(json{{"t", "burn"}, {"x", 6.0}, {"z", 44.0}, {"r", 3.2}, {"dur", 5.0}});
  // The second warning had text for its radius and was passed over, so there is one zone and not
  // two.
  EXPECT_EQ(shown("fx_warn"), 1);
  EXPECT_EQ(shown("fx_burn"), 1);
  // Seven seconds at 60 frames a second, longer than the 5 s fire, the longest duration sent
  // above.
  frames(60 * 7);
  for (const char* name : NAMES) EXPECT_EQ(shown(name), 0) << name << " outlived its effect";
}

// A table of events with the nodes each must add. Beside the valid forms stand those that must
// play nothing: unknown figures or spots, places behind the camera, and fields of the wrong type.
TEST_F(FxReactionsTest, EachEventPlaysWhatItsReactionNames) {
  const json sword = {{"id", 4}, {"base", "sword"}, {"r", 3}, {"lvl", 5}};
  struct Case {
    json event;
    // A name left out means that none may be added, so an empty map demands that the event plays
    // nothing at all.
    std::map<std::string, int> made;  // node name -> how many
  };
  // In these brace lists json builds an object only when every element is a pair starting with a
  // string; {7, 9} and {0} therefore become arrays.
  const Case cases[] = {
      {{{"t", "stomp"}, {"mob", 4}}, {{"fx_ring", 1}, {"rune_circle", 1}, {"fx_sparks", 1}}},
      {{{"t", "stomp"}, {"mob", 5}}, {}},  // behind the camera
      {{{"t", "stomp"}, {"mob", 66}}, {}},
      {{{"t", "shield"}, {"mob", 4}, {"on", true}}, {{"fx_sparks", 1}}},
      {{{"t", "shield"}, {"mob", 4}, {"on", false}}, {{"fx_sparks", 1}}},
      {{{"t", "veilmark"}, {"pid", 9}, {"r", 6.0}, {"dur", 3.0}}, {{"fx_veilmark", 1}}},
      {{{"t", "veilmark"}, {"pid", 9}, {"r", "x"}, {"dur", 3.0}}, {}},
      {{{"t", "veilburst"}, {"x", 2.0}, {"z", 37.0}, {"r", 6.0}},
       {{"rune_circle", 1}, {"fx_sparks", 1}}},
      {{{"t", "veilburst"}, {"x", 0.0}, {"z", 90.0}, {"r", 6.0}}, {}},
      {{{"t", "song"}, {"mob", 4}, {"state", "start"}, {"dur", 2.8}}, {{"fx_rising", 1}}},
      {{{"t", "song"}, {"mob", 4}, {"state", "broken"}}, {{"fx_sparks", 1}}},
      {{{"t", "song"}, {"mob", 4}, {"state", "sleep"}, {"pids", {7, 9}}, {"dur", 3.0}},
       {{"rune_circle", 1}}},
      {{{"t", "rune"}, {"text", "Rune!"}, {"color", {0.4, 0.6, 1.0, 1.0}}},
       {{"rune_circle", 1}, {"fx_rising", 1}}},
      {{{"t", "card"}, {"mob", "wolf"}, {"new", true}}, {{"fx_rising", 1}}},
      {{{"t", "card"}, {"mob", "wolf"}, {"new", false}}, {}},
      {{{"t", "learned"}, {"skill", "starfall"}, {"learned", {"starfall"}}}, {{"rune_circle", 1}}},
      {{{"t", "mount"}, {"pid", 9}, {"on", true}}, {{"fx_sparks", 1}}},
      {{{"t", "mount"}, {"pid", 404}, {"on", true}}, {}},
      {{{"t", "look"}, {"cape", 2}, {"helm", false}}, {{"fx_sparks", 1}}},
      {{{"t", "potion"}, {"pid", 9}, {"amt", 40}}, {{"fx_rising", 1}}},
      {{{"t", "gather"}, {"spot", 100000}, {"kind", "herb"}, {"amt", 1}}, {}},
      {{{"t", "pickup"}, {"item", sword}}, {{"fx_sparks", 1}}},
      {{{"t", "pickup"}, {"item", "junk"}}, {}},
      {{{"t", "shrine"}, {"lit", {0}}, {"done", false}}, {}},
  };
  // Effects of earlier cases are still playing, as no frame runs in this loop, so each case is
  // judged by the change it makes and not by the total.
  for (const Case& c : cases) {
    std::map<std::string, int> before;
    for (const char* name : NAMES) before[name] = shown(name);
    game->on_event(c.event);
    for (const char* name : NAMES) {
      const auto it = c.made.find(name);
      EXPECT_EQ(shown(name) - before[name], it == c.made.end() ? 0 : it->second)
          << name << " after " << c.event.dump();
    }
  }
  // The veil mark rides on the marked hero.
  EXPECT_EQ(count_nodes(*game->players.at(9), "fx_veilmark"), 1);
  frames(60 * 7);
  for (const char* name : NAMES) EXPECT_EQ(shown(name), 0) << name << " outlived its effect";
}

// Sigrun and the boss stand behind the camera, the own hero and the troll before it, so the same
// event can be sent for both sides and only the place differs.
TEST_F(FxReactionsTest, BurstsPlayOnlyWhereTheCameraLooks) {
  // A hero behind the camera striking the boss there: nothing to draw, although the village's
  // centre (where an event without a centre would point) lies before the camera.
  game->on_event(json{{"t", "cast"}, {"src", 10}, {"skill", "slash"}, {"target", 5}});
  game->on_event(json{{"t", "cast"}, {"src", 10}, {"skill", "runebolt"}, {"target", 5}});
  EXPECT_EQ(shown("fx_slash"), 0);
  EXPECT_EQ(shown("fx_bolt"), 0);
  game->on_event(json{{"t", "cast"}, {"src", 7}, {"skill", "slash"}, {"target", 5}});
  // The target is the boss behind the camera as before; only the caster has changed, so for a
  // swing the caster's side decides.
  EXPECT_EQ(shown("fx_slash"), 1) << "the own hero's blade is seen";
  // The boss behind the camera has a figure, but its phase and blow are not drawn; turning the
  // camera toward it brings them back.
  game->on_event(json{{"t", "phase"}, {"mob", 5}});
  game->on_event(json{{"t", "mhit"}, {"mob", 5}, {"pid", 9}, {"amt", 0}});
  EXPECT_EQ(shown("fx_light_column"), 0);
  game->on_event(json{{"t", "phase"}, {"mob", 4}});
  EXPECT_EQ(shown("fx_light_column"), 1);
  // A warning is shown wherever it lies: the camera may turn to it before it lands.
  game->on_event(
      json{{"t", "warn"}, {"mob", 5}, {"x", 0.0}, {"z", 75.0}, {"r", 6.0}, {"dur", 1.4}});
  EXPECT_EQ(shown("fx_warn"), 1);
  // Half a turn, so that the camera looks toward +z where the boss stands. The frames after it let
  // the view follow before the next event is judged.
  game->cam_yaw = 3.14159f;
  frames(30);
  game->on_event(json{{"t", "phase"}, {"mob", 5}});
  // The troll's column from half a second ago is still playing and is counted along with the
  // boss's new one.
  EXPECT_EQ(shown("fx_light_column"), 2) << "the boss is before the camera now";
}

// Covers the answers that are no effect nodes: the swing of a figure, the state of a gathering
// spot and the calls to the shrine's lights.
TEST_F(FxReactionsTest, TheFiguresSwingAndTheWorldAnswers) {
  Avatar* boss = game->mobs.at(4);
  Avatar* me = game->me;
  for (const json& e :
       {json{{"t", "warn"}, {"mob", 4}, {"x", 1.0}, {"z", 37.0}, {"r", 6.0}, {"dur", 1.4}},
        json{{"t", "stomp"}, {"mob", 4}},
        json{{"t", "song"}, {"mob", 4}, {"state", "start"}, {"dur", 2.8}}}) {
    // A second is enough for the previous swing to run out. The check for 0 proves that the 1
    // afterwards comes from this event, which sets it at once without a frame.
    frames(60);
    EXPECT_FLOAT_EQ(boss->swing_amount(), 0.0f);
    game->on_event(e);
    EXPECT_FLOAT_EQ(boss->swing_amount(), 1.0f) << e.dump();
  }
  frames(60);
  game->on_event(json{{"t", "song"}, {"mob", 4}, {"state", "broken"}});
  EXPECT_FLOAT_EQ(boss->swing_amount(), 0.0f) << "a broken song is no blow";
  // Gathering: the hero swings, the spot is spent at once and sparks where it stands.
  ASSERT_FALSE(game->spots.empty());
  // The broken song may have left sparks that still play, so the gathering is measured by the
  // difference.
  const int before = shown("fx_sparks");
  game->on_event(json{{"t", "gather"}, {"spot", 0}, {"kind", "herb"}, {"amt", 1}});
  EXPECT_FLOAT_EQ(me->swing_amount(), 1.0f);
  EXPECT_FALSE(game->spots[0]->available);
  // Whether spot 0 lies before the camera depends on the map, so the test asks the view itself and
  // expects sparks only if it does. No frame has passed since the event, so the camera is where it
  // was.
  const bool spot_seen = game->view().in_view(game->spots[0]->world_position(), 3.0f);
  EXPECT_EQ(shown("fx_sparks") - before, spot_seen ? 1 : 0);
  // The shrine: stones light as the server says, all go dark 5 s after it is solved.
  std::vector<std::string> lights;
  // Writes each call down as text, such as "done 0 2 1", which keeps the order of the stones as
  // well as the state.
  game->set_shrine_lights([&](const std::vector<int>& lit, bool done) {
    std::string s = done ? "done" : "lit";
    for (int i : lit) s += " " + std::to_string(i);
    lights.push_back(s);
  });
  game->on_event(json{{"t", "shrine"}, {"lit", {0, 2}}, {"done", false}});
  game->on_event(json{{"t", "shrine"}, {"lit", {0, 2, 1}}, {"done", true}});
  // The two checks lie at 4 s and 6 s, either side of the 5 s delay: first only the two calls from
  // the events, then a third with no stone lit and done false.
  frames(60 * 4);
  EXPECT_EQ(lights, (std::vector<std::string>{"lit 0 2", "done 0 2 1"}));
  frames(60 * 2);
  EXPECT_EQ(lights, (std::vector<std::string>{"lit 0 2", "done 0 2 1", "lit"}));
}

}  // namespace
}  // namespace wz
