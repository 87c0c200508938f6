// Reading glTF files without a GL context: our test figure, and files that are missing or broken.
#include <unistd.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "core/log.h"
#include "engine/gltf_model.h"

namespace wz {
namespace {

const std::string FIGURE = std::string(WZ_SOURCE_ROOT) + "/assets/test/figure.gltf";

std::string temp_file(const std::string& name, const std::string& contents) {
  std::string dir = std::filesystem::temp_directory_path().string() + "/wz_gltf_test";
  std::filesystem::create_directories(dir);
  // Another test program (a second suite beside this one) may write the same name meanwhile.
  std::string path = dir + "/" + std::to_string(::getpid()) + "_" + name;
  // The unnamed stream closes at the end of this statement, so the file is written out before its
  // path is returned.
  std::ofstream(path, std::ios::binary) << contents;
  return path;
}

TEST(Gltf, TestFigureHasItsBonesClipsSkinAndHandMesh) {
  std::string error;
  auto model = GltfModel::load(FIGURE, &error);
  ASSERT_NE(model, nullptr) << error;
  for (const char* bone :
       {"hips", "head", "handslot.r", "upperarm.l", "upperarm.r", "lowerarm.l", "lowerarm.r",
        "upperleg.l", "upperleg.r", "lowerleg.l", "lowerleg.r", "foot.l", "foot.r"}) {
    EXPECT_GE(model->find_node(bone), 0) << bone;
  }
  int sword = model->find_node("Test_Sword");
  ASSERT_GE(sword, 0);
  EXPECT_EQ(model->nodes()[size_t(sword)].parent, model->find_node("handslot.r"));
  for (size_t i = 0; i < model->nodes().size(); ++i) {
    // With each parent at a lower index, a single pass from front to back meets every node after
    // its parent.
    EXPECT_LT(model->nodes()[i].parent, int(i)) << "parents come first";
  }
  ASSERT_EQ(model->skins().size(), 1u);
  EXPECT_EQ(model->skins()[0].joints.size(), 14u);
  std::map<std::string, float> lengths;
  for (const auto& clip : model->clips()) lengths[clip->name] = clip->length;
  // Comparing whole maps also catches an extra clip, not just a missing one or a wrong length.
  EXPECT_EQ(lengths,
            (std::map<std::string, float>{{"idle", 2.0f}, {"walk", 1.0f}, {"wave", 1.6f}}));
  const auto& body =
      model->meshes()[size_t(model->nodes()[size_t(model->find_node("Figure_Body"))].mesh)];
  ASSERT_EQ(body.primitives.size(), 1u);
  EXPECT_TRUE(body.primitives[0].data.skinned());
  // Colours and positions run in parallel, so there must be one colour for each vertex.
  EXPECT_EQ(body.primitives[0].data.colors.size(), body.primitives[0].data.positions.size());
  EXPECT_GT(model->triangle_count(), 100u);
}

TEST(Gltf, MissingAndBrokenFilesGiveAReasonInsteadOfAModel) {
  std::string figure;
  {
    std::ifstream in(FIGURE);
    figure.assign(std::istreambuf_iterator<char>(in), {});
  }
  ASSERT_FALSE(figure.empty());
  std::string bad_index = figure;
  // Make the first accessor (the body's positions) reach far past the buffer.
  size_t at = bad_index.find("\"count\": 312");
  std::string truncated_buffer = figure;
  size_t uri = truncated_buffer.find("base64,");
  ASSERT_NE(uri, std::string::npos);
  // Skips the 7 characters of the marker and takes out 4000 characters of base64, which is 3000
  // bytes. The rest still decodes in groups of four, but falls short of the declared length.
  truncated_buffer.erase(uri + 7, 4000);

  struct Case {
    std::string name, path;
  };
  // The binary case passes its length of 10, as the first zero byte would otherwise end the string
  // after five characters. The wrong-shape case is valid JSON whose only node names itself as its
  // child.
  std::vector<Case> cases = {
      {"missing", temp_file("x", "") + ".nope"},
      {"empty", temp_file("empty.gltf", "")},
      {"not json", temp_file("junk.gltf", "this is no model {")},
      {"binary junk", temp_file("junk.glb", std::string("glTF\x02\0\0\0\xff\xff", 10))},
      {"cut buffer", temp_file("cut.gltf", truncated_buffer)},
      {"json of the wrong shape",
       temp_file("shape.gltf", "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{\"children\":[0]}]}")},
  };
  ASSERT_NE(at, std::string::npos);
  {
    // The 12 characters replaced are exactly the text searched for, so the JSON stays well formed
    // and only the range is wrong.
    bad_index.replace(at, 12, "\"count\": 999999");
    cases.push_back({"node cycle", temp_file("cycle.gltf",
                                             "{\"asset\":{\"version\":\"2.0\"},\"nodes\":[{"
                                             "\"children\":[1]},{\"children\":[0]}]}")});
    cases.push_back({"accessor past its buffer", temp_file("index.gltf", bad_index)});
  }
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(GltfModel::load(c.path, &error), nullptr) << c.name;
    EXPECT_FALSE(error.empty()) << c.name;
  }
}

}  // namespace
}  // namespace wz
