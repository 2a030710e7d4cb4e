// Contact sheet of the program's art for people to review: the launcher composed as the program
// composes it, all 46 pictures with their ids and sizes, and each skinned control in each of its
// looks, drawn by the controls' own code on the GTK backend.
//
//   velmora_contact_sheet [OUT.png]      (needs an X display, as every GTK window does)
#include <cairo.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "brand_config.h"
#include "buttons.h"
#include "controls/image_button.h"
#include "controls/layered_button.h"
#include "controls/png_resource.h"
#include "controls/s_text.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_graphics.h"
#include "platform/system.h"
#include "platform/text.h"

namespace {

using plat::gtk::CairoCanvas;

constexpr int kSheetWidth = 1400;
constexpr int kSheetHeight = 3600;

const int kAllIds[] = {132, 133, 134, 135, 136, 137, 138, 139, 140, 141, 142, 143, 144, 145, 146, 147,
                       148, 149, 150, 152, 153, 156, 157, 158, 159, 160, 161, 162, 163, 164, 165, 166,
                       167, 168, 169, 170, 171, 172, 173, 177, 178, 179, 180, 183, 184, 185};

struct Sheet {
  cairo_t* cr;
  std::unique_ptr<plat::Font> title;
  std::unique_ptr<plat::Font> note;

  void Text(int x, int y, const std::u16string& text, bool heading = false, plat::ColorRef color = 0xE0E0E0) {
    CairoCanvas canvas(cr);
    canvas.WriteText(x, y, text, heading ? title.get() : note.get(), color);
  }

  // A checkerboard, so that transparency shows.
  void Checker(int x, int y, int w, int h) {
    CairoCanvas canvas(cr);
    for (int cy = 0; cy < h; cy += 8)
      for (int cx = 0; cx < w; cx += 8)
        canvas.Fill({x + cx, y + cy, std::min(8, w - cx), std::min(8, h - cy)},
                    ((cx + cy) / 8) % 2 ? 0xFF9A9A9A : 0xFF6E6E6E);
  }

  // Runs `draw` with the origin moved to (x, y) and the scale set.
  void At(double x, double y, double scale, const std::function<void(plat::Canvas&)>& draw) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_scale(cr, scale, scale);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    CairoCanvas canvas(cr);
    draw(canvas);
    cairo_restore(cr);
  }
};

// A hidden window for the controls to live in; they are driven by calling their handlers, as
// the window system would.
struct Host : plat::WindowHandler {
  std::unique_ptr<plat::Window> window;
  Host() {
    plat::WindowParams params;
    params.id = 102;
    params.rect = {0, 0, 1304, 832};
    params.visible = false;
    window = plat::Window::Create(params, this);
  }
};

void Mouse(plat::WindowHandler& h, plat::MouseKind kind) {
  plat::MouseEvent e;
  e.kind = kind;
  e.x = e.y = 2;
  h.OnMouse(e);
}

enum Look { kNormal, kHover, kPressed, kDisabled };
const char16_t* kLookNames[] = {u"normal", u"hover", u"pressed", u"disabled"};

void Drive(plat::WindowHandler& control, plat::Window* window, Look look) {
  if (look == kHover || look == kPressed) Mouse(control, plat::MouseKind::kHover);
  if (look == kPressed) Mouse(control, plat::MouseKind::kLeftDown);
  if (look == kDisabled) window->Enable(false);
}

// The program's own buttons (res/buttons.json).
struct LauncherButton {
  int id, x, y;
  uint32_t ids[5];
  const char16_t* what;
};
const LauncherButton kLauncher[] = {
#define LAUNCHER_ROW(constant, id, member, what, x, y, normal, disabled, hover, pressed) \
  {id, x, y, {normal, disabled, hover, pressed, 0}, what},
    VELMORA_LAUNCHER_BUTTONS(LAUNCHER_ROW)
#undef LAUNCHER_ROW
};

struct ToolbarButton {
  int id;
  const char16_t* caption;
  uint16_t normal, hover, disabled;
  bool enabled;
};
const ToolbarButton kToolbar[] = {
#define TOOLBAR_ROW(constant, id, member, what, caption, x, y, w, h, normal, hover, disabled, enabled, row, slot) \
  {id, caption, normal, hover, disabled, enabled},
    VELMORA_TOOLBAR_BUTTONS(TOOLBAR_ROW)
#undef TOOLBAR_ROW
};

std::unique_ptr<CLayeredButton> MakeLayered(Host& host, const LauncherButton& b) {
  auto button = std::make_unique<CLayeredButton>();
  button->Create(u"", 0x50000000, {b.x, b.y, 0, 0}, host.window.get(), b.id);
  button->LoadStateImages(b.ids);
  return button;
}

