#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "engine/canvas.h"
#include "engine/canvas_renderer.h"
#include "engine/gl_fixture.h"
#include "engine/gl_util.h"
#include "engine/frame_loop.h"
#include "engine/input.h"
#include "engine/layer2d.h"
#include "engine/timers.h"
#include "engine/tween.h"
#include "engine/window.h"
#include "engine/screenshot.h"
#include "engine/ui_panel_support.h"
#include "engine/ui_widgets.h"
#include "engine/utf8.h"

namespace wz {
namespace {

using namespace wz::ui;

Font& test_font() {
  static Font font;
  static bool loaded = font.load_default();
  EXPECT_TRUE(loaded) << font.error();
  return font;
}

SDL_Event mouse_motion(glm::vec2 p) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = int(p.x);
  e.motion.y = int(p.y);
  return e;
}

// A Ui with helpers that feed it synthetic SDL events the way the frame loop does.
struct Harness {
  Input input;
  Ui ui{test_font(), &input};
  Harness(int w = 1280, int h = 720) {
    ui.set_screen(w, h);
    ui.text_input_hook = [this](bool on, const Rect&) { text_input = on; };
  }
  bool text_input = false;
  bool send(const SDL_Event& e) { return ui.handle(e, input.handle(e)); }
  bool mouse(Uint32 type, glm::vec2 p) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.x = int(p.x), e.motion.y = int(p.y);
    } else {
      e.button.x = int(p.x), e.button.y = int(p.y);
      e.button.button = SDL_BUTTON_LEFT;
    }
    return send(e);
  }
  bool click(glm::vec2 p) {
    mouse(SDL_MOUSEMOTION, p);
    bool a = mouse(SDL_MOUSEBUTTONDOWN, p);
    bool b = mouse(SDL_MOUSEBUTTONUP, p);
    return a && b;
  }
  bool click(Widget* w) { return click(w->global_rect().center() * ui.scale()); }
  bool key(SDL_Scancode sc, uint16_t mods = 0, SDL_Keycode sym = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mods;
    bool used = send(e);
    e.type = SDL_KEYUP;
    send(e);
    return used;
  }
  bool pad(SDL_GameControllerButton b) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = uint8_t(b);
    bool used = send(e);
    e.type = SDL_CONTROLLERBUTTONUP;
    send(e);
    return used;
  }
  bool type(const char* text) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::snprintf(e.text.text, sizeof e.text.text, "%s", text);
    return send(e);
  }
  bool finger(Uint32 type, glm::vec2 p, glm::vec2 d = {0, 0}) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.fingerId = 1;
    e.tfinger.x = p.x / 1280.0f, e.tfinger.y = p.y / 720.0f;
    e.tfinger.dx = d.x / 1280.0f, e.tfinger.dy = d.y / 720.0f;
    return send(e);
  }
  void frame(float dt = 0.016f) {
    input.begin_frame();
    ui.update(dt);
  }
};

TEST(UiLayout, AnchorsPresetsAndContainersPlaceWidgets) {
  Harness h;
  auto* corner = h.ui.root().add<Panel>();
  corner->set_min_size({184, 210});
  corner->place(Preset::TopRight, {0, 0}, 8);
  auto* centre = h.ui.root().add<Panel>();
  centre->set_min_size({440, 100});
  centre->place(Preset::Center);
  auto* bottom = h.ui.root().add<ProgressBar>();
  bottom->set_min_size({0, 8});
  bottom->place(Preset::BottomWide, {0, 0}, 8);
  auto* inner = centre->add<HBox>(10);
  auto* fixed = inner->add<Button>("Schließen");
  auto* wide = inner->add<Button>("Beitreten");
  wide->expand_h = true;
  h.frame();
  EXPECT_EQ(corner->rect(), Rect(1280 - 8 - 184, 8, 184, 210));
  EXPECT_EQ(centre->rect(), Rect(640 - 220, 360 - 50, 440, 100));
  EXPECT_EQ(bottom->rect(), Rect(8, 720 - 8 - 8, 1280 - 16, 8));
  // The panel's content margin is 10; the expanding button takes what the fixed one leaves.
  EXPECT_EQ(inner->rect(), Rect(10, 10, 420, 80));
  EXPECT_FLOAT_EQ(fixed->rect().w + 10 + wide->rect().w, 420);
  EXPECT_NEAR(fixed->rect().w, fixed->min_size().x, 0.01f);
  EXPECT_EQ(fixed->rect().h, 80);  // filled across the row
}

