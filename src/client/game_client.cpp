/*
 * Assembles the game client and drives it frame by frame. Start-up opens the window and drawing
 * layers, builds the world, hangs the HUD and login screens over it, and ties the parts together
 * with callbacks and raw pointers, so creation order matters. The frame loop then calls back in
 * three stages: update polls the network and advances the game, render draws previews and world,
 * and a late 2D hook takes the screenshot. While nobody is playing, the world behind the login
 * screen is either drawn live or replaced by one captured picture, controlled by render_world_ and
 * backdrop_countdown_. Shutdown releases the parts while the GL context still exists.
 */
#include "client/game_client.h"

#include <SDL2/SDL_video.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "client/avatar.h"
#include "client/game.h"
#include "client/game_shot.h"
#include "client/gfx.h"
#include "client/hud/hud.h"
#include "client/panels/character_panel.h"
#include "client/panels/character_preview.h"
#include "client/panels/craft_panel.h"
#include "client/panels/inventory_panel.h"
#include "client/panels/shop_panel.h"
#include "client/panels/smith_panel.h"
#include "client/panels/stash_panel.h"
#include "client/panels/stable_panel.h"
#include "client/panels/tailor_panel.h"
#include "client/panels/quest_log_panel.h"
#include "client/panels/bestiary_panel.h"
#include "client/login_flow.h"
#include "client/login_preview.h"
#include "client/login_screen.h"
#include "client/login_settings.h"
#include "client/menu/comfort.h"
#include "client/sound/sfx.h"
#include "client/world_builder.h"
#include "core/log.h"
#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/frame_loop.h"
#include "engine/gl_util.h"
#include "engine/gltf_model.h"
#include "engine/input.h"
#include "engine/layer2d.h"
#include "engine/material.h"
#include "engine/renderer.h"
#include "engine/screenshot.h"
#include "engine/ui.h"
#include "engine/ui_draw_area.h"
#include "engine/window.h"
#include "net/net_client.h"

