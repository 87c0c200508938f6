// The figures with the models this build generated (tools/make_figures.py): every table entry
// and mount is a model of ours with its joints and clips, within the triangle budget, and the
// gear look dresses a hero's model. Pictures of every figure go to the test output folder.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "client/avatar.h"
#include "client/avatar_anim.h"
#include "client/client_gl_support.h"
#include "engine/camera.h"
#include "engine/gl_util.h"
#include "engine/image.h"
#include "engine/mesh.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/particles.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "rules/game_data.h"

namespace wz {
namespace {

// About 1.5-2.5k triangles a figure keeps 50 of them at 30 frames a second on llvmpipe.
constexpr size_t FIGURE_BUDGET = 2500;
constexpr size_t GEARED_BUDGET = 3600;

// Triangles of the meshes shown near the camera (low-detail copies, drawn from afar, left out).
size_t visible_triangles(Node& root) {
  size_t n = 0;
  root.for_each([&](Node& node) {
    auto* m = dynamic_cast<MeshNode*>(&node);
    if (!m || !m->visible_in_tree() || m->view_start > 0.0f) return;
    for (const Surface& s : m->surfaces)
      if (s.mesh) n += s.mesh->triangle_count();
  });
  return n;
}

// Triangles drawn from beyond the low-detail distance (and within every other view distance):
// the bodies' copies in place of the bodies, the pieces' far meshes where they have them.
size_t far_triangles(Node& root) {
  size_t n = 0;
  root.for_each([&](Node& node) {
    auto* m = dynamic_cast<MeshNode*>(&node);
    if (!m || !m->visible_in_tree()) return;
    if (m->view_start == 0.0f && m->view_distance() > 0.0f &&
        m->view_distance() <= Avatar::LOD_DISTANCE)
      return;
    for (const Surface& s : m->surfaces) {
      const Mesh* mesh = m->far_start > 0.0f && s.far_mesh ? s.far_mesh.get() : s.mesh.get();
      if (mesh) n += mesh->triangle_count();
    }
  });
  return n;
}

class FigureModels : public ::testing::Test {
 protected:
  void SetUp() override {
    WZ_CLIENT_REQUIRE_GL();
    if (Avatar::find_asset("chars/Knight.glb").empty())
      GTEST_SKIP() << "the build wrote no figure models";
  }
  Avatar* make(const char* kind, std::string_view type) {
    auto* a = scene.root().add<Avatar>();
    a->setup(kind, type, Color(0.5f, 0.5f, 0.5f), Color(0.8f, 0.7f, 0.45f));
    return a;
  }
  Image render(const glm::vec3& eye, const glm::vec3& at, int w, int h, Scene* in = nullptr) {
    Camera cam;
    cam.fov_y_degrees = 35.0f;
    cam.set_position(eye);
    cam.look_at(at);
    gl::Framebuffer fb;
    fb.create(w, h, {gl::TextureFormat::kRgba8}, false);
    client_test::gl_renderer()->render_to(in ? *in : scene, cam, fb);
    Image img = read_framebuffer(fb.id(), w, h);
    for (size_t i = 3; i < img.pixels.size(); i += 4) img.pixels[i] = 255;
    return img;
  }
  Scene scene;
};

TEST_F(FigureModels, EveryFigureIsOurModelWithItsClipsWithinTheBudget) {
  std::vector<Avatar*> row;
  for (const Avatar::ModelEntry& e : Avatar::models()) {
    const bool mob = GameData::find_mob(e.type) != nullptr;
    Avatar* a = make(
        mob ? "mob"
            : (e.type == "warrior" || e.type == "mage" || e.type == "ranger" ? "player" : "npc"),
        e.type);
    SCOPED_TRACE(std::string(e.type));
    ASSERT_TRUE(a->has_model()) << e.model;
    EXPECT_GT(a->model()->skeleton().size(), 8u) << "a figure with joints";
    AnimationPlayer& p = a->model()->animation();
    const AnimNames& n = e.animal ? ANIMAL_ANIMS : HUMANOID_ANIMS;
    for (std::string_view clip : {n.idle, n.walk, n.run, n.death, n.hit, n.attack})
      EXPECT_TRUE(p.has(std::string(clip))) << clip;
    if (!e.animal) {
      for (const char* skill :
           {"whirl", "charge", "shieldwall", "runebolt", "flamerune", "healrune", "shot", "leap"})
        EXPECT_TRUE(p.has(std::string(skill_anim(skill)))) << skill;
    }
    EXPECT_LE(visible_triangles(*a), FIGURE_BUDGET);
    row.push_back(a);
  }
  for (const char* kind : {"horse", "dragon"}) {
    Node* m = Avatar::add_mount_figure(scene.root(), kind);
    ModelNode* model = nullptr;
    m->for_each([&](Node& n) {
      if (!model) model = dynamic_cast<ModelNode*>(&n);
    });
    ASSERT_TRUE(model) << kind;
    for (const char* clip : {"idle", "walk", "run"}) EXPECT_TRUE(model->animation().has(clip));
    EXPECT_LE(visible_triangles(*m), FIGURE_BUDGET) << kind;
    scene.root().remove_child(m);
  }

  // Riders on the horse and the dragon, from the side, to look at.
  {
    Scene riders;
    auto* k = riders.root().add<Avatar>();
    k->setup("player", "warrior", Color(0.5f, 0.5f, 0.5f));
    auto* m = riders.root().add<Avatar>();
    m->setup("player", "mage", Color(0.5f, 0.5f, 0.5f));
    k->place({-1.8f, 0.0f, 0.0f}, 1.57f);
    m->place({2.6f, 0.0f, -3.0f}, 1.57f);
    k->set_mounted(true, "horse");
    m->set_mounted(true, "dragon");
    m->fly_alt = 0.0f;
    EXPECT_TRUE(k->mount_has_model());
    EXPECT_TRUE(m->mount_has_model());
    for (int f = 0; f < 30; ++f) riders.update(1.0 / 30.0);
    EXPECT_TRUE(save_png(client_test::output_dir() + "/figures_riders.png",
                         render({0.0f, 2.2f, 11.0f}, {0.5f, 1.4f, 0.0f}, 960, 540, &riders)));
  }

  // A picture of all of them in a row, standing, walking and striking, to look at.
  const std::string dir = client_test::output_dir();
  for (size_t i = 0; i < row.size(); ++i)
    row[i]->place({float(i % 11) * 2.2f - 11.0f, 0.0f, -float(i / 11) * 3.0f}, 0.0f);
  const char* poses[] = {"idle", "walk", "strike"};
  for (int pose = 0; pose < 3; ++pose) {
    for (Avatar* a : row) {
      if (pose == 1) a->animate_speed(0.0, 2.0f);
      if (pose == 2) a->swing();
      a->smooth = pose == 0;
      a->animate_speed(0.0, pose == 1 ? 2.0f : 0.0f);
    }
    for (int f = 0; f < 12; ++f) scene.update(1.0 / 30.0);
    Image img = render({0.0f, 3.2f, 12.0f}, {0.0f, 0.4f, -3.0f}, 1600, 700);
    EXPECT_TRUE(save_png(dir + "/figures_" + poses[pose] + ".png", img));
  }
}

// Beyond the low-detail distance figures and mounts draw the low-detail copies of their meshes
// in place of the full ones, heroes in full gear their pieces' and weapons' copies too: about
// half the triangles, never both copies and never neither.
TEST_F(FigureModels, FarFiguresDrawTheirLowDetailCopies) {
  Renderer* r = client_test::gl_renderer();
  auto drawn = [&](float distance) {
    render({0.0f, 1.5f, distance}, {0.0f, 1.0f, 0.0f}, 160, 120);
    return r->stats().triangles;
  };
  const std::vector<std::string> types = {
      "warrior", "mage",  "ranger", "kobold",        "crypt_lord",       "wolf",
      "boar",    "horse", "sword",  "staff of mage", "longbow of ranger"};
  std::vector<Node*> figures;
  for (const std::string& type : types) {
    if (type == "horse") {
      figures.push_back(Avatar::add_mount_figure(scene.root(), type));
      continue;
    }
    // "<weapon> of <class>": a hero in rarity-4 gear in every slot (no bond or set effects).
    const size_t of = type.find(" of ");
    const bool geared = of != std::string::npos || type == "sword";
    Avatar* a = make(GameData::find_mob(type) ? "mob" : "player",
                     geared ? (of == std::string::npos ? "warrior" : type.substr(of + 4)) : type);
    if (geared)
      a->set_gear(json::array({type.substr(0, of), 4, 4, "", json::array({4, 4, 4, 4, 4, 4}), ""}));
    figures.push_back(a);
  }
  for (Node* f : figures) f->set_visible(false);
  for (size_t i = 0; i < figures.size(); ++i) {
    Node* f = figures[i];
    SCOPED_TRACE(types[i]);
    f->set_visible(true);
    const long near_tris = drawn(10.0f);
    const long far_tris = drawn(Avatar::LOD_DISTANCE + 5.0f);
    // Near: the full meshes, those with a second pass (the rim light) twice.
    long rim = 0;
    f->for_each([&](Node& node) {
      auto* m = dynamic_cast<MeshNode*>(&node);
      if (m && m->overlay && m->visible_in_tree() && m->view_start == 0.0f)
        for (const Surface& s : m->surfaces) rim += long(s.mesh->triangle_count());
    });
    EXPECT_EQ(near_tris, long(visible_triangles(*f)) + rim) << "only the full meshes near";
    EXPECT_EQ(far_tris, long(far_triangles(*f))) << "only the copies afar";
    EXPECT_LT(far_tris, near_tris * 7 / 10);
    EXPECT_GT(far_tris, near_tris * 3 / 10) << "the copies are drawn";
    f->set_visible(false);
  }
}

// A cape hangs still on a standing hero and lifts behind a running one, turning about its top
// edge (the top stays at the shoulders, the hem comes up behind), and falls back when he stops.
TEST_F(FigureModels, CapesLiftBehindARunningHero) {
  Avatar* a = make("player", "warrior");
  a->smooth = false;
  MeshNode* cape = a->model()->find_mesh("Knight_Cape");
  ASSERT_TRUE(cape);
  const glm::mat4 rest = cape->local_matrix();
  const Aabb box = cape->local_bounds();
  const glm::vec4 top(box.center().x, box.max.y, box.center().z, 1.0f);
  const glm::vec4 hem(box.center().x, box.min.y, box.center().z, 1.0f);
  auto frames = [&](float speed, int n) {
    for (int i = 0; i < n; ++i) {
      a->animate_speed(1.0 / 30.0, speed);
      a->update(1.0 / 30.0);
    }
  };
  frames(0.0f, 20);
  EXPECT_EQ(cape->local_matrix(), rest) << "standing: the cape as modelled";
  frames(9.0f, 40);
  const glm::mat4 run = cape->local_matrix();
  const glm::vec3 top_d = glm::vec3(run * top - rest * top);
  const glm::vec3 hem_d = glm::vec3(run * hem - rest * hem);
  EXPECT_LT(glm::length(top_d), 0.01f);
  EXPECT_LT(hem_d.z, -0.15f) << "the hem behind the back";
  EXPECT_GT(hem_d.y, 0.02f) << "and up";
  frames(0.0f, 90);
  EXPECT_EQ(cape->local_matrix(), rest);
}

TEST_F(FigureModels, GearLookDressesTheHeroModel) {
  Avatar* w = make("player", "warrior");
  ASSERT_TRUE(w->has_model());
  auto shown = [&](const char* mesh) {
    const auto s = w->shown_meshes();
    return std::find(s.begin(), s.end(), mesh) != s.end();
  };
  // No chest piece: the round shield; a rarity-4 chest: the spiked one, painted armour with rim.
  w->set_gear(json::array({"sword", 1, -1, "", json::array({-1, -1, -1, -1, -1, -1}), ""}));
  EXPECT_TRUE(shown("1H_Sword"));
  EXPECT_TRUE(shown("Round_Shield"));
  EXPECT_FALSE(shown("Badge_Shield"));
  EXPECT_TRUE(w->gear_parts().empty());
  EXPECT_FALSE(w->gear_skin());
  MeshNode* body = w->model()->find_mesh("Knight_Body");
  ASSERT_TRUE(body);
  EXPECT_FALSE(body->overlay);
  const MaterialPtr own = body->surfaces[0].material;

  const json full = json::array({"sword", 3, 4, "might", json::array({4, 4, 4, 4, 4, 4}), "crypt"});
  w->set_gear(full);
  EXPECT_TRUE(shown("EpicSword"));
  EXPECT_FALSE(shown("1H_Sword"));
  EXPECT_TRUE(shown("Spike_Shield"));
  EXPECT_TRUE(body->overlay) << "rim light";
  EXPECT_NE(body->surfaces[0].material, own);
  // From afar the body is its low-detail copy in the same paint, without the rim's second pass.
  MeshNode* far_body = w->model()->find_mesh("Knight_Body_LOD1");
  ASSERT_TRUE(far_body);
  EXPECT_EQ(far_body->surfaces[0].material, body->surfaces[0].material);
  EXPECT_FALSE(far_body->overlay);
  // So are the weapon, the helm and the worn pieces, each copy in its piece's own node (shown,
  // hidden, moved and painted with it), skinned where the piece is.
  for (MeshNode* piece :
       {w->weapon_mesh(), w->model()->find_mesh("Knight_Helmet"), w->gear_skin()}) {
    ASSERT_TRUE(piece);
    SCOPED_TRACE(piece->name());
    EXPECT_EQ(piece->far_start, Avatar::LOD_DISTANCE);
    for (const Surface& s : piece->surfaces) {
      ASSERT_TRUE(s.far_mesh);
      EXPECT_LT(s.far_mesh->triangle_count(), s.mesh->triangle_count());
      EXPECT_EQ(s.far_mesh->skinned(), s.mesh->skinned());
    }
  }
  EXPECT_FALSE(w->model()->find_mesh("Knight_Helmet_LOD1")) << "no second node to keep in step";
  EXPECT_EQ(w->gear_parts(),
            (std::vector<std::string>{"cuff", "cuff", "belt", "knee", "knee", "boot", "boot",
                                      "warrior_leg_pauldron_l.glb", "warrior_leg_pauldron_r.glb",
                                      "warrior_leg_crest.glb"}));
  // All pieces are one skinned mesh on the model's skeleton (the crest apart, for the helm).
  ASSERT_TRUE(w->gear_skin());
  ASSERT_TRUE(w->gear_helm_skin());
  EXPECT_TRUE(w->gear_skin()->skinned());
  EXPECT_LE(w->gear_skin()->surfaces.size(), 3u);
  EXPECT_TRUE(w->bond_ring());
  EXPECT_TRUE(w->set_motes());
  const size_t geared = visible_triangles(*w);
  EXPECT_LE(geared, GEARED_BUDGET);
  std::printf("warrior: %zu triangles in full gear\n", geared);

  // The same look again rebuilds nothing.
  MeshNode* pieces = w->gear_skin();
  Node* ring = w->bond_ring();
  w->set_gear(full);
  EXPECT_EQ(w->gear_skin(), pieces);
  EXPECT_EQ(w->bond_ring(), ring);

  // Glow on the ornate sword: overlay and particles; the forge colour for "forge".
  w->set_rune_glow(6, "forge");
  ASSERT_TRUE(w->glowing_weapon());
  EXPECT_EQ(w->glowing_weapon(), w->weapon_mesh());
  EXPECT_TRUE(w->glowing_weapon()->overlay);
  ASSERT_TRUE(w->weapon_glow());
  EXPECT_EQ(w->weapon_glow()->settings.amount, 6 + 4 * 6);

  // The crest goes with the helm; back to a rarity-2 sword shows only the plain sword, drops
  // the glow of the ornate one, and a chest below 2 gives the armour its own look back.
  w->set_look(0, false);
  EXPECT_FALSE(w->gear_helm_skin()->visible());
  EXPECT_TRUE(w->gear_skin()->visible());
  w->set_gear(json::array({"sword", 2, 1, "", json::array({-1, 2, -1, -1, -1, -1}), ""}));
  EXPECT_TRUE(shown("1H_Sword"));
  EXPECT_FALSE(shown("EpicSword"));
  EXPECT_FALSE(w->glowing_weapon());
  EXPECT_FALSE(body->overlay);
  EXPECT_EQ(body->surfaces[0].material, own);
  EXPECT_EQ(w->gear_parts(),
            (std::vector<std::string>{"warrior_leg_pauldron_l.glb", "warrior_leg_pauldron_r.glb"}))
      << "small pauldrons only";
  EXPECT_FALSE(w->gear_helm_skin());
  EXPECT_FALSE(w->bond_ring());
  EXPECT_FALSE(w->set_motes());

  // A warrior with an axe borrows the barbarian's; a mage's orb comes from its own file.
  w->set_gear(json::array({"axe", 1, 1}));
  EXPECT_TRUE(shown("1H_Axe"));
  Avatar* m = make("player", "mage");
  m->set_gear(json::array({"orb", 2, 2}));
  const auto ms = m->shown_meshes();
  EXPECT_NE(std::find(ms.begin(), ms.end(), "Orb"), ms.end());
  EXPECT_EQ(std::find(ms.begin(), ms.end(), "2H_Staff"), ms.end());

  // Monsters ignore gear.
  Avatar* wolf = make("mob", "wolf");
  wolf->set_gear(full);
  EXPECT_TRUE(wolf->gear_parts().empty());
  EXPECT_FALSE(wolf->bond_ring());

  // Full gear on the three classes, front and back, to look at.
  Avatar* r = make("player", "ranger");
  w->set_gear(full);
  w->set_look(0, true);
  w->set_rune_glow(4, "might");
  m->set_gear(json::array({"staff", 4, 4, "mind", json::array({4, 4, 4, 4, 4, 4}), "crypt"}));
  r->set_gear(json::array({"longbow", 3, 3, "life", json::array({3, 3, 3, 3, 3, 3}), ""}));
  w->place({-1.6f, 0, 0}, 0.0f);
  m->place({0.0f, 0, 0}, 0.0f);
  r->place({1.6f, 0, 0}, 0.0f);
  wolf->place({0, 0, -3}, 0.0f);
  for (int f = 0; f < 20; ++f) scene.update(1.0 / 30.0);
  const std::string dir = client_test::output_dir();
  EXPECT_TRUE(save_png(dir + "/gear_front.png", render({0, 1.6f, 6.5f}, {0, 1.0f, 0}, 960, 600)));
  EXPECT_TRUE(save_png(dir + "/gear_back.png", render({0, 1.6f, -6.5f}, {0, 1.0f, 0}, 960, 600)));
}

}  // namespace
}  // namespace wz
