// The model table of the figures and the loading of a model: which meshes stay visible, the
// hand weapon, tints and desaturation, low-detail copies, looping clips; and the mounts.
#include <algorithm>
#include <cstdio>
#include <map>
#include <filesystem>

#include "client/avatar.h"
#include "core/log.h"
#include "core/paths.h"
#include "engine/gltf_model.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"

namespace wz {

namespace {

using E = Avatar::ModelEntry;

// Names left out of `shows` stay empty strings, which `load_model` skips; a list with no names at
// all leaves the model's own pieces as they are.
E plain_entry(std::string_view type, std::string_view model,
              std::array<std::string_view, 4> shows) {
  E e;
  e.type = type;
  e.model = model;
  e.shows = shows;
  return e;
}
// Takes the entry by value so that calls can be nested; the `tinted` flag, not the colour, decides
// whether `load_model` calls `apply_tint`.
E tinted(E e, float r, float g, float b) {
  e.tint = {r, g, b};
  e.tinted = true;
  return e;
}
E with_weapon(E e, std::string_view weapon) {
  e.hand_weapon = weapon;
  return e;
}
// The entry is marked tinted only if a colour channel or the saturation differs from its default,
// so "wolf" keeps the model's own materials. Saturation below 1 must set the mark even with a
// white tint, because `apply_tint` is what carries it out.
E animal(std::string_view type, float scale, float r = 1, float g = 1, float b = 1,
         float sat = 1.0f) {
  E e;
  e.type = type;
  e.model = "animals/animal_fox.glb";
  e.animal = true;
  e.scale = scale;
  e.saturation = sat;
  if (r != 1 || g != 1 || b != 1 || sat < 1.0f) e = tinted(e, r, g, b);
  return e;
}

constexpr std::string_view KNIGHT = "chars/Knight.glb";
constexpr std::string_view MAGE = "chars/Mage.glb";
constexpr std::string_view ROGUE = "chars/Rogue_Hooded.glb";
constexpr std::string_view BARBARIAN = "chars/Barbarian.glb";
constexpr std::string_view MINION = "chars/Skeleton_Minion.glb";
constexpr std::string_view SKELETON = "chars/Skeleton_Warrior.glb";
constexpr std::string_view BLADE = "chars/Skeleton_Blade.gltf";
constexpr std::string_view AXE = "chars/Skeleton_Axe.gltf";

std::vector<E> build_models() {
  std::vector<E> t;
  t.push_back(
      plain_entry("warrior", KNIGHT, {"1H_Sword", "Badge_Shield", "Knight_Helmet", "Knight_Cape"}));
  t.push_back(plain_entry("mage", MAGE, {"2H_Staff", "Mage_Hat", "Mage_Cape"}));
  t.push_back(plain_entry("ranger", ROGUE, {"2H_Crossbow", "Rogue_Cape"}));
  t.push_back(plain_entry("captain", BARBARIAN, {"2H_Axe", "Barbarian_Hat", "Barbarian_Cape"}));
  t.push_back(
      tinted(plain_entry("quartermaster", BARBARIAN, {"Barbarian_Hat"}), 0.8f, 0.85f, 0.95f));
  t.push_back(
      tinted(plain_entry("scout", ROGUE, {"2H_Crossbow", "Rogue_Cape"}), 0.75f, 0.85f, 0.95f));
  t.push_back(
      tinted(plain_entry("trainer", KNIGHT, {"1H_Sword", "Knight_Cape"}), 1.0f, 0.9f, 0.7f));
  t.push_back(tinted(plain_entry("seer", MAGE, {"2H_Staff", "Mage_Cape"}), 0.88f, 0.82f, 1.0f));
  t.push_back(tinted(plain_entry("warden", KNIGHT, {"1H_Sword", "Knight_Helmet", "Knight_Cape"}),
                     0.8f, 0.88f, 1.0f));
  // A listed name that equals no mesh name hides every rigid piece. An empty list would do the
  // opposite and leave them all as the model has them.
  t.push_back(tinted(plain_entry("stable", BARBARIAN, {"(none)"}), 0.95f, 0.85f, 0.72f));
  t.push_back(tinted(plain_entry("tailor", MAGE, {"Mage_Cape"}), 1.0f, 0.82f, 0.92f));
  t.push_back(tinted(plain_entry("trader", ROGUE, {"Rogue_Cape"}), 1.0f, 0.9f, 0.75f));
  t.push_back(tinted(plain_entry("smith", BARBARIAN, {"1H_Axe"}), 1.0f, 0.85f, 0.75f));
  // With no listed names the rigid pieces stay untouched, and the weapon comes from its own file,
  // hung on the right hand.
  t.push_back(with_weapon(plain_entry("kobold", MINION, {}), BLADE));
  t.push_back(
      tinted(with_weapon(plain_entry("crypt_guard", MINION, {}), AXE), 0.75f, 0.65f, 0.95f));
  t.push_back(tinted(with_weapon(plain_entry("crypt_lord", SKELETON, {}), AXE), 0.8f, 0.6f, 1.0f));
  t.push_back(tinted(with_weapon(plain_entry("troll", SKELETON, {}), AXE), 0.75f, 0.95f, 0.7f));
  // Filled in by hand because `animal` ties its entries to the fox model.
  E boar;
  boar.type = "boar";
  boar.model = "animals/boar.glb";
  boar.animal = true;
  boar.scale = 1.3f;
  t.push_back(boar);
  t.push_back(animal("wolf", 2.2f));
  t.push_back(animal("ashwolf", 2.2f, 0.62f, 0.6f, 0.6f, 0.1f));
  t.push_back(animal("frostwolf", 2.3f, 0.85f, 0.92f, 1.0f, 0.15f));
  t.push_back(tinted(with_weapon(plain_entry("icewight", MINION, {}), BLADE), 0.7f, 0.85f, 1.0f));
  t.push_back(tinted(with_weapon(plain_entry("frost_lord", SKELETON, {}), AXE), 0.6f, 0.82f, 1.0f));
  t.push_back(
      tinted(with_weapon(plain_entry("rime_keeper", SKELETON, {}), BLADE), 0.75f, 0.9f, 1.0f));
  t.push_back(animal("shadowlynx", 2.4f, 0.6f, 0.5f, 0.85f, 0.25f));
  t.push_back(
      tinted(plain_entry("duskstalker", ROGUE, {"2H_Crossbow", "Rogue_Cape"}), 0.55f, 0.48f, 0.8f));
  t.push_back(tinted(plain_entry("thornwarden", BARBARIAN, {"2H_Axe", "Barbarian_Hat"}), 0.55f,
                     0.75f, 0.5f));
  t.push_back(tinted(plain_entry("night_weaver", MAGE, {"2H_Staff", "Mage_Hat", "Mage_Cape"}), 0.7f,
                     0.5f, 1.0f));
  t.push_back(tinted(plain_entry("ember_mother", MAGE, {"2H_Staff"}), 1.0f, 0.55f, 0.35f));
  t.push_back(
      tinted(with_weapon(plain_entry("veil_wraith", MINION, {}), BLADE), 0.82f, 0.75f, 1.0f));
  t.push_back(
      tinted(plain_entry("veil_queen", KNIGHT, {"1H_Sword", "Knight_Helmet", "Knight_Cape"}), 0.72f,
             0.6f, 0.98f));
  t.push_back(
      tinted(with_weapon(plain_entry("ashwalker", SKELETON, {}), BLADE), 1.0f, 0.72f, 0.55f));
  return t;
}

// The height multiplies a model-space value by the vertical scale and takes off 0.36: 1.11 * 1.7 -
// 0.36 = 1.527 for the horse, 1.52 * 1.8 - 0.36 = 2.376 for the dragon. A change of the y scale
// must be repeated there. The first row also serves for unknown kinds in `add_mount_figure`.
constexpr Avatar::MountEntry MOUNTS[] = {
    {"horse",
     "animals/horse.glb",
     {1.4f, 1.7f, 1.7f},
     1.11f * 1.7f - 0.36f,
     0.65f,
     32.0f,
     0.0f,
     7.0f},
    {"dragon",
     "animals/dragon.glb",
     {1.8f, 1.8f, 1.8f},
     1.52f * 1.8f - 0.36f,
     1.25f,
     50.0f,
     6.0f,
     9.0f},
};

std::string& asset_dir_override() {
  static std::string dir;
  return dir;
}

// Tinted copies shared by all figures of equal model, source material, tint and saturation.
// Changing a cached material in place would repaint every figure that uses it.
std::map<std::string, MaterialPtr>& tint_cache() {
  static std::map<std::string, MaterialPtr> cache;
  return cache;
}

// The size test comes first because the subtraction is unsigned: "Cape" against "_Cape" would wrap
// around instead of giving -1.
bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

// Built on first call and constant afterwards, so pointers to its entries stay valid; `load_model`
// keeps one in `entry_`.
const std::vector<Avatar::ModelEntry>& Avatar::models() {
  static const std::vector<ModelEntry> table = build_models();
  return table;
}

// Exact match, and the first entry wins if a type is listed twice; null for an unknown type.
const Avatar::ModelEntry* Avatar::find_model(std::string_view type) {
  for (const ModelEntry& e : models())
    if (e.type == type) return &e;
  return nullptr;
}

const Avatar::MountEntry* Avatar::find_mount(std::string_view kind) {
  for (const MountEntry& m : MOUNTS)
    if (m.kind == kind) return &m;
  return nullptr;
}

// Affects later lookups only, not models already loaded. An empty string brings back the default
// folder.
void Avatar::set_asset_dir(const std::string& dir) {
  asset_dir_override() = dir;
}

std::string Avatar::asset_path(std::string_view relative) {
  const std::string& dir = asset_dir_override();
  std::string base = dir.empty() ? resource_path("assets") : dir;
  return base + "/" + std::string(relative);
}

// Returns the first existing file, or an empty string. Both containers are tried in one folder
// before the next: "chars/Knight.glb" looks for Knight.glb, then Knight.gltf among the installed
// assets, and only then in the generated folder.
std::string Avatar::find_asset(std::string_view relative) {
  namespace fs = std::filesystem;
  // Passing an error code makes the file checks report false on failure rather than throw.
  std::error_code ec;
  // The installed assets first, then the models this build wrote (tests that set a folder look
  // there alone).
  std::vector<std::string> candidates{asset_path(relative)};
#ifdef WZ_GENERATED_ASSETS
  if (asset_dir_override().empty()) {
    std::string generated(WZ_GENERATED_ASSETS);
    generated += '/';
    generated.append(relative);
    candidates.push_back(std::move(generated));
  }
#endif
  for (const std::string& path : candidates) {
    if (fs::is_regular_file(path, ec)) return path;
    // Either container of the same model will do.
    fs::path other(path);
    if (other.extension() == ".glb") {
      other.replace_extension(".gltf");
    } else if (other.extension() == ".gltf") {
      other.replace_extension(".glb");
    } else {
      continue;
    }
    if (fs::is_regular_file(other, ec)) return other.string();
  }
  return {};
}

// The tint cache goes before the model cache: its keys contain addresses of materials the cached
// models keep alive, and those addresses could be reused once the models are gone.
void Avatar::release_shared() {
  tint_cache().clear();
  release_gear_shared();
  figures::release();
  GltfModel::clear_cache();
}

// Every failure returns before a member is changed, so a false result leaves the avatar as it was.
// The entry must outlive the avatar's use of it, since only its address is kept.
bool Avatar::load_model(const ModelEntry& entry) {
  const std::string path = find_asset(entry.model);
  if (path.empty()) return false;
  auto model = GltfModel::load_cached(path);
  if (!model) return false;
  std::unique_ptr<ModelNode> inst = model->instantiate();
  if (!inst) return false;
  inst->set_scale(entry.scale);
  // Done before the mesh lists below are walked, so low-detail copies of rigid pieces are already
  // folded into their originals and get no records of their own.
  use_low_detail(*inst);
  model_ = static_cast<ModelNode*>(body_->add_child(std::move(inst)));
  entry_ = &entry;

  std::vector<std::string_view> listed;
  for (std::string_view s : entry.shows)
    if (!s.empty()) listed.push_back(s);
  if (!listed.empty()) {
    for (MeshNode* m : model_->mesh_nodes()) {
      // Skinned meshes move with the skeleton and are never switched by the list. Rigid ones are
      // recorded even when hidden, so they can be found by name later.
      if (m->skinned()) continue;
      attached_[m->name()] = m;
      bool keep = std::find(listed.begin(), listed.end(), m->name()) != listed.end();
      m->set_visible(keep);
    }
    // The order of names in the table matters: the first one the model really has becomes the
    // weapon, "1H_Sword" for the warrior.
    for (std::string_view name : listed) {
      auto it = attached_.find(std::string(name));
      if (it != attached_.end()) {
        weapon_mesh_ = default_weapon_ = it->second;
        break;
      }
    }
  }
  if (!entry.hand_weapon.empty()) {
    // A missing or unreadable weapon file is no failure; the figure simply goes without it.
    const std::string weapon_path = find_asset(entry.hand_weapon);
    auto weapon = weapon_path.empty() ? nullptr : GltfModel::load_cached(weapon_path);
    if (weapon) {
      std::unique_ptr<ModelNode> w = weapon->instantiate();
      if (w) {
        use_low_detail(*w);
        auto holder = std::make_unique<Node>("hand_weapon");
        holder->add_child(std::move(w));
        model_->attach("handslot.r", std::move(holder));
      }
    }
  }
  // Must precede the recording of `own_materials_` below, so that the remembered materials are the
  // tinted ones.
  if (entry.tinted) apply_tint(entry);
  for (MeshNode* m : model_->mesh_nodes()) {
    // The first rigid cape with a non-empty box is taken; later ones are passed over.
    if (cape_swing_.node || !ends_with(m->name(), "_Cape") || m->skinned()) continue;
    // The cape turns about its top edge, in the middle of its depth.
    const Aabb box = m->local_bounds();
    if (box.empty()) continue;
    cape_swing_.node = m;
    cape_swing_.rest = m->local_matrix();
    // In the mesh's own space: a box from (-0.4, 0, -0.3) to (0.4, 1.2, -0.1) gives the pivot (0,
    // 1.2, -0.2).
    cape_swing_.pivot = {box.center().x, box.max.y, box.center().z};
  }
  for (MeshNode* m : model_->mesh_nodes()) {
    own_materials_[m] = {};
    // Empty materials are recorded too, so that index k here always belongs to surface k.
    for (const Surface& s : m->surfaces) own_materials_[m].push_back(s.material);
    // Only the body throws a shadow: heads, hats, weapons and capes would double the vertex work
    // of a crowd on a software renderer for shadows nobody tells apart.
    if (!ends_with(full_detail_name(m->name()), "_Body")) m->cast_shadows = false;
  }

  anim_ = AvatarAnimator(entry.animal ? ANIMAL_ANIMS : HUMANOID_ANIMS);
  AnimationPlayer& player = model_->animation();
  for (std::string_view clip : {anim_.names().idle, anim_.names().run, anim_.names().walk})
    player.set_loop(std::string(clip), true);
  // Asks for the opening clip at once, so the figure need not wait for its first update to take a
  // pose.
  if (auto req = anim_.frame(0.0, 0.0f, false, false)) play(*req);
  return true;
}

// Swaps each surface's material for a tinted clone. The source belongs to the cached model and is
// shared with other figures, so it must not be edited itself.
void Avatar::apply_tint(const ModelEntry& entry) {
  const glm::vec3 tint(entry.tint[0], entry.tint[1], entry.tint[2]);
  auto& cache = tint_cache();
  for (MeshNode* m : model_->mesh_nodes()) {
    for (Surface& s : m->surfaces) {
      if (!s.material) continue;
      char key[256];
      // Wolves of one model differ only in the tail of the key: "ashwolf" ends in
      // 0.620,0.600,0.600|0.100. Tints that agree to three decimals share one copy.
      std::snprintf(key, sizeof key, "%s|%p|%.3f,%.3f,%.3f|%.3f", std::string(entry.model).c_str(),
                    static_cast<const void*>(s.material.get()), tint.x, tint.y, tint.z,
                    entry.saturation);
      auto it = cache.find(key);
      if (it != cache.end()) {
        s.material = it->second;
        continue;
      }
      MaterialPtr copy = s.material->clone();
      // Multiplies colour and keeps alpha: an albedo of 0.5 under a tint of 0.62 becomes 0.31.
      copy->albedo = glm::vec4(glm::vec3(copy->albedo) * tint, copy->albedo.a);
      // Only textured materials switch to the desaturating shader; others get the multiplied
      // colour alone. The "tint" parameter is that product, so the albedo has to be computed
      // first.
      if (entry.saturation < 0.99f && copy->albedo_texture) {
        copy->shader = "tint";
        copy->set_param("tex", copy->albedo_texture);
        copy->set_param("tint", copy->albedo);
        copy->set_param("sat", entry.saturation);
      }
      // The source material stays alive in the key's owner (the cached model), so its address
      // cannot be reused for another material while the cache holds the copy.
      cache[key] = copy;
      s.material = copy;
    }
  }
}

// The result is a view into the argument, so the name must outlive it. `load_model` uses it so
// that the low-detail body counts as a body and keeps its shadow.
std::string_view Avatar::full_detail_name(std::string_view mesh_name) {
  return ends_with(mesh_name, LOD_SUFFIX)
             ? mesh_name.substr(0, mesh_name.size() - LOD_SUFFIX.size())
             : mesh_name;
}

void Avatar::use_low_detail(ModelNode& model) {
  const std::vector<MeshNode*> meshes = model.mesh_nodes();
  for (MeshNode* m : meshes) {
    if (!ends_with(m->name(), LOD_SUFFIX)) continue;
    // By mesh: a part file's root node may carry its mesh's name.
    auto it = std::find_if(meshes.begin(), meshes.end(), [&](const MeshNode* n) {
      return n->name() == full_detail_name(m->name());
    });
    MeshNode* full = it == meshes.end() ? nullptr : *it;
    if (!full) {
      // Without a full mesh to take over from, the copy would show at every distance.
      m->set_visible(false);
      continue;
    }
    if (!full->skinned() && !m->skinned()) {
      // A rigid piece (weapon, shield, hat, cape) carries its copy in its own node: whatever
      // shows, hides, moves or repaints the piece does the same to its copy.
      for (size_t k = 0; k < full->surfaces.size() && k < m->surfaces.size(); ++k)
        full->surfaces[k].far_mesh = m->surfaces[k].mesh;
      // Surfaces are paired by index; if one mesh has more than the other, the extra ones get no
      // far mesh. The meshes are handed over before the copy's node is removed.
      full->far_start = LOD_DISTANCE;
      model.remove_node(m);
      continue;
    }
    // A pair with a skinned mesh stays as two nodes. The same distance ends one and starts the
    // other, so changing only one would leave a gap or show both.
    full->set_view_distance(LOD_DISTANCE);
    m->view_start = LOD_DISTANCE;
  }
}

// Returns a holder node owned by `parent`. `model_out` is set to null when primitives are used,
// while `rig_out` is written only in that case, so the caller should test the former before
// reading the latter.
Node* Avatar::add_mount_figure(Node& parent, std::string_view kind, ModelNode** model_out,
                               FigureRig* rig_out) {
  const MountEntry* entry = find_mount(kind);
  if (!entry) entry = &MOUNTS[0];
  auto* holder = parent.add<Node>(std::string("mount_") + std::string(entry->kind));
  if (model_out) *model_out = nullptr;
  const std::string path = find_asset(entry->model);
  auto model = path.empty() ? nullptr : GltfModel::load_cached(path);
  std::unique_ptr<ModelNode> inst = model ? model->instantiate() : nullptr;
  if (inst) {
    inst->set_scale(entry->scale);
    use_low_detail(*inst);
    AnimationPlayer& player = inst->animation();
    for (const char* clip : {"idle", "walk", "run"}) player.set_loop(clip, true);
    player.play("idle");
    // The raw pointer is taken from `add_child` because `inst` is empty after the move.
    auto* node = static_cast<ModelNode*>(holder->add_child(std::move(inst)));
    if (model_out) *model_out = node;
  } else {
    // Uses the entry's kind rather than the argument, so an unknown kind becomes a horse here as
    // well.
    FigureRig rig = figures::build_mount(*holder, entry->kind);
    if (rig_out) *rig_out = rig;
  }
  return holder;
}

}  // namespace wz
