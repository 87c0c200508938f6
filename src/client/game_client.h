#pragma once
// The game client as a whole: the window and frame loop, the renderer, the 2D layer, sound, the
// connection, the settings, the graphics levels, the game view with its world, the login
// screens with the hero preview, and the screenshot mode. Start-up runs in the order the
// program's client mode asks for; run() drives frames until the window closes.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <glm/vec3.hpp>

#include "core/args.h"

namespace wz {

class Window;
class FrameLoop;
class Renderer;
class Layer2d;
class Audio;
class Sfx;
class NetClient;
class LoginSettings;
class LoginFlow;
class LoginScreen;
class LoginPreview;
class Gfx;
class Game;
class GameShot;
class Hud;
class Comfort;
class CharacterPanel;
class CharacterPreview;
class CraftPanel;
class InventoryPanel;
class ShopPanel;
class SmithPanel;
class StashPanel;
class WorldBuilder;
struct FrameInfo;
namespace gl {
class Framebuffer;
}

class GameClient {
 public:
  static constexpr int WIDTH = 1280;
  static constexpr int HEIGHT = 720;
  static constexpr const char* DOWNLOAD_PAGE = "https://lindquell.example.org/download";

  explicit GameClient(Args args);
  ~GameClient();
  GameClient(const GameClient&) = delete;
  GameClient& operator=(const GameClient&) = delete;

  // Everything up to the first frame; false with the reason (no window, no GL 3.3, no shaders,
  // a screenshot run without a path).
  bool start(std::string* error);
  // Frames until the window closes or the screenshot is saved; the process exit code.
  int run();

  // Calming the world behind the login screens and resuming full rendering (the login flow's
  // hooks; public for measurements).
  void calm();
  void resume();

  Game& game() { return *game_; }
  Hud& hud() { return *hud_; }
  LoginFlow& login() { return *flow_; }
  Gfx& gfx() { return *gfx_; }
  FrameLoop& loop() { return *loop_; }
  Renderer& renderer() { return *renderer_; }
  // The sounds, their volumes (the options' sliders) and the master switch.
  Sfx& sfx() { return *sfx_; }
  Comfort& comfort() { return *comfort_; }

 private:
  struct NetBridge;
  struct GameBridge;
  void build_world();
  void connect_game();
  void connect_signals();
  void frame_update(const FrameInfo& f);
  void frame_render(const FrameInfo& f);
  void frame_after_2d(const FrameInfo& f);
  void capture_backdrop(int width, int height);
  void shutdown();

  Args args_;
  bool freeze_ = false;
  bool shot_mode_ = false;
  std::unique_ptr<Window> window_;
  std::unique_ptr<FrameLoop> loop_;
  std::unique_ptr<Renderer> renderer_;
  std::unique_ptr<Layer2d> layer_;
  std::unique_ptr<Audio> audio_;
  std::unique_ptr<Sfx> sfx_;
  std::unique_ptr<NetClient> net_;
  std::unique_ptr<NetBridge> bridge_;
  std::unique_ptr<GameBridge> game_bridge_;
  std::unique_ptr<LoginSettings> settings_;
  std::unique_ptr<Gfx> gfx_;
  std::unique_ptr<WorldBuilder> world_;
  std::unique_ptr<Game> game_;
  std::unique_ptr<LoginFlow> flow_;
  std::unique_ptr<LoginScreen> screen_;
  std::unique_ptr<LoginPreview> preview_;
  std::unique_ptr<GameShot> shot_;
  std::unique_ptr<Hud> hud_;
  std::unique_ptr<Comfort> comfort_;
  // Owned by the interface's tree; the HUD removes them.
  CraftPanel* craft_ = nullptr;
  InventoryPanel* bag_ = nullptr;
  ShopPanel* shop_ = nullptr;
  SmithPanel* smith_ = nullptr;
  StashPanel* stash_ = nullptr;
  CharacterPanel* character_ = nullptr;
  std::unique_ptr<CharacterPreview> hero_preview_;
  std::unique_ptr<gl::Framebuffer> backdrop_;
  bool render_world_ = true;
  // Frames to draw before the still backdrop is taken (-1: none wanted).
  int backdrop_countdown_ = -1;
  int exit_code_ = 0;
  bool started_ = false;
};

}  // namespace wz
