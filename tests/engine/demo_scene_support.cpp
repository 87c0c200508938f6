/*
 * Builds a fixed outdoor scene that puts the engine's materials, instancing, skinning, particles
 * and 3D text side by side. One height function shapes the terrain and also places the objects
 * standing on it, so changing it moves both together. Ground colours carry blend weights, trees
 * are scattered from a fixed seed and then grouped into squares, and single props are added
 * through a helper that keeps the triangle total. The caller gets back pointers to a few nodes in
 * the scene's tree along with that total. The figure depends on its model loading and the texts on
 * a font being given.
 */
#include "engine/demo_scene_support.h"

#include <cmath>
#include <map>
#include <glm/gtc/matrix_transform.hpp>

#include "core/rng.h"
#include "engine/image.h"
#include "engine/camera.h"
#include "engine/gltf_model.h"
#include "engine/mesh_instances.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/particles.h"
#include "engine/primitives.h"
#include "engine/text3d.h"

namespace wz {

namespace {

// The terrain spans -40 to 40 on both axes. Terrain dip, mud, lake and tree clearing all derive
// from the two pond values, so they move together.
constexpr float HALF = 40.0f;
const glm::vec3 POND(9.0f, 0.0f, -7.0f);
constexpr float POND_RADIUS = 5.0f;

float smooth(float a, float b, float v) {
  float t = std::clamp((v - a) / (b - a), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// A seamless cloud pattern: value noise on a lattice that wraps at the picture's edges.
TexturePtr cloud_texture(int size, int cells, uint64_t seed) {
  SeededRng rng(seed);
  Image img;
  img.width = img.height = size;
  // Filling with 255 sets alpha for good; the last loop overwrites just the three colour bytes.
  img.pixels.assign(size_t(size) * size * 4, 255);
  std::vector<float> sum(size_t(size) * size, 0.0f);
  float amp = 0.5f, total = 0.0f;
  // Each octave doubles the cells and halves the strength: starting at 4 cells it runs 4, 8, 16,
  // 32 with weights 0.5, 0.25, 0.125, 0.0625.
  for (int octave = 0; octave < 4; ++octave, cells *= 2, amp *= 0.5f) {
    std::vector<float> lattice(size_t(cells) * cells);
    for (float& v : lattice) v = float(rng.randf());
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        float fx = float(x) * cells / size, fy = float(y) * cells / size;
        int x0 = int(fx), y0 = int(fy);
        float tx = smooth(0, 1, fx - x0), ty = smooth(0, 1, fy - y0);
        // The modulo makes the picture tile. With 4 cells the last column of pixels blends lattice
        // column 3 with column 4, which wraps to 0, the column the left edge starts from.
        auto at = [&](int i, int j) { return lattice[size_t((j % cells) * cells + (i % cells))]; };
        float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
        float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
        sum[size_t(y) * size + x] += amp * (a + (b - a) * ty);
      }
    }
    total += amp;
  }
  // Dividing by the summed weights, 0.9375 for four octaves, brings the result back to 0..1.
  for (size_t i = 0; i < sum.size(); ++i) {
    uint8_t v = uint8_t(std::clamp(sum[i] / total, 0.0f, 1.0f) * 255.0f);
    img.pixels[i * 4] = img.pixels[i * 4 + 1] = img.pixels[i * 4 + 2] = v;
  }
  return make_texture(img, false, true);
}

// Adds the mesh's triangles to the caller's total. Things placed without this helper, such as the
// trees and the figure, have to add their own count.
MeshNode* add_mesh(Node& parent, const std::string& name, const MeshData& data, MaterialPtr mat,
                   const glm::vec3& pos, long& triangles) {
  auto mesh = Mesh::create(data);
  auto* node = parent.add<MeshNode>(name, mesh, std::move(mat));
  node->set_position(pos);
  triangles += long(data.triangle_count());
  return node;
}

}  // namespace

// Hills are held at zero within 6 m of the origin and reach full height at 14 m, leaving a level
// place for the figure. The pond sinks the ground by 1.2 m up to 4 m from its centre and fades out
// at 7.5 m. The origin is 11.4 m from the pond, so its height is exactly 0.
float demo_height(float x, float z) {
  float r = std::sqrt(x * x + z * z);
  float hills =
      1.6f * std::sin(x * 0.14f) * std::cos(z * 0.11f) + 0.6f * std::sin(x * 0.37f + z * 0.29f);
  float flat = smooth(6.0f, 14.0f, r);
  float pond = glm::length(glm::vec2(x - POND.x, z - POND.z));
  float dip = -1.2f * (1.0f - smooth(POND_RADIUS - 1.0f, POND_RADIUS + 2.5f, pond));
  return hills * flat + dip;
}

// Resets the environment and sun but adds nodes without clearing the root, so it expects a fresh
// scene. The returned node pointers refer to nodes in that scene's tree and are of use no longer
// than those nodes live.
DemoScene build_demo_scene(Scene& scene, Camera& camera, const DemoOptions& opt) {
  DemoScene demo;
  Node& root = scene.root();
  Environment& env = scene.environment;
  env = Environment();
  scene.sun = Sun();
  // Turned so that shadows fall sideways and toward the camera, where they can be seen.
  scene.sun.set_angles(-48.0f, 125.0f);
  env.sky_material = Material::make_shader("sky");
  env.sky_material->set_param("clouds", cloud_texture(256, 4, 11));

  // Terrain: red = path, green = mud, blue = forest, the rest grass.
  int cells = std::max(opt.terrain_cells, 2);
  // With 40 cells a step is 2 m. The lower limit of 2 cells also keeps this division away from
  // zero.
  float step = 2.0f * HALF / float(cells);
  MeshData ground = primitives::grid(cells, cells, [&](int i, int j) {
    primitives::GridVertex v;
    float x = -HALF + step * float(i), z = -HALF + step * float(j);
    v.position = {x, demo_height(x, z), z};
    // Texture coordinates are world metres, so the ground pattern keeps its scale when the cell
    // count changes.
    v.uv = {x, z};
    // The path winds along the x axis, swinging 0.6 m to either side: full within 1.2 m of its
    // middle line, gone beyond 2.6 m. The next line joins a round clearing at the origin, using
    // max so that the overlap doesn't exceed 1.
    float path = 1.0f - smooth(1.2f, 2.6f, std::abs(z + 0.15f * std::sin(x * 0.2f) * 4.0f));
    path = std::max(path, 1.0f - smooth(3.0f, 4.5f, std::sqrt(x * x + z * z)));
    float mud = 1.0f - smooth(POND_RADIUS + 0.5f, POND_RADIUS + 3.0f,
                              glm::length(glm::vec2(x - POND.x, z - POND.z)));
    // The product of two sines gives irregular patches, and the second factor keeps forest floor
    // out of the inner 8 m.
    float forest = smooth(0.15f, 0.55f, std::sin(x * 0.09f + 1.0f) * std::sin(z * 0.12f)) *
                   smooth(8.0f, 14.0f, std::sqrt(x * x + z * z));
    v.color = {path, mud, forest, 1.0f};
    return v;
  });
  auto terrain_mat = Material::make_shader("terrain");
  terrain_mat->set_param("grass_tint", glm::vec3(0.72f, 1.0f, 0.55f));
  MeshNode* terrain =
      add_mesh(root, "terrain", ground, terrain_mat, glm::vec3(0.0f), demo.triangles);
  terrain->cast_shadows = false;

  // Lake.
  auto water = Material::make_shader("water");
  // The shader gets the lake's centre and radius separately from the mesh, so these must match the
  // position and disc size used below.
  water->set_param("center", POND + glm::vec3(0, -0.45f, 0));
  water->set_param("radius", POND_RADIUS + 1.0f);
  MeshNode* lake = add_mesh(root, "lake", primitives::disc(POND_RADIUS + 1.0f, 48), water,
                            POND + glm::vec3(0.0f, -0.45f, 0.0f), demo.triangles);
  lake->cast_shadows = false;

  // Trees: one draw for all trunks, one for all crowns.
  MeshData trunk = primitives::cylinder(0.14f, 0.22f, 1.6f, 8, 1, false, false);
  MeshData crown = primitives::cylinder(0.0f, 1.15f, 2.2f, 12, 1, false, true);
  // Both cones go into one mesh, so a crown needs a single instance. The upper one sits 1 m
  // higher.
  crown.append(primitives::cylinder(0.0f, 0.85f, 1.7f, 12, 1, false, true),
               glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 1.0f, 0.0f)));
  std::vector<glm::mat4> trunk_xf, crown_xf;
  std::vector<glm::vec4> crown_colors;
  // A fixed seed gives the same forest on each run. Adding or removing a random draw in the loop
  // shifts every tree after it.
  SeededRng rng(4711);
  int tries = 0;
  // Rejected spots count as tries, so the loop ends after 20 tries per wanted tree even if few
  // places are free. The forest may then hold fewer trees than asked for.
  while (int(trunk_xf.size()) < opt.trees && tries++ < opt.trees * 20) {
    // The distance is drawn evenly from 11 to 38 m, not by area, so trees stand denser toward the
    // middle.
    float a = float(rng.range(0.0, 6.2831853)), r = float(rng.range(11.0, HALF - 2.0));
    float x = std::sin(a) * r, z = std::cos(a) * r;
    if (glm::length(glm::vec2(x - POND.x, z - POND.z)) < POND_RADIUS + 2.5f) continue;
    if (std::abs(z) < 3.0f) continue;  // keep the path clear
    float s = float(rng.range(0.8, 1.4)), yaw = float(rng.range(0.0, 6.2831853));
    // Sinking the tree by 0.1 m keeps the trunk's foot from showing a gap on sloping ground.
    glm::mat4 base = glm::translate(glm::mat4(1.0f), glm::vec3(x, demo_height(x, z) - 0.1f, z));
    base = glm::rotate(base, yaw, glm::vec3(0, 1, 0));
    base = glm::scale(base, glm::vec3(s));
    // The offsets are applied inside the scaled base, so they grow with the tree. The 1.6 m trunk
    // is centred at 0.8 and stands on the base; the crown's lower cone starts at 2.6 - 1.1 = 1.5,
    // just below the trunk's top.
    trunk_xf.push_back(glm::translate(base, glm::vec3(0, 0.8f, 0)));
    crown_xf.push_back(glm::translate(base, glm::vec3(0, 2.6f, 0)));
    float g = float(rng.range(0.75, 1.1));
    // One random brightness per tree scales the whole tint, so crowns differ in shade but hardly
    // in hue.
    crown_colors.push_back(glm::vec4(0.85f * g, g, 0.8f * g, 1.0f));
  }
  auto bark = Material::make_color(glm::vec4(0.42f, 0.3f, 0.2f, 1.0f));
  auto leaves = Material::make_color(glm::vec4(0.3f, 0.52f, 0.24f, 1.0f), 0.0f, 0.85f);
  // As the world does it: one instanced draw per part and 16 m square, so squares out of view
  // cost nothing, and each square is hidden beyond its view distance.
  auto trunk_mesh = Mesh::create(trunk), crown_mesh = Mesh::create(crown);
  std::map<std::pair<int, int>, std::vector<size_t>> chunks;
  for (size_t i = 0; i < trunk_xf.size(); ++i) {
    glm::vec3 at(trunk_xf[i][3]);
    // Floor, not a plain cast, is needed for negative positions: x = -3 belongs to square -1,
    // while a cast would give 0 and merge the squares on both sides of the axis.
    chunks[{int(std::floor(at.x / 16.0f)), int(std::floor(at.z / 16.0f))}].push_back(i);
  }
  Node* trees = root.add<Node>("trees");
  for (const auto& [key, ids] : chunks) {
    // Instances are kept relative to the square's middle, where its nodes stand.
    glm::vec3 mid((float(key.first) + 0.5f) * 16.0f, 0.0f, (float(key.second) + 0.5f) * 16.0f);
    // Moving the node to mid undoes this shift: a tree at x = 11 in square 0 is stored at 3 from
    // the middle at 8.
    glm::mat4 to_local = glm::translate(glm::mat4(1.0f), -mid);
    std::vector<glm::mat4> t, c;
    std::vector<glm::vec4> col;
    for (size_t i : ids) {
      t.push_back(to_local * trunk_xf[i]);
      c.push_back(to_local * crown_xf[i]);
      col.push_back(crown_colors[i]);
    }
    std::string name = std::to_string(key.first) + "_" + std::to_string(key.second);
    auto* trunks = trees->add<MeshInstances>("tree_trunks_" + name, trunk_mesh, bark);
    trunks->set_instances(t);
    auto* crowns = trees->add<MeshInstances>("tree_crowns_" + name, crown_mesh, leaves);
    crowns->set_instances(c, col);
    for (MeshInstances* part : {static_cast<MeshInstances*>(trunks), crowns}) {
      part->set_position(mid);
      part->set_view_distance(95.0f, 10.0f);
    }
    // Keeps the crowns of the first square in map order, the one with the lowest key; it stays
    // unset if no tree was placed.
    if (!demo.crowns) demo.crowns = crowns;
  }
  demo.triangles +=
      long(trunk.triangle_count() * trunk_xf.size() + crown.triangle_count() * crown_xf.size());

  // The skinned figure, waving, with a shield added on its left forearm.
  auto model = GltfModel::load_cached(opt.model_path);
  // If the model can't be loaded, the scene is still built, without the figure and its shield.
  if (model) {
    std::unique_ptr<ModelNode> inst = model->instantiate();
    if (inst) {
      inst->set_scale(1.5f);
      inst->set_position({0.0f, demo_height(0, 0), 0.0f});
      inst->rotate_y(0.35f);
      // Looping is set on the clips before one is started, so the wave repeats.
      for (const std::string& clip : inst->animation().clip_names())
        inst->animation().set_loop(clip, true);
      inst->animation().play("wave");
      auto shield_mat = Material::make_color(glm::vec4(0.75f, 0.18f, 0.12f, 1.0f), 0.0f, 0.6f);
      MeshData shield = primitives::cylinder(0.2f, 0.2f, 0.05f, 20);
      auto shield_node =
          std::make_unique<MeshNode>("Demo_Shield", Mesh::create(shield), shield_mat);
      shield_node->set_position({0.09f, -0.15f, 0.0f});
      // A quarter turn about z lays the cylinder's axis from y onto x, so the flat face of the
      // shield points sideways.
      shield_node->set_rotation_euler({0.0f, 0.0f, 1.5708f});
      inst->attach("lowerarm.l", std::move(shield_node));
      if (MeshNode* body = inst->find_mesh("Figure_Body")) {
        auto rim = Material::make_shader("armor_rim");
        rim->blend = BlendMode::kAdditive;
        rim->unshaded = true;
        rim->set_param("rim", glm::vec4(0.75f, 0.4f, 1.0f, 0.85f));
        rim->set_param("pulse", 1.0f);
        body->overlay = rim;
      }
      demo.triangles += long(model->triangle_count()) * 2 + long(shield.triangle_count());
      // Ownership passes to the root here, so inst is empty afterwards and its setup has to come
      // first. The cast back is valid because the node was created as a ModelNode.
      demo.figure = static_cast<ModelNode*>(root.add_child(std::move(inst)));
    }
  }

  // A rune circle under the figure and a light column beside it.
  auto rune = Material::make_shader("rune_circle");
  rune->set_param("tint", glm::vec4(0.62f, 0.4f, 1.0f, 1.0f));
  rune->set_param("fade", 0.9f);
  // Lifted 0.06 m so that it doesn't flicker against the ground at the same depth. The flat ground
  // around the origin keeps the whole circle, 3.4 m wide after scaling, above the surface.
  MeshNode* circle = add_mesh(root, "rune_circle", primitives::plane(2.0f, 2.0f), rune,
                              {0.0f, demo_height(0, 0) + 0.06f, 0.0f}, demo.triangles);
  circle->set_scale(1.7f);
  circle->cast_shadows = false;
  auto column = Material::make_shader("light_column");
  column->set_param("tint", glm::vec4(1.0f, 0.82f, 0.35f, 1.0f));
  column->set_param("fade", 1.0f);
  // The 9 m cylinder is scaled to half its height below, 4.5 m, so raising its centre by 2.25 m
  // puts its foot on the ground.
  MeshNode* beam =
      add_mesh(root, "light_column", primitives::cylinder(0.9f, 1.1f, 9.0f, 24, 1, false, false),
               column, {3.2f, demo_height(3.2f, -1.5f) + 2.25f, -1.5f}, demo.triangles);
  beam->set_scale(glm::vec3(0.35f, 0.5f, 0.35f));
  beam->cast_shadows = false;

  // A tinted, desaturated stone block (the monster-variant shader) and a plain crate.
  auto tint = Material::make_shader("tint");
  tint->set_param("tint", glm::vec4(0.75f, 0.95f, 0.7f, 1.0f));
  tint->set_param("sat", 0.4f);
  add_mesh(root, "tinted_block", primitives::box({1.0f, 1.2f, 1.0f}), tint,
           {-2.6f, demo_height(-2.6f, -2.2f) + 0.6f, -2.2f}, demo.triangles);
  auto crate = Material::make_color(glm::vec4(0.62f, 0.45f, 0.28f, 1.0f));
  crate->triplanar_scale = 0.5f;
  add_mesh(root, "crate", primitives::box({0.8f, 0.8f, 0.8f}), crate,
           {2.4f, demo_height(2.4f, 1.8f) + 0.4f, 1.8f}, demo.triangles);

  // Camp fire: logs, a warm light, flames and rising motes.
  glm::vec3 fire_at(-2.8f, demo_height(-2.8f, 2.2f), 2.2f);
  auto log_mat = Material::make_color(glm::vec4(0.3f, 0.2f, 0.13f, 1.0f));
  for (int i = 0; i < 6; ++i) {
    MeshNode* log = add_mesh(root, "log", primitives::cylinder(0.07f, 0.07f, 0.9f, 8), log_mat,
                             fire_at + glm::vec3(0, 0.08f, 0), demo.triangles);
    // 1.047 rad is 60 degrees, so six logs go once around the fire, each tipped about 74 degrees
    // from upright.
    log->set_rotation_euler({1.3f, float(i) * 1.047f, 0.0f});
  }
  auto* light = root.add<PointLight>("fire_light", glm::vec3(1.0f, 0.6f, 0.25f), 2.0f, 7.0f);
  light->set_position(fire_at + glm::vec3(0, 0.8f, 0));
  ParticleSettings flames;
  flames.amount = 40;
  flames.lifetime = 0.9f;
  flames.preprocess = 1.0f;
  flames.shape = EmissionShape::kSphere;
  flames.sphere_radius = 0.25f;
  flames.direction = {0, 1, 0};
  flames.spread_degrees = 15.0f;
  flames.speed_min = 0.6f;
  flames.speed_max = 1.4f;
  // Gravity points up, so flames speed up as they rise: over a lifetime of 0.9 s it adds 1.8 m/s.
  flames.gravity = {0, 2.0f, 0};
  flames.size = 0.35f;
  flames.scale_end = 0.2f;
  flames.color = {1.0f, 0.5f, 0.1f, 1.0f};
  demo.fire = root.add<ParticleEmitter>("fire", flames, nullptr, 7);
  demo.fire->set_position(fire_at + glm::vec3(0, 0.25f, 0));
  ParticleSettings motes;
  motes.amount = 36;
  motes.lifetime = 1.6f;
  motes.preprocess = 1.2f;
  motes.explosiveness = 0.3f;
  motes.shape = EmissionShape::kRing;
  motes.ring_inner = 0.6f;
  motes.ring_outer = 1.5f;
  motes.ring_height = 0.1f;
  motes.spread_degrees = 10.0f;
  motes.speed_min = 1.2f;
  motes.speed_max = 2.4f;
  // Without gravity the motes keep their launch speed instead of falling back.
  motes.gravity = {0, 0, 0};
  motes.size = 0.16f;
  motes.scale_end = 0.2f;
  motes.color = {0.75f, 0.55f, 1.0f, 1.0f};
  demo.motes = root.add<ParticleEmitter>("motes", motes, nullptr, 11);
  // The motes rise around the figure at the origin, not at the fire.
  demo.motes->set_position({0.0f, demo_height(0, 0) + 0.1f, 0.0f});

  // 3D text: a floating title facing the camera, and a fixed sign.
  if (opt.font) {
    demo.title = root.add<Text3d>("title", opt.font, "Grüße aus Lindquell");
    demo.title->font_size = 48.0f;
    demo.title->outline_size = 10;
    demo.title->color = {1.0f, 0.86f, 0.45f, 1.0f};
    demo.title->set_position({0.0f, demo_height(0, 0) + 3.6f, 0.0f});
    auto* sign = root.add<Text3d>("sign", opt.font, "◆ Wolkenzinn ◆");
    sign->billboard = false;
    sign->font_size = 40.0f;
    sign->outline_size = 6;
    sign->color = {0.9f, 0.82f, 1.0f, 1.0f};
    // The block's front face is at -2.2 + 0.5 = -1.7. The sign stands 0.02 m in front of it, so
    // the block can't cover the letters.
    sign->set_position({-2.6f, demo_height(-2.6f, -2.2f) + 1.5f, -1.68f});
  }

  camera.fov_y_degrees = 55.0f;
  camera.far_plane = 200.0f;
  camera.set_position({1.5f, demo_height(0, 0) + 3.4f, 8.5f});
  // The camera is placed first because the view direction follows from where it stands.
  camera.look_at({0.0f, demo_height(0, 0) + 1.5f, 0.0f});
  return demo;
}

}  // namespace wz
