#pragma once
// An instance of a glTF model in the scene. Its node tree mirrors the file's (names kept), so
// meshes are found by name and new meshes can hang on any bone. Each frame it advances its
// animation player, poses the skeleton, runs the skeleton modifiers and updates the skinning.
#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/scene.h"
#include "engine/skeleton.h"

namespace wz {

class GltfModel;
class MeshNode;

class ModelNode : public Node {
 public:
  explicit ModelNode(std::string name = {});
  ~ModelNode() override;

  Skeleton& skeleton() { return skeleton_; }
  AnimationPlayer& animation() { return player_; }
  const std::string& source_path() const { return source_path_; }

  // The scene node of a bone (or any node of the file) by name; things added under it follow the
  // bone. Null when the model has no such node.
  Node* bone_node(const std::string& name) const;
  // Adds a node under a bone; hands the node back when the bone is missing (nothing attached).
  Node* attach(const std::string& bone, std::unique_ptr<Node> node,
               std::unique_ptr<Node>* rejected = nullptr);
  // Every mesh node of the instance (file meshes and ones added later under bones).
  std::vector<MeshNode*> mesh_nodes() const;
  MeshNode* find_mesh(const std::string& name) const;
  // Takes a node of the instance (with what hangs under it) out of it; the pose no longer
  // reaches it. Null when it is not part of this instance.
  std::unique_ptr<Node> remove_node(Node* node);

  // Poses, animates and skins; call after changing clips when you need the pose at once.
  void update(double dt) override;
  // Puts the skeleton into its rest pose (statues, previews without clips).
  void pose_rest();

 private:
  friend class GltfModel;
  void write_pose();
  Skeleton skeleton_;
  AnimationPlayer player_;
  std::vector<Node*> bone_nodes_;  // by bone index
  std::string source_path_;
};

}  // namespace wz
