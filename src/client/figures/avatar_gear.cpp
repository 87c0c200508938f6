// The gear look on a modelled figure: the weapon by base and rarity (with the extra and ornate
// weapon models hung beside the model's own), the warrior's shield, armour paint and rim light,
// slot and class pieces on the bones, the bond ring, set motes and the weapon glow.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

#include <glm/gtc/matrix_transform.hpp>

#include "client/avatar.h"
#include "client/figures/gear_style.h"
#include "engine/gltf_model.h"
#include "engine/mesh_node.h"
#include "engine/model_node.h"
#include "engine/particles.h"
#include "engine/primitives.h"

namespace wz {

namespace {

constexpr float PI = 3.14159265358979f;
// Sides of the primitive slot pieces' rings in their far copies.
constexpr int FAR_SIDES = 7;

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

std::map<std::string, MaterialPtr>& gear_materials() {
  static std::map<std::string, MaterialPtr> cache;
  return cache;
}

// One cached material per key, made by `make` on first use.
template <typename Make>
MaterialPtr cached(const std::string& key, Make make) {
  auto& cache = gear_materials();
  auto it = cache.find(key);
  if (it != cache.end()) return it->second;
  MaterialPtr m = make();
  cache[key] = m;
  return m;
}

std::string key_of(const char* kind, const void* source, float a, float b = 0.0f, float c = 0.0f) {
  char buf[128];
  std::snprintf(buf, sizeof buf, "%s|%p|%.3f|%.3f|%.3f", kind, source, a, b, c);
  return buf;
}

glm::vec4 v4(const Color& c) {
  return {c.r, c.g, c.b, c.a};
}

MaterialPtr armor_material(const MaterialPtr& own, int rarity, const GearStyle::ArmorPaint& p) {
  return cached(key_of("armor", own.get(), float(rarity)), [&] {
    MaterialPtr m = own->clone();
    m->albedo =
        glm::vec4(glm::vec3(m->albedo) * glm::vec3(p.tint.r, p.tint.g, p.tint.b), m->albedo.a);
    m->metallic = p.metallic;
    m->roughness = p.roughness;
    return m;
  });
}

MaterialPtr rim_material(int rarity, const GearStyle::ArmorPaint& p) {
  return cached(key_of("rim", nullptr, float(rarity)), [&] {
    MaterialPtr m = Material::make_shader("armor_rim");
    m->set_param("rim", v4(p.rim));
    m->set_param("pulse", p.pulse ? 1.0f : 0.0f);
    return m;
  });
}

// The tier repaint of attached pieces and ornate weapons: glowing surfaces take the tier's glow,
// the rest its metal shaded by their own brightness.
MaterialPtr tier_material(const MaterialPtr& own, int tier_index) {
  const GearStyle::Tier* t = GearStyle::tier(tier_index);
  if (!t || !own) return own;
  return cached(key_of("tier", own.get(), float(tier_index)), [&] {
    MaterialPtr m = own->clone();
    const bool glowing = own->emission_energy > 0.0f && glm::length(own->emission) > 0.0f;
    if (glowing) {
      m->emission = glm::vec3(t->glow.r, t->glow.g, t->glow.b);
      m->albedo = glm::vec4(t->glow.r, t->glow.g, t->glow.b, 1.0f);
    } else {
      const Color src(own->albedo.r, own->albedo.g, own->albedo.b);
      const float shade = std::clamp(src.luminance() * 1.8f, 0.3f, 1.05f);
      m->albedo = glm::vec4(t->metal.r * shade, t->metal.g * shade, t->metal.b * shade, 1.0f);
      m->vertex_color_albedo = false;
      m->metallic = 0.55f;
      m->roughness = 0.4f;
    }
    m->blend = BlendMode::kOpaque;
    return m;
  });
}

MaterialPtr glow_overlay(const Color& c, int strength) {
  const float alpha = 0.3f + 0.1f * float(strength);
  char key[80];
  std::snprintf(key, sizeof key, "glow|%.3f,%.3f,%.3f|%.2f", c.r, c.g, c.b, alpha);
  return cached(key, [&] {
    MaterialPtr m = Material::make_unshaded({c.r, c.g, c.b, alpha}, true);
    m->depth_write = false;
    return m;
  });
}

std::shared_ptr<Mesh> gear_mesh(const std::string& key, const std::function<MeshData()>& make) {
  return figures::shared_mesh("gear/" + key, make);
}

// A placed copy of a cached mesh node's surfaces (shared meshes, own node).
std::unique_ptr<MeshNode> copy_mesh(const MeshNode& src, const std::string& name) {
  auto n = std::make_unique<MeshNode>(name);
  n->surfaces = src.surfaces;
  n->far_start = src.far_start;
  return n;
}

// Models hung on figures in parts (extra weapons, the borrowed axe, pieces): each file is
// instanced once per program and its meshes copied from that instance.
std::map<std::string, std::unique_ptr<ModelNode>>& part_templates() {
  static std::map<std::string, std::unique_ptr<ModelNode>> cache;
  return cache;
}

ModelNode* part_template(const std::string& relative) {
  auto& cache = part_templates();
  auto it = cache.find(relative);
  if (it != cache.end()) return it->second.get();
  std::unique_ptr<ModelNode> inst;
  const std::string path = Avatar::find_asset(relative);
  if (!path.empty()) {
    if (auto model = GltfModel::load_cached(path)) inst = model->instantiate();
  }
  if (inst) {
    Avatar::use_low_detail(*inst);
    inst->update(0.0);
  }
  ModelNode* out = inst.get();
  cache[relative] = std::move(inst);
  return out;
}

// All meshes of a part file as one node: the first mesh carries the others as children, each at
// its place relative to the first.
std::unique_ptr<MeshNode> part_copy(const std::string& relative, const std::string& name) {
  ModelNode* t = part_template(relative);
  if (!t) return nullptr;
  std::vector<MeshNode*> meshes = t->mesh_nodes();
  if (meshes.empty()) return nullptr;
  auto first = copy_mesh(*meshes.front(), name);
  const glm::mat4 base_inv = glm::inverse(meshes.front()->world_matrix());
  for (size_t i = 1; i < meshes.size(); ++i) {
    auto extra = copy_mesh(*meshes[i], name + "_" + std::to_string(i));
    extra->set_local_matrix(base_inv * meshes[i]->world_matrix());
    first->add_child(std::move(extra));
  }
  return first;
}

// Every mesh node under (and including) a node.
std::vector<MeshNode*> meshes_of(Node& n) {
  std::vector<MeshNode*> out;
  n.for_each([&](Node& c) {
    if (auto* m = dynamic_cast<MeshNode*>(&c)) out.push_back(m);
  });
  return out;
}

// A primitive slot piece; `sides` is the roundness of its rings and balls (12 near, fewer for
// the far copy).
MeshData slot_shape(std::string_view piece, int rarity, bool trim, int sides = 12) {
  namespace prim = primitives;
  const float g = 1.0f + 0.06f * float(rarity - 1);
  MeshData out;
  auto add = [&](const MeshData& d, const glm::mat4& m) { out.append(d, m); };
  const glm::mat4 I(1.0f);
  if (piece == "cuff") {
    if (!trim) {
      add(prim::cylinder(0.105f * g, 0.095f * g, 0.16f, sides, 1, false, false), I);
    } else {
      add(prim::cylinder(0.112f * g, 0.112f * g, 0.035f, sides, 1, false, false),
          glm::translate(I, {0.0f, -0.07f, 0.0f}));
      if (rarity >= 3)
        add(prim::box({0.06f, 0.1f, 0.03f}), glm::translate(I, {0.0f, 0.0f, 0.1f * g}));
    }
  } else if (piece == "belt") {
    if (!trim) {
      add(prim::cylinder(0.43f, 0.44f, 0.085f, sides, 1, false, false),
          glm::scale(I, {1.0f, 1.0f, 0.93f}));
    } else {
      add(prim::box({0.13f * g, 0.11f * g, 0.04f}), glm::translate(I, {0.0f, 0.0f, 0.41f}));
      if (rarity >= 3) {
        for (float s : {1.0f, -1.0f})
          add(prim::box({0.05f, 0.05f, 0.03f}), glm::translate(I, {s * 0.25f, 0.0f, 0.35f}));
      }
    }
  } else if (piece == "knee") {
    if (!trim) {
      add(prim::ellipsoid(glm::vec3(0.13f, 0.11f, 0.06f) * g, sides - 2, sides / 2), I);
    } else if (rarity >= 3) {
      add(prim::box({0.035f, 0.035f, 0.02f}), glm::translate(I, {0.0f, 0.0f, 0.06f * g}));
    }
  } else {  // boot
    if (!trim) {
      add(prim::cylinder(0.135f * g, 0.13f, 0.17f, sides, 1, false, false), I);
    } else {
      add(prim::cylinder(0.142f * g, 0.142f * g, 0.03f, sides, 1, false, false),
          glm::translate(I, {0.0f, 0.08f, 0.0f}));
    }
  }
  return out;
}

// The worn pieces of a figure as skinned meshes on the model's own skeleton: every vertex follows
// the bone its piece hangs on, so all pieces together cost one draw per kind of surface instead
// of one or two per piece. Positions are given in the model's rest space, where skinning starts.
// The meshes are cached by model and look, so equal figures share them. Each has a low-detail
// copy for afar (the files' copies, rounder primitives with fewer sides), as the bodies have.
class PieceSkin {
 public:
  struct Kind {
    float metallic, roughness;
    Color glow;
    float energy;
  };

