// Build order, environment and mood, the material and model caches, instanced scenery, the
// terrain meshes, the layout's obstacles and ground cover.
#include "client/world_builder.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <map>
#include <tuple>

#include "client/house_kit.h"
#include "client/proc_textures.h"
#include "client/village_props.h"
#include "client/dungeon_props.h"
#include "client/world_builder_impl.h"
#include "client/world_builder_models.h"
#include "client/world_builder_plan.h"
#include "client/world_builder_terrain.h"
#include "core/paths.h"
#include "engine/gltf_model.h"
#include "engine/material.h"
#include "engine/mesh_instances.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/primitives.h"
#include "engine/scene.h"
#include "rules/game_data.h"
#include "rules/world_layout.h"

namespace wz {

namespace WL = WorldLayout;
namespace GD = GameData;

namespace {

using MatKey = std::tuple<uint32_t, float, float>;
// Built on first use and shared by the whole process. Callers of mat with the same key receive the
// same Material object, so changing a returned material changes it for everyone else holding it.
std::map<MatKey, MaterialPtr>& mat_cache() {
  static std::map<MatKey, MaterialPtr> c;
  return c;
}
// A std::map keeps its entries in place, so the references nature_model and kit_model hand out
// stay valid while further models are added. Only erasing entries, as clear_caches does, ends
// them.
std::map<std::string, ScatterModel>& model_cache() {
  static std::map<std::string, ScatterModel> c;
  return c;
}

bool file_exists(const std::string& full) {
  std::error_code ec;
  return std::filesystem::exists(full, ec);
}

std::string asset_file(const std::string& root, const std::string& relative) {
  return (root.empty() ? resource_dir() : root) + "/" + relative;
}

// The pattern must hold exactly one %s. The name is copied into a std::string because a
// string_view need not end in a zero byte, which %s relies on. Results are cut at 255 characters.
std::string format_path(const char* pattern, std::string_view name) {
  char buf[256];
  std::snprintf(buf, sizeof buf, pattern, std::string(name).c_str());
  return buf;
}

// Every mesh surface of a model file with its place relative to the model's root.
ScatterModel load_model_parts(const std::string& full) {
  ScatterModel parts;
  auto model = GltfModel::load_cached(full);
  if (!model) return parts;
  std::unique_ptr<ModelNode> inst = model->instantiate();
  if (!inst) return parts;
  // Multiplying by the root's inverse cancels whatever transform the instance itself carries,
  // leaving each part's place relative to the root. The instance is dropped on return; meshes and
  // materials live on through the shared pointers in the parts.
  const glm::mat4 inv = glm::inverse(inst->world_matrix());
  for (MeshNode* mn : inst->mesh_nodes()) {
    const glm::mat4 rel = inv * mn->world_matrix();
    for (const Surface& s : mn->surfaces)
      if (s.mesh) parts.push_back({s.mesh, s.material, rel});
  }
  return parts;
}

MaterialPtr vertex_color_material(bool two_sided) {
  static MaterialPtr one_sided, both;
  MaterialPtr& m = two_sided ? both : one_sided;
  if (!m) {
    m = std::make_shared<Material>();
    m->vertex_color_albedo = true;
    m->roughness = 0.9f;
    m->two_sided = two_sided;
  }
  return m;
}

}  // namespace

// ---- Shared helpers ----

const ScatterModel& WorldBuilder::nature_model(std::string_view name, const std::string& root) {
  auto& cache = model_cache();
  // The folder and the word "nature" are part of the key, so the same name under another asset
  // root, or as a kit piece, gets its own entry.
  const std::string key = root + "|nature|" + std::string(name);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  ScatterModel parts;
  // The nature folder wins. The world folder is tried only when the first file is missing or
  // yields no drawable part.
  for (const char* pattern : {NATURE_MODELS, KIT_MODELS}) {
    const std::string path = asset_file(root, format_path(pattern, name));
    if (file_exists(path)) parts = load_model_parts(path);
    if (!parts.empty()) break;
  }
  if (parts.empty()) {
    WorldModels::StandIn s = WorldModels::stand_in(name);
    if (!s.mesh.positions.empty()) {
      if (auto mesh = Mesh::create(s.mesh))
        parts.push_back({mesh, vertex_color_material(s.two_sided), glm::mat4(1.0f)});
    }
  }
  return cache[key] = std::move(parts);
}

const ScatterModel& WorldBuilder::kit_model(std::string_view name, const std::string& root) {
  auto& cache = model_cache();
  const std::string key = root + "|kit|" + std::string(name);
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  ScatterModel parts;
  const std::string path = asset_file(root, HouseKit::path(name));
  if (file_exists(path)) parts = load_model_parts(path);
  if (parts.empty()) {
    for (const KitPart& p : HouseKit::stand_in(name))
      if (auto mesh = Mesh::create(p.mesh))
        parts.push_back({mesh, VillageProps::surface(p.surface), glm::mat4(1.0f)});
  }
  return cache[key] = std::move(parts);
}

WorldBuilder::WorldBuilder() : impl_(std::make_unique<Impl>(*this)) {}
// Defined here because destroying the unique_ptr needs the complete Impl, which the header only
// declares.
WorldBuilder::~WorldBuilder() = default;

glm::vec3 WorldBuilder::on_ground(Vec2 p, double sink) {
  return {float(p.x), float(WL::height(p) - sink), float(p.z)};
}

MaterialPtr WorldBuilder::mat(const Color& color, float emission, float rough) {
  // Colours that pack to the same value share the material of whichever was asked for first.
  // Emission and roughness compare exactly, so 0.9f and 0.91f make two materials.
  MatKey key{color.packed(), emission, rough};
  auto& cache = mat_cache();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  return cache[key] = Material::make_color({color.r, color.g, color.b, color.a}, emission, rough);
}

MeshNode* WorldBuilder::mesh(Node& parent, std::shared_ptr<Mesh> mesh, MaterialPtr material,
                             const glm::vec3& pos, const glm::quat& rot, const glm::vec3& scale) {
  auto* node = parent.add<MeshNode>("mesh", std::move(mesh), std::move(material));
  node->set_position(pos);
  node->set_rotation(rot);
  node->set_scale(scale);
  return node;
}

PointLight* WorldBuilder::light(Node& parent, const glm::vec3& color, float energy, float range,
                                const glm::vec3& pos) {
  auto* l = parent.add<PointLight>("light", color, energy, range);
  l->set_position(pos);
  l->set_view_distance(range + LIGHT_VIEW);
  return l;
}

int WorldBuilder::multi(Node& root, const ScatterPart& part, const std::vector<glm::mat4>& xforms,
                        bool shadows, float view_end) {
  if (!part.mesh || xforms.empty()) return 0;
  std::map<WorldPlan::ChunkKey, std::vector<glm::mat4>> chunks;
  // Column 3 of a glm matrix is its translation. Grouping goes by the part's own origin, so two
  // parts of one instance can land in different chunks.
  for (const glm::mat4& m : xforms) chunks[WorldPlan::chunk_of(m[3].x, m[3].z)].push_back(m);
  int made = 0;
  for (auto& [key, list] : chunks) {
    // The centre of the chunk: key 1 gives 1.5 * 32 = 48, key -1 gives -16.
    const Vec2 c{(key.x + 0.5) * CHUNK, (key.z + 0.5) * CHUNK};
    const glm::vec3 origin = on_ground(c);
    const glm::mat4 to_local = glm::translate(glm::mat4(1.0f), -origin);
    // The instances become relative to the chunk's origin, and the node's position adds it back.
    // Changing one without the other would shift the whole chunk.
    for (glm::mat4& m : list) m = to_local * m;
    auto* node = root.add<MeshInstances>("chunk", part.mesh, part.material);
    node->set_position(origin);
    node->cast_shadows = shadows;
    stats_.scatter_instances += long(list.size());
    stats_.scatter_triangles += long(list.size()) * long(part.mesh->triangle_count());
    // Moving empties the list, so the statistics above have to read its size first.
    node->set_instances(std::move(list));
    // Without a view distance the chunk is still drawn and counted in the return value, but it
    // stays out of scatter_chunks and scale_scenery never reaches it.
    if (view_end > 0.0f) {
      node->set_view_distance(view_end, VIEW_MARGIN);
      node->add_to_group(SCATTER_GROUP);
      node->data()[VIEW_BASE_KEY] = view_end;
      // An exact comparison: it holds only for callers passing float(COVER_VIEW) itself. A
      // distance of 33.9 would make ordinary scenery that show_cover cannot switch.
      node->data()[COVER_KEY] = view_end == float(COVER_VIEW);
      ++stats_.scatter_chunks;
    }
    ++made;
  }
  return made;
}

int WorldBuilder::scatter(Node& root, const ScatterModel& model,
                          const std::vector<glm::mat4>& xforms, float base_scale, float view_end,
                          bool shadows, MaterialPtr material) {
  int made = 0;
  const glm::mat4 base = glm::scale(glm::mat4(1.0f), glm::vec3(base_scale));
  for (const ScatterPart& part : model) {
    std::vector<glm::mat4> list;
    list.reserve(xforms.size());
    // Read right to left: the part goes to its place in the model, the model is scaled, then the
    // instance is placed. The part's offset is thus scaled too: 1 m up with base_scale 2 ends 2 m
    // up.
    for (const glm::mat4& m : xforms) list.push_back(m * base * part.local);
    // Work on a copy, since the model usually belongs to the shared cache and a material override
    // must not leak into it.
    ScatterPart drawn = part;
    if (material) drawn.material = material;
    made += multi(root, drawn, list, shadows, view_end);
  }
  return made;
}

// ---- Build ----

void WorldBuilder::build(Scene& scene, Node& root, const WorldBuildOptions& options) {
  // A second call does nothing, even with another scene or other options.
  if (scene_) return;
  const auto t0 = std::chrono::steady_clock::now();
  // Scene and options are stored before any step runs, because environment() and later steps read
  // them through the builder. The three group nodes below must likewise exist before the steps
  // that fill them.
  scene_ = &scene;
  options_ = options;
  Impl& im = *impl_;
  im.terrain = root.add<Node>("terrain");
  im.scenery = root.add<Node>("scenery");
  im.props = root.add<Node>("props");

  im.environment();
  im.add_terrain(*im.terrain, WorldTerrain::home());
  im.obstacles();
  im.ground_cover();
  im.wild_land();
  DungeonProps::portal(*im.props, on_ground(GD::DUNGEON_PORTAL + Vec2{0, 2}), {0.65f, 0.35f, 1.0f});
  im.cave_mouth("cave", GD::CAVE_PORTAL);
  im.cave_mouth("ember", GD::EMBER_PORTAL);
  im.cave_mouth("reif", GD::REIF_PORTAL);
  im.home_door();
  im.shrine();
  im.village_details();
  im.arena();
  im.notice_boards();
  im.moor();
  im.highland();

  stats_.build_seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void WorldBuilder::Impl::environment() {
  Environment& env = wb.scene_->environment;
  // Starts from defaults, so nothing a previous user of the scene set survives; the sun is reset
  // the same way below.
  env = Environment();
  env.sky = true;
  env.sky_material = Material::make_shader("sky");
  env.sky_material->set_param(
      "clouds",
      ProcTextures::cached(
          "sky_clouds", [] { return ProcTextures::cloud_noise(512, 0.006, 11, 4); }, false));
  env.ambient_color = {0.62f, 0.68f, 0.8f};
  // The ambient energy, fog density, fog colour and sun energy set here are repeated in the
  // outdoor branch of set_dungeon_mood. Change them in both places, or leaving a dungeon will
  // alter the look.
  env.ambient_energy = 0.55f;
  env.filmic = true;
  env.exposure = 0.95f;
  env.fog = true;
  env.fog_color = {0.78f, 0.76f, 0.66f};
  env.fog_density = 0.005f;
  // Below the horizon the sky shows where the terrain ends at the far plane: fog, not a dark
  // band of "ground".
  env.sky_material->set_param("ground", env.fog_color);
  env.bloom = !wb.options_.mobile;
  env.bloom_intensity = 0.4f;
  env.bloom_threshold = 1.2f;
  env.saturation = 1.05f;
  env.contrast = 1.05f;

  Sun& sun = wb.scene_->sun;
  sun = Sun();
  sun.enabled = true;
  sun.color = {1.0f, 0.88f, 0.68f};
  sun.energy = 0.95f;
  sun.set_angles(-52.0f, 35.0f);
  sun.shadows = true;
  sun.shadow_distance = wb.options_.mobile ? 35.0f : 60.0f;
  sun.shadow_cascades = wb.options_.mobile ? 1 : 2;
}

ZoneMood WorldBuilder::zone_mood(int zone) {
  switch (zone) {
    case 1:
      return {0.0065f, {0.62f, 0.64f, 0.7f}, {0.92f, 0.95f, 1.0f}};
    case 2:
      return {0.006f, {0.6f, 0.66f, 0.76f}, {0.85f, 0.92f, 1.05f}};
    case 3:
      return {0.007f, {0.3f, 0.26f, 0.42f}, {0.78f, 0.7f, 0.95f}};
    // Zone 0 and every number outside 1 to 3 get this mood, whose fog equals the one environment()
    // sets.
    default:
      return {0.005f, {0.78f, 0.76f, 0.66f}, {1.0f, 0.95f, 0.85f}};
  }
}

// Does nothing before the build. It touches only fog, sun colour and the sky's ground colour; sun
// energy, ambient light and whether sun and sky show belong to set_dungeon_mood.
void WorldBuilder::set_zone_mood(int zone) {
  if (!scene_) return;
  const ZoneMood m = zone_mood(zone);
  scene_->environment.fog_density = m.fog_density;
  scene_->environment.fog_color = m.fog_color;
  scene_->sun.color = m.sun_color;
  if (scene_->environment.sky_material)
    scene_->environment.sky_material->set_param("ground", m.fog_color);
}

// Leaving restores the default fog, not that of the current zone, and leaves the sun's colour
// alone. To show another zone's fog, call set_zone_mood after this, not before.
void WorldBuilder::set_dungeon_mood(bool inside) {
  if (!scene_) return;
  Environment& env = scene_->environment;
  // No sun under the vaults: the halls are lit by their fires and lamps alone, which also
  // spares the sun's shadow pass.
  scene_->sun.enabled = !inside;
  // Nor any sky over the vaults: the fog's colour stands behind whatever the walls leave open.
  env.sky = !inside;
  if (inside) {
    env.fog_density = 0.035f;
    env.fog_color = {0.12f, 0.1f, 0.16f};
    env.ambient_energy = 0.3f;
    scene_->sun.energy = 0.25f;
  } else {
    env.fog_density = 0.005f;
    env.fog_color = {0.78f, 0.76f, 0.66f};
    env.ambient_energy = 0.55f;
    scene_->sun.energy = 0.95f;
  }
  env.background = {env.fog_color, 1.0f};
  if (env.sky_material) env.sky_material->set_param("ground", env.fog_color);
}

void WorldBuilder::light_shrine(const std::vector<int>& lit, bool done) {
  for (size_t i = 0; i < shrine_plates_.size(); ++i) {
    // Plates are matched by index: with lit = {0, 2}, plates 0 and 2 glow at 3 and the others at
    // 0.4. Duplicates and numbers without a plate have no effect.
    const bool on = std::find(lit.begin(), lit.end(), int(i)) != lit.end();
    shrine_plates_[i]->emission_energy = done ? 6.0f : (on ? 3.0f : 0.4f);
  }
}

void WorldBuilder::scale_scenery(Scene& scene, double view_factor, bool show_cover) {
  for (Node* n : scene.group(SCATTER_GROUP)) {
    const json& d = n->data();
    // The base comes from the stored value, not from the current distance, so repeated calls do
    // not add up: 95 at factor 0.5 gives 47.5, and a later factor 1 gives 95 again. A node without
    // the key keeps its distance.
    const double base = d.contains(VIEW_BASE_KEY) ? d[VIEW_BASE_KEY].get<double>() : 0.0;
    if (base > 0.0) n->set_view_distance(float(base * view_factor), n->view_margin());
    if (d.value(COVER_KEY, false)) n->set_visible(show_cover);
  }
}

// References from nature_model and kit_model dangle after this, so fetch them again. Materials and
// meshes still held by nodes survive through their shared pointers.
void WorldBuilder::clear_caches() {
  mat_cache().clear();
  model_cache().clear();
  VillageProps::clear_cache();
  ProcTextures::clear_cache();
}

// ---- Terrain ----

namespace {

// Called once per terrain piece, so all tiles of a piece share one material. The grass tint is set
// whether or not the textures were found.
MaterialPtr terrain_material(const WorldTerrain::Layers& layers) {
  auto m = Material::make_shader("terrain");
  auto tex = [](std::string_view name) {
    return ProcTextures::texture("assets/terrain/" + std::string(name) + ".jpg");
  };
  // All four layers textured or none (the shader's program with textures reads all four).
  const std::pair<const char*, TexturePtr> textures[] = {{"tex_grass", tex(layers.grass)},
                                                         {"tex_forest", tex(layers.forest)},
                                                         {"tex_path", tex(layers.path)},
                                                         {"tex_mud", tex(layers.mud)}};
  if (std::all_of(std::begin(textures), std::end(textures),
                  [](const auto& t) { return bool(t.second); }))
    for (const auto& [param, t] : textures) m->set_param(param, t);
  m->set_param("grass_tint", layers.grass_tint);
  return m;
}

}  // namespace

void WorldBuilder::Impl::add_terrain(Node& parent, const WorldTerrain::Piece& piece) {
  auto* group = parent.add<Node>(piece.name);
  const MaterialPtr m = terrain_material(piece.layers);
  for (const WorldTerrain::Tile& t : piece.tiles) {
    auto mesh = Mesh::create(t.mesh);
    // A tile whose mesh cannot be created is left out and not counted; the triangle total below is
    // taken from the piece as a whole.
    if (!mesh) continue;
    auto* node = group->add<MeshNode>(piece.name + "_tile", mesh, m);
    node->cast_shadows = false;
    ++wb.stats_.terrain_tiles;
  }
  wb.stats_.terrain_triangles += piece.triangles();
}

// ---- Obstacles, trees, cover ----

void WorldBuilder::Impl::obstacles() {
  // Houses and markets only add their piece transforms here. Collecting them over the whole layout
  // lets draw_pieces instance each kind of piece once for all buildings, so it has to run after
  // the loop.
  PieceMap pieces;
  for (const WL::Prop& o : WL::props()) {
    if (o.kind == WL::PropKind::building) {
      // Buildings stand 0.15 below the ground height at their centre: ground at 2.0 puts the base
      // at 1.85.
      const glm::vec3 p = on_ground(o.pos, 0.15);
      // A house plan takes precedence, then the two names with their own construction; any other
      // building is loaded as a single model.
      if (HouseKit::has_plan(o.model)) {
        HouseKit::add_house(props, pieces, o.model, p, o.rot);
      } else if (o.model == "market_red") {
        HouseKit::add_market(pieces, p, o.rot);
      } else if (o.model == "well_blue") {
        VillageProps::well(*props, p);
      } else {
        add_building_model(*props, o, p);
      }
    } else if (o.kind == WL::PropKind::lake) {
      add_lake(*props);
    }
  }
  // The loop passes over props that are neither building nor lake; the trees are taken from the
  // same table here and grouped by model.
  draw_trees(WorldPlan::tree_models(WorldPlan::layout_trees(WL::props())));
  draw_pieces(pieces);
}

void WorldBuilder::Impl::draw_pieces(const PieceMap& pieces) {
  for (const auto& [name, xforms] : pieces) {
    wb.scatter(*scenery, kit_piece(name), xforms, 1.0f, float(TREE_VIEW), true);
    // Counts each placed piece once, while scatter_instances counts it once per part of its model.
    wb.stats_.house_pieces += int(xforms.size());
  }
}

void WorldBuilder::Impl::draw_trees(const WorldPlan::PlaceMap& trees) {
  for (const auto& [model, places] : trees) {
    const WorldPlan::TreeSet* set = WorldPlan::set_of_model(model);
    // A model that belongs to no tree set has no scale or view distance and is skipped.
    if (!set) continue;
    std::vector<glm::mat4> xf;
    xf.reserve(places.size());
    for (const WorldPlan::Place& p : places) xf.push_back(p.matrix());
    const bool rock = set->key == "rock";
    // Scale and view distance come from the set, so all models of a set share them. Rocks are the
    // one set drawn without shadows.
    wb.scatter(*scenery, nature_model(model), xf, set->base_scale, WorldPlan::tree_view(set->key),
               !rock);
  }
}

void WorldBuilder::Impl::ground_cover() {
  const WorldPlan::PlaceMap cover = WorldPlan::ground_cover(wb.options_.mobile);
  for (const auto& [model, places] : cover) {
    std::vector<glm::mat4> xf;
    xf.reserve(places.size());
    for (const WorldPlan::Place& p : places) xf.push_back(p.matrix());
    // Bushes have their own scale, distance and leaf material, which replaces that of every part.
    // Since multi recognises cover by its distance, BUSH_VIEW also decides whether show_cover
    // switches them.
    if (model == WorldPlan::BUSH_MODEL) {
      wb.scatter(*scenery, nature_model(model), xf, WorldPlan::BUSH_SCALE, WorldPlan::BUSH_VIEW,
                 false, leaf_material());
    } else {
      wb.scatter(*scenery, nature_model(model), xf, WorldPlan::COVER_SCALE, float(COVER_VIEW),
                 false);
    }
  }
}

void WorldBuilder::Impl::wild_land() {
  add_terrain(*terrain, WorldTerrain::wild());
  // A separate pass from the one in obstacles(), so a chunk holding the same model from both gets
  // two instanced nodes.
  draw_trees(WorldPlan::tree_models(WorldPlan::wild_trees()));
}

MaterialPtr WorldBuilder::Impl::leaf_material() {
  if (!leaves) {
    leaves = std::make_shared<Material>();
    leaves->albedo = {0.75f, 0.9f, 0.6f, 1.0f};
    leaves->albedo_texture = ProcTextures::texture("assets/nature/Leaves_NormalTree_C.png");
    // The texture's alpha cuts out the leaf shapes at one half, and both sides are drawn because
    // leaf cards are also seen from behind.
    leaves->alpha_cutout = 0.5f;
    leaves->two_sided = true;
    leaves->roughness = 0.9f;
  }
  return leaves;
}

void WorldBuilder::Impl::add_lake(Node& parent) {
  auto water = Material::make_shader("water");
  water->set_param(
      "normal_a",
      ProcTextures::cached(
          "water_a", [] { return ProcTextures::normal_noise(256, 0.03, 3, 4, 6.0f); }, false));
  water->set_param(
      "normal_b",
      ProcTextures::cached(
          "water_b", [] { return ProcTextures::normal_noise(256, 0.05, 8, 4, 6.0f); }, false));
  // The water lies at a fixed height instead of following on_ground. The shader gets the same
  // centre as the node, so moving the lake means changing both.
  const glm::vec3 center(float(WL::LAKE_CENTER.x), -0.45f, float(WL::LAKE_CENTER.z));
  water->set_param("center", center);
  // The shader's radius and the disc's must agree; both reach 3 m past LAKE_RADIUS.
  water->set_param("radius", float(WL::LAKE_RADIUS + 3.0));
  auto mesh = Mesh::create(primitives::disc(float(WL::LAKE_RADIUS + 3.0), 48));
  MeshNode* lake = WorldBuilder::mesh(parent, mesh, water, center);
  lake->set_name("lake");
  lake->cast_shadows = false;
}

// These buildings are plain nodes, not instanced chunks, so they get no view distance here and
// scale_scenery leaves them alone.
void WorldBuilder::Impl::add_building_model(Node& parent, const WL::Prop& o, const glm::vec3& p) {
  const std::string_view m = o.model;
  // Chosen by the start of the name: "well_red" gets 3.5, "market_blue" 4.5, and anything else
  // BUILDING_SCALE, 6.
  const float scale = m.starts_with("well")     ? 3.5f
                      : m.starts_with("market") ? 4.5f
                                                : float(WorldBuilder::BUILDING_SCALE);
  const std::string path = asset_file(wb.options_.asset_root, format_path(WORLD_MODELS, m));
  auto* node = parent.add<Node>(std::string(m));
  node->set_position(p);
  node->rotate_y(float(o.rot));
  node->set_scale(scale);
  ScatterModel parts = file_exists(path) ? load_model_parts(path) : ScatterModel{};
  if (parts.empty()) {
    if (auto mesh = Mesh::create(WorldModels::building_stand_in()))
      parts.push_back({mesh, vertex_color_material(false), glm::mat4(1.0f)});
  }
  for (const ScatterPart& part : parts) {
    auto* mn = node->add<MeshNode>(std::string(m) + "_part", part.mesh, part.material);
    // The part keeps its place relative to the model's root; position, turn and scale come from
    // the parent node.
    mn->set_local_matrix(part.local);
  }
}

}  // namespace wz