int LauncherSection(Sheet& sheet, Host& host, int top) {
  sheet.Text(20, top, u"Launcher, composed as the program composes it (half size)", true);
  top += 30;
  auto background = LoadPngResource(153);
  std::vector<std::unique_ptr<CLayeredButton>> buttons;
  for (const LauncherButton& b : kLauncher) buttons.push_back(MakeLayered(host, b));
  sheet.Checker(20, top, 652, 416);
  sheet.At(20, top, 0.5, [&](plat::Canvas& c) {
    c.DrawImage(background.get(), plat::Rect{0, 0, background->Width(), background->Height()});
    for (auto& b : buttons) b->Draw(c);
  });
  // The login page sits over the dark centre panel; its place is outlined.
  cairo_set_source_rgba(sheet.cr, 1, 0.3, 0.3, 0.8);
  cairo_set_line_width(sheet.cr, 1);
  cairo_rectangle(sheet.cr, 20 + 470 / 2.0 + 0.5, top + 214 / 2.0 + 0.5, 330, 220);
  cairo_stroke(sheet.cr);
  sheet.Text(690, top + 10, u"Red outline: where the login page goes (470, 214, 660 x 440).");
  sheet.Text(690, top + 30, u"Picture 153 is 1304 x 832; the six buttons sit at their places.");
  return top + 416 + 30;
}

int PicturesSection(Sheet& sheet, int top) {
  sheet.Text(20, top, u"All 46 pictures (id, size; small ones also at 4x)", true);
  top += 34;
  int x = 20, rowHeight = 0;
  for (int id : kAllIds) {
    auto image = LoadPngResource(uint16_t(id));
    int w = image->Width(), h = image->Height();
    double scale = w > 660 ? 0.5 : 1.0;
    int zoom = w <= 40 ? 4 : 0;
    int cellW = std::max(int(w * scale) + (zoom ? w * zoom + 8 : 0), 110);
    int cellH = int(h * scale) + 22;
    if (zoom) cellH = std::max(cellH, h * zoom + 22);
    if (x + cellW > kSheetWidth - 20) {
      x = 20;
      top += rowHeight + 14;
      rowHeight = 0;
    }
    sheet.Checker(x, top, int(w * scale), int(h * scale));
    sheet.At(x, top, scale, [&](plat::Canvas& c) { c.DrawImage(image.get(), plat::Rect{0, 0, w, h}); });
    if (zoom) {
      int zx = x + w + 8;
      sheet.Checker(zx, top, w * zoom, h * zoom);
      sheet.At(zx, top, zoom, [&](plat::Canvas& c) { c.DrawImage(image.get(), plat::Rect{0, 0, w, h}); });
    }
    std::string label = std::to_string(id) + "  " + std::to_string(w) + "x" + std::to_string(h) + (scale < 1 ? " (1/2)" : "");
    sheet.Text(x, top + cellH - 18, plat::FromUtf8(label));
    x += cellW + 16;
    rowHeight = std::max(rowHeight, cellH);
  }
  return top + rowHeight + 30;
}

int LayeredSection(Sheet& sheet, Host& host, int top) {
  sheet.Text(20, top, u"Launcher buttons (CLayeredButton) in each look, on the launcher's panel colour", true);
  top += 30;
  for (int look = 0; look < 4; ++look) sheet.Text(260 + look * 190, top, kLookNames[look]);
  top += 22;
  for (const LauncherButton& b : kLauncher) {
    sheet.Text(20, top + 10, plat::FromUtf8(std::to_string(b.id) + " ") + b.what);
    for (int look = 0; look < 4; ++look) {
      auto button = MakeLayered(host, b);
      Drive(*button, button->GetWindow(), Look(look));
      plat::Rect r = button->GetWindow()->GetRect();
      int x = 260 + look * 190, y = top;
      CairoCanvas(sheet.cr).Fill({x - 4, y - 4, 170, 46}, 0xFF1A1410);
      sheet.At(x - r.x, y - r.y, 1.0, [&](plat::Canvas& c) { button->Draw(c); });
    }
    top += 50;
  }
  // A caption drawn over a picture, as Draw does for a button that has one.
  sheet.Text(20, top + 10, u"with a caption");
  CLayeredButton captioned;
  captioned.Create(u"Caption", 0x50000000, {0, 0, 0, 0}, host.window.get(), 1);
  uint32_t ids[5] = {136, 135, 137, 135, 0};
  captioned.LoadStateImages(ids);
  CairoCanvas(sheet.cr).Fill({256, top - 4, 170, 46}, 0xFF1A1410);
  sheet.At(260, top, 1.0, [&](plat::Canvas& c) { captioned.Draw(c); });
  return top + 50 + 20;
}

