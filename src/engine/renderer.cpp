#include "engine/renderer.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <map>
#include <tuple>
#include <unordered_set>

#include "core/paths.h"
#include "engine/camera.h"
#include "engine/gl_util.h"
#include "engine/material.h"
#include "engine/mesh.h"
#include "engine/scene.h"
#include "engine/shader_library.h"

namespace wz {

// Draws of one mesh that differ only in their transform (and, skinned, their pose), drawn as
// one instanced draw.
struct DrawRun {
  const DrawItem* item;  // the first of the run
  int count = 1;
  size_t offset = 0;  // bytes into the pass's instance transforms (runs of two and more)
  unsigned light_mask = item ? item->light_mask : 0;  // the lights of all its items
  bool sun_shadow = item ? item->sun_shadow : false;  // any of its items within shadow reach
  // Skinned runs of two and more: their range of the pass's "Bones" buffer, and the matrices
  // of one instance there (its normal matrix, then its palette).
  unsigned bone_buffer = 0;
  size_t bone_offset = 0;
  int bone_stride = 0;
};

namespace {

// The glow starts at a quarter of the picture's resolution and halves three more times.
constexpr int BLOOM_LEVELS = 4;
constexpr int SHADOW_UNIT = 7;

glm::vec3 to_linear(const glm::vec3& c) {
  return glm::pow(glm::max(c, glm::vec3(0.0f)), glm::vec3(2.2f));
}

struct FrameBlock {
  glm::mat4 view, proj, view_proj, shadow[2];
  glm::vec4 camera_pos, sun_dir, sun_color, ambient, fog, shadow_info, light_count;
  glm::vec4 light_pos[Renderer::MAX_POINT_LIGHTS];
  glm::vec4 light_color[Renderer::MAX_POINT_LIGHTS];
};

void extract_frustum(const glm::mat4& m, glm::vec4* planes) {
  Camera::frustum_planes(m, planes);
}

// Walks the visible part of the tree; hidden nodes hide their subtrees, and so does a node
// beyond its view distance.
void collect_tree(Node& node, RenderQueue& queue) {
  if (!node.visible() || node.queued_for_removal()) return;
  if (node.view_distance() > 0.0f) {
    float d = glm::length(node.world_position() - queue.camera_position);
    if (d > node.view_distance() + node.view_margin()) return;
  }
  node.collect(queue);
  for (const auto& child : node.children()) collect_tree(*child, queue);
}

}  // namespace

bool RenderQueue::visible(const Aabb& box) const {
  if (!cull || box.empty()) return true;
  for (int i = 0; i < 6; ++i) {
    const glm::vec4& p = frustum[i];
    glm::vec3 v(p.x >= 0 ? box.max.x : box.min.x, p.y >= 0 ? box.max.y : box.min.y,
                p.z >= 0 ? box.max.z : box.min.z);
    if (glm::dot(glm::vec3(p), v) + p.w < 0.0f) return false;
  }
  return true;
}

void RenderQueue::push(const DrawItem& item) {
  items.push_back(item);
  items.back().order = int(items.size());
}

struct Renderer::Impl {
  struct Targets {
    gl::Framebuffer hdr;
    gl::Framebuffer bloom[BLOOM_LEVELS];
    uint64_t last_used = 0;
  };
  std::map<std::tuple<int, int, bool>, std::unique_ptr<Targets>> targets;
  gl::Framebuffer shadow;
  // Per cascade. Clearing and filling the map is a fixed cost per frame on the software
  // renderer: 1024 keeps the two cascades at about 4 cm and 12 cm a texel.
  int shadow_size = 1024;
  int shadow_cascades_built = 0;
  // The depth of the casters that stand still, per cascade, drawn again only when the cascade's
  // matrix or the set of still casters changes; each frame copies it into the map and adds the
  // moving casters (figures, anything that moved since the last frame) on top.
  struct CascadeCache {
    glm::mat4 light_vp{0.0f};
    uint64_t still = 0;  // sum of the still casters' keys
    bool valid = false;
  };
  gl::Framebuffer shadow_still;
  CascadeCache cascade_cache[2];
  std::unordered_set<uint64_t> caster_keys, last_caster_keys;
  bool can_copy_depth = false;
  GLuint frame_ubo = 0;
  GLuint shadow_ubo[2] = {};  // one per cascade
  // Instance transforms of the batched draws: main pass, then one per shadow cascade; beside
  // them the palettes of batched skinned draws, bound a run at a time as the "Bones" block.
  GLuint batch_buffers[3] = {};
  GLuint bone_buffers[3] = {};
  int bone_align = 1;  // matrices a bound range's start must be a multiple of
  uint64_t frame_counter = 0;
  MaterialPtr default_material = std::make_shared<Material>();
  Material default_sky;