TEST(UiLayout, WrappedTextGrowsTallerWhenNarrowAndGridsShareWidth) {
  Harness h;
  auto* panel = h.ui.root().add<Panel>();
  panel->set_rect(Rect(0, 0, 300, 10));
  auto* col = panel->add<VBox>();
  auto* label = col->add<Label>(
      "Ausrüstung legst du in der Tasche an. Ein angetippter Platz mit Sockel ist das Ziel für "
      "die nächste Rune.");
  label->wrap = true;
  auto* grid = col->add<Grid>(3, 4, 4);
  for (int i = 0; i < 7; ++i) grid->add<Button>("x")->expand_h = true;
  h.frame();
  float line = h.ui.line_height(16);
  EXPECT_GE(label->rect().h, 3 * line - 0.01f);
  EXPECT_GE(panel->rect().h, label->rect().h + grid->rect().h + 20);
  const auto& cells = grid->children();
  EXPECT_NEAR(cells[0]->rect().w, (280 - 8) / 3.0f, 0.01f);
  EXPECT_EQ(cells[3]->rect().y, cells[0]->rect().bottom() + 4);
  EXPECT_EQ(cells[6]->rect().x, 0);  // the seventh starts the third row
}

TEST(UiLayout, AFittingButtonShrinksOrCutsALongWordButNeverSplitsIt) {
  Harness h;
  auto* b = h.ui.root().add<Button>("Schützenhandschuhe des Bären");
  b->wrap = true;
  b->fit_words = true;
  b->font_size = 16;
  const float word = h.ui.text_size("Schützenhandschuhe", 16).x;
  struct Case {
    float width;
    bool shrunk, cut;
  };
  const Case cases[] = {
      {word + 4, false, false},  // fits as it is
      {word * 0.85f, true, false},
      {word * 0.5f, true, true},  // too long even at the least size
  };
  for (const Case& c : cases) {
    float px = 0;
    const std::vector<std::string> lines = b->text_lines(c.width, &px);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(px < 16, c.shrunk) << c.width;
    EXPECT_GE(px, 16 * Button::FIT_MIN) << c.width;
    EXPECT_EQ(lines.front().ends_with("\u2026"), c.cut) << lines.front();
    if (!c.cut) {
      EXPECT_EQ(lines.front(), "Schützenhandschuhe") << "the word stays whole";
    }
    for (const std::string& l : lines) EXPECT_LE(h.ui.text_size(l, px).x, c.width + 0.5f) << l;
  }
  b->fit_words = false;
  float px = 0;
  EXPECT_NE(b->text_lines(word * 0.85f, &px).front(), "Schützenhandschuhe")
      << "without fitting the word breaks inside";
}

TEST(UiPointer, ButtonsFireOnReleaseOverThemAndPanelsSwallowClicks) {
  Harness h;
  auto* panel = h.ui.root().add<Panel>();
  panel->set_rect(Rect(100, 100, 300, 200));
  auto* col = panel->add<VBox>();
  int pressed = 0, toggled = 0;
  auto* ok = col->add<Button>("Weiter");
  ok->on_pressed = [&] { ++pressed; };
  auto* off = col->add<Button>("Kaufen");
  off->set_disabled(true);
  off->on_pressed = [&] { ++pressed; };
  auto* sw = col->add<Button>("Helm");
  sw->toggle_mode = true;
  sw->on_toggled = [&](bool on) { toggled += on ? 1 : -1; };
  h.frame();
  EXPECT_TRUE(h.click(ok));
  EXPECT_EQ(pressed, 1);
  // Pressed on the button, released elsewhere: nothing.
  glm::vec2 c = ok->global_rect().center();
  h.mouse(SDL_MOUSEBUTTONDOWN, c);
  EXPECT_TRUE(ok->armed());
  h.mouse(SDL_MOUSEMOTION, {700, 600});
  h.mouse(SDL_MOUSEBUTTONUP, {700, 600});
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(ok->armed());
  h.click(off);
  EXPECT_EQ(pressed, 1);
  h.click(sw);
  EXPECT_TRUE(sw->pressed);
  h.click(sw);
  EXPECT_EQ(toggled, 0);
  // A click on the plate is the interface's; one beside it reaches the game.
  EXPECT_TRUE(h.click(glm::vec2(390, 290)));
  EXPECT_FALSE(h.click(glm::vec2(700, 600)));
  EXPECT_TRUE(h.ui.blocks_pointer({390, 290}));
  EXPECT_FALSE(h.ui.blocks_pointer({700, 600}));
  // Emulated mouse events are left alone: touches arrive as finger events.
  SDL_Event em{};
  em.type = SDL_MOUSEBUTTONDOWN;
  em.button.which = SDL_TOUCH_MOUSEID;
  em.button.x = int(c.x), em.button.y = int(c.y);
  EXPECT_FALSE(h.send(em));
}

