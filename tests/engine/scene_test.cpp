// The scene graph's transforms, tree, groups, removal and bounds, and the camera's projection.
#include <gtest/gtest.h>

#include <glm/gtc/constants.hpp>

#include "engine/bounds.h"
#include "engine/camera.h"
#include "engine/scene.h"

namespace wz {
namespace {

// A node with a fixed box of geometry, standing in for a mesh.
class BoxNode : public Node {
 public:
  // The box is in the node's own space, before its scale, rotation and position apply. Tests that
  // need bounds use this type because a plain Node has none.
  BoxNode(std::string name, Aabb box) : Node(std::move(name)), box_(box) {}
  Aabb local_bounds() const override { return box_; }

 private:
  Aabb box_;
};

// Compares component by component with an absolute tolerance. A failure is reported at these lines
// and not at the caller's, so the printed values have to tell which check it was.
void expect_near(const glm::vec3& a, const glm::vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// The parent's scale applies first, then its rotation, then its position. The child's offset (1,
// 1, 1) becomes (2, 1, 3) by scale, and adding (10, 0, 0) gives (12, 1, 3).
TEST(Scene, WorldTransformsComposeWithNonUniformScaleAndFollowParentChanges) {
  Scene scene;
  Node* parent = scene.root().add<Node>("parent");
  parent->set_position({10, 0, 0});
  parent->set_scale({2, 1, 3});
  Node* child = parent->add<Node>("child");
  child->set_position({1, 1, 1});
  expect_near(child->world_position(), {12, 1, 3});
  // Turning the parent after the child's matrix was read must reach the child.
  parent->set_rotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)));
  // A quarter turn about y sends (x, y, z) to (z, y, -x), so the scaled offset (2, 1, 3) becomes
  // (3, 1, -2) before the parent's 10 is added.
  expect_near(child->world_position(), {13, 1, -2});
  parent->set_position({0, 5, 0});
  expect_near(child->world_position(), {3, 6, -2});

  // Placing by world matrix survives the parent's transform.
  child->set_world_matrix(glm::translate(glm::mat4(1.0f), glm::vec3(-4, 2, 7)));
  expect_near(child->world_position(), {-4, 2, 7});
  EXPECT_EQ(child->parent(), parent);
}

// The leaf keeps its own zero offset throughout, so its world position is that of whichever parent
// holds it: (1, 0, 0) under a, then (0, 0, 5) under b.
TEST(Scene, MovingASubtreeToAnotherParentRecomputesItsWorldPlace) {
  Scene scene;
  Node* a = scene.root().add<Node>("a");
  Node* b = scene.root().add<Node>("b");
  a->set_position({1, 0, 0});
  b->set_position({0, 0, 5});
  Node* leaf = a->add<Node>("leaf");
  expect_near(leaf->world_position(), {1, 0, 0});
  // Removal hands ownership to the caller. The raw pointer leaf stays usable below because taken,
  // and later b, keeps the node alive.
  std::unique_ptr<Node> taken = a->remove_child(leaf);
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->scene(), nullptr);
  EXPECT_EQ(a->remove_child(leaf), nullptr) << "no longer a child";
  b->add_child(std::move(taken));
  expect_near(leaf->world_position(), {0, 0, 5});
  EXPECT_EQ(leaf->scene(), &scene);
  EXPECT_EQ(scene.find("leaf"), leaf);
  EXPECT_EQ(a->find("leaf"), nullptr);
}

TEST(Scene, EulerRotationTurnsYawThenPitch) {
  Node n;
  n.set_rotation_euler({0.0f, glm::half_pi<float>(), 0.0f});
  // With w = 0 the vector is a direction, so a translation in the matrix would not affect it. A
  // yaw of a quarter turn brings +z to +x.
  glm::vec3 fwd = glm::vec3(n.local_matrix() * glm::vec4(0, 0, 1, 0));
  expect_near(fwd, {1, 0, 0});
  // A decomposed matrix gives back the same placement.
  Node m;
  // The scale stands on the right and so acts before the rotation. Decomposing must therefore find
  // the factors 1, 2 and 3 along the node's own axes, although the node is turned.
  m.set_local_matrix(n.local_matrix() * glm::scale(glm::mat4(1.0f), glm::vec3(1, 2, 3)));
  expect_near(m.scale(), {1, 2, 3});
}

TEST(Scene, UpdateRunsHooksParentsFirstAndRemovesQueuedNodesAfterwards) {
  Scene scene;
  std::vector<std::string> order;
  Node* a = scene.root().add<Node>("a");
  Node* b = a->add<Node>("b");
  Node* c = scene.root().add<Node>("c");
  for (Node* n : {a, b, c}) {
    // The hooks capture order by reference and log names, so the vector shows the exact call
    // sequence. The hook set on b here is replaced below.
    n->on_update = [&order](Node& self, double) { order.push_back(self.name()); };
  }
  // A node that frees itself from its own hook, and one that frees another.
  b->on_update = [&order](Node& self, double) {
    order.push_back(self.name());
    // The node is still in the tree while its hook runs. Queuing defers the removal, so the
    // traversal can go on to c after b has asked to go.
    self.queue_free();
  };
  scene.update(0.016);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(scene.find("b"), nullptr) << "removed at the end of the update";
  order.clear();
  // Queued between updates, c stays findable, but the next update skips its hook before removing
  // it.
  c->queue_free();
  EXPECT_NE(scene.find("c"), nullptr) << "still there until the update ends";
  scene.update(0.016);
  EXPECT_EQ(order, (std::vector<std::string>{"a"})) << "a queued node's hook does not run";
  EXPECT_EQ(scene.find("c"), nullptr);
  // The scene's time is the sum of the two steps of 0.016.
  EXPECT_NEAR(scene.time(), 0.032, 1e-9);
}