  // Pictures that need an alpha channel (off-screen views) keep RGBA16F; the window's picture
  // uses the packed float format, half the memory traffic.
  Targets& targets_for(int w, int h, bool alpha) {
    auto key = std::make_tuple(w, h, alpha);
    auto it = targets.find(key);
    if (it != targets.end()) {
      it->second->last_used = frame_counter;
      return *it->second;
    }
    // Views come and go (resizes, preview panels): forget targets unused for a while.
    std::erase_if(targets,
                  [&](const auto& kv) { return frame_counter - kv.second->last_used > 120; });
    auto t = std::make_unique<Targets>();
    gl::TextureFormat hdr = alpha ? gl::TextureFormat::kRgba16f : gl::TextureFormat::kR11G11B10f;
    if (!t->hdr.create(w, h, {hdr}, true)) t->hdr.create(w, h, {gl::TextureFormat::kRgba16f}, true);
    int bw = std::max(1, w / 2), bh = std::max(1, h / 2);
    for (int i = 0; i < BLOOM_LEVELS; ++i) {
      bw = std::max(1, bw / 2);
      bh = std::max(1, bh / 2);
      t->bloom[i].create(bw, bh, {gl::TextureFormat::kR11G11B10f}, false);
    }
    t->last_used = frame_counter;
    Targets& ref = *t;
    targets[key] = std::move(t);
    return ref;
  }
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}

Renderer::~Renderer() {
  if (impl_ && impl_->frame_ubo) glDeleteBuffers(1, &impl_->frame_ubo);
  if (impl_ && impl_->shadow_ubo[0]) glDeleteBuffers(2, impl_->shadow_ubo);
  if (impl_ && impl_->batch_buffers[0]) glDeleteBuffers(3, impl_->batch_buffers);
  if (impl_ && impl_->bone_buffers[0]) glDeleteBuffers(3, impl_->bone_buffers);
}

bool Renderer::init(std::string* error, const std::string& shader_dir) {
  std::error_code ec;
  if (shader_dir.empty() && !std::filesystem::is_directory(resource_path("shaders"), ec)) {
    if (error) *error = missing_resource("the shader folder", "shaders");
    return false;
  }
  shaders_ =
      std::make_unique<ShaderLibrary>(shader_dir.empty() ? resource_path("shaders") : shader_dir);
  GLint block_bytes = 0, align = 0;
  glGetIntegerv(GL_MAX_UNIFORM_BLOCK_SIZE, &block_bytes);
  glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
  shaders_->set_bone_block(block_bytes / int(sizeof(glm::mat4)));
  impl_->bone_align = std::max(1, align / int(sizeof(glm::mat4)));
  if (!shaders_->surface("standard", kVariantNone)) {
    if (error) {
      *error = "the standard shader does not build";
      for (const auto& e : shaders_->errors()) *error += "\n" + e;
    }
    return false;
  }
  glGenBuffers(1, &impl_->frame_ubo);
  glBindBuffer(GL_UNIFORM_BUFFER, impl_->frame_ubo);
  glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  glGenBuffers(2, impl_->shadow_ubo);
  glGenBuffers(3, impl_->batch_buffers);
  glGenBuffers(3, impl_->bone_buffers);
  for (GLuint ubo : impl_->shadow_ubo) {
    glBindBuffer(GL_UNIFORM_BUFFER, ubo);
    glBufferData(GL_UNIFORM_BUFFER, sizeof(FrameBlock), nullptr, GL_DYNAMIC_DRAW);
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  impl_->can_copy_depth = epoxy_gl_version() >= 43 || epoxy_has_gl_extension("GL_ARB_copy_image");
  impl_->default_sky.shader = "sky";
  ready_ = true;
  return true;
}

void Renderer::set_render_scale(float scale) {
  render_scale_ = std::clamp(std::isfinite(scale) ? scale : 1.0f, 0.25f, 1.0f);
}

void Renderer::set_shadow_map_size(int size) {
  impl_->shadow_size = std::clamp(size, 256, 4096);
  impl_->shadow_cascades_built = 0;
}

std::vector<std::string> Renderer::shader_errors() const {
  if (!shaders_) return {};
  return {shaders_->errors().begin(), shaders_->errors().end()};
}

void Renderer::render(Scene& scene, const Camera& camera, int width, int height) {
  render_internal(scene, camera, 0, width, height);
}

void Renderer::render_to(Scene& scene, const Camera& camera, gl::Framebuffer& target) {
  render_internal(scene, camera, target.id(), target.width(), target.height());
}

namespace {

struct DrawState {
  const gl::Program* program = nullptr;
  const Material* material = nullptr;
  int blend = -1;
  int cull = -1;
  int depth_write = -1;
  int depth_test = -1;
};

void set_blend(DrawState& st, BlendMode mode) {
  int b = int(mode);
  if (st.blend == b) return;
  st.blend = b;
  if (mode == BlendMode::kOpaque) {
    glDisable(GL_BLEND);
  } else {
    glEnable(GL_BLEND);
    if (mode == BlendMode::kAlpha) {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    }
  }
}

void set_flag(int& cached, int value, GLenum cap) {
  if (cached == value) return;
  cached = value;
  if (value) {
    glEnable(cap);
  } else {
    glDisable(cap);
  }
}

void set_param(const gl::Program& p, const std::string& name, const MaterialParam& value,
               int& unit) {
  GLenum type = p.uniform_type(name);
  if (!type) return;
  if (const TexturePtr* tex = std::get_if<TexturePtr>(&value)) {
    if (!*tex || (type != GL_SAMPLER_2D) || unit >= SHADOW_UNIT) return;
    (*tex)->bind(unit);
    p.set(name, unit);
    ++unit;
    p.set("has_" + name, 1);
    return;
  }
  glm::vec4 v(0.0f, 0.0f, 0.0f, 1.0f);
  if (const float* f = std::get_if<float>(&value)) v = glm::vec4(*f, *f, *f, 1.0f);
  if (const glm::vec2* f = std::get_if<glm::vec2>(&value)) v = glm::vec4(*f, 0.0f, 1.0f);
  if (const glm::vec3* f = std::get_if<glm::vec3>(&value)) v = glm::vec4(*f, 1.0f);
  if (const glm::vec4* f = std::get_if<glm::vec4>(&value)) v = *f;
  // A colour given as three numbers fills a four-number parameter with opaque alpha, and so on.
  switch (type) {
    case GL_FLOAT:
      p.set(name, v.x);
      break;
    case GL_FLOAT_VEC2:
      p.set(name, glm::vec2(v));
      break;
    case GL_FLOAT_VEC3:
      p.set(name, glm::vec3(v));
      break;
    case GL_FLOAT_VEC4:
      p.set(name, v);
      break;
    case GL_INT:
    case GL_BOOL:
      p.set(name, int(v.x));
      break;
    default:
      return;
  }
  p.set("has_" + name, 1);
}

void apply_material(const gl::Program& p, const Material& m) {
  p.set("u_albedo", glm::vec4(to_linear(glm::vec3(m.albedo)), m.albedo.a));
  bool has_tex = m.albedo_texture && m.albedo_texture->valid();
  if (has_tex) m.albedo_texture->bind(0);
  p.set("u_has_albedo_tex", has_tex ? 1 : 0);
  p.set("u_vertex_color", m.vertex_color_albedo ? 1 : 0);
  p.set("u_emission", glm::vec4(to_linear(m.emission) * m.emission_energy, 0.0f));
  p.set("u_mr", glm::vec2(m.metallic, m.roughness));
  p.set("u_unshaded", m.unshaded ? 1 : 0);
  p.set("u_cutout", m.alpha_cutout);
  p.set("u_triplanar", m.triplanar_scale);
  p.set("u_fog_on", m.fog ? 1 : 0);
  p.set("u_additive", m.blend == BlendMode::kAdditive ? 1 : 0);
  p.set("u_billboard", m.billboard ? 1 : 0);
  // Parameters not set on this material read as unset ("has_" 0) in the shader.
  for (const std::string& flag : p.flag_uniforms()) p.set(flag, 0);
  int unit = 1;
  for (const auto& [name, value] : m.params) set_param(p, name, value, unit);
}

// Whether the shadow of a box can fall into the view: the box drawn out along the sun's rays to
// below its own foot (2 m further for falling ground) must touch the view volume.
bool shadow_reaches_view(const RenderQueue& view, const Aabb& box, const glm::vec3& sun_dir) {
  if (box.empty()) return true;
  float reach = std::min((box.size().y + 2.0f) / std::max(std::abs(sun_dir.y), 0.1f), 80.0f);
  Aabb swept = box;
  swept.expand(box.min + sun_dir * reach);
  swept.expand(box.max + sun_dir * reach);
  return view.visible(swept);
}

// What tells a caster's shadow apart from the last frame's: mesh, depth state, instances,
// transform and box. Equal keys on consecutive frames mean the caster stood still.
uint64_t caster_key(const DrawItem& it) {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&](const void* data, size_t n) {
    const unsigned char* b = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  };
  mix(&it.mesh, sizeof it.mesh);
  mix(&it.material, sizeof it.material);
  mix(&it.instance_vao, sizeof it.instance_vao);
  mix(&it.instance_count, sizeof it.instance_count);
  mix(&it.model[0][0], sizeof(float) * 16);
  mix(&it.world_bounds.min[0], sizeof(float) * 3);
  mix(&it.world_bounds.max[0], sizeof(float) * 3);
  return h;
}

// The point lights (bits of the frame's list) whose sphere reaches a box; all for a box of no
// size.
unsigned lights_reaching(const std::vector<PointLightItem>& lights, const Aabb& box) {
  unsigned mask = 0;
  for (size_t i = 0; i < lights.size(); ++i) {
    const PointLightItem& l = lights[i];
    glm::vec3 d =
        box.empty() ? glm::vec3(0.0f) : glm::clamp(l.position, box.min, box.max) - l.position;
    if (glm::dot(d, d) < l.range * l.range) mask |= 1u << i;
  }
  return mask;
}

// A named shader's material that sets texture parameters: its program is built with them
// (WZ_TEXTURE), without the fallbacks for missing ones.
bool gives_textures(const Material& m) {
  if (m.params.empty() || m.shader == "standard") return false;
  for (const auto& [name, value] : m.params) {
    const TexturePtr* tex = std::get_if<TexturePtr>(&value);
    if (tex && *tex && (*tex)->valid()) return true;
  }
  return false;
}

bool skinned(const DrawItem& it) {
  return it.bones && it.mesh->skinned();
}

bool batchable(const DrawItem& it) {
  return it.mesh && !it.instance_vao;
}

// Depth-only drawing needs the same program and face culling, nothing of the colours.
bool same_shadow_state(const Material& a, const Material& b) {
  if (&a == &b) return true;
  auto cut = [](const Material& m) { return m.alpha_cutout >= 0.0f && m.albedo_texture; };
  return !cut(a) && !cut(b) && a.shader == b.shader && a.two_sided == b.two_sided &&
         a.billboard == b.billboard;
}

// What the batched draws of a pass read: the instance transforms (20 floats an instance: the
// transform, then a white colour) and, for skinned runs, each instance's normal matrix and
// palette.
struct BatchData {
  std::vector<float> instances;
  std::vector<glm::mat4> bones;
};

// Runs of neighbours in `items` that differ only in their transform, or skinned ones only in
// transform and pose (as many as one "Bones" block of `bone_block` matrices holds); what runs of
// two and more read goes to `data`.
template <class Same>
std::vector<DrawRun> make_runs(const std::vector<const DrawItem*>& items, Same same, int bone_block,
                               int bone_align, BatchData& data) {
  std::vector<DrawRun> runs;
  data.instances.clear();
  data.bones.clear();
  for (size_t i = 0; i < items.size();) {
    const DrawItem& first = *items[i];
    const bool skin = first.mesh && skinned(first);
    const size_t bones = skin ? std::min<size_t>(first.bones->size(), ShaderLibrary::MAX_BONES) : 0;
    const size_t most = skin ? size_t(bone_block) / (bones + 1) : items.size();
    size_t j = i + 1;
    if (batchable(first)) {
      while (j < items.size() && j - i < most && items[j]->mesh == first.mesh &&
             batchable(*items[j]) && skinned(*items[j]) == skin &&
             (!skin || items[j]->bones->size() == first.bones->size()) && same(first, *items[j]))
        ++j;
    }
    DrawRun run{&first, int(j - i), 0};
    if (run.count > 1) {
      run.offset = data.instances.size() * sizeof(float);
      for (size_t k = i; k < j; ++k) {
        run.light_mask |= items[k]->light_mask;
        run.sun_shadow = run.sun_shadow || items[k]->sun_shadow;
        const float* m = &items[k]->model[0][0];
        data.instances.insert(data.instances.end(), m, m + 16);
        data.instances.insert(data.instances.end(), {1.0f, 1.0f, 1.0f, 1.0f});
      }
    }
    if (run.count > 1 && skin) {
      while (data.bones.size() % size_t(bone_align)) data.bones.emplace_back(1.0f);
      run.bone_offset = data.bones.size() * sizeof(glm::mat4);
      run.bone_stride = int(bones + 1);
      for (size_t k = i; k < j; ++k) {
        // The very normal matrix a draw of its own gets, so the batch shades alike.
        data.bones.emplace_back(glm::mat3(glm::transpose(glm::inverse(items[k]->model))));
        data.bones.insert(data.bones.end(), items[k]->bones->begin(),
                          items[k]->bones->begin() + std::ptrdiff_t(bones));
      }
    }
    runs.push_back(run);
    i = j;
  }
  return runs;
}

// Uploads what the runs read; the palettes with a block's worth to spare, so every run's range
// can be bound at the block's full size.
void upload_batch(GLuint instance_buffer, GLuint bone_buffer, int bone_block, const BatchData& data,
                  std::vector<DrawRun>& runs) {
  if (!data.instances.empty()) {
    glBindBuffer(GL_ARRAY_BUFFER, instance_buffer);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(data.instances.size() * sizeof(float)),
                 data.instances.data(), GL_STREAM_DRAW);
  }
  if (data.bones.empty()) return;
  const size_t bytes = data.bones.size() * sizeof(glm::mat4);
  glBindBuffer(GL_UNIFORM_BUFFER, bone_buffer);
  glBufferData(GL_UNIFORM_BUFFER, GLsizeiptr(bytes + size_t(bone_block) * sizeof(glm::mat4)),
               nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, GLsizeiptr(bytes), data.bones.data());
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  for (DrawRun& run : runs)
    if (run.bone_stride) run.bone_buffer = bone_buffer;
}

// The skinning variant of a draw: one bone or four, its own palette or the batch's block.
unsigned skin_variant(const DrawRun& run) {
  const DrawItem& it = *run.item;
  if (!skinned(it)) return 0;
  return kVariantSkinned | (it.mesh->rigid_skin() ? kVariantRigidSkin : 0u) |
         (run.bone_buffer ? kVariantBoneBlock : 0u);
}

void set_palettes(const gl::Program& p, const DrawRun& run, int bone_block) {
  if (run.bone_buffer) {
    glBindBufferRange(GL_UNIFORM_BUFFER, 1, run.bone_buffer, GLintptr(run.bone_offset),
                      GLsizeiptr(size_t(bone_block) * sizeof(glm::mat4)));
    p.set("u_bone_stride", run.bone_stride);
    return;
  }
  const std::vector<glm::mat4>& bones = *run.item->bones;
  p.set_array("u_bones", bones.data(), std::min<int>(int(bones.size()), ShaderLibrary::MAX_BONES));
}

}  // namespace