TEST(UiPointer, AButtonMayDestroyItselfInItsCallback) {
  Harness h;
  auto* list = h.ui.root().add<VBox>();
  list->set_rect(Rect(0, 0, 200, 200));
  int rebuilt = 0;
  std::function<void()> rebuild = [&] {
    list->clear_children();  // the pressed button goes away while its callback runs
    auto* b = list->add<Button>("Held " + std::to_string(++rebuilt));
    b->on_pressed = rebuild;
  };
  rebuild();
  h.frame();
  auto* first = list->children()[0].get();
  first->grab_focus();
  EXPECT_TRUE(h.click(first));
  h.frame();
  EXPECT_EQ(rebuilt, 2);
  EXPECT_EQ(h.ui.focus(), nullptr);
}

TEST(UiPointer, TweensBoundToAWidgetStopWhenItGoes) {
  Harness h;
  auto* toast = h.ui.root().add<Label>("Stufe 7!");
  Tweens tweens;
  tweens.create()->to(&toast->opacity, 0.0f, 2.0f).bind(toast->lifetime());
  tweens.update(1.0f);
  EXPECT_FLOAT_EQ(toast->opacity, 0.5f);
  h.ui.root().remove_child(toast);
  tweens.update(0.5f);  // would write into the freed label without the binding
  EXPECT_EQ(tweens.active(), 0u);
}

TEST(UiFocus, KeysAndPadMoveFocusInsideTheOpenPanelAndAcceptPresses) {
  Harness h;
  test::WidgetGallery g = test::build_gallery(h.ui);
  auto* other = h.ui.root().add<Button>("Tasche");  // outside the panel
  other->set_rect(Rect(0, 0, 80, 40));
  int login = 0;
  g.buttons[0]->on_pressed = [&] { ++login; };
  h.frame();
  g.buttons[0]->grab_focus();
  EXPECT_TRUE(h.key(SDL_SCANCODE_RIGHT));
  EXPECT_EQ(h.ui.focus(), g.buttons[1]);
  EXPECT_TRUE(h.pad(SDL_CONTROLLER_BUTTON_DPAD_LEFT));
  EXPECT_EQ(h.ui.focus(), g.buttons[0]);
  EXPECT_TRUE(h.key(SDL_SCANCODE_RETURN));
  EXPECT_EQ(login, 1);
  EXPECT_TRUE(h.pad(SDL_CONTROLLER_BUTTON_A));
  EXPECT_EQ(login, 2);
  EXPECT_TRUE(h.key(SDL_SCANCODE_DOWN));
  EXPECT_EQ(h.ui.focus(), g.toggles[0]);
  // The disabled button is skipped; moving past the last one in a row goes nowhere.
  g.buttons[2]->grab_focus();
  h.key(SDL_SCANCODE_RIGHT);
  EXPECT_EQ(h.ui.focus(), g.buttons[2]);
  // Tab walks every focusable widget of the panel and wraps, never reaching the outside.
  std::set<Widget*> seen;
  for (int i = 0; i < 40; ++i) {
    h.key(SDL_SCANCODE_TAB);
    seen.insert(h.ui.focus());
  }
  EXPECT_EQ(seen.count(other), 0u);
  EXPECT_EQ(seen.count(g.buttons[3]), 0u);
  EXPECT_TRUE(seen.count(g.slider) && seen.count(g.fields[3]) && seen.count(g.grid_buttons[9]));
  // Focus on a widget in the scroll list brings it into view.
  g.grid_buttons[9]->grab_focus();
  h.frame();
  Rect sr = g.scroll->global_rect(), br = g.grid_buttons[9]->global_rect();
  EXPECT_GE(br.y, sr.y - 0.5f);
  EXPECT_LE(br.bottom(), sr.bottom() + 0.5f);
  // Hiding the panel drops its focus; keys then reach the game.
  g.panel->hide();
  EXPECT_EQ(h.ui.focus(), nullptr);
  EXPECT_FALSE(h.key(SDL_SCANCODE_RETURN));
  EXPECT_FALSE(h.key(SDL_SCANCODE_RIGHT));
}

TEST(UiFocus, CancelGoesToTheFocusedPanelOrTheTopmostOneThatWantsIt) {
  Harness h;
  auto* bag = h.ui.root().add<Panel>("bag");
  bag->set_rect(Rect(0, 0, 200, 200));
  auto* close = bag->add<Button>("Schließen");
  auto* log = h.ui.root().add<Panel>("questlog");
  log->set_rect(Rect(300, 0, 200, 200));
  std::string closed;
  bag->on_cancel = [&] {
    closed += "bag ";
    bag->hide();
    return true;
  };
  log->on_cancel = [&] {
    closed += "log ";
    log->hide();
    return true;
  };
  h.frame();
  close->grab_focus();
  EXPECT_TRUE(h.key(SDL_SCANCODE_ESCAPE));
  EXPECT_EQ(closed, "bag ");
  EXPECT_TRUE(h.pad(SDL_CONTROLLER_BUTTON_B));  // nothing focused: the visible one takes it
  EXPECT_EQ(closed, "bag log ");
  EXPECT_FALSE(h.key(SDL_SCANCODE_ESCAPE));  // nothing left: the game may use it
}