TEST(Scene, GroupsVisibilityAndData) {
  Scene scene;
  Node* a = scene.root().add<Node>("a");
  Node* b = a->add<Node>("b");
  Node* c = scene.root().add<Node>("c");
  a->add_to_group("wz_scatter");
  b->add_to_group("wz_scatter");
  // A repeated add must not create a second membership: the list below holds b once, and a single
  // remove takes it out altogether.
  b->add_to_group("wz_scatter");
  c->add_to_group("other");
  EXPECT_EQ(scene.group("wz_scatter"), (std::vector<Node*>{a, b}));
  b->remove_from_group("wz_scatter");
  EXPECT_EQ(scene.group("wz_scatter"), (std::vector<Node*>{a}));
  b->data()["base_view"] = 95.0;
  EXPECT_DOUBLE_EQ(b->data()["base_view"].get<double>(), 95.0);
  a->set_visible(false);
  // Hiding a leaves b's own flag alone. visible() reports that flag, while visible_in_tree() also
  // takes the ancestors into account.
  EXPECT_FALSE(b->visible_in_tree()) << "a hidden parent hides its subtree";
  EXPECT_TRUE(b->visible());
  EXPECT_TRUE(c->visible_in_tree());
}

TEST(Scene, SubtreeBoundsCoverTransformedChildren) {
  Scene scene;
  Node* group = scene.root().add<Node>("group");
  group->set_position({0, 10, 0});
  auto* box = group->add<BoxNode>("box", Aabb({-1, -1, -1}, {1, 1, 1}));
  // Scaling widens x from -1..1 to -2..2, and the position moves it to 3..7. The group's height of
  // 10 puts y at 9..11.
  box->set_scale({2, 1, 1});
  box->set_position({5, 0, 0});
  // This box has no thickness in y or z but still counts as geometry. The minimum x of 0 comes
  // from it, since the other box starts at 3.
  auto* turned = group->add<BoxNode>("turned", Aabb({0, 0, 0}, {1, 0, 0}));
  turned->set_rotation(glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0)));
  Aabb all = group->subtree_bounds();
  expect_near(all.min, {0, 9, -1});
  expect_near(all.max, {7, 11, 1});
  EXPECT_TRUE(Node("plain").subtree_bounds().empty());
  Aabb b;
  // Expanding by an empty box must leave the target empty; otherwise a node without geometry would
  // distort the bounds of its whole subtree.
  b.expand(Aabb());
  EXPECT_TRUE(b.empty()) << "an empty box adds nothing";
}

TEST(Camera, WorldToScreenMapsTheViewCentreAndEdges) {
  Camera cam;
  cam.fov_y_degrees = 90.0f;
  cam.set_position({0, 0, 10});
  cam.look_at({0, 0, 0});
  glm::vec2 vp(800, 600);
  glm::vec2 centre = cam.world_to_screen({0, 0, 0}, vp);
  EXPECT_NEAR(centre.x, 400.0f, 1e-3f);
  EXPECT_NEAR(centre.y, 300.0f, 1e-3f);
  // With a 90° vertical field, a point 10 m up at 10 m distance sits on the top edge.
  EXPECT_NEAR(cam.world_to_screen({0, 10, 0}, vp).y, 0.0f, 1e-2f);
  // At 10 m the view is 10 m high on each side of the centre and 13.33 m wide, at 800 by 600. So x
  // = 5 lands at 400 + 400 * 0.375 = 550 and y = -5 at 300 + 150 = 450.
  glm::vec2 right = cam.world_to_screen({5, -5, 0}, vp);
  EXPECT_GT(right.x, 400.0f);
  EXPECT_GT(right.y, 300.0f) << "screen y grows downward";

  // The ray through a pixel leads back to the point that projects there.
  glm::vec3 origin, dir;
  cam.screen_to_ray(right, vp, origin, dir);
  // Follows the ray to the plane z = 0, where the original point lies. Dividing by dir.z makes
  // this work for a direction of any length, provided the ray is not parallel to that plane.
  glm::vec3 hit = origin + dir * ((0.0f - origin.z) / dir.z);
  expect_near(hit, {5, -5, 0}, 1e-3f);
}

TEST(Camera, PointsBehindTheNearPlaneAreBehind) {
  Camera cam;
  cam.near_plane = 0.1f;
  cam.set_position({0, 2, 0});
  cam.look_at({0, 2, -5});  // looking along -z
  EXPECT_FALSE(cam.is_position_behind({0, 2, -1}));
  // Far off to the side but 1 m ahead, so not behind: the check is about depth along the view
  // direction, not about being on screen.
  EXPECT_FALSE(cam.is_position_behind({30, -4, -1}));
  EXPECT_TRUE(cam.is_position_behind({0, 2, 1}));
  EXPECT_TRUE(cam.is_position_behind({0, 2, -0.05f})) << "inside the near plane";
  // Level with the camera the depth is 0, less than the near distance of 0.1, however far to the
  // side the point lies.
  EXPECT_TRUE(cam.is_position_behind({50, 2, 0}));
  // Looking straight down still gives a valid orientation.
  cam.look_at({0, -10, 0});
  // Here the view direction is parallel to the y axis, so a cross product with a y-up vector would
  // be zero and could not supply a sideways axis.
  expect_near(cam.forward(), {0, -1, 0});
  EXPECT_TRUE(cam.is_position_behind({0, 5, 0}));
}

}  // namespace
}  // namespace wz
