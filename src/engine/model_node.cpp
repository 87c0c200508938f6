/*
 * Runs an animated model instance: time goes to the player, the player's pose to the skeleton, and
 * the finished pose to the scene nodes of the bones. bone_nodes_ links skeleton indices to nodes,
 * and an empty slot means that bone drives nothing. Lookup, attaching and posing all go through
 * these slots, so remove_node() has to keep them current.
 */
#include "engine/model_node.h"

#include "engine/mesh_node.h"

namespace wz {

ModelNode::ModelNode(std::string name) : Node(std::move(name)) {}

ModelNode::~ModelNode() = default;

Node* ModelNode::bone_node(const std::string& name) const {
  int b = skeleton_.find(name);
  return b >= 0 && b < int(bone_nodes_.size()) ? bone_nodes_[size_t(b)] : nullptr;
}

Node* ModelNode::attach(const std::string& bone, std::unique_ptr<Node> node,
                        std::unique_ptr<Node>* rejected) {
  Node* at = bone_node(bone);
  if (!at) {
    // Without a place to hand it back, the node is destroyed when this call returns.
    if (rejected) *rejected = std::move(node);
    return nullptr;
  }
  return at->add_child(std::move(node));
}

std::vector<MeshNode*> ModelNode::mesh_nodes() const {
  std::vector<MeshNode*> out;
  const_cast<ModelNode*>(this)->for_each([&](Node& n) {
    if (auto* m = dynamic_cast<MeshNode*>(&n)) out.push_back(m);
  });
  return out;
}

std::unique_ptr<Node> ModelNode::remove_node(Node* node) {
  Node* parent = node ? node->parent() : nullptr;
  if (!parent || node == this) return nullptr;
  // Clears the slot of the node and of every bone below it, so removing an arm also clears its
  // hand. This must precede remove_child(), because the walk needs the parent links.
  for (Node*& slot : bone_nodes_) {
    for (Node* n = slot; n; n = n->parent()) {
      if (n == node) {
        slot = nullptr;
        break;
      }
    }
  }
  return parent->remove_child(node);
}

MeshNode* ModelNode::find_mesh(const std::string& name) const {
  // Null both for an unknown name and for a node that is not a mesh node.
  return dynamic_cast<MeshNode*>(find(name));
}

void ModelNode::write_pose() {
  const auto& pose = skeleton_.pose();
  for (size_t i = 0; i < bone_nodes_.size() && i < pose.size(); ++i) {
    Node* n = bone_nodes_[i];
    if (!n) continue;
    const BoneTransform& t = pose[i];
    // Only moved bones are touched: a write marks the whole subtree for new world matrices.
    if (n->position() != t.translation) n->set_position(t.translation);
    if (n->rotation() != t.rotation) n->set_rotation(t.rotation);
    if (n->scale() != t.scale) n->set_scale(t.scale);
  }
}

void ModelNode::update(double dt) {
  Node::update(dt);
  player_.advance(float(dt));
  // Modifiers work on top of a fresh pose each frame, never on last frame's result.
  if (player_.playing()) {
    player_.apply(skeleton_);
  } else {
    skeleton_.reset_pose();
  }
  skeleton_.update();
  // Comes last, so the nodes receive the pose as skeleton_.update() left it.
  write_pose();
}

void ModelNode::pose_rest() {
  skeleton_.reset_pose();
  skeleton_.update();
  write_pose();
}

}  // namespace wz