const char* render_pass_name(RenderPass pass) {
  static const char* const NAMES[RENDER_PASSES] = {"shadow", "opaque",  "transparent",
                                                   "bloom",  "tonemap", "2d"};
  return NAMES[int(pass)];
}

void PassTimer::start() {
  glFinish();
  last_ = double(std::chrono::duration_cast<std::chrono::nanoseconds>(
                     std::chrono::steady_clock::now().time_since_epoch())
                     .count()) /
          1e6;
}

double PassTimer::lap_ms() {
  double before = last_;
  start();
  return last_ - before;
}

// What the passes of one frame share.
struct Renderer::Frame {
  Frame(Scene& s, const Camera& c, unsigned fbo, int w, int h)
      : scene(s), camera(c), out_fbo(fbo), width(w), height(h) {}
  Scene& scene;
  const Camera& camera;
  unsigned out_fbo;
  int width, height;
  float aspect = 1.0f;
  Impl::Targets* targets = nullptr;
  RenderQueue queue;
  FrameBlock block{};
  glm::vec3 sun_dir{0.0f, -1.0f, 0.0f};
  bool shadows = false;
  int cascades = 1;
  float split = 0.0f;
  unsigned features = 0;  // program variants every surface of this frame shares
  std::vector<const DrawItem*> casters;
  std::vector<const DrawItem*> opaque, transparent;
  bool bloom = false;
  DrawState state;
};