TEST(UiTextField, TypingIsFilteredLimitedAndKeptFromTheGame) {
  Harness h;
  auto* field = h.ui.root().add<TextField>();
  field->set_rect(Rect(10, 10, 300, 34));
  field->max_length = 16;
  std::string submitted;
  field->on_submitted = [&](const std::string& t) { submitted = t; };
  h.frame();
  EXPECT_FALSE(h.text_input);
  h.click(field);
  EXPECT_TRUE(h.text_input);  // the on-screen keyboard or input method is asked for
  EXPECT_TRUE(h.type("Jörg"));
  EXPECT_TRUE(h.type("\x01\x1b\tÄsa\n"));  // control characters never land
  EXPECT_EQ(field->text(), "JörgÄsa");
  EXPECT_TRUE(h.type("abcdefghijklmnop"));
  EXPECT_EQ(utf8::length(field->text()), 16u);
  EXPECT_EQ(field->text(), "JörgÄsaabcdefghi");
  // Keys the game would act on (Space flies, 1 casts) stay with the field.
  EXPECT_TRUE(h.key(SDL_SCANCODE_SPACE));
  EXPECT_TRUE(h.key(SDL_SCANCODE_1));
  EXPECT_TRUE(h.key(SDL_SCANCODE_BACKSPACE));
  EXPECT_TRUE(h.key(SDL_SCANCODE_HOME));
  EXPECT_TRUE(h.key(SDL_SCANCODE_RIGHT));
  EXPECT_TRUE(h.key(SDL_SCANCODE_RIGHT));
  EXPECT_TRUE(h.key(SDL_SCANCODE_BACKSPACE));  // removes the whole "ö"
  EXPECT_EQ(field->text(), "JrgÄsaabcdefgh");
  EXPECT_TRUE(h.key(SDL_SCANCODE_RETURN));
  EXPECT_EQ(submitted, "JrgÄsaabcdefgh");
  // Composed text shows until the input method commits it.
  SDL_Event edit{};
  edit.type = SDL_TEXTEDITING;
  std::snprintf(edit.edit.text, sizeof edit.edit.text, "%s", "ka");
  EXPECT_TRUE(h.send(edit));
  EXPECT_EQ(field->composition(), "ka");
  h.type("か");
  EXPECT_EQ(field->composition(), "");
  // Select all and type over it; a read-only field keeps its text.
  field->select_all();
  h.type("neu");
  EXPECT_EQ(field->text(), "neu");
  field->editable = false;
  h.type("x");
  h.key(SDL_SCANCODE_BACKSPACE);
  EXPECT_EQ(field->text(), "neu");
  // Clicking the world ends typing.
  field->editable = true;
  h.click(glm::vec2(900, 600));
  EXPECT_EQ(h.ui.focus(), nullptr);
  EXPECT_FALSE(h.text_input);
}

TEST(UiSlider, StepsByKeysAndFollowsThePointer) {
  Harness h;
  auto* s = h.ui.root().add<Slider>(0.0f, 1.0f, 0.05f);
  s->set_rect(Rect(100, 100, 218, 28));
  std::vector<float> seen;
  s->on_changed = [&](float v) { seen.push_back(v); };
  s->set_value(0.8f);
  h.frame();
  s->grab_focus();
  h.key(SDL_SCANCODE_RIGHT);
  h.key(SDL_SCANCODE_RIGHT);
  h.key(SDL_SCANCODE_RIGHT);
  h.key(SDL_SCANCODE_RIGHT);
  h.key(SDL_SCANCODE_RIGHT);
  EXPECT_FLOAT_EQ(s->value(), 1.0f);
  EXPECT_EQ(seen.size(), 4u);  // no change past the end
  h.key(SDL_SCANCODE_LEFT);
  EXPECT_NEAR(s->value(), 0.95f, 1e-5f);
  // The track runs from 9 to 209 inside the widget: a press at its middle gives one half.
  h.click(glm::vec2(100 + 109, 114));
  EXPECT_NEAR(s->value(), 0.5f, 1e-5f);
  s->set_value(std::nanf(""));
  EXPECT_FLOAT_EQ(s->value(), 0.0f);
}

