// A panel holding one of every widget, shared by the UI tests (layout, focus) and the picture
// test that draws it.
#include "engine/ui_panel_support.h"

#include <cmath>

#include "engine/canvas.h"
#include "engine/ui_widgets.h"

namespace wz::test {

using namespace wz::ui;

static constexpr float PI = 3.14159265f;

// The widgets belong to the tree under ui.root(); the gallery returns plain pointers that hold as
// long as the panel stays in it. Tests pick widgets by their index in the vectors, so changing the
// order there changes what those tests check.
WidgetGallery build_gallery(Ui& ui) {
  WidgetGallery g;
  const Theme& t = ui.theme();
  auto* panel = ui.root().add<Panel>("gallery");
  panel->place(Preset::Center);
  // The width is fixed at no less than 860, while a height of 0 leaves it to the content to decide
  // how tall the panel gets.
  panel->set_min_size({860, 0});
  g.panel = panel;
  auto* col = panel->add<VBox>(10);

  auto* title = col->add<Label>("Optionen");
  title->font_size = 22;
  title->color = t.gold;
  title->outline = 4;
  title->align = TextAlign::Center;

  auto* rich = col->add<RichText>("rich");
  rich->push_bold();
  rich->push_color(t.gold);
  rich->add_text("Die ersten Schritte");
  // Ends both the bold and the colour pushed above. A single pop() ends just the latest push.
  rich->pop_all();
  rich->add_text("\nWölfe erlegt: ");
  rich->push_color(Color(0.55f, 1.0f, 0.55f));
  rich->add_text("3/5 ✔ ◆ ● ○ ✓ • · … – × ↑ ↓");
  rich->pop();
  rich->newline();
  rich->push_color(Color(0.6f, 0.8f, 1.0f));
  rich->add_text("[Äsa] ");
  rich->pop();
  // The tags are part of the text on purpose: rich text is styled by push calls alone, so brackets
  // typed by a player must show up as they are. The length also forces a line wrap.
  rich->add_text(
      "[b]kein Fett[/b] <i>Spielertext</i> bleibt wörtlich, auch wenn die Zeile sehr lang wird und "
      "umbrechen muss.");
  rich->push_align(TextAlign::Right);
  rich->add_text("rechtsbündig 12/30");
  rich->pop();
  g.rich = rich;

  auto* row = col->add<HBox>(10);
  auto* normal = row->add<Button>("Anmelden", "login");
  normal->tooltip = "Meldet dich mit Namen und Passwort an.";
  // The line break gives a button with two lines, next to others with one.
  auto* multi = row->add<Button>("Aldric\nKrieger / Magier · Stufe 7", "hero");
  multi->expand_h = true;
  auto* chosen = row->add<Button>("Waldläufer", "chosen");
  chosen->toggle_mode = true;
  // Sets the state directly, so the button shows as switched on without a click.
  chosen->pressed = true;
  auto* off = row->add<Button>("Held löschen", "disabled");
  // A disabled button is passed over by focus movement, which the focus test relies on for index
  // 3.
  off->set_disabled(true);
  g.buttons = {normal, multi, chosen, off};

  auto* row2 = col->add<HBox>(16);
  auto* sound = row2->add<Toggle>("Musik und Ton", true, "sound");
  auto* helm = row2->add<Toggle>("Helm", false, "helm");
  // The arguments are minimum, maximum and step. The value 0.8 set next lies on a step, 16 * 0.05.
  auto* slider = row2->add<Slider>(0.0f, 1.0f, 0.05f, "music");
  slider->set_value(0.8f);
  slider->expand_h = true;
  slider->align_v = Align::Center;
  g.toggles = {sound, helm};
  g.slider = slider;

  // Two columns, so the four fields fill two rows in the order they are added.
  auto* fields = col->add<Grid>(2, 10, 8);
  auto* name = fields->add<TextField>("name");
  name->set_text("Aldric");
  name->max_length = 16;
  name->expand_h = true;
  auto* pass = fields->add<TextField>("password");
  pass->secret = true;
  pass->max_length = 64;
  pass->set_text("geheim123");
  pass->expand_h = true;
  auto* empty = fields->add<TextField>("chat");
  empty->placeholder = "Nachricht ...";
  empty->max_length = 120;
  auto* ro = fields->add<TextField>("readonly");
  ro->set_text("nur lesbar");
  ro->editable = false;
  g.fields = {name, pass, empty, ro};

  auto* bars = col->add<HBox>(10);
  auto* life = bars->add<ProgressBar>("life");
  life->max_value = 300;
  life->value = 120;
  // The label is plain text and does not follow value and max_value; all three have to be changed
  // together. Here 120 of 300 fills 40 % of the bar.
  life->label = "120 / 300";
  life->fill_color = Color(0.72f, 0.12f, 0.1f);
  life->set_min_size({0, 20});
  // No minimum width is asked for. With expand_h the bar shares what the row has left after the
  // bar of fixed width.
  life->expand_h = true;
  auto* xp = bars->add<ProgressBar>("xp");
  xp->value = 65;
  xp->fill_color = Color(0.85f, 0.65f, 0.2f);
  xp->set_min_size({0, 8});
  xp->expand_h = true;
  xp->align_v = Align::Center;
  auto* pct = bars->add<ProgressBar>("percent");
  pct->value = 42;
  pct->show_percentage = true;
  pct->set_min_size({120, 20});
  g.bars = {life, xp, pct};

  auto* lower = col->add<HBox>(12);
  auto* scroll = lower->add<Scroll>("scroll");
  scroll->set_min_size({300, 150});
  auto* grid = scroll->add<Grid>(2, 6, 6);
  // Ten buttons in two columns make five rows, the content that the scroll area of 150 clips and
  // moves.
  for (int i = 0; i < 10; ++i) {
    auto* b = grid->add<Button>("Platz " + std::to_string(i + 1));
    b->expand_h = true;
    g.grid_buttons.push_back(b);
  }
  g.scroll = scroll;

  // No picture is set here; a caller that wants one in the view supplies the texture itself.
  auto* view = lower->add<TextureView>("view");
  view->set_min_size({150, 150});
  g.view = view;

  auto* draw = lower->add<DrawArea>("shapes");
  draw->set_min_size({360, 150});
  draw->expand_h = true;
  // Runs at drawing time, after this function has returned. It captures the theme by reference, so
  // the Ui's theme has to outlive the widget; the coordinates are relative to the area and s is
  // its size.
  draw->on_draw = [&t](Canvas& c, glm::vec2 s) {
    c.fill_rounded_rect(Rect({0, 0}, s), 6, Color(0.08f, 0.06f, 0.04f, 0.9f));
    glm::vec2 ring(55, 55);
    c.stroke_circle(ring, 41, 2, Color(0, 0, 0, 0.6f));
    c.stroke_circle(ring, 38, 3, t.gold);
    c.stroke_circle(ring, 34.5f, 1.5f, t.gold.darkened(0.45f));
    // Starts at the top, since y grows downward and -PI / 2 points up, and sweeps 65 % of a full
    // turn, 234 degrees.
    c.fill_pie(ring, 30, -PI / 2, -PI / 2 + 2 * PI * 0.65f, Color(0, 0, 0, 0.55f));
    c.stroke_arc({150, 55}, 30, PI, 2 * PI, 6, Color(0.3f, 0.6f, 0.45f));
    c.fill_ring({150, 55}, 14, 20, Color(0.6f, 0.15f, 0.1f, 0.8f));
    std::vector<glm::vec2> star;
    for (int i = 0; i < 10; ++i) {
      // Ten corners 36 degrees apart alternate between radius 34 and 14, which makes a
      // five-pointed star with its first tip at (250, 21). The outline is concave, so a fan from
      // one corner would not fill it correctly.
      float a = -PI / 2 + i * PI / 5, r = i % 2 ? 14.0f : 34.0f;
      star.push_back({250 + std::cos(a) * r, 55 + std::sin(a) * r});
    }
    c.fill_polygon(star, Color(0.95f, 0.8f, 0.3f));
    glm::vec2 disc(320, 55);
    c.fill_circle(disc, 30, Color(0.2f, 0.3f, 0.15f, 0.92f));
    // All four corners lie outside the radius of 29, the nearest about 39 from the centre, so the
    // disc shapes the whole visible edge. The radius is one less than that of the disc beneath,
    // which leaves a thin rim.
    c.fill_polygon_in_disc({{300, 20}, {360, 40}, {340, 100}, {290, 80}}, disc, 29,
                           Color(0.2f, 0.42f, 0.6f, 0.95f));
    c.polyline({{300, 120}, {320, 100}, {340, 130}, {355, 110}}, 3, Color(0.6f, 0.52f, 0.36f));
    TextStyle st;
    st.size = 24;
    st.outline = 8;
    st.color = Color(1, 0.85f, 0.5f);
    st.align = TextAlign::Center;
    c.text({120, 130}, "Stufe 20!", st);
    // Half a unit wide, to include a line thinner than a pixel at normal scale.
    c.line({10, 145}, {230, 145}, 0.5f, Color(1, 1, 1, 0.8f));
  };
  g.shapes = draw;
  return g;
}

}  // namespace wz::test
