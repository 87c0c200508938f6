#pragma once
// The scene graph: a tree of nodes with transforms (scale may differ per axis), visibility, a view
// distance beyond which a node is hidden, groups with per-node data, per-frame update hooks and
// deferred removal. The scene also carries the environment and sun its renderer uses.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/record.h"
#include "engine/bounds.h"
#include "engine/environment.h"

namespace wz {

class Scene;
struct RenderQueue;

class Node {
 public:
  explicit Node(std::string name = {});
  virtual ~Node();
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  const std::string& name() const { return name_; }
  void set_name(std::string name) { name_ = std::move(name); }

  // --- transform (relative to the parent) ---
  const glm::vec3& position() const { return position_; }
  const glm::quat& rotation() const { return rotation_; }
  const glm::vec3& scale() const { return scale_; }
  void set_position(const glm::vec3& p);
  void set_rotation(const glm::quat& q);
  // Euler angles in radians applied as yaw (y), then pitch (x), then roll (z).
  void set_rotation_euler(const glm::vec3& radians);
  void set_scale(const glm::vec3& s);
  void set_scale(float s) { set_scale(glm::vec3(s)); }
  void rotate_y(float radians);
  // Sets position, rotation and scale from a matrix (shear is dropped).
  void set_local_matrix(const glm::mat4& m);
  glm::mat4 local_matrix() const;
  const glm::mat4& world_matrix() const;
  glm::vec3 world_position() const { return glm::vec3(world_matrix()[3]); }
  // Places the node so its world transform becomes `m` (whatever its parent does).
  void set_world_matrix(const glm::mat4& m);

  // --- tree ---
  Node* add_child(std::unique_ptr<Node> child);
  template <class T, class... Args>
  T* add(Args&&... args) {
    return static_cast<T*>(add_child(std::make_unique<T>(std::forward<Args>(args)...)));
  }
  // Takes a child out of the tree and hands it back (null when it is not a child).
  std::unique_ptr<Node> remove_child(Node* child);
  Node* parent() const { return parent_; }
  const std::vector<std::unique_ptr<Node>>& children() const { return children_; }
  // Depth-first search of the descendants by name (the node itself excluded).
  Node* find(std::string_view name) const;
  template <class T>
  T* find_as(std::string_view name) const {
    return dynamic_cast<T*>(find(name));
  }
  void for_each(const std::function<void(Node&)>& fn);
  Scene* scene() const;
  // Removed at the end of the current scene update, so a node may free itself from its own hook.
  void queue_free();
  bool queued_for_removal() const { return free_queued_; }

  // --- visibility ---
  bool visible() const { return visible_; }
  void set_visible(bool v) { visible_ = v; }
  bool visible_in_tree() const;
  // 0 = no limit. Hidden when the camera is farther than end + margin from the node's origin.
  void set_view_distance(float end, float margin = 0.0f) {
    view_end_ = end;
    view_margin_ = margin;
  }
  float view_distance() const { return view_end_; }
  float view_margin() const { return view_margin_; }
  bool cast_shadows = true;

  // --- groups and per-node data ---
  void add_to_group(const std::string& group);
  void remove_from_group(const std::string& group);
  bool in_group(const std::string& group) const;
  const std::vector<std::string>& groups() const { return groups_; }
  json& data() { return data_; }
  const json& data() const { return data_; }

  // --- per-frame work ---
  // Runs every scene update while the node is in the tree; dt in seconds.
  std::function<void(Node&, double dt)> on_update;
  bool process = true;  // false: neither update() nor on_update run for this subtree
  virtual void update(double dt);

  // --- bounds ---
  // Box around this node's own geometry in its local space (empty for plain nodes).
  virtual Aabb local_bounds() const { return {}; }
  // World-space box around the geometry of the node and all its descendants.
  Aabb subtree_bounds() const;

  // --- rendering ---
  // Adds this node's draw items and lights; called only for nodes that are visible and in range.
  virtual void collect(RenderQueue& queue) { (void)queue; }

 protected:
  void mark_dirty();

 private:
  friend class Scene;
  std::string name_;
  glm::vec3 position_{0.0f};
  glm::quat rotation_{1.0f, 0.0f, 0.0f, 0.0f};
  glm::vec3 scale_{1.0f};
  mutable glm::mat4 world_{1.0f};
  mutable bool dirty_ = true;
  Node* parent_ = nullptr;
  Scene* scene_ = nullptr;
  std::vector<std::unique_ptr<Node>> children_;
  bool visible_ = true;
  float view_end_ = 0.0f;
  float view_margin_ = 0.0f;
  bool free_queued_ = false;
  std::vector<std::string> groups_;
  json data_;
  void set_scene(Scene* scene);
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  Node& root() { return *root_; }
  const Node& root() const { return *root_; }
  Environment environment;
  Sun sun;

  // Runs update hooks depth-first (parents before children), then removes queued nodes.
  void update(double dt);
  // Removes queued nodes now (also done at the end of update()).
  void flush_removals();
  Node* find(std::string_view name) const { return root_->find(name); }
  // Every node of a group in tree order.
  std::vector<Node*> group(const std::string& name) const;
  // Seconds of scene updates so far (shader time, particle phases).
  double time() const { return time_; }
  int pending_removals() const { return pending_removals_; }

 private:
  friend class Node;
  std::unique_ptr<Node> root_;
  double time_ = 0.0;
  int pending_removals_ = 0;
  void update_node(Node& node, double dt);
};

}  // namespace wz
