#pragma once
// The game menu that Escape (Start on a pad) opens while no other window is: "Weiter" closes it,
// "Optionen" and "Steuerung" open those windows in its place, "Abmelden" leaves the world for
// the login screen, "Beenden" ends the program. The menu only asks; what each choice does is the
// client's (the signals below).
#include <array>
#include <functional>

#include "client/panels/panel_window.h"

namespace wz {

class GameMenu : public PanelWindow {
 public:
  static constexpr float WIDTH = 340.0f;
  static constexpr const char* TITLE = "Spielmenü";
  static constexpr std::array<const char*, 5> CHOICES = {"Weiter", "Optionen", "Steuerung",
                                                         "Abmelden", "Beenden"};

  GameMenu();

  std::function<void()> options, controls, logout, quit;

  // Shows it with the focus on "Weiter".
  void open_menu();
  // Presses a choice by its index in CHOICES (the buttons and the tests).
  void choose(int index);
  ui::Button* button(int index) const { return buttons_[size_t(index)]; }

 protected:
  void refresh() override {}

 private:
  std::array<ui::Button*, CHOICES.size()> buttons_{};
};

}  // namespace wz