int ToolbarSection(Sheet& sheet, Host& host, int top) {
  sheet.Text(20, top, u"Toolbar buttons (CImageButton) in each look, auto-sized, at 1x and 3x", true);
  top += 30;
  for (int look = 0; look < 4; ++look) sheet.Text(260 + look * 280, top, kLookNames[look]);
  top += 22;
  for (const ToolbarButton& t : kToolbar) {
    std::string name = std::to_string(t.id) + (t.caption ? " " + plat::ToUtf8(t.caption) : std::string());
    sheet.Text(20, top + 10, plat::FromUtf8(name));
    int rowHeight = 0;
    for (int look = 0; look < 4; ++look) {
      CImageButton button;
      button.Create(t.caption, 0x50000000, {0, 0, 100, 20}, host.window.get(), t.id);
      if (t.normal) button.m_pNormalImage = LoadPngResource(t.normal);
      if (t.hover) button.m_pHoverImage = LoadPngResource(t.hover);
      if (t.disabled) button.m_pDisabledImage = LoadPngResource(t.disabled);
      if (button.m_bAutoSize) button.AutoSize();
      if (!t.enabled) button.GetWindow()->Enable(false);  // the logo is disabled for good
      Drive(button, button.GetWindow(), Look(look));
      plat::Rect r = button.GetWindow()->GetRect();
      int x = 260 + look * 280;
      sheet.At(x, top, 1.0, [&](plat::Canvas& c) { button.OnPaint(c); });
      sheet.At(x + r.width + 12, top, 3.0, [&](plat::Canvas& c) { button.OnPaint(c); });
      rowHeight = std::max(rowHeight, r.height * 3);
    }
    top += rowHeight + 12;
  }
  return top + 20;
}

int LabelSection(Sheet& sheet, Host& host, int top) {
  sheet.Text(20, top, u"Colour text label (CSText)", true);
  top += 34;
  struct Case {
    const char16_t* name;
    std::function<void(CSText&)> setUp;
  } cases[] = {
      {u"new label: black on its white brush", [](CSText&) {}},
      {u"game window: white on black, 宋体 16",
       [](CSText& l) {
         l.SetBkColor(0);
         l.SetTextColor(0xFFFFFF);
         l.SetTextFont(16, 0, 400, 0, 0, 0, u"宋体");
       }},
      {u"transparent, gold text over the parent's ground",
       [](CSText& l) {
         l.m_bTransparent = true;
         l.SetTextColor(0x40C0F0);
         l.SetTextFont(16, 0, 700, 0, 0, 0, u"宋体");
       }},
  };
  for (auto& c : cases) {
    sheet.Text(20, top + 4, c.name);
    CSText label;
    label.Create(u"双线12区 Velmora", 0, {0, 0, 240, 24}, host.window.get(), 1005);
    c.setUp(label);
    CairoCanvas(sheet.cr).Fill({500, top - 4, 260, 32}, 0xFF203448);
    cairo_save(sheet.cr);
    cairo_translate(sheet.cr, 510, top);
    plat::gtk::PaintLabel(sheet.cr, 240, 24, label.GetWindow()->GetTitle(), label.TextFont(), &label);
    cairo_restore(sheet.cr);
    top += 40;
  }
  return top + 20;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out = argc > 1 ? argv[1] : "contact-sheet.png";
  plat::gtk::SetArguments(argc, argv);
  plat::InitCommonControls();
  cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, kSheetHeight);
  Sheet sheet{cairo_create(target), nullptr, nullptr};
  plat::FontDesc heading;
  heading.face = u"Sans";
  heading.height = -16;
  heading.weight = 700;
  sheet.title = plat::Font::Create(heading);
  plat::FontDesc note;
  note.face = u"Sans";
  note.height = -12;
  sheet.note = plat::Font::Create(note);

  CairoCanvas(sheet.cr).Fill({0, 0, kSheetWidth, kSheetHeight}, 0xFF2B2B2B);
  Host host;
  int top = 16;
  sheet.Text(20, top, u"Velmora art contact sheet", true, 0x60D0FF);
  top += 36;
  top = LauncherSection(sheet, host, top);
  top = PicturesSection(sheet, top);
  top = LayeredSection(sheet, host, top);
  top = ToolbarSection(sheet, host, top);
  top = LabelSection(sheet, host, top);

  // Only the part that was drawn is kept.
  int height = std::min(top, kSheetHeight);
  cairo_surface_t* cropped = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kSheetWidth, height);
  cairo_t* crop = cairo_create(cropped);
  cairo_set_source_surface(crop, target, 0, 0);
  cairo_paint(crop);
  cairo_destroy(crop);
  bool ok = cairo_surface_write_to_png(cropped, out.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(cropped);
  cairo_destroy(sheet.cr);
  cairo_surface_destroy(target);
  std::printf("%s %s (%d x %d)\n", ok ? "wrote" : "could not write", out.c_str(), kSheetWidth, height);
  return ok ? 0 : 1;
}
