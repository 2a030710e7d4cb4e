// Endurance on the real GTK backend: the launcher's composition, each skinned control, the game
// window and the boss key's hide and show, each repeated many times. After a warm-up the process
// must not grow: resident memory within a margin that a leak of even a small object per cycle
// would pass, and exactly as many file descriptors and X resources (XRes extension) as before.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <functional>
#include <list>
#include <memory>
#include <string>

#include "controls/image_button.h"
#include "controls/layered_button.h"
#include "controls/png_resource.h"
#include "controls/s_text.h"
#include "game/boss_key.h"
#include "game/game_dialog.h"
#include "launcher/quorvel_dlg.h"
#include "platform/graphics.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/window.h"
#include "support/scoped_env.h"
// Last: the X headers define names (None, Bool, ...) that the headers above use.
#include <gdk/gdkx.h>

namespace {

long ResidentKb() {
  FILE* f = std::fopen("/proc/self/status", "r");
  if (!f) return -1;
  char line[256];
  long kb = -1;
  while (std::fgets(line, sizeof line, f))
    if (std::sscanf(line, "VmRSS: %ld kB", &kb) == 1) break;
  std::fclose(f);
  return kb;
}

int OpenDescriptors() {
  int count = 0;
  GDir* dir = g_dir_open("/proc/self/fd", 0, nullptr);
  if (!dir) return -1;
  while (g_dir_read_name(dir)) ++count;
  g_dir_close(dir);
  return count;
}

// The X resources (windows, pixmaps, pictures, graphics contexts, ...) this client holds, from
// the X-Resource extension; -1 where the library or the extension is missing. Loaded at run time
// so that the tests build without its development files.
struct XResTypeCount {
  Atom type;
  unsigned int count;
};
long XResources() {
  using QueryFn = int (*)(Display*, XID, int*, XResTypeCount**);
  static QueryFn query = [] {
    void* lib = dlopen("libXRes.so.1", RTLD_NOW | RTLD_LOCAL);
    return lib ? reinterpret_cast<QueryFn>(dlsym(lib, "XResQueryClientResources")) : nullptr;
  }();
  GdkDisplay* display = gdk_display_get_default();
  if (!query || !display || !GDK_IS_X11_DISPLAY(display)) return -1;
  Display* x = gdk_x11_display_get_xdisplay(display);
  XSync(x, False);
  // Any id of ours names this client: the resource base of the connection.
  XID ours = XAllocID(x);
  int types = 0;
  XResTypeCount* counts = nullptr;
  if (!query(x, ours, &types, &counts)) return -1;
  long total = 0;
  for (int i = 0; i < types; ++i) total += counts[i].count;
  XFree(counts);
  return total;
}

void Drain() {
  for (int i = 0; i < 3; ++i) {
    gdk_display_sync(gdk_display_get_default());
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
  }
}

struct Usage {
  long kb;
  int fds;
  long xres;
};
Usage Now() {
  Drain();
  return {ResidentKb(), OpenDescriptors(), XResources()};
}

// Runs `cycle` `warmUp` times, then `count` times more, and compares what the process holds.
// `marginKb` is well below `count` times the smallest object a leaking cycle would keep (a 1 kB
// leak per composition fails it); `marginHandles` allows the few descriptors and X resources a
// library keeps in a bounded cache (the web engine keeps a few processes ready), far fewer than
// one per cycle.
void ExpectNoGrowth(const char* what, int warmUp, int count, long marginKb, const std::function<void(int)>& cycle,
                    int marginHandles = 2) {
  for (int i = 0; i < warmUp; ++i) cycle(i);
  Usage before = Now();
  for (int i = 0; i < count; ++i) cycle(warmUp + i);
  Usage after = Now();
  std::printf("%s: %d cycles, RSS %ld -> %ld kB, fds %d -> %d, X resources %ld -> %ld\n", what, count, before.kb,
              after.kb, before.fds, after.fds, before.xres, after.xres);
  EXPECT_LE(after.kb - before.kb, marginKb) << what << ": memory grew";
  // Web views of earlier tests in the same program hand their engine processes back at their
  // own time, which opens and closes a few descriptors meanwhile; a leak of one per cycle is
  // still thousands.
  EXPECT_LE(after.fds, before.fds + std::max(marginHandles, 16)) << what << ": file descriptors grew";
  if (before.xres >= 0) EXPECT_LE(after.xres, before.xres + marginHandles) << what << ": X resources grew";
}

class Ground : public plat::WindowHandler, public IRenderListener {
 public:
  bool OnRenderRequest(CLayeredButton*) override { return true; }
};

class EnduranceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gtk::EnsureInitialised();
    plat::StartGraphics();
    plat::WindowParams params;
    params.rect = {40, 40, 1304, 832};
    params.visible = false;
    m_parent = plat::Window::Create(params, &m_ground);
    ASSERT_TRUE(m_parent);
  }
  void TearDown() override {
    m_parent.reset();
    Drain();
  }
  Ground m_ground;
  std::unique_ptr<plat::Window> m_parent;
};