void Renderer::render_internal(Scene& scene, const Camera& camera, unsigned out_fbo, int width,
                               int height) {
  stats_ = RenderStats();
  if (!ready_ || width <= 0 || height <= 0) return;
  Frame f{scene, camera, out_fbo, width, height};
  PassTimer timer;
  if (profiling_) timer.start();
  auto timed = [&](RenderPass pass, void (Renderer::*run)(Frame&)) {
    (this->*run)(f);
    if (profiling_) stats_.ms(pass) = timer.lap_ms();
  };
  prepare_frame(f);
  timed(RenderPass::kShadow, &Renderer::shadow_pass);
  timed(RenderPass::kOpaque, &Renderer::opaque_pass);
  timed(RenderPass::kTransparent, &Renderer::transparent_pass);
  timed(RenderPass::kBloom, &Renderer::bloom_pass);
  timed(RenderPass::kTonemap, &Renderer::tonemap_pass);
  glBindVertexArray(0);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
}

// Targets, matrices, the frame's uniform block, and the scene's draw items split into shadow
// casters, opaque surfaces (by program and material) and transparent ones (back to front).
void Renderer::prepare_frame(Frame& f) {
  Impl& im = *impl_;
  im.frame_counter += 1;
  const Environment& env = f.scene.environment;
  const Sun& sun = f.scene.sun;
  const Camera& camera = f.camera;

  // The off-screen views keep their own size; only the window picture uses the render scale.
  float scale = f.out_fbo == 0 ? render_scale_ : 1.0f;
  int w = std::max(1, int(std::lround(f.width * scale)));
  int h = std::max(1, int(std::lround(f.height * scale)));
  f.targets = &im.targets_for(w, h, f.out_fbo != 0);

  f.aspect = float(f.width) / float(f.height);
  glm::mat4 view = camera.view_matrix();
  glm::mat4 proj = camera.projection_matrix(f.aspect);
  glm::mat4 view_proj = proj * view;

  RenderQueue& queue = f.queue;
  queue.camera_position = camera.position();
  queue.view_proj = view_proj;
  extract_frustum(view_proj, queue.frustum);
  queue.cull = false;
  collect_tree(f.scene.root(), queue);

  // Point lights nearest to the camera win when there are too many.
  std::vector<PointLightItem> lights = queue.lights;
  std::sort(lights.begin(), lights.end(), [&](const PointLightItem& a, const PointLightItem& b) {
    return glm::length(a.position - camera.position()) - a.range <
           glm::length(b.position - camera.position()) - b.range;
  });
  if (lights.size() > size_t(MAX_POINT_LIGHTS)) lights.resize(MAX_POINT_LIGHTS);
  stats_.lights = int(lights.size());

  FrameBlock& fb = f.block;
  fb.view = view;
  fb.proj = proj;
  fb.view_proj = view_proj;
  fb.camera_pos = glm::vec4(camera.position(), float(f.scene.time()));
  f.sun_dir =
      glm::length(sun.direction) > 1e-6f ? glm::normalize(sun.direction) : glm::vec3(0, -1, 0);
  bool sun_on = sun.enabled && sun.energy > 0.0f;
  f.shadows = sun_on && sun.shadows && sun.shadow_distance > 0.0f;
  f.cascades = std::clamp(sun.shadow_cascades, 1, 2);
  fb.sun_dir = glm::vec4(f.sun_dir, sun_on ? 1.0f : 0.0f);
  fb.sun_color = glm::vec4(to_linear(sun.color) * sun.energy, f.shadows ? 1.0f : 0.0f);
  fb.ambient = glm::vec4(to_linear(env.ambient_color) * env.ambient_energy, 0.0f);
  fb.fog = glm::vec4(to_linear(env.fog_color), env.fog ? std::max(env.fog_density, 0.0f) : 0.0f);
  f.split = sun.shadow_distance * 0.3f;
  fb.shadow_info = glm::vec4(f.split, sun.shadow_distance,
                             1.0f / float(im.shadow_size * f.cascades), float(f.cascades));
  fb.light_count = glm::vec4(float(lights.size()), 0, 0, 0);
  for (size_t i = 0; i < lights.size(); ++i) {
    fb.light_pos[i] = glm::vec4(lights[i].position, std::max(lights[i].range, 0.01f));
    fb.light_color[i] = glm::vec4(to_linear(lights[i].color) * lights[i].energy, 0.0f);
  }

  queue.cull = true;
  if (f.shadows) {
    for (const DrawItem& it : queue.items) {
      if (it.cast_shadows && it.material && !it.material->transparent() && !it.material->unshaded &&
          shadow_reaches_view(queue, it.world_bounds, f.sun_dir)) {
        f.casters.push_back(&it);
      }
    }
    std::sort(f.casters.begin(), f.casters.end(), [](const DrawItem* a, const DrawItem* b) {
      if (a->material->shader != b->material->shader)
        return a->material->shader < b->material->shader;
      if (a->mesh != b->mesh) return a->mesh < b->mesh;
      return a->material < b->material;
    });
  }
  for (DrawItem& it : queue.items) {
    if (!it.mesh) continue;
    if (!it.material) it.material = im.default_material.get();
    if (!queue.visible(it.world_bounds)) {
      stats_.culled += 1;
      continue;
    }
    glm::vec3 c = it.world_bounds.empty() ? glm::vec3(it.model[3]) : it.world_bounds.center();
    it.sort_distance = glm::length(c - camera.position());
    it.light_mask = lights_reaching(lights, it.world_bounds);
    // Beyond the shadow distance the shader finds no shadow: such draws leave the lookup out.
    const glm::vec3 nearest =
        it.world_bounds.empty()
            ? camera.position()
            : glm::clamp(camera.position(), it.world_bounds.min, it.world_bounds.max);
    it.sun_shadow =
        f.shadows && glm::length(nearest - camera.position()) <= sun.shadow_distance + 0.5f;
    (it.material->transparent() ? f.transparent : f.opaque).push_back(&it);
  }
  std::sort(f.opaque.begin(), f.opaque.end(), [](const DrawItem* a, const DrawItem* b) {
    if (a->material->shader != b->material->shader)
      return a->material->shader < b->material->shader;
    if (a->material != b->material) return a->material < b->material;
    if (a->mesh != b->mesh) return a->mesh < b->mesh;
    return a->sort_distance < b->sort_distance;
  });
  std::sort(f.transparent.begin(), f.transparent.end(), [](const DrawItem* a, const DrawItem* b) {
    if (a->sort_distance != b->sort_distance) return a->sort_distance > b->sort_distance;
    if (a->material->render_priority != b->material->render_priority) {
      return a->material->render_priority < b->material->render_priority;
    }
    return a->order < b->order;
  });

  if (fb.fog.w > 0.0f) f.features |= kVariantFog;
  if (f.shadows) f.features |= kVariantShadows;
  if (!lights.empty()) f.features |= kVariantPointLights;
  f.bloom = env.bloom && env.bloom_intensity > 0.0f;
}