TEST(UiScroll, WheelAndFingerDragScrollTheList) {
  Harness h;
  auto* scroll = h.ui.root().add<Scroll>();
  scroll->set_rect(Rect(100, 100, 300, 150));
  auto* col = scroll->add<VBox>(4);
  int presses = 0;
  for (int i = 0; i < 12; ++i) col->add<Button>("Zeile")->on_pressed = [&] { ++presses; };
  h.frame();
  EXPECT_GT(scroll->max_scroll(), 300);
  h.mouse(SDL_MOUSEMOTION, {200, 150});
  SDL_Event wheel{};
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = -2;
  EXPECT_TRUE(h.send(wheel));
  EXPECT_FLOAT_EQ(scroll->scroll_y(), 2 * scroll->wheel_step);
  // A finger that lands on a button and moves becomes a drag of the list, not a press.
  float before = scroll->scroll_y();
  h.finger(SDL_FINGERDOWN, {200, 200});
  h.finger(SDL_FINGERMOTION, {200, 180}, {0, -20});
  h.finger(SDL_FINGERMOTION, {200, 150}, {0, -30});
  h.finger(SDL_FINGERUP, {200, 150});
  EXPECT_EQ(presses, 0);
  EXPECT_GT(scroll->scroll_y(), before + 20);
  // A tap without moving still presses.
  h.frame();
  h.finger(SDL_FINGERDOWN, {200, 200});
  h.finger(SDL_FINGERUP, {200, 200});
  EXPECT_EQ(presses, 1);
  // Content shown below the view takes no clicks.
  h.frame();
  EXPECT_FALSE(h.ui.widget_at({200, 260}));
}

TEST(UiRichText, PlayerTextIsNeverMarkupAndWrapsInsideTheWidth) {
  Harness h;
  auto* chat = h.ui.root().add<RichText>();
  chat->set_rect(Rect(0, 0, 200, 10));
  chat->max_paragraphs = 3;
  const std::string line = "[color=red][b]Gold![/b] <b>%s</b> \\n {x}";
  chat->push_color(Color::from_hex("#9cf"));
  chat->add_text("[Äsa] ");
  chat->pop();
  chat->add_text(line);
  EXPECT_EQ(chat->plain_text(), "[Äsa] " + line);
  ASSERT_EQ(chat->paragraphs().size(), 1u);
  EXPECT_EQ(chat->paragraphs()[0].spans.size(), 2u);
  EXPECT_FALSE(chat->paragraphs()[0].spans[1].bold);
  chat->add_text("\x01\tok");
  EXPECT_NE(chat->plain_text().find(" ok"), std::string::npos);
  EXPECT_EQ(chat->plain_text().find('\x01'), std::string::npos);
  h.frame();
  const auto& lines = chat->layout_lines(200);
  EXPECT_GE(lines.size(), 2u);
  for (const auto& l : lines) EXPECT_LE(l.width, 200.5f);
  EXPECT_GE(chat->rect().h, lines.size() * h.ui.line_height(16) - 0.5f);
  for (int i = 0; i < 5; ++i) chat->add_text("\nZeile " + std::to_string(i));
  EXPECT_EQ(chat->paragraphs().size(), 3u);
  EXPECT_EQ(chat->plain_text(), "Zeile 2\nZeile 3\nZeile 4");
  // Right-aligned paragraphs end at the right edge.
  auto* tracker = h.ui.root().add<RichText>();
  tracker->set_rect(Rect(0, 100, 250, 10));
  tracker->push_align(TextAlign::Right);
  tracker->push_bold();
  tracker->add_text("Die ersten Schritte");
  tracker->pop_all();
  h.frame();
  const auto& tl = tracker->layout_lines(250);
  ASSERT_EQ(tl.size(), 1u);
  EXPECT_EQ(tl[0].align, TextAlign::Right);
  EXPECT_TRUE(tl[0].pieces[0].span->bold);
}

TEST(UiScale, ScaledInterfaceMapsWindowPixelsToItsUnits) {
  Harness h(2560, 1440);
  h.ui.set_scale(Ui::scale_for(2560, 1440));
  EXPECT_FLOAT_EQ(h.ui.scale(), 2.0f);
  auto* b = h.ui.root().add<Button>("Optionen");
  b->set_rect(Rect(100, 100, 120, 40));
  int n = 0;
  b->on_pressed = [&] { ++n; };
  h.frame();
  EXPECT_EQ(b->global_rect(), Rect(100, 100, 120, 40));
  EXPECT_TRUE(h.click(glm::vec2(2 * 160, 2 * 120)));
  EXPECT_EQ(n, 1);
  EXPECT_FALSE(h.click(glm::vec2(160, 120)));  // that is UI point (80, 60): beside the button
  // A panel scaled down around its pivot (fitting a short screen) still takes clicks on it.
  b->pivot = {60, 20};
  b->scale = 0.5f;
  h.frame();
  EXPECT_EQ(b->global_rect(), Rect(130, 110, 60, 20));
  EXPECT_TRUE(h.click(glm::vec2(2 * 135, 2 * 115)));
  EXPECT_EQ(n, 2);
}