  explicit PieceSkin(ModelNode& model) : model_(model) {}

  // A shape in its colour (multiplying its own vertex colours) on a bone, and its far copy;
  // false without the bone.
  bool add(std::string_view bone, const MeshData& shape, const MeshData& far, const glm::mat4& at,
           const Color& color, const Kind& kind, bool helm) {
    const int joint = joint_of(bone);
    if (joint < 0 || shape.vertex_count() == 0) return false;
    Group& g = group(kind, helm);
    put(g.data, shape, at, color, joint);
    put(g.far, far.vertex_count() ? far : shape, at, color, joint);
    return true;
  }

  // Every mesh of a piece file, repainted with a tier (0: its own colours).
  bool add_file(std::string_view bone, const std::string& relative, const glm::mat4& at, int tier,
                bool helm) {
    const std::string path = Avatar::find_asset(relative);
    auto model = path.empty() ? nullptr : GltfModel::load_cached(path);
    ModelNode* t = model ? part_template(relative) : nullptr;
    if (!t || joint_of(bone) < 0) return false;
    const GearStyle::Tier* paint = GearStyle::tier(tier);
    bool any = false;
    for (MeshNode* placed : t->mesh_nodes()) {
      // The file's node of that mesh (its root may carry the same name), and of its copy.
      const auto& nodes = model->nodes();
      auto node_named = [&](const std::string& name) {
        return std::find_if(nodes.begin(), nodes.end(), [&](const GltfModel::NodeDesc& d) {
          return d.mesh >= 0 && d.name == name;
        });
      };
      auto node = node_named(placed->name());
      if (node == nodes.end()) continue;
      auto far_node = node_named(placed->name() + std::string(Avatar::LOD_SUFFIX));
      const glm::mat4 local = at * placed->world_matrix();
      const auto& prims = model->meshes()[size_t(node->mesh)].primitives;
      const auto* far_prims =
          far_node == nodes.end() ? nullptr : &model->meshes()[size_t(far_node->mesh)].primitives;
      for (size_t k = 0; k < prims.size() && k < placed->surfaces.size(); ++k) {
        const Material& m = *placed->surfaces[k].material;
        const bool glowing = m.emission_energy > 0.0f && glm::length(m.emission) > 0.0f;
        Color c(m.albedo.r, m.albedo.g, m.albedo.b);
        Kind kind{m.metallic, m.roughness, Color(m.emission.r, m.emission.g, m.emission.b),
                  glowing ? m.emission_energy : 0};
        MeshData shape = prims[k].data;
        MeshData far = far_prims && k < far_prims->size() ? (*far_prims)[k].data : MeshData{};
        if (paint && glowing) {
          c = paint->glow;
          kind.glow = paint->glow;
          shape.colors.clear();
          far.colors.clear();
        } else if (paint) {
          // The tier's metal shaded by the piece's own brightness.
          float lum = c.luminance();
          if (!shape.colors.empty()) {
            glm::vec4 sum(0.0f);
            for (const glm::vec4& v : shape.colors) sum += v;
            sum /= float(shape.colors.size());
            lum *= Color(sum.r, sum.g, sum.b).luminance();
          }
          const float shade = std::clamp(lum * 1.8f, 0.3f, 1.05f);
          c = Color(paint->metal.r * shade, paint->metal.g * shade, paint->metal.b * shade);
          kind = {0.55f, 0.4f, {}, 0.0f};
          shape.colors.clear();
          far.colors.clear();
        }
        any = add(bone, shape, far, local, c, kind, helm) || any;
      }
    }
    return any;
  }

