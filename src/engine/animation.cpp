/*
 * Samples keyframed clips into bone poses and runs a stack of clips that cross-fade into each
 * other. play() pushes a layer on top of the stack, advance() moves the layers' time and drops
 * those hidden by a finished fade, and apply() resets the skeleton, then samples and blends the
 * layers from oldest to newest. The last layer belongs to current_, and loop flags live with the
 * clips rather than the layers.
 */
#include "engine/animation.h"

#include <algorithm>
#include <cmath>

namespace wz {

namespace {

glm::vec4 sample_track(const AnimationTrack& track, float t) {
  const auto& times = track.times;
  if (times.size() == 1 || t <= times.front()) return track.values.front();
  if (t >= times.back()) return track.values.back();
  // t now lies strictly between the first and last key, so hi is at least 1 and in range. With
  // times 0, 0.5, 2 and t = 1.25, hi is 2, lo is 1 and w is 0.75 / 1.5 = 0.5.
  size_t hi = size_t(std::upper_bound(times.begin(), times.end(), t) - times.begin());
  size_t lo = hi - 1;
  const glm::vec4& a = track.values[lo];
  const glm::vec4& b = track.values[hi];
  if (track.step) return a;
  float span = times[hi] - times[lo];
  float w = span > 0.0f ? (t - times[lo]) / span : 0.0f;
  if (track.path == TrackPath::kRotation) {
    glm::quat qa(a.w, a.x, a.y, a.z), qb(b.w, b.x, b.y, b.z);
    // q and -q are the same rotation; a negative dot product means the two keys lie on opposite
    // sides, so one is negated to turn along the shorter arc.
    if (glm::dot(qa, qb) < 0.0f) qb = -qb;
    glm::quat q = glm::normalize(glm::slerp(qa, qb, w));
    return {q.x, q.y, q.z, q.w};
  }
  return a + (b - a) * w;
}

}  // namespace

void AnimationClip::sample(float t, std::vector<BoneTransform>& pose) const {
  for (const AnimationTrack& track : tracks) {
    // sample_track reads front() and uses key indices on values, so empty or mismatched tracks
    // must be skipped here, as are bones the pose lacks.
    if (track.bone < 0 || track.bone >= int(pose.size()) || track.times.empty() ||
        track.values.size() != track.times.size()) {
      continue;
    }
    glm::vec4 v = sample_track(track, t);
    BoneTransform& bt = pose[size_t(track.bone)];
    switch (track.path) {
      case TrackPath::kTranslation:
        bt.translation = glm::vec3(v);
        break;
      case TrackPath::kRotation:
        bt.rotation = glm::normalize(glm::quat(v.w, v.x, v.y, v.z));
        break;
      case TrackPath::kScale:
        bt.scale = glm::vec3(v);
        break;
    }
  }
}

// With length 2, position 5 gives 1 when looping and 2 when not; a looping position of exactly 2
// wraps to 0. The negated test also sends a NaN length to 0.
float clip_time(float position, float length, bool loop) {
  if (!(length > 0.0f)) return 0.0f;
  if (position < 0.0f) position = 0.0f;
  if (!loop) return std::min(position, length);
  float t = std::fmod(position, length);
  return t < 0.0f ? t + length : t;
}

float fade_weight(float elapsed, float fade) {
  if (!(fade > 0.0f)) return 1.0f;
  return std::clamp(elapsed / fade, 0.0f, 1.0f);
}

void AnimationPlayer::add_clip(std::shared_ptr<const AnimationClip> clip) {
  if (!clip) return;
  std::string name = clip->name;
  // Replacing a clip of the same name keeps its loop flag; a new name starts without looping.
  bool loop = clips_.count(name) ? clips_[name].loop : false;
  clips_[name] = {std::move(clip), loop};
}

std::vector<std::string> AnimationPlayer::clip_names() const {
  std::vector<std::string> out;
  for (const auto& [name, e] : clips_) out.push_back(name);
  return out;
}

float AnimationPlayer::length(const std::string& name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? 0.0f : it->second.clip->length;
}

void AnimationPlayer::set_loop(const std::string& name, bool loop) {
  auto it = clips_.find(name);
  if (it != clips_.end()) it->second.loop = loop;
}

bool AnimationPlayer::loops(const std::string& name) const {
  auto it = clips_.find(name);
  return it != clips_.end() && it->second.loop;
}

bool AnimationPlayer::play(const std::string& name, float blend, bool restart) {
  auto it = clips_.find(name);
  if (it == clips_.end()) return false;
  if (!layers_.empty() && current_ == name && !restart) {
    paused_ = false;
    return true;
  }
  Layer layer;
  layer.clip = it->second.clip.get();
  // The first layer has nothing to fade from, so its blend time is ignored.
  layer.fade = layers_.empty() ? 0.0f : std::max(blend, 0.0f);
  if (layer.fade <= 0.0f) layers_.clear();
  // Long chains of overlapping fades add little; keep the newest few.
  if (layers_.size() > 3) layers_.erase(layers_.begin(), layers_.end() - 3);
  layers_.push_back(layer);
  current_ = name;
  paused_ = false;
  return true;
}

void AnimationPlayer::stop() {
  layers_.clear();
  current_.clear();
}

void AnimationPlayer::seek(float seconds) {
  if (layers_.empty()) return;
  Layer cur = layers_.back();
  cur.position = std::max(seconds, 0.0f);
  // Marking the fade as complete gives this layer full weight, so dropping the older ones is
  // consistent.
  cur.elapsed = cur.fade;
  layers_.assign(1, cur);
}

float AnimationPlayer::position() const {
  if (layers_.empty()) return 0.0f;
  const Layer& l = layers_.back();
  return clip_time(l.position, l.clip->length, loops(current_));
}

bool AnimationPlayer::finished() const {
  if (layers_.empty()) return true;
  const Layer& l = layers_.back();
  return !loops(current_) && l.position >= l.clip->length;
}

void AnimationPlayer::advance(float dt) {
  if (paused_ || layers_.empty() || dt <= 0.0f) return;
  for (Layer& l : layers_) {
    l.position += dt * speed;
    // Fades run on unscaled time: speed changes the pace of a clip but not the duration of a
    // cross-fade.
    l.elapsed += dt;
  }
  // A layer at full weight hides everything under it.
  for (size_t i = layers_.size(); i-- > 1;) {
    if (fade_weight(layers_[i].elapsed, layers_[i].fade) >= 1.0f) {
      layers_.erase(layers_.begin(), layers_.begin() + long(i));
      break;
    }
  }
}

std::vector<float> AnimationPlayer::layer_weights() const {
  std::vector<float> w(layers_.size(), 0.0f);
  float remaining = 1.0f;
  for (size_t i = layers_.size(); i-- > 0;) {
    // The oldest layer takes all that is left, which keeps the sum at 1. Fade weights 0.5 and 0.25
    // above a base layer give 0.375, 0.375 and 0.25.
    float own = i == 0 ? 1.0f : fade_weight(layers_[i].elapsed, layers_[i].fade);
    w[i] = remaining * own;
    remaining *= 1.0f - own;
  }
  return w;
}

void AnimationPlayer::apply(Skeleton& skeleton) const {
  skeleton.reset_pose();
  if (layers_.empty()) return;
  std::vector<BoneTransform>& pose = skeleton.pose();
  for (size_t i = 0; i < layers_.size(); ++i) {
    const Layer& l = layers_[i];
    auto e = clips_.find(l.clip->name);
    bool loop = e != clips_.end() && e->second.loop;
    float t = clip_time(l.position, l.clip->length, loop);
    if (i == 0) {
      l.clip->sample(t, pose);
      continue;
    }
    scratch_.resize(pose.size());
    // Starting from rest makes bones without a track in this clip fade toward rest instead of
    // keeping the motion of the layers below.
    for (size_t b = 0; b < pose.size(); ++b) scratch_[b] = skeleton.bone(int(b)).rest;
    l.clip->sample(t, scratch_);
    float w = fade_weight(l.elapsed, l.fade);
    for (size_t b = 0; b < pose.size(); ++b) pose[b] = blend(pose[b], scratch_[b], w);
  }
}

}  // namespace wz
