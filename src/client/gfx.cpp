/*
 * Turns a quality level into scenery, shadow, frame rate and render scale settings, and stores the
 * chosen level. Applying a level sets everything; calm mode overrides only the two limits, so
 * leaving it brings back the level's own values. Targets that are not set are skipped.
 */
#include "client/gfx.h"

#include <algorithm>

#include "client/world_builder.h"

#include "core/log.h"
#include "engine/frame_loop.h"
#include "engine/renderer.h"
#include "engine/scene.h"
#include "engine/settings.h"

namespace wz {

int Gfx::clamp_level(long long lvl) {
  return int(std::clamp<long long>(lvl, 0, LEVELS - 1));
}

GfxLevel Gfx::params(long long lvl) {
  const int i = clamp_level(lvl);
  return GfxLevel{i, NAMES[i], RENDER_SCALE[i], VIEW_FACTOR[i], SHADOW_DIST[i], FPS_CAP[i]};
}

int Gfx::default_level(bool mobile) {
  return mobile ? 1 : 2;
}

int Gfx::saved_level(const Settings& settings, bool mobile) {
  if (!settings.has(SECTION, KEY)) return default_level(mobile);
  // A stored number outside the range is pulled to the nearest level, so it can index the tables.
  return clamp_level(settings.get_int(SECTION, KEY, default_level(mobile)));
}

void Gfx::apply(long long lvl) {
  level_ = clamp_level(lvl);
  ++applied_;
  const GfxLevel p = params(level_);
  if (target_.settings && !target_.settings->store(SECTION, KEY, int64_t(level_)))
    log_warning("settings not saved: %s", target_.settings->path().c_str());
  if (target_.scene) apply_scenery(*target_.scene, p);
  push_limits();
}

void Gfx::apply_scenery(Scene& scene, const GfxLevel& p) {
  Sun& sun = scene.sun;
  sun.shadows = p.shadow_distance > 0.0f;
  // Stays at least 1 even when a distance of 0 has switched shadows off.
  sun.shadow_distance = std::max(1.0f, p.shadow_distance);
  WorldBuilder::scale_scenery(scene, p.view_factor, p.level > 0);
}

void Gfx::set_calm(bool on) {
  calm_ = on;
  push_limits();
}

int Gfx::fps_cap() const {
  return FPS_CAP[size_t(level_ < 0 ? 0 : level_)];
}

int Gfx::effective_fps_cap() const {
  // Calm replaces the level's cap outright, whereas the render scale takes the smaller value.
  if (calm_) return CALM_FPS;
  return level_ < 0 ? 0 : FPS_CAP[size_t(level_)];
}

float Gfx::effective_render_scale() const {
  // A negative level means none applied yet: full scale here, no table lookup.
  const float own = level_ < 0 ? 1.0f : RENDER_SCALE[size_t(level_)];
  return calm_ ? std::min(own, CALM_RENDER_SCALE) : own;
}

void Gfx::push_limits() {
  if (target_.loop) target_.loop->set_fps_cap(effective_fps_cap());
  if (target_.renderer) target_.renderer->set_render_scale(effective_render_scale());
}

}  // namespace wz
