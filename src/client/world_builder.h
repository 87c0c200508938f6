#pragma once
// The open world as the client draws it, built once from the same layout tables the server uses:
// sky, sun and fog, the terrain of the meadows, the three outer regions and the wild land between
// them, every obstacle of the world layout, ground cover, the lake, portals and cave mouths, the
// camps, fence, lanterns, shrine, arena, moor and the dusk mushrooms. Every random placement comes
// from a generator with a fixed seed, so every client draws the same world.
//
// Repeated scenery is drawn instanced per model part and 32 m chunk; each chunk node is in the
// scene group SCATTER_GROUP with its base view distance under data()[VIEW_BASE_KEY] and
// data()[COVER_KEY] true for ground cover, so the graphics levels can scale and switch them
// (scale_scenery). After the build only the mood, the shrine plates and the windmill change.
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/vec2.h"
#include "engine/color.h"

namespace wz {

class Scene;
class Node;
class Font;
class Material;
class Mesh;
class MeshNode;
class PointLight;
using MaterialPtr = std::shared_ptr<Material>;

struct WorldBuildOptions {
  // Weak devices: fewer cover tries, dusk clusters and motes, no bloom, one short shadow map.
  bool mobile = false;
  // The floating words of the shrine; left out without a font.
  Font* font = nullptr;
  // Where assets/ is looked up for models; empty: the game's resource folder.
  std::string asset_root;
};

// What the build made, for measurements and tests.
struct WorldBuildStats {
  long terrain_triangles = 0;
  int terrain_tiles = 0;
  int scatter_chunks = 0;      // instanced chunk nodes in SCATTER_GROUP
  long scatter_instances = 0;  // instances over all chunks and parts
  long scatter_triangles = 0;  // triangles of every instance, all at once
  int house_pieces = 0;
  double build_seconds = 0.0;
};

// The fog and sun of a zone (and of the dungeon mood).
struct ZoneMood {
  float fog_density;
  glm::vec3 fog_color;
  glm::vec3 sun_color;
};

// One drawable part of a scenery model: a mesh with its material, placed relative to the
// model's root. Loaded models give one part per mesh surface; stand-ins one per material.
struct ScatterPart {
  std::shared_ptr<Mesh> mesh;
  MaterialPtr material;
  glm::mat4 local{1.0f};
};
using ScatterModel = std::vector<ScatterPart>;

class WorldBuilder {
 public:
  static constexpr double TERRAIN_HALF = 175.0;
  static constexpr double TERRAIN_STEP = 2.5;
  static constexpr double WILD_STEP = 5.0;
  static constexpr double CHUNK = 32.0;
  static constexpr double TREE_VIEW = 95.0;
  static constexpr double COVER_VIEW = 34.0;
  static constexpr double BUILDING_SCALE = 6.0;
  static constexpr const char* WORLD_MODELS = "assets/world/building_%s.gltf";
  static constexpr const char* KIT_MODELS = "assets/world/%s.gltf";
  static constexpr const char* NATURE_MODELS = "assets/nature/%s.gltf";
  static constexpr Color DUSK_GLOW[2] = {{0.62f, 0.42f, 1.0f}, {0.3f, 0.85f, 0.95f}};
  // Hidden this much beyond a chunk's view distance (no fading).
  static constexpr float VIEW_MARGIN = 10.0f;

  static constexpr const char* SCATTER_GROUP = "wz_scatter";
  static constexpr const char* VIEW_BASE_KEY = "view_base";
  static constexpr const char* COVER_KEY = "cover";

  WorldBuilder();
  ~WorldBuilder();
  WorldBuilder(const WorldBuilder&) = delete;
  WorldBuilder& operator=(const WorldBuilder&) = delete;

  // Builds everything under `root` (a node of `scene`) and sets the scene's environment and
  // sun. Called once; needs a current GL context.
  void build(Scene& scene, Node& root, const WorldBuildOptions& options = {});
  bool built() const { return scene_ != nullptr; }
  const WorldBuildStats& stats() const { return stats_; }

  // The point (p.x, h(p) - sink, p.z); a negative sink raises it.
  static glm::vec3 on_ground(Vec2 p, double sink = 0.0);
  // A plain surface, cached per colour, glow and roughness; with emission above 0 the surface
  // glows in its own colour at that strength.
  static MaterialPtr mat(const Color& color, float emission = 0.0f, float rough = 0.9f);
  // One mesh node with the material under `parent`.
  static MeshNode* mesh(Node& parent, std::shared_ptr<Mesh> mesh, MaterialPtr material,
                        const glm::vec3& pos, const glm::quat& rot = glm::quat(1, 0, 0, 0),
                        const glm::vec3& scale = glm::vec3(1.0f));
  // A warm point light that is left out beyond LIGHT_VIEW metres past its range: every light
  // in the frame costs every lit pixel, and far ones add nothing one could see.
  static PointLight* light(Node& parent, const glm::vec3& color, float energy, float range,
                           const glm::vec3& pos);
  static constexpr float LIGHT_VIEW = 45.0f;
  // Instanced drawing of one part: the transforms are grouped by the 32 m chunk of their origin,
  // one instanced node per chunk. With view_end above 0 each chunk hides beyond it and joins
  // SCATTER_GROUP (ground cover when view_end equals COVER_VIEW). Returns the chunks made.
  int multi(Node& root, const ScatterPart& part, const std::vector<glm::mat4>& xforms,
            bool shadows = false, float view_end = 0.0f);
  // Every part of a model, each instance scaled by `base_scale`.
  int scatter(Node& root, const ScatterModel& model, const std::vector<glm::mat4>& xforms,
              float base_scale, float view_end = float(TREE_VIEW), bool shadows = true,
              MaterialPtr material = nullptr);

  // ---- Mood and shrine (the game view calls these on zone changes and shrine events) ----
  static ZoneMood zone_mood(int zone);
  void set_zone_mood(int zone);
  void set_dungeon_mood(bool inside);
  // Plate glow: 6 for all when `done`, else 3 for the stones listed in `lit`, 0.4 for the rest.
  void light_shrine(const std::vector<int>& lit, bool done);
  const std::vector<MaterialPtr>& shrine_plates() const { return shrine_plates_; }

  // A scenery model by name: the file under <asset_root>/assets/nature/ or assets/world/ when
  // there is one, else its stand-in; kit pieces come from assets/village/ or theirs. Cached per
  // folder and name; empty when neither exists. Needs GL.
  static const ScatterModel& nature_model(std::string_view name,
                                          const std::string& asset_root = "");
  static const ScatterModel& kit_model(std::string_view name, const std::string& asset_root = "");

  // The graphics levels' hook: every chunk of SCATTER_GROUP gets its base view distance times
  // `view_factor`; ground cover chunks are shown or hidden as `show_cover` says.
  static void scale_scenery(Scene& scene, double view_factor, bool show_cover);

  // Forgets cached materials, models and generated textures (before the GL context goes away).
  static void clear_caches();

 private:
  // The build steps and their caches (world_builder_impl.h).
  struct Impl;

  Scene* scene_ = nullptr;
  WorldBuildOptions options_;
  WorldBuildStats stats_;
  std::vector<MaterialPtr> shrine_plates_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace wz
