#include "client/client_gl_support.h"

#include <filesystem>

#include "client/avatar.h"
#include "client/world_builder.h"
#include "engine/gl_fixture.h"

namespace wz::client_test {

namespace {
// The client's shared meshes and built places hold GL objects too.
[[maybe_unused]] const bool g_release_registered = [] {
  test::on_gl_teardown([] {
    Avatar::release_shared();
    WorldBuilder::clear_caches();
  });
  return true;
}();
}  // namespace

Window* gl_window(std::string* why) {
  return test::gl_window(why);
}

Renderer* gl_renderer() {
  return test::gl_renderer();
}

std::string output_dir() {
  std::string dir = std::filesystem::temp_directory_path().string() + "/wz_client_tests";
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace wz::client_test
