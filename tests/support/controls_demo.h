// A small window with each skinned control, for end-to-end scripts that drive it with the real
// mouse and look at screenshots. Portable: the GTK and the Win32 probe both run it.
//
// The window is titled "Velmora controls" and sits at (100, 100). Its own painting is a plain
// ground with its layered buttons drawn onto it, the way the launcher composes; a render
// request repaints the requesting button's area. Standard output gets one line per event:
//   PLACE <id> <x> <y> <width> <height>   each control, in the window's client coordinates
//   READY                                 everything is shown
//   RENDER <id>                           a layered button asked for a composition
//   COMMAND <id>                          a click reached the window
// A click on the layered close button (2006) ends the program.
#pragma once
#include <cstdio>
#include <memory>
#include <vector>

#include "controls/image_button.h"
#include "controls/layered_button.h"
#include "controls/png_resource.h"
#include "controls/s_text.h"
#include "platform/graphics.h"
#include "platform/system.h"
#include "platform/window.h"

namespace controls_demo {

constexpr plat::Color kGround = 0xFF203448;
constexpr int kX = 100, kY = 100, kWidth = 560, kHeight = 240;

class Demo : public plat::WindowHandler, public IRenderListener {
 public:
  int Run() {
    plat::InitCommonControls();
    m_graphics = plat::StartGraphics();
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = 102;
    params.rect = {kX, kY, kWidth, kHeight};
    params.title = u"Velmora controls";
    params.taskbar = true;
    m_window = plat::Window::Create(params, this);
    if (!m_window) return 2;
    std::printf("READY\n");
    std::fflush(stdout);
    int code = plat::RunModal(*m_window);
    for (auto& b : m_layered) b->m_pRenderListener = nullptr;
    m_layered.clear();
    m_image.clear();
    m_label.reset();
    m_window.reset();
    plat::StopGraphics(m_graphics);
    return code;
  }

  void OnCreate(plat::Window& window) override {
    struct LayeredSpec {
      int id, x, y;
      uint32_t ids[5];
      const char16_t* caption;
    };
    const LayeredSpec layered[] = {
        {2001, 20, 20, {133, 132, 134, 132, 0}, u""},
        {2002, 200, 20, {136, 135, 137, 135, 0}, u"Caption"},
        {2006, 380, 30, {148, 147, 149, 147, 0}, u""},
    };
    for (const LayeredSpec& s : layered) {
      auto b = std::make_unique<CLayeredButton>();
      b->Create(s.caption, 0x50000000, {s.x, s.y, 0, 0}, &window, s.id);
      b->LoadStateImages(s.ids);
      b->m_pRenderListener = this;
      Place(*b->GetWindow());
      m_layered.push_back(std::move(b));
    }
    struct ImageSpec {
      int id, x, y;
      const char16_t* caption;
      uint16_t normal, hover, disabled;
    };
    const ImageSpec images[] = {
        {3001, 20, 100, u"刷新", 159, 161, 160},
        {3006, 120, 100, nullptr, 171, 173, 172},
        {65535, 180, 90, nullptr, 150, 0, 0},
    };
    for (const ImageSpec& s : images) {
      auto b = std::make_unique<CImageButton>();
      b->Create(s.caption, 0x50000000, {s.x, s.y, 100, 20}, &window, s.id);
      if (s.normal) b->m_pNormalImage = LoadPngResource(s.normal);
      if (s.hover) b->m_pHoverImage = LoadPngResource(s.hover);
      if (s.disabled) b->m_pDisabledImage = LoadPngResource(s.disabled);
      if (b->m_bAutoSize) b->AutoSize();
      if (s.id == 65535) b->GetWindow()->Enable(false);
      Place(*b->GetWindow());
      m_image.push_back(std::move(b));
    }
    m_label = std::make_unique<CSText>();
    m_label->Create(u"", 0, {20, 170, 220, 24}, &window, 1005);
    m_label->SetBkColor(0);
    m_label->SetTextColor(0xFFFFFF);
    m_label->SetTextFont(16, 0, 400, 0, 0, 0, u"宋体");
    m_label->SetWindowText(u"双线1区 Velmora");
    Place(*m_label->GetWindow());
  }

  void OnPaint(plat::Canvas& canvas) override {
    canvas.Fill({0, 0, kWidth, kHeight}, kGround);
    for (auto& b : m_layered)
      if (b->m_bVisible) b->Draw(canvas);
  }

  bool OnRenderRequest(CLayeredButton* button) override {
    std::printf("RENDER %d\n", button->GetWindow()->Id());
    std::fflush(stdout);
    m_window->InvalidateArea(button->GetWindow()->GetRect(), false);
    return true;
  }

  void OnCommand(int id) override {
    std::printf("COMMAND %d\n", id);
    std::fflush(stdout);
    if (id == 2006) plat::EndModal(*m_window, 0);
  }

  // Logged, so that a check of what the keyboard must not do knows its keys arrived.
  void OnOK() override {
    std::printf("OK\n");
    std::fflush(stdout);
  }
  void OnCancel() override {
    std::printf("CANCEL\n");
    std::fflush(stdout);
  }

 private:
  static void Place(plat::Window& w) {
    plat::Rect r = w.GetRect();
    std::printf("PLACE %d %d %d %d %d\n", w.Id(), r.x, r.y, r.width, r.height);
  }

  uintptr_t m_graphics = 0;
  std::unique_ptr<plat::Window> m_window;
  std::vector<std::unique_ptr<CLayeredButton>> m_layered;
  std::vector<std::unique_ptr<CImageButton>> m_image;
  std::unique_ptr<CSText> m_label;
};

}  // namespace controls_demo