TEST(UiLayer, FrameLoopFeedsTheInterfaceFirstAndTheGameWhatIsLeft) {
  WZ_REQUIRE_GL();
  Window* win = test::gl_window();
  FrameLoop loop(*win);
  loop.set_fixed_dt(0.016);
  Layer2d layer;
  std::string err;
  ASSERT_TRUE(layer.init("", &err)) << err;
  std::vector<std::string> game;
  layer.attach(loop, [&](const SDL_Event& e, const InputEvent& ev) {
    if (ev.pressed("interact")) game.push_back("interact");
    if (e.type == SDL_TEXTINPUT) game.push_back("text");
  });
  auto* field = layer.ui().root().add<TextField>();
  field->set_rect(Rect(20, 20, 200, 34));
  float faded = 0;
  layer.tweens().create()->to(&faded, 1.0f, 0.032f);
  bool fired = false;
  layer.timers().after(0.02, [&] { fired = true; });
  auto push_key = [](SDL_Scancode sc) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = sc;
    SDL_PushEvent(&e);
    e.type = SDL_KEYUP;
    SDL_PushEvent(&e);
  };
  push_key(SDL_SCANCODE_F);
  loop.step();
  EXPECT_EQ(game, std::vector<std::string>{"interact"});
  EXPECT_GT(layer.last_draw_calls(), 0);
  // While a field has the focus the same key is typing, not interacting.
  field->grab_focus();
  push_key(SDL_SCANCODE_F);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  std::snprintf(t.text.text, sizeof t.text.text, "f");
  SDL_PushEvent(&t);
  loop.step();
  EXPECT_EQ(game.size(), 1u);
  EXPECT_EQ(field->text(), "f");
  EXPECT_FLOAT_EQ(faded, 1.0f);
  EXPECT_TRUE(fired);
  layer.detach();
  layer.release_gl();
}