namespace wz {

namespace {

// A panel in the interface's tree beside the HUD, which fits, counts and finally removes it; its
// requests go to the game view and the events it shows come from the view's bus.
template <class P>
P* add_panel(Ui& ui, Hud& hud, Game& game, const char* key) {
  // The tree owns the panel, so the returned pointer is borrowed and must not be used after the
  // HUD has removed the panel.
  P* panel = ui.root().add<P>();
  hud.add_panel(key, panel);
  panel->connect(game);
  panel->subscribe(game.events());
  return panel;
}

// The software renderer allocates and frees megabytes of scene and vertex memory every frame;
// with the allocator's defaults the big blocks go back to the system and are faulted in again
// (thousands of page faults a frame, a fifth of the main thread with 50 figures in view). The
// client keeps them instead.
void keep_freed_memory() {
#ifdef __GLIBC__
  // 32 << 20 is 32 MiB: smaller blocks come from the heap instead of their own mapping. The next
  // call lets up to 128 MiB of free space stay at the top of the heap before it is trimmed.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TRIM_THRESHOLD, 128 << 20);
#endif
}

}  // namespace

// Adapts NetClient to the LoginNet interface that LoginFlow talks to. It holds just a reference,
// so the NetClient has to outlive it.
struct GameClient::NetBridge : LoginNet {
  explicit NetBridge(NetClient& n) : net(n) {}
  NetResult connect_to(const std::string& url) override { return net.connect_to(url); }
  void close() override { net.close(); }
  bool is_online() const override { return net.is_online(); }
  std::string last_error() const override { return net.last_error(); }
  void send_login(const std::string& account, const std::string& secret) override {
    net.c_login(account, secret);
  }
  void send_play(const std::string& hero, const std::string& cls, const std::string& sec,
                 const json& look) override {
    net.c_play(hero, cls, sec, look);
  }
  void send_delete(const std::string& hero) override { net.c_delete_hero(hero); }
  NetClient& net;
};

// The game view's way to the server: it gets this narrow link with a single call function rather
// than the NetClient itself.
struct GameClient::GameBridge : GameLink {
  explicit GameBridge(NetClient& n) : net(n) {}
  bool call(CallId id, std::initializer_list<ArgIn> args) override { return net.call(id, args); }
  NetClient& net;
};

GameClient::GameClient(Args args) : args_(std::move(args)) {}

// Calling shutdown() again after an explicit call is harmless, because it returns at once when the
// window is no longer open.
GameClient::~GameClient() {
  shutdown();
}

// Returns false at the first fatal failure, leaving started_ false so that run() refuses to loop.
// A missing sound device is not fatal. Parts made before a failure stay in place until shutdown()
// releases them.
bool GameClient::start(std::string* error) {
  keep_freed_memory();
  shot_mode_ = args_.has("--shot");
  freeze_ = args_.has("--freeze");
  // The plan is parsed before anything is opened, so bad screenshot arguments fail without a
  // window ever appearing.
  ShotPlan plan;
  if (shot_mode_ && !ShotPlan::from_args(args_, plan, error)) return false;
  // A screenshot run on a machine without a display draws off screen.
  if (shot_mode_ && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    setenv("SDL_VIDEODRIVER", "offscreen", 0);

  settings_ = std::make_unique<LoginSettings>();
  window_ = std::make_unique<Window>();
  WindowConfig cfg;
  cfg.title = "Wolkenzinn – Die Chroniken von Lindquell";
  cfg.width = WIDTH;
  cfg.height = HEIGHT;
  // The window as the player left it; screenshots always take the same size.
  if (!shot_mode_) Comfort::window_config(settings_->file(), cfg);
  // A smaller window for looking at the layout ("--size 800x600").
  if (const std::string size = args_.get("--size"); !size.empty()) {
    int w = 0, h = 0;
    // Both numbers must parse and lie in range, otherwise the option is ignored: "800x600" is
    // taken, "800" yields one number and "300x600" is too narrow. Since this comes after the saved
    // window settings, a valid size overrides them.
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) == 2 && w >= 320 && h >= 240 && w <= 7680 &&
        h <= 4320) {
      cfg.width = w;
      cfg.height = h;
    }
  }
  cfg.vsync = !shot_mode_;
  // The window comes before the renderer and the 2D layer because both need its GL context.
  if (!window_->open(cfg, error)) return false;
  loop_ = std::make_unique<FrameLoop>(*window_);
  renderer_ = std::make_unique<Renderer>();
  if (!renderer_->init(error)) return false;
  layer_ = std::make_unique<Layer2d>();
  if (!layer_->init("", error)) return false;
  log_status("[client] drawing with %s", window_->renderer_name().c_str());
  // What stands still in the interface is shown from pictures: few triangles per frame.
  layer_->ui().set_pictures(true);
  audio_ = std::make_unique<Audio>();
  if (!audio_->open()) log_line("[client] no sound device: playing silently");

  sfx_ = std::make_unique<Sfx>(*audio_, &settings_->file());
  gfx_ = std::make_unique<Gfx>();

  // 1. The game view: the whole world and the NPC figures, standing behind the login screen.
  game_ = std::make_unique<Game>();
  // Needs layer_ to be initialised already, since the world and the game view are built with its
  // font.
  build_world();
  gfx_->set_target({&game_->scene(), renderer_.get(), loop_.get(), &settings_->file()});

  // The player's comforts: own bindings, camera feel, interface size, warning zones.
  comfort_ = std::make_unique<Comfort>(
      Comfort::Parts{window_.get(), loop_.get(), layer_.get(), &settings_->file(), gfx_.get(),
                     game_.get(), shot_mode_, !shot_mode_ || args_.has("--step-down")});

