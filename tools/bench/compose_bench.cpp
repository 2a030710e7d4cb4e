// The launcher's composition (picture plus its six layered buttons onto a surface of the
// picture's size, exactly the calls ComposeLayeredWindow makes) against copying that many bytes.
// Run under an X server: the buttons are real child windows of a hidden dialog.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "controls/layered_button.h"
#include "controls/png_resource.h"
#include "launcher/quorvel_dlg.h"
#include "platform/graphics.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/system.h"
#include "platform/window.h"

namespace {


class Ground : public plat::WindowHandler {};

struct Scene {
  Ground handler;
  std::unique_ptr<plat::Window> window;
  std::unique_ptr<plat::Image> background;
  std::vector<std::unique_ptr<CLayeredButton>> buttons;

  Scene() {
    plat::StartGraphics();
    background = LoadPngResource(kLauncherPictureId);
    plat::WindowParams params;
    params.rect = {0, 0, background->Width(), background->Height()};
    params.visible = false;
    window = plat::Window::Create(params, &handler);
    // The launcher's own button table.
    for (const LauncherButtonPlace& p : kLauncherButtons) {
      auto b = std::make_unique<CLayeredButton>();
      b->Create(u"", 0x50000000, {p.x, p.y, 0, 0}, window.get(), p.command);
      b->LoadStateImages(p.images);
      buttons.push_back(std::move(b));
    }
  }
};

Scene& TheScene() {
  static Scene scene;
  return scene;
}

void Compose(benchmark::State& state) {
  Scene& s = TheScene();
  const int width = s.background->Width(), height = s.background->Height();
  for (auto _ : state) {
    std::unique_ptr<plat::Surface> surface = plat::Surface::Create(width, height);
    plat::Canvas& graphics = surface->GetCanvas();
    graphics.DrawImage(s.background.get(), plat::Rect{0, 0, width, height});
    for (auto& b : s.buttons)
      if (b->m_bVisible) b->Draw(graphics);
    benchmark::DoNotOptimize(surface.get());
    benchmark::ClobberMemory();
  }
  state.counters["width"] = width;
  state.counters["height"] = height;
}

void Copy(benchmark::State& state) {
  Scene& s = TheScene();
  const size_t bytes = size_t(s.background->Width()) * s.background->Height() * 4;
  std::vector<unsigned char> from(bytes, 1), to(bytes);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), bytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
}

}  // namespace

// The two sides alternate, each repeated, so that a noisy neighbour hits both alike.
int main(int argc, char** argv) {
  plat::gtk::SetArguments(argc, argv);
  benchmark::Initialize(&argc, argv);
  TheScene();
  for (int round = 0; round < 12; ++round) {
    benchmark::RegisterBenchmark(("memcpy/" + std::to_string(round)).c_str(), Copy)->MinTime(0.05);
    benchmark::RegisterBenchmark(("compose/" + std::to_string(round)).c_str(), Compose)->MinTime(0.05);
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