// A 3D view's picture is premultiplied: light added over its transparent ground has colour but
// no coverage, and must still add to the panel below; covered pixels blend by their alpha, like a
// straight picture with the same coverage.
TEST(UiPicture, PremultipliedPicturesKeepTheirUncoveredLight) {
  WZ_REQUIRE_GL();
  Font& font = test_font();
  const uint8_t premultiplied[] = {80, 40, 0, 0, 100, 0, 0, 128, 0, 0, 0, 0};
  const uint8_t straight[] = {200, 0, 0, 128, 0, 0, 0, 0, 0, 0, 0, 0};
  gl::Texture pre, plain;
  pre.create(3, 1, gl::TextureFormat::kRgba8, premultiplied, {false, false, false});
  plain.create(3, 1, gl::TextureFormat::kRgba8, straight, {false, false, false});
  const int W = 40, H = 10;
  gl::Framebuffer fb;
  std::string err;
  ASSERT_TRUE(fb.create(W, H, {gl::TextureFormat::kRgba8}, false, &err)) << err;
  fb.bind();
  glViewport(0, 0, W, H);
  glClearColor(20 / 255.0f, 20 / 255.0f, 20 / 255.0f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Canvas canvas;
  canvas.set_font(&font);
  canvas.begin(W, H);
  const float third = 1.0f / 3.0f;
  canvas.textured_rect({0, 0, 10, 10}, CanvasTexture::gl(pre.id(), true), {0, 0, third, 1});
  canvas.textured_rect({10, 0, 10, 10}, CanvasTexture::gl(pre.id(), true), {third, 0, third, 1});
  canvas.textured_rect({20, 0, 10, 10}, CanvasTexture::gl(plain.id(), false), {0, 0, third, 1});
  canvas.textured_rect({30, 0, 10, 10}, CanvasTexture::gl(pre.id(), true),
                       {2 * third, 0, third, 1});
  CanvasRenderer renderer;
  ASSERT_TRUE(renderer.init(&err)) << err;
  renderer.render(canvas, font, W, H);
  Image img = read_framebuffer(fb.id(), W, H);
  gl::Framebuffer::bind_default(W, H);
  renderer.release();
  struct Case {
    int x;
    int rgb[3];
    const char* what;
  } cases[] = {{5, {100, 60, 20}, "light without coverage adds"},
               {15, {110, 10, 10}, "half covered, premultiplied"},
               {25, {110, 10, 10}, "half covered, straight"},
               {35, {20, 20, 20}, "nothing leaves the panel as it was"}};
  for (const Case& c : cases) {
    const uint8_t* p = img.at(c.x, 5);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(p[k], c.rgb[k], 3) << c.what << ", channel " << k;
  }
}

// Draws into a framebuffer of its own over a plain ground and reads it back.
struct Offscreen {
  int w, h;
  gl::Framebuffer fb;
  CanvasRenderer renderer;
  std::string err;
  Offscreen(int width, int height) : w(width), h(height) {
    EXPECT_TRUE(fb.create(w, h, {gl::TextureFormat::kRgba8}, false, &err)) << err;
    EXPECT_TRUE(renderer.init(&err)) << err;
  }
  ~Offscreen() { renderer.release(); }
  Image draw(const Canvas& canvas) {
    fb.bind();
    glViewport(0, 0, w, h);
    glClearColor(0.2f, 0.3f, 0.15f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.render(canvas, test_font(), w, h);
    Image img = read_framebuffer(fb.id(), w, h);
    gl::Framebuffer::bind_default(w, h);
    return img;
  }
};

// The largest difference in a channel between two pictures and the mean over all channels.
std::pair<int, double> picture_difference(const Image& a, const Image& b) {
  int largest = 0;
  double sum = 0;
  for (size_t i = 0; i < a.pixels.size() && i < b.pixels.size(); ++i) {
    const int d = std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    largest = std::max(largest, d);
    sum += d;
  }
  return {largest, sum / double(std::max<size_t>(a.pixels.size(), 1))};
}

// A dot or circle line drawn as one round quad lands on the pixels the tessellated shape
// covers, with the same soft edge, at places between pixels and under the scale of a small
// window; thin lines fade as the tessellated ones do.
TEST(UiPicture, RoundQuadsCoverWhatTheTessellatedCirclesCover) {
  WZ_REQUIRE_GL();
  Font& font = test_font();
  Offscreen out(320, 80);
  struct Shape {
    glm::vec2 at;
    float r, width;  // width 0: a filled disc
    Color c;
  };
  const Shape shapes[] = {{{12.3f, 12.7f}, 2.2f, 0, Color(0.95f, 0.25f, 0.2f)},
                          {{30.5f, 14.2f}, 4.0f, 0, Color(0, 0, 0, 0.7f)},
                          {{55.8f, 20.1f}, 10.0f, 0, Color(0.08f, 0.06f, 0.04f, 0.9f)},
                          {{110.2f, 40.6f}, 30.0f, 0, Color(0.2f, 0.42f, 0.6f, 0.95f)},
                          {{170.4f, 20.3f}, 6.5f, 2.2f, Color(1.0f, 0.82f, 0.25f)},
                          {{200.7f, 30.9f}, 9.5f, 1.5f, Color(0.9f, 0.74f, 0.42f)},
                          {{260.1f, 40.4f}, 24.0f, 0.6f, colors::WHITE}};
  for (float scale : {1.0f, 0.625f}) {
    Canvas polygons, quads;
    for (Canvas* c : {&polygons, &quads}) {
      c->set_font(&font);
      c->begin(out.w, out.h);
      c->push_transform({0, 0}, scale);
    }
    for (const Shape& s : shapes) {
      if (s.width > 0) {
        polygons.stroke_circle(s.at, s.r, s.width, s.c);
        quads.stroke_circle_quad(s.at, s.r, s.width, s.c);
      } else {
        polygons.fill_circle(s.at, s.r, s.c);
        quads.fill_disc_quad(s.at, s.r, s.c);
      }
    }
    EXPECT_EQ(quads.indices().size(), std::size(shapes) * 6) << "two triangles a shape";
    const Image a = out.draw(polygons), b = out.draw(quads);
    const auto [largest, mean] = picture_difference(a, b);
    // The polygons' corners stray from the true circle by up to a quarter pixel.
    EXPECT_LE(largest, 72) << "scale " << scale;
    EXPECT_LT(mean, 0.4) << "scale " << scale;
  }
}

// A kept widget that changes every frame is drawn as it is, and a child of it that stands
// still shows from a picture of its own: the child's many triangles are not drawn again, and
// the frame looks as it does without pictures.
TEST(UiPicture, AChangingWidgetShowsItsStillChildFromItsPicture) {
  WZ_REQUIRE_GL();
  Font& font = test_font();
  Offscreen out(160, 90);
  Ui ui(font);
  ui.set_screen(out.w, out.h);
  int frame = 0;
  auto* moving = ui.root().add<DrawArea>();
  moving->place(Preset::FullRect);
  moving->keep_picture = true;
  moving->on_draw = [&](Canvas& c, glm::vec2) {
    c.fill_rect(Rect(float(frame % 9) * 4.0f, 10, 12, 12), Color(0.9f, 0.2f, 0.1f));
  };
  auto* ring = moving->add<DrawArea>();
  ring->place(Preset::FullRect);
  ring->keep_picture = true;
  ring->on_draw = [](Canvas& c, glm::vec2) {
    c.stroke_circle({80, 45}, 40, 4, Color(0.9f, 0.74f, 0.42f));
  };
  Canvas canvas;
  canvas.set_font(&font);
  auto draw = [&](bool pictures) {
    ui.set_pictures(pictures);
    ui.update(0.016f);
    canvas.begin(out.w, out.h);
    ui.draw(canvas);
    return out.draw(canvas);
  };
  for (frame = 0; frame < 6; ++frame) draw(true);
  const Image kept = draw(true);
  ASSERT_EQ(canvas.layers().size(), 1u) << "only the still child is a picture";
  EXPECT_EQ(canvas.layers()[0].key, uint64_t(reinterpret_cast<uintptr_t>(ring)));
  EXPECT_EQ(canvas.indices().size(), 4u * 3u) << "the moving square and the child's quad";
  const Image plain = draw(false);
  EXPECT_GT(canvas.indices().size(), 300u);
  EXPECT_LE(picture_difference(kept, plain).first, 3);
}

TEST(UiPicture, PanelWithEveryWidget) {
  WZ_REQUIRE_GL();
  Font& font = test_font();
  Input input;
  Ui ui(font, &input);
  const int W = 960, H = 640;
  ui.set_screen(W, H);
  test::WidgetGallery g = test::build_gallery(ui);

  // Stand-in for an off-screen 3D view: a figure-like disc on a transparent ground,
  // premultiplied, stored bottom row first like a render target.
  const int TS = 64;
  std::vector<uint8_t> px(TS * TS * 4, 0);
  for (int y = 0; y < TS; ++y)
    for (int x = 0; x < TS; ++x) {
      float dx = x - 31.5f, dy = (TS - 1 - y) - 24.0f;
      float a = std::clamp(22.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
      if (y < 8 && std::abs(dx) < 24) a = 1;  // a floor strip at the bottom of the picture
      uint8_t* p = &px[(y * TS + x) * 4];
      p[0] = uint8_t(200 * a), p[1] = uint8_t(120 * a), p[2] = uint8_t(60 * a),
      p[3] = uint8_t(255 * a);
    }
  gl::Texture tex;
  tex.create(TS, TS, gl::TextureFormat::kRgba8, px.data(), {false, false, true});
  g.view->set_texture(CanvasTexture::gl(tex.id(), true), TS, TS);
  g.view->flip_v = true;

  ui.update(0.016f);
  g.fields[0]->grab_focus();
  g.fields[0]->set_caret(3);
  glm::vec2 hover = g.buttons[0]->global_rect().center();
  SDL_Event m = mouse_motion(hover);
  ui.handle(m, input.handle(m));
  for (int i = 0; i < 4; ++i) ui.update(0.2f);  // past the tooltip delay
  g.scroll->scroll_to(40);

  gl::Framebuffer fb;
  std::string err;
  ASSERT_TRUE(fb.create(W, H, {gl::TextureFormat::kRgba8}, false, &err)) << err;
  fb.bind();
  glViewport(0, 0, W, H);
  glClearColor(0.18f, 0.26f, 0.22f, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  Canvas canvas;
  canvas.set_font(&font);
  canvas.begin(W, H);
  ui.draw(canvas);
  CanvasRenderer renderer;
  ASSERT_TRUE(renderer.init(&err)) << err;
  renderer.render(canvas, font, W, H);
  // Plates, text and shapes share batches; the clipped scroll list and the texture split them.
  EXPECT_LE(renderer.last_draw_calls(), 6);
  for (auto& c : canvas.commands())
    printf("cmd kind=%d id=%u clip=%d %.0f,%.0f %.0fx%.0f n=%u\n", int(c.texture.kind),
           c.texture.id, c.clipped, c.clip.x, c.clip.y, c.clip.w, c.clip.h, c.index_count);
  Image img = read_framebuffer(fb.id(), W, H);
  gl::Framebuffer::bind_default(W, H);
  renderer.release();
  ASSERT_TRUE(save_png(test::output_dir() + "/ui_panel.png", img, &err)) << err;

  // Not blank: many colours, the panel plate differs from the ground around it, the title
  // is drawn in gold.
  std::set<uint32_t> colours;
  int gold = 0;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      const uint8_t* p = img.at(x, y);
      colours.insert(p[0] | (p[1] << 8) | (p[2] << 16));
      if (std::abs(p[0] - 230) < 20 && std::abs(p[1] - 189) < 20 && std::abs(p[2] - 107) < 25)
        ++gold;
    }
  EXPECT_GT(colours.size(), 500u);
  EXPECT_GT(gold, 200);
  Rect pr = g.panel->global_rect();
  const uint8_t* outside = img.at(4, 4);
  const uint8_t* plate = img.at(int(pr.x + 6), int(pr.center().y));
  EXPECT_GT(std::abs(outside[1] - plate[1]), 20);
  font.release_gl();
}

}  // namespace
}  // namespace wz