  // 2. The login and selection screens, over the game view's heads-up layer.
  Ui& ui = layer_->ui();
  Hud::Services services;
  // The callbacks given to the HUD capture this and look up the members when called, not when they
  // are set.
  services.more_options = [this](ui::Widget& box) { comfort_->build_options(box); };
  services.settings = &settings_->file();
  services.gfx = gfx_.get();
  services.set_volume = [this](const char* bus, float v) { sfx_->set_volume(bus, v); };
  hud_ = std::make_unique<Hud>(ui.root(), *game_, std::move(services));
  hud_->connect(*game_);
  hud_->subscribe(game_->events());
  // The panels live in the interface's tree; the HUD fits, counts and finally removes them.
  craft_ = ui.root().add<CraftPanel>();
  hud_->add_panel("craft", craft_);
  craft_->connect(*game_);
  craft_->subscribe(game_->events());
  bag_ = ui.root().add<InventoryPanel>();
  hud_->add_panel("inventory", bag_);
  bag_->connect(*game_);
  bag_->subscribe(game_->events());
  bag_->character = [this] { hud_->toggle_character(); };
  shop_ = ui.root().add<ShopPanel>();
  hud_->add_panel("shop", shop_);
  shop_->connect(*game_);
  shop_->subscribe(game_->events());
  smith_ = ui.root().add<SmithPanel>();
  hud_->add_panel("smith", smith_);
  smith_->connect(*game_);
  smith_->subscribe(game_->events());
  smith_->crafting = [this] { hud_->toggle_panel("craft"); };
  stash_ = ui.root().add<StashPanel>();
  hud_->add_panel("stash", stash_);
  stash_->connect(*game_);
  stash_->subscribe(game_->events());
  character_ = ui.root().add<CharacterPanel>();
  hud_->add_panel("character", character_);
  character_->connect(*game_);
  character_->subscribe(game_->events());
  character_->bag = [this] { hud_->toggle_inventory(); };
  // The character panel passes the chosen item's id to the bag, so the two panels work together
  // without knowing each other.
  character_->socket_target = [this](int64_t id) { bag_->set_socket_target(id); };
  hud_->character_state = [this](const json& me, const json& cards, const json& gear) {
    character_->set_state(me, cards);
    character_->set_gear(gear);
  };
  add_panel<StablePanel>(ui, *hud_, *game_, "stable");
  add_panel<TailorPanel>(ui, *hud_, *game_, "tailor");
  add_panel<QuestLogPanel>(ui, *hud_, *game_, "questlog");
  add_panel<BestiaryPanel>(ui, *hud_, *game_, "bestiary");
  // An NPC's panel takes the place of the bag.
  for (EventType t : {EventType::smith, EventType::shop, EventType::stable, EventType::house,
                      EventType::trainer, EventType::tailor, EventType::stash})
    game_->events().on(t, [this](const json&) { bag_->close(); });

  net_ = std::make_unique<NetClient>();
  net_->set_delta_snapshots(true);
  net_->set_compression(true);
  bridge_ = std::make_unique<NetBridge>(*net_);
  // Has to follow the creation of hud_ and net_, because it dereferences net_ and hands the HUD's
  // pointer to the game.
  connect_game();
  LoginHooks hooks;
  hooks.playing = [this] { return game_->playing; };
  hooks.start_game = [this](int64_t id, const json& data) {
    // The login screen's last focus must not keep the keys (Tab) from the game.
    layer_->ui().clear_focus();
    // The game starts first because the lines below read my_cls, my_name and my_sec from it to set
    // up the panels.
    game_->start(id, data);
    craft_->set_class(game_->my_cls);
    bag_->set_class(game_->my_cls);
    shop_->set_class(game_->my_cls);
    // A look without these fields falls back to cape 0 and a shown helm.
    const json& look = get_field(data, "look");
    character_->set_hero(game_->my_name, game_->my_cls, game_->my_sec,
                         int(get_int(look, "cape", 0)), get_bool(look, "helm", true));
    hud_->show(true);
  };
  hooks.stop_game = [this] {
    game_->stop();
    hud_->show(false);
  };
  hooks.calm = [this] { calm(); };
  hooks.resume = [this] { resume(); };
  hooks.sound = [this](bool on) { sfx_->set_enabled(on); };
  const std::string url = args_.get("--url", WZ_DEFAULT_SERVER);
  flow_ = std::make_unique<LoginFlow>(*bridge_, layer_->timers(), *settings_, std::move(hooks),
                                      LoginFlow::Options{url, DOWNLOAD_PAGE, args_.has("--url")});
  flow_->subscribe(game_->events());
  screen_ = std::make_unique<LoginScreen>(ui, *flow_);
  preview_ = std::make_unique<LoginPreview>();
  hero_preview_ = std::make_unique<CharacterPreview>();
  flow_->build(false);
  comfort_->attach(*hud_, *flow_);