// The runs of a pass, with what they read uploaded into the pass's buffers (0: the main passes,
// 1 + c: shadow cascade c).
std::vector<DrawRun> Renderer::make_batch(const std::vector<const DrawItem*>& items,
                                          bool (*same)(const DrawItem&, const DrawItem&),
                                          int buffers) {
  Impl& im = *impl_;
  BatchData data;
  std::vector<DrawRun> runs = make_runs(items, same, shaders_->bone_block(), im.bone_align, data);
  upload_batch(im.batch_buffers[buffers], im.bone_buffers[buffers], shaders_->bone_block(), data,
               runs);
  return runs;
}

// The sun's depth from each cascade into one map, the cascades side by side.
void Renderer::shadow_pass(Frame& f) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  if (!f.shadows) return;
  Impl& im = *impl_;
  const Camera& camera = f.camera;
  const glm::vec3 sun_dir = f.sun_dir;
  const int cascades = f.cascades;
  if (im.shadow_cascades_built != cascades || !im.shadow.valid()) {
    im.shadow.create(im.shadow_size * cascades, im.shadow_size, {}, true, nullptr,
                     gl::TextureFormat::kDepth24);
    im.shadow.depth().set_compare(true);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    im.shadow_still.destroy();
    im.shadow_cascades_built = cascades;
  }
  // Only the window's picture keeps still casters from frame to frame: off-screen views look
  // from elsewhere and would throw the kept cascades away each time.
  const bool reuse = im.can_copy_depth && keep_still_shadows_ && f.out_fbo == 0;
  if (!keep_still_shadows_) im.shadow_still.destroy();
  if (reuse && !im.shadow_still.valid()) {
    im.shadow_still.create(im.shadow_size * cascades, im.shadow_size, {}, true, nullptr,
                           gl::TextureFormat::kDepth24);
    for (Impl::CascadeCache& cc : im.cascade_cache) cc.valid = false;
  }
  // A caster is still when it stood exactly so in the last frame; skinned ones always move.
  std::vector<bool> still(f.casters.size(), false);
  if (reuse) {
    im.caster_keys.clear();
    for (size_t i = 0; i < f.casters.size(); ++i) {
      const uint64_t key = caster_key(*f.casters[i]);
      im.caster_keys.insert(key);
      still[i] = !f.casters[i]->bones && im.last_caster_keys.count(key) > 0;
    }
    std::swap(im.caster_keys, im.last_caster_keys);
  }
  glm::vec3 fwd = camera.forward();
  // Ground distance a shadow runs per metre of caster height.
  float shadow_length =
      std::sqrt(std::max(0.0f, 1.0f - sun_dir.y * sun_dir.y)) / std::max(std::abs(sun_dir.y), 0.1f);
  float tan_y = std::tan(glm::radians(camera.fov_y_degrees) * 0.5f);
  float tan_x = tan_y * f.aspect;
  const float distance = f.scene.sun.shadow_distance;
  std::vector<const DrawItem*> moving[2], kept[2];
  bool redraw[2] = {false, false};
  for (int c = 0; c < cascades; ++c) {
    float near_d = (cascades == 2 && c == 1) ? 0.0f : camera.near_plane;
    float far_d = (cascades == 2 && c == 0) ? f.split : distance;
    // A sphere around the slice of the view volume: its size does not change as the camera
    // turns, so shadow edges do not crawl.
    float mid = (near_d + far_d) * 0.5f;
    glm::vec3 center = camera.position() + fwd * mid;
    float far_half = std::sqrt(tan_x * tan_x + tan_y * tan_y) * far_d;
    float radius = std::sqrt((far_d - mid) * (far_d - mid) + far_half * far_half);
    // The centre moves in steps of 1/32 of the map's side along the sun's axes, and the sphere
    // grows by half a step's diagonal to cover the slice from any point of its step: the
    // cascade's matrix stays the same while the camera walks or turns a little, so the kept
    // depth of the still casters serves many frames, and the steps are whole texels.
    radius = std::max(radius, 1.0f) / (1.0f - 0.866f / 16.0f);
    glm::vec3 up = std::abs(sun_dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    float texel = 2.0f * radius / float(im.shadow_size);
    const float step = texel * float(im.shadow_size / 32);
    const glm::mat4 axes = glm::lookAt(glm::vec3(0.0f), sun_dir, up);
    const glm::vec3 on_axes = glm::round(glm::vec3(axes * glm::vec4(center, 1.0f)) / step) * step;
    center = glm::vec3(glm::inverse(axes) * glm::vec4(on_axes, 1.0f));
    glm::mat4 light_view = glm::lookAt(center - sun_dir * radius * 2.0f, center, up);
    // Snap the centre to whole texels.
    glm::vec4 origin = light_view * glm::vec4(center, 1.0f);
    glm::vec2 snapped = glm::floor(glm::vec2(origin) / texel) * texel;
    glm::mat4 snap = glm::translate(glm::mat4(1.0f), glm::vec3(snapped - glm::vec2(origin), 0));
    // Casters up to 60 m behind the slice still throw their shadow into it.
    glm::mat4 light_proj =
        glm::ortho(-radius, radius, -radius, radius, 0.0f, radius * 4.0f + 60.0f);
    glm::mat4 light_vp = light_proj * snap * light_view;
    f.block.shadow[c] = light_vp;

    // Each cascade its own block, so writing the second does not wait for draws of the first.
    FrameBlock sb = f.block;
    sb.view = snap * light_view;
    sb.proj = light_proj;
    sb.view_proj = light_vp;
    glBindBuffer(GL_UNIFORM_BUFFER, im.shadow_ubo[c]);
    glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &sb);
    RenderQueue light_queue;
    extract_frustum(light_vp, light_queue.frustum);
    uint64_t still_sum = 0;
    for (size_t i = 0; i < f.casters.size(); ++i) {
      const DrawItem* it = f.casters[i];
      if (!light_queue.visible(it->world_bounds)) continue;
      if (cascades == 2 && c == 1 && !it->world_bounds.empty()) {
        // The far cascade only shades ground beyond the split: a caster whose shadow cannot
        // reach that far is already in the near cascade.
        glm::vec3 size = it->world_bounds.size();
        float reach = glm::length(it->world_bounds.center() - camera.position()) +
                      glm::length(size) * 0.5f + size.y * shadow_length;
        if (reach < f.split) continue;
      }
      if (still[i]) {
        kept[c].push_back(it);
        still_sum += caster_key(*it);
      } else {
        moving[c].push_back(it);
      }
    }
    Impl::CascadeCache& cc = im.cascade_cache[c];
    if (reuse && (!cc.valid || cc.light_vp != light_vp || cc.still != still_sum)) {
      redraw[c] = true;
      cc = {light_vp, still_sum, true};
    }
  }
  glBindBuffer(GL_UNIFORM_BUFFER, 0);
  f.state = DrawState();
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(1.5f, 2.0f);
  if (reuse) {
    // The still casters of a cascade whose picture changed, into the kept map; then the kept
    // map is the start of this frame's.
    for (int c = 0; c < cascades; ++c) {
      if (!redraw[c]) {
        stats_.kept_shadow_casters += int(kept[c].size());
        continue;
      }
      im.shadow_still.bind();
      const int x0 = c * im.shadow_size;
      glViewport(x0, 0, im.shadow_size, im.shadow_size);
      glEnable(GL_SCISSOR_TEST);
      glScissor(x0, 0, im.shadow_size, im.shadow_size);
      glClear(GL_DEPTH_BUFFER_BIT);
      glDisable(GL_SCISSOR_TEST);
      glBindBufferBase(GL_UNIFORM_BUFFER, 0, im.shadow_ubo[c]);
      draw_casters(f, kept[c], 1 + c);
    }
    glCopyImageSubData(im.shadow_still.depth().id(), GL_TEXTURE_2D, 0, 0, 0, 0,
                       im.shadow.depth().id(), GL_TEXTURE_2D, 0, 0, 0, 0, im.shadow_size * cascades,
                       im.shadow_size, 1);
    im.shadow.bind();
  } else {
    im.shadow.bind();
    glClear(GL_DEPTH_BUFFER_BIT);
  }
  for (int c = 0; c < cascades; ++c) {
    glViewport(c * im.shadow_size, 0, im.shadow_size, im.shadow_size);
    glBindBufferBase(GL_UNIFORM_BUFFER, 0, im.shadow_ubo[c]);
    draw_casters(f, moving[c], 1 + c);
  }
  f.state = DrawState();
  glDisable(GL_POLYGON_OFFSET_FILL);
}

