/*
 * Keeps a tree of nodes whose world matrices are worked out on demand and cached. Transform
 * setters and tree changes mark a node and its descendants dirty, and world_matrix() later
 * recomputes just the dirty chain above the node asked for. Parents own their children, while
 * parent and scene links are plain back pointers. queue_free() only flags a node and raises a
 * counter in the scene; Scene::update() runs the hooks first and then sweeps flagged nodes out.
 */
#include "engine/scene.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtx/matrix_decompose.hpp>

namespace wz {

Node::Node(std::string name) : name_(std::move(name)) {}

Node::~Node() = default;

void Node::mark_dirty() {
  // A dirty node's descendants are always dirty too, so the walk may stop there.
  if (dirty_) return;
  dirty_ = true;
  for (auto& c : children_) c->mark_dirty();
}

// Clearing the flag first gets past the early return in mark_dirty(), so the walk goes on to the
// children even when this node was already dirty.
void Node::set_position(const glm::vec3& p) {
  position_ = p;
  dirty_ = false;
  mark_dirty();
}

void Node::set_rotation(const glm::quat& q) {
  rotation_ = glm::normalize(q);
  dirty_ = false;
  mark_dirty();
}

void Node::set_rotation_euler(const glm::vec3& r) {
  // The rightmost factor acts on a vector first, so roll is innermost and yaw turns about the
  // parent's y axis.
  glm::quat q = glm::angleAxis(r.y, glm::vec3(0, 1, 0)) * glm::angleAxis(r.x, glm::vec3(1, 0, 0)) *
                glm::angleAxis(r.z, glm::vec3(0, 0, 1));
  set_rotation(q);
}

void Node::set_scale(const glm::vec3& s) {
  scale_ = s;
  dirty_ = false;
  mark_dirty();
}

void Node::rotate_y(float radians) {
  // Multiplying from the left turns about the parent's y axis, not the node's own, possibly tilted
  // one.
  set_rotation(glm::angleAxis(radians, glm::vec3(0, 1, 0)) * rotation_);
}

void Node::set_local_matrix(const glm::mat4& m) {
  glm::vec3 scale, translation, skew;
  glm::vec4 perspective;
  glm::quat rotation;
  // A matrix that can't be decomposed, such as one with a zero scale, leaves the node's transform
  // as it was.
  if (!glm::decompose(m, scale, rotation, translation, skew, perspective)) return;
  position_ = translation;
  rotation_ = glm::normalize(rotation);
  scale_ = scale;
  dirty_ = false;
  mark_dirty();
}

glm::mat4 Node::local_matrix() const {
  // Scale acts first, then rotation, then translation: with position (5,0,0), no rotation and
  // scale 2, the point (1,0,0) lands at (7,0,0).
  glm::mat4 m = glm::translate(glm::mat4(1.0f), position_) * glm::mat4_cast(rotation_);
  return glm::scale(m, scale_);
}

const glm::mat4& Node::world_matrix() const {
  if (dirty_) {
    // Asking the parent cleans every dirty ancestor first, so a clean node never sits below a
    // dirty one; mark_dirty() relies on that.
    world_ = parent_ ? parent_->world_matrix() * local_matrix() : local_matrix();
    dirty_ = false;
  }
  return world_;
}

void Node::set_world_matrix(const glm::mat4& m) {
  // Solves parent * local = m for local.
  set_local_matrix(parent_ ? glm::inverse(parent_->world_matrix()) * m : m);
}

void Node::set_scene(Scene* scene) {
  scene_ = scene;
  for (auto& c : children_) c->set_scene(scene);
}

Node* Node::add_child(std::unique_ptr<Node> child) {
  if (!child) return nullptr;
  if (child->parent_) return nullptr;
  Node* raw = child.get();
  raw->parent_ = this;
  raw->set_scene(scene_);
  // A node queued while outside a scene was not counted then; without this, flush_removals() could
  // return early and leave it in the tree.
  if (scene_ && raw->free_queued_) scene_->pending_removals_ += 1;
  raw->dirty_ = false;
  raw->mark_dirty();
  children_.push_back(std::move(child));
  return raw;
}

std::unique_ptr<Node> Node::remove_child(Node* child) {
  auto it = std::find_if(children_.begin(), children_.end(),
                         [child](const std::unique_ptr<Node>& c) { return c.get() == child; });
  if (it == children_.end()) return nullptr;
  std::unique_ptr<Node> out = std::move(*it);
  children_.erase(it);
  out->parent_ = nullptr;
  out->set_scene(nullptr);
  out->dirty_ = false;
  out->mark_dirty();
  return out;
}

Node* Node::find(std::string_view name) const {
  for (const auto& c : children_) {
    if (c->name_ == name) return c.get();
    if (Node* hit = c->find(name)) return hit;
  }
  return nullptr;
}

void Node::for_each(const std::function<void(Node&)>& fn) {
  fn(*this);
  // Indexing stays valid if fn appends children and the vector reallocates; the new ones are
  // visited too.
  for (size_t i = 0; i < children_.size(); ++i) children_[i]->for_each(fn);
}

Scene* Node::scene() const {
  return scene_;
}

void Node::queue_free() {
  if (free_queued_) return;
  free_queued_ = true;
  if (scene_) scene_->pending_removals_ += 1;
}

bool Node::visible_in_tree() const {
  for (const Node* n = this; n; n = n->parent_) {
    if (!n->visible_) return false;
  }
  return true;
}

void Node::add_to_group(const std::string& group) {
  if (!in_group(group)) groups_.push_back(group);
}

void Node::remove_from_group(const std::string& group) {
  std::erase(groups_, group);
}

bool Node::in_group(const std::string& group) const {
  return std::find(groups_.begin(), groups_.end(), group) != groups_.end();
}

void Node::update(double dt) {
  if (on_update) on_update(*this, dt);
}

Aabb Node::subtree_bounds() const {
  Aabb box = local_bounds().transformed(world_matrix());
  for (const auto& c : children_) box.expand(c->subtree_bounds());
  return box;
}

// ---------------------------------------------------------------------------------------------

Scene::Scene() : root_(std::make_unique<Node>("root")) {
  root_->set_scene(this);
}

Scene::~Scene() = default;

// The queued check comes before the hook, so a node that frees itself in its own hook still has
// its children updated in this pass.
void Scene::update_node(Node& node, double dt) {
  if (!node.process || node.free_queued_) return;
  node.update(dt);
  // Index loop: hooks may add children while we walk.
  for (size_t i = 0; i < node.children_.size(); ++i) update_node(*node.children_[i], dt);
}

void Scene::update(double dt) {
  time_ += dt;
  update_node(*root_, dt);
  flush_removals();
}

void Scene::flush_removals() {
  if (pending_removals_ <= 0) return;
  std::function<void(Node&)> sweep = [&](Node& n) {
    // Erasing before descending drops a queued node with its whole subtree. The root is in no
    // child list, so it is never removed.
    std::erase_if(n.children_, [](const std::unique_ptr<Node>& c) { return c->free_queued_; });
    for (auto& c : n.children_) sweep(*c);
  };
  sweep(*root_);
  // Reset rather than counted down: a queued parent and its queued child count 2 but go in one
  // erase.
  pending_removals_ = 0;
}

std::vector<Node*> Scene::group(const std::string& name) const {
  std::vector<Node*> out;
  root_->for_each([&](Node& n) {
    if (n.in_group(name)) out.push_back(&n);
  });
  return out;
}

}  // namespace wz