  // 3. The saved graphics level; 4. the calmed world, unless a screenshot wants it moving.
  gfx_->apply(Gfx::saved_level(settings_->file(), Input::is_mobile_platform()));
  // Comes after the graphics level is applied, because calm() reads that level to choose between a
  // live and a still world.
  if (!shot_mode_ || freeze_) calm();

  // 5. The network's signals.
  connect_signals();

  // 6. The screenshot mode.
  if (shot_mode_) {
    shot_ = std::make_unique<GameShot>(plan, *flow_, *game_, *gfx_);
    shot_->set_hud(hud_.get());
    shot_->panels_line = [this] {
      return bag_->describe() + " potions " + std::to_string(craft_->stock().potions) + " " +
             stash_->describe();
    };
  }

  loop_->add_hook(FrameStage::kUpdate, [this](const FrameInfo& f) { frame_update(f); });
  loop_->add_hook(FrameStage::kRender3d, [this](const FrameInfo& f) { frame_render(f); });
  layer_->set_event_filter([this](const SDL_Event& e) { return comfort_->filter(e); });
  layer_->attach(*loop_, [this](const SDL_Event& e, const InputEvent& actions) {
    if (!comfort_->game_input(actions)) game_->handle_input(e, actions);
  });
  // The order value places this hook after the layer's own 2D drawing, so a saved screenshot
  // includes the interface.
  loop_->add_hook(
      FrameStage::kDraw2d, [this](const FrameInfo& f) { frame_after_2d(f); },
      Layer2d::HOOK_ORDER + 10);
  // Set as the very last step; run() takes it as proof that every part above exists.
  started_ = true;
  return true;
}

void GameClient::build_world() {
  world_ = std::make_unique<WorldBuilder>();
  WorldBuildOptions options;
  options.mobile = Input::is_mobile_platform();
  options.font = &layer_->font();
  // The lambda captures the local options by reference, so it is valid only during this call and
  // must not be stored.
  game_->build([&](Scene& scene, Node& root) { world_->build(scene, root, options); },
               &layer_->font());
  // The game keeps callbacks that reach into world_, which is why shutdown() releases the game
  // before the world.
  game_->set_zone_mood([this](int zone) { world_->set_zone_mood(zone); });
  game_->set_shrine_lights(
      [this](const std::vector<int>& lit, bool done) { world_->light_shrine(lit, done); });
}

// Gives the game its outside connections: server link, input, HUD, moods and sound. The link,
// input and HUD are passed as raw pointers and remain owned here.
void GameClient::connect_game() {
  game_bridge_ = std::make_unique<GameBridge>(*net_);
  game_->set_link(game_bridge_.get());
  game_->set_input(&layer_->input());
  game_->set_hud(hud_.get());
  game_->set_touch_wanted(args_.has("--touch"));
  game_->set_loot_rare_only(settings_->file().get_bool("loot", "rare_only", false));
  game_->set_dungeon_mood([this](bool inside) { world_->set_dungeon_mood(inside); });
  game_->set_sound(
      [this](std::string_view name, const glm::vec3* at, float db) { sfx_->play(name, at, db); });
  game_->set_music([this](std::string_view m, std::string_view a) {
    sfx_->music(m);
    sfx_->ambience(a);
  });
}