// Casters of one cascade into the bound depth target, equal neighbours batched.
void Renderer::draw_casters(Frame& f, const std::vector<const DrawItem*>& items, int buffers) {
  std::vector<DrawRun> runs = make_batch(
      items,
      [](const DrawItem& a, const DrawItem& b) {
        return same_shadow_state(*a.material, *b.material);
      },
      buffers);
  for (const DrawRun& run : runs) draw_caster(f, run, impl_->batch_buffers[buffers]);
}

void Renderer::draw_caster(Frame& f, const DrawRun& run, unsigned batch_buffer) {
  const DrawItem& it = *run.item;
  const Material& m = *it.material;
  bool cut = m.alpha_cutout >= 0.0f && m.albedo_texture;
  unsigned variant = kVariantShadow | (cut ? kVariantCutout | kVariantTexture : 0u);
  if (m.billboard) variant |= kVariantBillboard;
  variant |= skin_variant(run);
  if (it.instance_vao || run.count > 1) variant |= kVariantInstanced;
  const gl::Program* p = shaders_->surface(m.shader, variant);
  if (!p) p = shaders_->surface("standard", variant);
  if (!p) return;
  if (p != f.state.program) {
    p->use();
    f.state.program = p;
  }
  p->set("u_model", run.count > 1 ? glm::mat4(1.0f) : it.model);
  p->set("u_billboard", m.billboard ? 1 : 0);
  p->set("u_cutout", cut ? m.alpha_cutout : -1.0f);
  p->set("u_has_albedo_tex", cut ? 1 : 0);
  if (cut) m.albedo_texture->bind(0);
  if (m.two_sided) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
  }
  if (variant & kVariantSkinned) set_palettes(*p, run, shaders_->bone_block());
  int instances = draw_mesh(run, batch_buffer);
  stats_.shadow_draw_calls += 1;
  stats_.shadow_triangles += long(it.mesh->triangle_count()) * instances;
}