  // The merged mesh of the pieces that follow the helm (or the others) under the model, skinned
  // by its first skin, with its far copy; null when there are none.
  MeshNode* build(ModelNode& model, const std::string& look_key, bool helm) {
    std::vector<Surface> surfaces;
    for (auto& [key, group] : groups_) {
      if (group.helm != helm || group.data.vertex_count() == 0) continue;
      const std::string mesh_key = model.source_path() + "|" + look_key + "|" + key;
      auto mesh = gear_mesh(mesh_key, [&] { return group.data; });
      auto far = group.far.triangle_count() < group.data.triangle_count()
                     ? gear_mesh(mesh_key + "|far", [&] { return group.far; })
                     : nullptr;
      const Kind& k = group.kind;
      char mkey[96];
      std::snprintf(mkey, sizeof mkey, "piece|%.2f|%.2f|%.3f,%.3f,%.3f|%.2f", k.metallic,
                    k.roughness, k.glow.r, k.glow.g, k.glow.b, k.energy);
      MaterialPtr mat = cached(mkey, [&] {
        MaterialPtr m = Material::make_color({1.0f, 1.0f, 1.0f, 1.0f}, k.energy, k.roughness);
        m->metallic = k.metallic;
        m->vertex_color_albedo = true;
        if (k.energy > 0.0f) m->emission = glm::vec3(k.glow.r, k.glow.g, k.glow.b);
        return m;
      });
      surfaces.push_back({mesh, mat, far});
    }
    if (surfaces.empty() || model.skeleton().skin_count() == 0) return nullptr;
    auto* node = model.add<MeshNode>(helm ? "gear_helm_pieces" : "gear_pieces");
    node->surfaces = std::move(surfaces);
    node->cast_shadows = false;
    // Small pieces are not told apart from afar; a crowd draws them only near the camera, and
    // their low-detail copy from where the bodies change to theirs.
    node->set_view_distance(GearStyle::PIECES_VIEW, 2.0f);
    node->far_start = Avatar::LOD_DISTANCE;
    node->set_skin(&model.skeleton().palette(0), &model);
    return node;
  }

