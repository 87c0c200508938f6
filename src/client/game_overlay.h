#pragma once
// The game view's plain heads-up layer until the full HUD: the name plates with life bars and
// the target ring, one status line (own life, mana and level, the target, the player menu's
// hero), the notice line, and the on-screen controls where the HUD has them (the joystick
// bottom left, the skill cluster and the round target, interact, mount, fly and potion buttons
// bottom right, the altitude lever while flying). The buttons send the HUD's requests through
// the game view; every notice is also written to the log.
#include <array>
#include <string>
#include <vector>

#include "client/game.h"
#include "client/touch_controls.h"

namespace wz {

class Canvas;
namespace ui {
class Button;
class DrawArea;
class Widget;
}  // namespace ui

class GameOverlay : public GameHud {
 public:
  static constexpr float TOAST_TIME = 2.0f;
  static constexpr float LABEL_RANGE = 45.0f;
  static constexpr int SKILL_BUTTONS = 5;
  static constexpr float SMALL_BUTTON = 76.0f;
  // The skill cluster (320 x 300 at the bottom right): centres and diameters of slots 0 … 4.
  struct Slot {
    glm::vec2 centre;
    float size;
  };
  static constexpr std::array<Slot, SKILL_BUTTONS> CLUSTER = {
      {{{190, 170}, 120}, {{80, 205}, 82}, {{95, 105}, 82}, {{175, 55}, 82}, {{25, 25}, 70}}};
  static constexpr glm::vec2 CLUSTER_SHIFT{40.0f, 40.0f};
  static constexpr std::array<const char*, 6> PAD_HINTS = {"A", "B", "X", "Y", "RB", "RT"};

  // Builds its widgets under `parent` (hidden until shown) for this game view.
  GameOverlay(ui::Widget& parent, Game& game);
  ~GameOverlay() override;
  GameOverlay(const GameOverlay&) = delete;
  GameOverlay& operator=(const GameOverlay&) = delete;

  void show(bool on);
  bool shown() const;

  // ---- GameHud ----
  // The death window is the one dialog of this layer.
  bool dialog_open() const override;
  void focus_death_button() override;
  void toast(const std::string& text, const Color& color) override;
  void set_skills(const std::vector<std::string_view>& bar) override;
  void update_self(const json& me, const std::string& name, const std::vector<int>& mp) override;
  void set_target(const TargetInfo* info) override;
  void set_flying(bool on) override;
  void set_fly_button(bool shown, const std::string& label) override;
  void set_mount_button(bool shown) override;
  void set_interact(bool shown, const std::string& label) override;
  void set_pad_hints(bool pad) override;
  void set_joystick_shown(bool shown) override;
  void show_player_menu(const std::string& name, int level, bool in_group) override;
  glm::vec2 joystick() const override;
  float alt_lever() const override;

  // ---- what tests look at ----
  TouchControls::SkillButton* skill_button(int slot) const { return skills_[size_t(slot)]; }
  TouchControls::SkillButton* interact_button() const { return interact_; }
  TouchControls::SkillButton* target_button() const { return target_; }
  TouchControls::SkillButton* mount_button() const { return mount_; }
  TouchControls::SkillButton* fly_button() const { return fly_; }
  TouchControls::SkillButton* potion_button() const { return potion_; }
  TouchControls::Joystick* joystick_control() const { return stick_; }
  TouchControls::AltLever* lever() const { return lever_; }
  ui::Button* respawn_button() const { return respawn_; }
  const std::string& toast_text() const { return toast_; }
  const std::string& status_text() const { return status_; }
  const std::string& target_text() const { return target_text_; }

  // The colour of a skill: its class's, a trainer skill's mixed half-way toward gold, else grey.
  static Color skill_color(std::string_view key);

 private:
  void draw_plates(Canvas& canvas, glm::vec2 size);
  void draw_status(Canvas& canvas, glm::vec2 size);
  void tick(float dt);
  void refresh_hints();

  Game& game_;
  ui::Widget* root_ = nullptr;
  ui::DrawArea* plates_ = nullptr;
  ui::DrawArea* status_area_ = nullptr;
  TouchControls::Joystick* stick_ = nullptr;
  TouchControls::AltLever* lever_ = nullptr;
  ui::Widget* cluster_ = nullptr;
  std::array<TouchControls::SkillButton*, SKILL_BUTTONS> skills_{};
  TouchControls::SkillButton *target_ = nullptr, *interact_ = nullptr, *mount_ = nullptr,
                             *fly_ = nullptr, *potion_ = nullptr;
  ui::Button* respawn_ = nullptr;
  size_t bar_size_ = 0;
  bool flying_ = false;
  bool pad_ = false;
  std::string toast_;
  Color toast_color_;
  float toast_left_ = 0.0f;
  std::string status_;
  std::string target_text_;
  std::string menu_text_;
};

}  // namespace wz