// Clears the HDR picture and draws the opaque surfaces into it, with the sun's shadow map bound.
void Renderer::opaque_pass(Frame& f) {
  Impl& im = *impl_;
  const Environment& env = f.scene.environment;
  glBindBuffer(GL_UNIFORM_BUFFER, im.frame_ubo);
  glBufferSubData(GL_UNIFORM_BUFFER, 0, sizeof(FrameBlock), &f.block);
  glBindBufferBase(GL_UNIFORM_BUFFER, 0, im.frame_ubo);
  if (f.shadows) im.shadow.depth().bind(SHADOW_UNIT);
  f.targets->hdr.bind();
  glm::vec4 bg = env.background;
  glm::vec3 bg_lin = to_linear(glm::vec3(bg));
  glClearColor(bg_lin.r, bg_lin.g, bg_lin.b, env.sky ? 1.0f : bg.a);
  glDepthMask(GL_TRUE);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // Vertex colours and instance colours default to white where a mesh has none.
  glVertexAttrib4f(1, 0.0f, 1.0f, 0.0f, 0.0f);
  glVertexAttrib4f(3, 1.0f, 1.0f, 1.0f, 1.0f);
  glVertexAttrib4f(10, 1.0f, 1.0f, 1.0f, 1.0f);
  f.state = DrawState();
  std::vector<DrawRun> runs = make_batch(
      f.opaque, [](const DrawItem& a, const DrawItem& b) { return a.material == b.material; }, 0);
  // The runs front to back within each shader (the ground's last): what stands near hides what
  // is behind it before that is shaded. A fifth fewer wall pixels shaded in the village.
  std::stable_sort(runs.begin(), runs.end(), [](const DrawRun& a, const DrawRun& b) {
    if (a.item->material->shader != b.item->material->shader)
      return a.item->material->shader < b.item->material->shader;
    return a.item->sort_distance < b.item->sort_distance;
  });
  for (const DrawRun& run : runs) draw_surface(f, run, im.batch_buffers[0]);
}

// The sky behind everything drawn so far, then the transparent surfaces back to front.
void Renderer::transparent_pass(Frame& f) {
  const Environment& env = f.scene.environment;
  DrawState& st = f.state;
  if (env.sky) {
    const Material& sky = env.sky_material ? *env.sky_material : impl_->default_sky;
    const gl::Program* p = shaders_->sky(sky.shader, sky.param("clouds") != nullptr);
    if (p) {
      p->use();
      st.program = p;
      st.material = nullptr;
      apply_material(*p, sky);
      set_blend(st, BlendMode::kOpaque);
      set_flag(st.cull, 0, GL_CULL_FACE);
      set_flag(st.depth_test, 1, GL_DEPTH_TEST);
      glDepthMask(GL_FALSE);
      st.depth_write = 0;
      gl::draw_fullscreen_triangle();
      stats_.draw_calls += 1;
    }
  }
  int before = stats_.draw_calls;
  // Neighbours in the back-to-front order with one mesh and material (the figures' ground
  // shadows, rows of equal glows) go out as one instanced draw: instances are drawn in their
  // order, so the blending is the same.
  std::vector<DrawRun> runs = make_batch(
      f.transparent, [](const DrawItem& a, const DrawItem& b) { return a.material == b.material; },
      0);
  for (const DrawRun& run : runs) draw_surface(f, run, impl_->batch_buffers[0]);
  stats_.transparent_draw_calls = stats_.draw_calls - before;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
}