 private:
  struct Group {
    Kind kind;
    bool helm;
    MeshData data, far;
  };

  // Appends a shape on one joint in its colour (multiplying its own vertex colours).
  static void put(MeshData& into, const MeshData& shape, const glm::mat4& at, const Color& color,
                  int joint) {
    const size_t first = into.positions.size();
    const bool had_colors = !shape.colors.empty();
    into.append(shape, at);
    into.colors.resize(into.positions.size(), glm::vec4(1.0f));
    for (size_t i = first; i < into.positions.size(); ++i) {
      const glm::vec4 own = had_colors ? into.colors[i] : glm::vec4(1.0f);
      into.colors[i] = glm::vec4(own.r * color.r, own.g * color.g, own.b * color.b, 1.0f);
    }
    into.joints.resize(into.positions.size(), glm::vec4(float(joint), 0.0f, 0.0f, 0.0f));
    into.weights.resize(into.positions.size(), glm::vec4(1.0f, 0.0f, 0.0f, 0.0f));
  }
  int joint_of(std::string_view bone) const {
    Skeleton& skel = model_.skeleton();
    const int b = skel.find(bone);
    if (b < 0 || skel.skin_count() == 0) return -1;
    const std::vector<int>& joints = skel.skin(0).joints;
    for (size_t j = 0; j < joints.size(); ++j)
      if (joints[j] == b) return int(j);
    return -1;
  }
  Group& group(const Kind& k, bool helm) {
    char key[96];
    std::snprintf(key, sizeof key, "%d|%.2f|%.2f|%.3f,%.3f,%.3f|%.2f", int(helm), k.metallic,
                  k.roughness, k.glow.r, k.glow.g, k.glow.b, k.energy);
    auto it = groups_.find(key);
    if (it == groups_.end()) it = groups_.emplace(key, Group{k, helm, {}, {}}).first;
    return it->second;
  }
  ModelNode& model_;
  std::map<std::string, Group> groups_;
};

}  // namespace

void Avatar::release_gear_shared() {
  gear_materials().clear();
  part_templates().clear();
}

// ---- set_gear ------------------------------------------------------------------------------

void Avatar::set_gear(const json& gear_look) {
  if (gear_look == gear_) return;
  gear_ = gear_look;
  const GearLook look = GearLook::parse(gear_look);
  weapon_rarity = look.weapon_rarity;
  if (!model_ || attached_.empty()) return;
  const GearStyle::Plan plan = GearStyle::plan(type_key, look);
  apply_weapon(plan);
  if (!plan.shield.empty()) {
    for (std::string_view s : GearStyle::SHIELDS) {
      auto it = attached_.find(std::string(s));
      if (it != attached_.end()) it->second->set_visible(false);
    }
    auto it = attached_.find(plan.shield);
    if (it != attached_.end()) it->second->set_visible(true);
  }
  apply_armor(plan, look.chest);
  char key[64];
  std::snprintf(key, sizeof key, "%s|%d|%d,%d,%d,%d,%d,%d", type_key.c_str(), look.chest,
                look.slot(0), look.slot(1), look.slot(2), look.slot(3), look.slot(4), look.slot(5));
  if (key != pieces_key_) {
    pieces_key_ = key;
    apply_pieces(plan);
  }
  apply_bond(look.bond, plan.bond);
  apply_set(look.set, plan.set);
}

MeshNode* Avatar::weapon_named(const std::string& name) {
  auto it = attached_.find(name);
  if (it != attached_.end()) return it->second;
  if (!default_weapon_) return nullptr;
  std::unique_ptr<MeshNode> copy;
  Node* holder = nullptr;
  if (name == "1H_Axe") {
    // The knight borrows the barbarian's axe, in its place beside the sword.
    auto sword = attached_.find("1H_Sword");
    ModelNode* barbarian = part_template("chars/Barbarian.glb");
    MeshNode* axe = barbarian ? barbarian->find_mesh("1H_Axe") : nullptr;
    if (sword == attached_.end() || !axe) return nullptr;
    copy = copy_mesh(*axe, name);
    copy->set_local_matrix(axe->local_matrix());
    holder = sword->second->parent();
  } else {
    const std::string_view file = GearStyle::own_weapon_file(name);
    if (file.empty()) return nullptr;
    copy = part_copy("gear/" + std::string(file), name);
    if (!copy) return nullptr;
    // The weapon files face the other way round than the models' own weapons.
    copy->set_rotation(glm::angleAxis(PI, glm::vec3(0.0f, 1.0f, 0.0f)));
    holder = default_weapon_->parent();
  }
  if (!holder) return nullptr;
  auto* placed = static_cast<MeshNode*>(holder->add_child(std::move(copy)));
  for (MeshNode* m : meshes_of(*placed)) {
    own_materials_[m] = {};
    for (const Surface& s : m->surfaces) own_materials_[m].push_back(s.material);
    // As the model's own weapons: only the body throws a shadow.
    m->cast_shadows = false;
  }
  attached_[name] = placed;
  extra_weapons_.push_back(name);
  return placed;
}

void Avatar::apply_weapon(const GearStyle::Plan& plan) {
  MeshNode* wanted = plan.weapon.empty() ? nullptr : weapon_named(plan.weapon);
  if (!wanted) wanted = default_weapon_;
  for (std::string_view name : GearStyle::weapon_meshes()) {
    auto it = attached_.find(std::string(name));
    if (it != attached_.end()) it->second->set_visible(false);
  }
  if (default_weapon_) default_weapon_->set_visible(false);
  if (wanted) wanted->set_visible(true);
  if (wanted != weapon_mesh_) {
    clear_glow();
    weapon_mesh_ = wanted;
  }
  if (!wanted) return;
  // Ornate weapons are repainted at rarities 2 and 3 (the plan's tier); others keep their look.
  for (MeshNode* m : meshes_of(*wanted)) {
    const std::vector<MaterialPtr>& own = own_materials_[m];
    for (size_t i = 0; i < m->surfaces.size() && i < own.size(); ++i)
      m->surfaces[i].material = plan.weapon_tier ? tier_material(own[i], plan.weapon_tier) : own[i];
  }
}

void Avatar::apply_armor(const GearStyle::Plan& plan, int rarity) {
  for (MeshNode* m : model_->mesh_nodes()) {
    const std::string_view name = full_detail_name(m->name());
    const bool part = std::any_of(GearStyle::ARMOR_PARTS.begin(), GearStyle::ARMOR_PARTS.end(),
                                  [&](std::string_view tail) { return ends_with(name, tail); });
    if (!part) continue;
    const std::vector<MaterialPtr>& own = own_materials_[m];
    for (size_t i = 0; i < m->surfaces.size() && i < own.size(); ++i)
      m->surfaces[i].material = plan.armor ? armor_material(own[i], rarity, *plan.armor) : own[i];
    // The rim light is a second pass over the body: only the near, full copy has it.
    const bool near_copy = name.size() == m->name().size();
    m->overlay = plan.armor && near_copy ? rim_material(rarity, *plan.armor) : nullptr;
  }
}

void Avatar::apply_pieces(const GearStyle::Plan& plan) {
  for (MeshNode* n : {gear_skin_, gear_helm_skin_})
    if (n) n->parent()->remove_child(n);
  gear_skin_ = gear_helm_skin_ = nullptr;
  gear_parts_.clear();
  PieceSkin skin(*model_);
  for (const GearStyle::PlannedSlot& s : plan.slots) {
    glm::mat4 at = glm::translate(glm::mat4(1.0f), s.part->pos);
    if (s.part->along_arm) at = glm::rotate(at, -PI / 2.0f, glm::vec3(0.0f, 0.0f, 1.0f));
    bool placed = false;
    if (s.modelled) {
      const std::string file = Avatar::find_asset(s.model).empty() ? s.common_model : s.model;
      placed = skin.add_file(s.part->bone, file, at, s.rarity == 3 ? 3 : 0, false);
    }
    if (!placed) {
      // The primitive piece: metal and a trim that glows from rarity 2.
      const GearStyle::SlotPaint paint = GearStyle::slot_paint(s.rarity);
      const PieceSkin::Kind metal{paint.metallic, paint.roughness, {}, 0.0f};
      const PieceSkin::Kind trim{paint.metallic, paint.roughness, paint.trim, paint.trim_glow};
      for (const bool is_trim : {false, true}) {
        const bool ok = skin.add(s.part->bone, slot_shape(s.part->piece, s.rarity, is_trim),
                                 slot_shape(s.part->piece, s.rarity, is_trim, FAR_SIDES), at,
                                 is_trim ? paint.trim : paint.metal, is_trim ? trim : metal, false);
        if (!is_trim) placed = ok;
      }
    }
    if (placed) gear_parts_.push_back(std::string(s.part->piece));
  }
  for (const GearStyle::PlannedPart& p : plan.parts) {
    const glm::mat4 at =
        glm::scale(glm::translate(glm::mat4(1.0f), p.part->pos), glm::vec3(p.scale));
    if (skin.add_file(p.part->bone, "gear/" + std::string(p.part->file), at, p.tier,
                      p.part->follows_helm))
      gear_parts_.push_back(std::string(p.part->file));
  }
  gear_skin_ = skin.build(*model_, pieces_key_, false);
  gear_helm_skin_ = skin.build(*model_, pieces_key_, true);
  if (gear_helm_skin_) gear_helm_skin_->set_visible(helm_);
}

void Avatar::apply_bond(const std::string& kind, const std::optional<Color>& color) {
  if (kind == bond_kind_) return;
  bond_kind_ = kind;
  if (bond_ring_) {
    remove_child(bond_ring_);
    bond_ring_ = nullptr;
  }
  if (!color) return;
  // Band and plates in one mesh: their colours ride on the vertices.
  const Color band = color->darkened(0.1f), plate = color->lightened(0.3f);
  char key[64];
  std::snprintf(key, sizeof key, "bond|%.3f,%.3f,%.3f", color->r, color->g, color->b);
  auto mesh = gear_mesh(key, [&] {
    MeshData ring = primitives::ring(0.92f, 1.05f, 40);
    ring.set_color({band.r, band.g, band.b, 1.0f});
    MeshData box = primitives::box({0.1f, 0.16f, 0.025f});
    box.set_color({plate.r, plate.g, plate.b, 1.0f});
    for (int i = 0; i < 6; ++i) {
      const float a = float(i) * PI / 3.0f;
      glm::mat4 at =
          glm::translate(glm::mat4(1.0f), {1.22f * std::sin(a), 0.08f, 1.22f * std::cos(a)});
      ring.append(box, glm::rotate(at, a, glm::vec3(0.0f, 1.0f, 0.0f)));
    }
    return ring;
  });
  MaterialPtr mat = cached("bond_ring", [] {
    MaterialPtr m = Material::make_unshaded({1.0f, 1.0f, 1.0f, 0.9f});
    m->vertex_color_albedo = true;
    m->depth_write = false;
    return m;
  });
  auto* ring = add<MeshNode>("bond_ring", mesh, mat);
  ring->cast_shadows = false;
  ring->set_position({0.0f, 0.04f, 0.0f});
  bond_ring_ = ring;
}

void Avatar::apply_set(const std::string& key, const std::optional<Color>& color) {
  if (key == set_key_) return;
  set_key_ = key;
  if (set_motes_) {
    remove_child(set_motes_);
    set_motes_ = nullptr;
  }
  if (!color) return;
  ParticleSettings s;
  s.amount = GearStyle::SET_FX_MOTES;
  s.lifetime = 2.2f;
  s.preprocess = 2.2f;
  s.local_coords = true;
  s.shape = EmissionShape::kRing;
  s.ring_inner = 0.35f;
  s.ring_outer = 0.55f;
  s.direction = {0.0f, 1.0f, 0.0f};
  s.spread_degrees = 12.0f;
  s.speed_min = 0.35f;
  s.speed_max = 0.6f;
  s.gravity = {0.0f, 0.25f, 0.0f};
  s.size = 0.2f;
  s.fade_in = 0.2f;
  s.fade_out = 0.8f;
  const Color c = color->lightened(0.25f);
  s.color = {c.r, c.g, c.b, 1.0f};
  set_motes_ = add<ParticleEmitter>("set_motes", s);
  set_motes_->set_view_distance(GearStyle::EFFECTS_VIEW, 2.0f);
  set_motes_->set_position({0.0f, 0.05f, 0.0f});
}

// ---- weapon glow ---------------------------------------------------------------------------

void Avatar::clear_glow() {
  if (glow_on_) glow_on_->overlay = nullptr;
  glow_on_ = nullptr;
  if (glow_fx_) glow_fx_->parent()->remove_child(glow_fx_);
  glow_fx_ = nullptr;
  glow_strength_ = 0;
  glow_kind_.clear();
}

void Avatar::set_rune_glow(int strength, std::string_view glow_kind) {
  if (strength == glow_strength_ && glow_kind == glow_kind_) return;
  if (!weapon_mesh_) return;
  clear_glow();
  glow_strength_ = strength;
  glow_kind_ = std::string(glow_kind);
  const std::optional<Color> c = GearStyle::glow_color(strength, glow_kind);
  if (!c) return;
  const int s = std::clamp(strength, 1, 6);
  glow_on_ = weapon_mesh_;
  glow_on_->overlay = glow_overlay(*c, s);
  ParticleSettings p;
  p.amount = 6 + 4 * s;
  p.lifetime = 0.8f;
  p.preprocess = 0.8f;
  p.local_coords = false;
  p.shape = EmissionShape::kSubtreeBox;
  p.subtree = glow_on_;
  // Beside the weapon, not under it: the particles must not widen the box they come from.
  p.direction = {0.0f, 1.0f, 0.0f};
  p.spread_degrees = 30.0f;
  p.speed_min = 0.1f;
  p.speed_max = 0.4f;
  p.gravity = {0.0f, 0.6f, 0.0f};
  p.size = 0.16f;
  p.fade_out = 1.0f;
  p.color = {c->r, c->g, c->b, 1.0f};
  Node* holder = glow_on_->parent() ? glow_on_->parent() : glow_on_;
  glow_fx_ = holder->add<ParticleEmitter>("weapon_glow", p);
  glow_fx_->set_view_distance(GearStyle::EFFECTS_VIEW, 2.0f);
  glow_fx_->set_local_matrix(glow_on_->local_matrix() *
                             glm::translate(glm::mat4(1.0f), glow_on_->local_bounds().center()));
  const float halo = 0.5f + 0.12f * float(s);
  const float alpha = 0.35f + 0.05f * float(s);
  MaterialPtr halo_m = cached(key_of("halo", nullptr, c->r, c->g + alpha, c->b), [&] {
    MaterialPtr m = Material::make_unshaded({c->r, c->g, c->b, alpha}, true);
    m->albedo_texture = soft_dot_texture();
    m->billboard = true;
    m->depth_write = false;
    return m;
  });
  auto* quad = glow_fx_->add<MeshNode>(
      "glow_halo", gear_mesh("halo", [] { return primitives::quad(1, 1); }), halo_m);
  quad->set_scale(glm::vec3(halo));
  quad->cast_shadows = false;
}

void Avatar::update_gear(double dt) {
  if (bond_ring_) {
    bond_turn_ = std::fmod(bond_turn_ + float(dt) * 2.0f * PI / GearStyle::BOND_SECONDS, 2.0f * PI);
    bond_ring_->set_rotation(glm::angleAxis(bond_turn_, glm::vec3(0.0f, 1.0f, 0.0f)));
  }
}

}  // namespace wz