// Splits the network's signals by receiver: connection state and the welcome go to the login flow,
// events and snapshots to the game.
void GameClient::connect_signals() {
  net_->connected_ok.connect([this] { flow_->on_connected(); });
  net_->connection_failed.connect([this] { flow_->on_connection_failed(); });
  net_->disconnected.connect([this] { flow_->on_disconnected(); });
  net_->welcomed.connect([this](int64_t id, const json& data) { flow_->on_welcomed(id, data); });
  net_->event_received.connect([this](const json& e) { game_->on_event(e); });
  net_->snapshot_received.connect([this](const json& s) { game_->on_snapshot(s); });
}

// Runs until the loop's step reports the end. The result is 1 if start() did not succeed or a
// screenshot failed, otherwise the initial exit_code_.
int GameClient::run() {
  if (!started_) return 1;
  while (loop_->step()) {
  }
  return exit_code_;
}

// Puts the world into its cheaper state behind the login screens; does nothing during play.
// resume() is the counterpart that undoes it.
void GameClient::calm() {
  if (game_->playing) return;
  gfx_->set_calm(true);
  game_->camera().far_plane = Game::CALM_FAR_PLANE;
  // The weakest level (or --freeze) draws the world once and keeps that picture.
  if (freeze_ || gfx_->level() == 0) {
    // A count of 1 delays the capture by one frame: the next frame_render() lowers it to 0, and
    // the one after takes the picture and sets -1, meaning nothing is pending. render_world_ is
    // left alone here, so a live world keeps being drawn until the picture exists.
    backdrop_countdown_ = 1;
  } else {
    render_world_ = true;
  }
}

void GameClient::resume() {
  render_world_ = true;
  // Cancels a capture still pending from calm(), which would otherwise switch live drawing off
  // again.
  backdrop_countdown_ = -1;
  screen_->clear_backdrop();
  gfx_->set_calm(false);
  game_->camera().far_plane = Game::FAR_PLANE;
}

// Messages are polled before the game advances, so what arrived counts in this frame. The screen
// is synced and the sound listener placed afterwards, from the updated state and camera.
void GameClient::frame_update(const FrameInfo& f) {
  int ww = f.width, wh = f.height;
  // SDL reports the window in screen coordinates, which on a high-density display can be smaller
  // than the drawable: a 1280 wide window may have 2560 pixels. The game's viewport uses the
  // former, rendering uses f.width and f.height.
  SDL_GetWindowSize(window_->sdl_window(), &ww, &wh);
  game_->set_viewport(float(ww), float(wh));
  net_->poll();
  game_->update(f.dt);
  comfort_->frame(f.dt);
  if (screen_->preview_visible()) {
    preview_->show(flow_->view().preview);
    preview_->update(f.dt);
  }
  if (character_ && character_->visible()) {
    hero_preview_->show(character_->figure());
    hero_preview_->update(f.dt);
  }
  if (shot_) {
    shot_->update(f.dt);
    // A failed screenshot run ends the loop with exit code 1, so a calling script can notice.
    if (shot_->failed()) {
      exit_code_ = 1;
      loop_->quit();
    }
  }
  screen_->sync();
  const Camera& cam = game_->camera();
  audio_->set_listener(cam.position(), cam.forward());
  audio_->update();
}