void Renderer::draw_surface(Frame& f, const DrawRun& run, unsigned batch_buffer) {
  const DrawItem& it = *run.item;
  DrawState& st = f.state;
  const Material& m = *it.material;
  unsigned variant = f.features;
  if (m.alpha_cutout >= 0.0f) variant |= kVariantCutout;
  if ((m.albedo_texture && m.albedo_texture->valid()) || gives_textures(m))
    variant |= kVariantTexture;
  if (m.triplanar_scale > 0.0f) variant |= kVariantTriplanar;
  if (m.unshaded) variant |= kVariantUnshaded;
  if (m.vertex_color_albedo) variant |= kVariantVertexColor;
  if (!m.fog) variant &= ~unsigned(kVariantFog);
  if (m.blend == BlendMode::kAdditive) variant |= kVariantAdditive;
  if (m.billboard) variant |= kVariantBillboard;
  variant |= skin_variant(run);
  if (it.instance_vao || run.count > 1) variant |= kVariantInstanced;
  if (!run.sun_shadow) variant &= ~unsigned(kVariantShadows);
  // Only the lights that reach the draw are added up in its pixels; none, no light loop.
  variant &= ~unsigned(kVariantPointLights);
  const int reaching = std::popcount(run.light_mask);
  if (f.features & kVariantPointLights) variant |= point_lights_variant(reaching);
  const gl::Program* p = shaders_->surface(m.shader, variant);
  if (!p) p = shaders_->surface("standard", variant);
  if (!p) return;
  if (p != st.program) {
    p->use();
    st.program = p;
    st.material = nullptr;
  }
  if (&m != st.material) {
    apply_material(*p, m);
    st.material = &m;
  }
  set_blend(st, m.blend);
  set_flag(st.cull, m.two_sided ? 0 : 1, GL_CULL_FACE);
  set_flag(st.depth_test, m.depth_test ? 1 : 0, GL_DEPTH_TEST);
  int dw = (m.depth_write && !m.transparent()) ? 1 : 0;
  if (st.depth_write != dw) {
    glDepthMask(dw ? GL_TRUE : GL_FALSE);
    st.depth_write = dw;
  }
  if (variant & kVariantPointLights) {
    glm::vec4 pos[MAX_POINT_LIGHTS] = {}, color[MAX_POINT_LIGHTS] = {};
    int n = 0;
    for (int i = 0; i < MAX_POINT_LIGHTS; ++i) {
      if (!(run.light_mask & (1u << i))) continue;
      pos[n] = f.block.light_pos[i];
      color[n] = f.block.light_color[i];
      ++n;
    }
    // Left-over slots: no range, no colour (the shader adds nothing for them).
    for (int i = n; i < point_lights_of(variant); ++i) pos[i] = glm::vec4(0.0f, -1e6f, 0.0f, 1.0f);
    p->set_array("u_pl_pos", pos, point_lights_of(variant));
    p->set_array("u_pl_color", color, point_lights_of(variant));
  }
  if (run.count > 1) {
    p->set("u_model", glm::mat4(1.0f));
  } else {
    p->set("u_model", it.model);
    p->set("u_normal_mat", glm::mat3(glm::transpose(glm::inverse(it.model))));
  }
  if (variant & kVariantSkinned) set_palettes(*p, run, shaders_->bone_block());
  int instances = draw_mesh(run, batch_buffer);
  stats_.draw_calls += 1;
  stats_.triangles += long(it.mesh->triangle_count()) * instances;
}

// One draw of a run: the item's own instances, the run's batched transforms, or the mesh once.
int Renderer::draw_mesh(const DrawRun& run, unsigned batch_buffer) {
  const DrawItem& it = *run.item;
  if (run.count > 1) {
    it.mesh->bind_batch(batch_buffer, run.offset);
    it.mesh->draw_in_bound_vao(run.count);
    return run.count;
  }
  if (it.instance_vao) {
    glBindVertexArray(it.instance_vao);
    it.mesh->draw_in_bound_vao(it.instance_count);
    return std::max(1, it.instance_count);
  }
  it.mesh->draw();
  return 1;
}

// Bright parts of the picture at a quarter of its resolution, halved three more times and added
// back up: a wide soft glow.
void Renderer::bloom_pass(Frame& f) {
  if (!f.bloom) return;
  const gl::Program* bright = shaders_->program("fullscreen.vert", "bloom_bright.frag");
  const gl::Program* down = shaders_->program("fullscreen.vert", "bloom_down.frag");
  const gl::Program* up = shaders_->program("fullscreen.vert", "bloom_up.frag");
  if (!bright || !down || !up) {
    f.bloom = false;
    return;
  }
  Impl::Targets& tg = *f.targets;
  tg.bloom[0].bind();
  bright->use();
  tg.hdr.color().bind(0);
  bright->set("u_source", 0);
  bright->set("u_texel", glm::vec2(1.0f / tg.hdr.width(), 1.0f / tg.hdr.height()));
  bright->set("u_threshold", std::max(f.scene.environment.bloom_threshold, 0.0f));
  gl::draw_fullscreen_triangle();
  down->use();
  down->set("u_source", 0);
  for (int i = 1; i < BLOOM_LEVELS; ++i) {
    tg.bloom[i].bind();
    tg.bloom[i - 1].color().bind(0);
    down->set("u_texel",
              glm::vec2(1.0f / tg.bloom[i - 1].width(), 1.0f / tg.bloom[i - 1].height()));
    gl::draw_fullscreen_triangle();
  }
  up->use();
  up->set("u_source", 0);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  for (int i = BLOOM_LEVELS - 1; i > 0; --i) {
    tg.bloom[i - 1].bind();
    tg.bloom[i].color().bind(0);
    up->set("u_texel", glm::vec2(1.0f / tg.bloom[i].width(), 1.0f / tg.bloom[i].height()));
    gl::draw_fullscreen_triangle();
  }
  glDisable(GL_BLEND);
}

// The HDR picture and its glow, tone mapped and graded into the output at the output's size.
void Renderer::tonemap_pass(Frame& f) {
  const Environment& env = f.scene.environment;
  Impl::Targets& tg = *f.targets;
  glBindFramebuffer(GL_FRAMEBUFFER, f.out_fbo);
  glViewport(0, 0, f.width, f.height);
  // Each choice compiled in: the software renderer would work out both sides of a switch.
  std::string defines;
  if (f.bloom) defines += "#define WZ_BLOOM 1\n";
  if (env.filmic) defines += "#define WZ_FILMIC 1\n";
  if (tg.hdr.width() == f.width && tg.hdr.height() == f.height)
    defines += "#define WZ_SAME_SIZE 1\n";
  const gl::Program* tone = shaders_->program("fullscreen.vert", "tonemap.frag", defines);
  if (!tone) return;
  tone->use();
  tg.hdr.color().bind(0);
  tone->set("u_hdr", 0);
  if (f.bloom) tg.bloom[0].color().bind(1);
  tone->set("u_bloom", 1);
  tone->set("u_bloom_intensity", env.bloom_intensity);
  tone->set("u_exposure", env.exposure);
  tone->set("u_saturation", env.saturation);
  tone->set("u_contrast", env.contrast);
  gl::draw_fullscreen_triangle();
}

}  // namespace wz