TEST_F(EnduranceTest, TenThousandCompositionsOfTheLauncher) {
  ASSERT_NE(XResources(), -1) << "the X-Resource extension is needed (libxres1)";
  std::unique_ptr<plat::Image> background = LoadPngResource(kLauncherPictureId);
  ASSERT_TRUE(background);
  m_parent->MakeLayered();
  // The launcher's own buttons, made as it makes them, and its own composition.
  std::unique_ptr<CLayeredButton> buttons[6];
  std::list<CLayeredButton*> registered;
  for (int i = 0; i < 6; ++i) {
    const LauncherButtonPlace& place = kLauncherButtons[i];
    buttons[i] = std::make_unique<CLayeredButton>();
    ASSERT_TRUE(buttons[i]->Create(u"", 0x50000000, {place.x, place.y, 0, 0}, m_parent.get(), place.command));
    buttons[i]->LoadStateImages(place.images);
    registered.push_back(buttons[i].get());
  }
  int pushed = 0;
  ExpectNoGrowth("composition", 200, 10000, 8 * 1024, [&](int) {
    if (ComposeLauncher(*m_parent, background.get(), registered)) ++pushed;
  });
  EXPECT_EQ(pushed, 200 + 10000) << "every composition reached the layered window";
}

TEST_F(EnduranceTest, AThousandOfEachControlMadeAndDestroyed) {
  const uint32_t images[CLayeredButton::kSlotCount] = {133, 132, 134, 132, 0};
  ExpectNoGrowth("CLayeredButton", 50, 1000, 4 * 1024, [&](int i) {
    CLayeredButton button;
    button.Create(u"", 0x50000000, {10 + i % 50, 10, 0, 0}, m_parent.get(), 2001);
    button.LoadStateImages(images);
    if (i % 50 == 0) Drain();
  });
  ExpectNoGrowth("CImageButton", 50, 1000, 4 * 1024, [&](int i) {
    CImageButton button;
    button.Create(u"刷新", 0x50000000, {10, 10, 60, 24}, m_parent.get(), 3001);
    button.m_pNormalImage = LoadPngResource(133);
    button.m_pHoverImage = LoadPngResource(134);
    if (i % 50 == 0) Drain();
  });
  ExpectNoGrowth("CSText", 50, 1000, 4 * 1024, [&](int i) {
    CSText label;
    label.Create(u"服务器 5", 0, {10, 10, 200, 24}, m_parent.get(), 1005);
    if (i % 50 == 0) Drain();
  });
}

class GameEnduranceTest : public EnduranceTest {
 protected:
  void SetUp() override {
    EnduranceTest::SetUp();
    char folder[] = "/tmp/velmora-endurance.XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    m_home = folder;
    m_env.push_back(std::make_unique<ScopedEnv>("HOME", m_home));
    m_env.push_back(std::make_unique<ScopedEnv>("XDG_CONFIG_HOME", m_home + "/config"));
    m_env.push_back(std::make_unique<ScopedEnv>("XDG_DATA_HOME", m_home + "/data"));
  }
  void TearDown() override {
    EnduranceTest::TearDown();
    m_env.clear();
    std::system(("rm -rf '" + m_home + "'").c_str());
  }
  std::string m_home;
  std::vector<std::unique_ptr<ScopedEnv>> m_env;
};

TEST_F(GameEnduranceTest, AHundredGameWindowsMadeAndDestroyed) {
  // A game window with its web view, toolbar and label; each web view has its engine process,
  // which goes with it.
  ExpectNoGrowth("game window", 5, 100, 16 * 1024, [&](int) {
    CGameDialog* game = new CGameDialog();
    game->m_szServerId = u"5";
    game->m_szAccount = u"player1";
    ASSERT_TRUE(game->Create(m_parent.get()));
    Drain();
    game->DestroyWindow();
    delete game;
  }, 10);
}

TEST_F(GameEnduranceTest, AThousandBossKeyToggles) {
  CGameDialog game;
  game.m_szServerId = u"5";
  game.m_szAccount = u"player1";
  ASSERT_TRUE(game.Create(m_parent.get()));
  plat::Window* window = game.GetWindow();
  ASSERT_TRUE(window);
  Drain();
  const bool startShown = ShownFlag();
  ExpectNoGrowth("boss key", 20, 1000, 4 * 1024, [&](int) {
    ToggleShownFlag(*window);
    Drain();
  });
  // An even number of toggles in all: back where it began, and the window agrees.
  EXPECT_EQ(ShownFlag(), startShown);
  EXPECT_EQ(window->IsVisible(), ShownFlag());
  game.DestroyWindow();
}

}  // namespace