// Draws the world once into a texture and shows that behind the login screen. The framebuffer is
// kept and recreated only when it is invalid or its size differs. If creation fails, render_world_
// stays as it was, so a live world simply goes on being drawn.
void GameClient::capture_backdrop(int width, int height) {
  if (!backdrop_) backdrop_ = std::make_unique<gl::Framebuffer>();
  if (!backdrop_->valid() || backdrop_->width() != width || backdrop_->height() != height) {
    std::string err;
    if (!backdrop_->create(width, height, {gl::TextureFormat::kRgba8}, false, &err)) {
      log_warning("still backdrop unavailable: %s", err.c_str());
      return;
    }
  }
  renderer_->render_to(game_->scene(), game_->camera(), *backdrop_);
  // The screen gets the id of a texture that backdrop_ owns, so backdrop_ must live as long as the
  // screen shows it.
  screen_->set_backdrop(CanvasTexture::gl(backdrop_->color().id(), false), width, height);
  render_world_ = false;
}

// Off-screen pictures come first, because they may leave another framebuffer bound; the window's
// own is bound again before the world is drawn.
void GameClient::frame_render(const FrameInfo& f) {
  if (screen_->preview_visible()) {
    preview_->render(*renderer_);
    screen_->set_preview_picture(preview_->texture(), LoginPreview::WIDTH, LoginPreview::HEIGHT);
  }
  if (character_ && character_->visible() && hero_preview_->render(*renderer_))
    character_->set_preview_texture(hero_preview_->texture(), CharacterPreview::WIDTH,
                                    CharacterPreview::HEIGHT);
  // The count is cleared even if the capture fails, so there is no new attempt until calm() asks
  // for one.
  if (backdrop_countdown_ == 0 && !game_->playing) {
    capture_backdrop(f.width, f.height);
    backdrop_countdown_ = -1;
  } else if (backdrop_countdown_ > 0) {
    --backdrop_countdown_;
  }
  gl::Framebuffer::bind_default(f.width, f.height);
  if (render_world_) {
    renderer_->render(game_->scene(), game_->camera(), f.width, f.height);
  } else {
    // With live drawing off the frame starts black, and the still picture comes later with the 2D
    // interface.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
}

// Saves the due screenshot and ends the loop whether or not that worked. If the loop is already
// quitting, for example after a failed shot in frame_update(), no picture is written.
void GameClient::frame_after_2d(const FrameInfo& f) {
  if (!shot_ || !shot_->capture_due() || loop_->quitting()) return;
  std::string err;
  const std::string& path = shot_->plan().path;
  if (save_screenshot(path, f.width, f.height, &err)) {
    log_line("[shot] saved %s", path.c_str());
  } else {
    log_line("[shot] failed: %s", err.c_str());
    exit_code_ = 1;
  }
  loop_->quit();
}

// Tears down users before what they use. Members can still be null after a start that failed
// halfway, hence the checks before calls through them.
void GameClient::shutdown() {
  if (!window_ || !window_->is_open()) return;
  // Has to happen while both comfort_ and the open window still exist.
  if (comfort_) comfort_->save_window();
  if (net_) net_->close();
  // GL objects go while the context is still there.
  screen_.reset();
  shot_.reset();
  comfort_.reset();
  hud_.reset();
  // These panels belong to the interface's tree and were removed with the HUD, so the borrowed
  // pointers are cleared rather than deleted.
  craft_ = nullptr;
  bag_ = nullptr;
  shop_ = nullptr;
  smith_ = nullptr;
  stash_ = nullptr;
  character_ = nullptr;
  hero_preview_.reset();
  preview_.reset();
  game_.reset();
  world_.reset();
  backdrop_.reset();
  // The shared models and textures go after the game, world and previews that may still refer to
  // them.
  Avatar::release_shared();
  WorldBuilder::clear_caches();
  GltfModel::clear_cache();
  clear_texture_cache();
  if (layer_) {
    layer_->detach();
    layer_->release_gl();
  }
  renderer_.reset();
  gl::release_shared();
  // Sfx holds a reference to the audio device, so it goes before the device is closed.
  sfx_.reset();
  if (audio_) audio_->close();
  // Closing comes last, since it ends the GL context and makes the check at the top stop a second
  // call.
  window_->close();
}

}  // namespace wz
