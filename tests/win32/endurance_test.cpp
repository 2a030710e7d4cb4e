// Endurance on the real Win32 backend: the launcher's composition, each skinned control, the game
// window and the boss key's hide and show, each repeated many times. After a warm-up the process
// must not grow: private bytes and working set within a margin that a leak of even a small object
// per cycle would pass, and exactly as many GDI objects, USER objects and kernel handles as
// before.
//
// Windows counts the objects itself (GetGuiResources, GetProcessHandleCount). Wine answers 0 to
// all three, so there the test counts what Wine really keeps: the process's GDI handle table
// (Wine gives every process a table of its own, at the address the process block names), the
// process's windows (the USER objects that the program makes and destroys) and the handles the
// system's handle list names for this process.
//
// Under Wine these run on a player's desktop only (tests/win32/backend_wine.sh sets
// VELMORA_TEST_DESKTOP): without a window manager Wine waits 2 s for one at every hiding of a
// window with a taskbar button, which would make a thousand boss-key toggles take over an hour.
// Wine also draws and pushes a launcher-sized picture some 50 to 100 ms a time, so it composes a
// tenth of the launcher compositions Windows does; a 1 kB leak per composition still grows the
// process by twice the margin.
#include "platform/win32/win32_backend.h"

#include <ole2.h>
#include <psapi.h>
#include <winternl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "controls/image_button.h"
#include "controls/layered_button.h"
#include "controls/png_resource.h"
#include "controls/s_text.h"
#include "game/boss_key.h"
#include "game/game_dialog.h"
#include "launcher/quorvel_dlg.h"
#include "platform/graphics.h"
#include "platform/window.h"

namespace {

// ---------------------------------------------------------------- what the process holds

bool UnderWine() {
  HMODULE ntdll = GetModuleHandleW(L"ntdll.dll");
  return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

// Wine's GDI handle table: one entry per handle index, in use while its type is set. Wine lays
// the entries out with 64-bit fields on every architecture.
struct WineGdiEntry {
  uint64_t object;
  uint32_t owner;
  uint16_t unique;
  uint8_t type;
  uint8_t flags;
  uint64_t userPointer;
};
static_assert(sizeof(WineGdiEntry) == 24, "Wine's GDI handle entry");
constexpr int kWineGdiEntries = 0x10000;

long long WineGdiObjects() {
#ifdef _WIN64
  constexpr size_t kTableField = 0xF8;  // GdiSharedHandleTable in the process block
#else
  constexpr size_t kTableField = 0x94;
#endif
  auto* peb = reinterpret_cast<const char*>(NtCurrentTeb()->ProcessEnvironmentBlock);
  auto* table = *reinterpret_cast<const WineGdiEntry* const*>(peb + kTableField);
  if (!table) return -1;
  long long used = 0;
  for (int i = 0; i < kWineGdiEntries; ++i)
    if (table[i].type) ++used;
  return used;
}

BOOL CALLBACK CountWindow(HWND, LPARAM count) {
  ++*reinterpret_cast<long long*>(count);
  return TRUE;
}

// A window of this process and all windows inside it.
void CountOwnTree(HWND hwnd, long long* count) {
  DWORD pid = 0;
  GetWindowThreadProcessId(hwnd, &pid);
  if (pid != GetCurrentProcessId()) return;
  ++*count;
  EnumChildWindows(hwnd, CountWindow, reinterpret_cast<LPARAM>(count));  // every descendant
}

BOOL CALLBACK CountTopLevel(HWND hwnd, LPARAM count) {
  CountOwnTree(hwnd, reinterpret_cast<long long*>(count));
  return TRUE;
}

// Top-level windows, hidden ones too, their descendants, and the message-only windows but one:
// Wine makes and ends a message-only window of the system's plain "Message" class in the
// process now and then by itself (seen there or not, and under a new handle, across a thousand
// boss-key toggles; no window creation of the test's thread made it, a creation hook saw none).
// The program makes no message-only window, so leaving that class out hides none of its own.
long long OwnWindows() {
  long long count = 0;
  EnumWindows(CountTopLevel, reinterpret_cast<LPARAM>(&count));
  for (HWND w = FindWindowExW(HWND_MESSAGE, nullptr, nullptr, nullptr); w;
       w = FindWindowExW(HWND_MESSAGE, w, nullptr, nullptr)) {
    wchar_t name[16] = L"";
    GetClassNameW(w, name, 16);
    if (lstrcmpW(name, L"Message") != 0) CountOwnTree(w, &count);
  }
  return count;
}

// The system's list of every open handle, each with its owner's process id.
struct HandleEntry {
  ULONG ownerPid;
  BYTE objectType;
  BYTE flags;
  USHORT value;
  PVOID object;
  ACCESS_MASK access;
};
struct HandleList {
  ULONG count;
  HandleEntry entries[1];
};
constexpr ULONG kSystemHandleInformation = 16;
constexpr NTSTATUS kInfoLengthMismatch = NTSTATUS(0xC0000004);

long long ListedHandles() {
  using QueryFn = NTSTATUS(NTAPI*)(ULONG, PVOID, ULONG, PULONG);
  auto query = reinterpret_cast<QueryFn>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQuerySystemInformation")));
  if (!query) return -1;
  // Kept from one count to the next: the counting itself must not move the figures it is
  // compared with.
  static std::vector<char> buffer(1 << 20);
  NTSTATUS status;
  ULONG needed = 0;
  while ((status = query(kSystemHandleInformation, buffer.data(), ULONG(buffer.size()), &needed)) ==
         kInfoLengthMismatch)
    buffer.resize(std::max<size_t>(buffer.size() * 2, needed));
  if (status != 0) return -1;
  const auto* list = reinterpret_cast<const HandleList*>(buffer.data());
  long long ours = 0;
  for (ULONG i = 0; i < list->count; ++i)
    if (list->entries[i].ownerPid == GetCurrentProcessId()) ++ours;
  return ours;
}

struct Usage {
  long long privateKb = 0;
  long long workingSetKb = 0;
  long long gdi = -1;
  long long user = -1;
  long long handles = -1;
};

// Hands every waiting message to its window, until none comes any more.
void Drain() {
  MSG msg;
  for (int round = 0; round < 3; ++round) {
    GdiFlush();
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
  }
}

Usage Now() {
  Drain();
  Usage u;
  PROCESS_MEMORY_COUNTERS_EX memory = {};
  memory.cb = sizeof memory;
  K32GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&memory), sizeof memory);
  // Wine leaves PrivateUsage at 0 and gives the private bytes as the page file usage, as
  // Windows itself did before the extended counters.
  u.privateKb = static_cast<long long>((memory.PrivateUsage ? memory.PrivateUsage : memory.PagefileUsage) / 1024);
  u.workingSetKb = static_cast<long long>(memory.WorkingSetSize / 1024);
  DWORD gdi = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
  DWORD user = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
  DWORD handles = 0;
  if (!GetProcessHandleCount(GetCurrentProcess(), &handles)) handles = 0;
  const bool wine = UnderWine();
  u.gdi = gdi ? gdi : wine ? WineGdiObjects() : -1;
  u.user = user ? user : wine ? OwnWindows() : -1;
  u.handles = handles ? handles : wine ? ListedHandles() : -1;
  return u;
}

// Runs `cycle` `warmUp` times, then `count` times more, and compares what the process holds.
// `marginKb` is well below `count` times the smallest object a leaking cycle would keep (a 1 kB
// leak per cycle fails it); objects and handles come back exactly.
void ExpectNoGrowth(const char* what, int warmUp, int count, long long marginKb, const std::function<void(int)>& cycle) {
  // The first count makes what counting needs (about 1.5 MB under Wine): part of the warm-up.
  Now();
  for (int i = 0; i < warmUp; ++i) cycle(i);
  Usage before = Now();
  ASSERT_GT(before.privateKb, 0) << "the system reports no private bytes";
  ASSERT_GT(before.workingSetKb, 0) << "the system reports no working set";
  ASSERT_GT(before.gdi, 0) << "no count of GDI objects";
  ASSERT_GT(before.user, 0) << "no count of USER objects";
  ASSERT_GT(before.handles, 0) << "no count of kernel handles";
  for (int i = 0; i < count; ++i) cycle(warmUp + i);
  Usage after = Now();
  std::printf("%s: %d cycles, private %lld -> %lld kB, working set %lld -> %lld kB, GDI %lld -> %lld, USER %lld -> %lld, "
              "handles %lld -> %lld\n",
              what, count, before.privateKb, after.privateKb, before.workingSetKb, after.workingSetKb, before.gdi,
              after.gdi, before.user, after.user, before.handles, after.handles);
  std::fflush(stdout);
  EXPECT_LE(after.privateKb - before.privateKb, marginKb) << what << ": private bytes grew";
  EXPECT_LE(after.workingSetKb - before.workingSetKb, marginKb) << what << ": working set grew";
  EXPECT_EQ(after.gdi, before.gdi) << what << ": GDI objects";
  EXPECT_EQ(after.user, before.user) << what << ": USER objects";
  EXPECT_EQ(after.handles, before.handles) << what << ": kernel handles";
}

// ---------------------------------------------------------------- the loops

class Ground : public plat::WindowHandler, public IRenderListener {
 public:
  bool OnRenderRequest(CLayeredButton*) override { return true; }
};

class EnduranceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { s_graphics = plat::StartGraphics(); }
  static void TearDownTestSuite() { plat::StopGraphics(s_graphics); }

  void SetUp() override {
    if (UnderWine() && !std::getenv("VELMORA_TEST_DESKTOP"))
      GTEST_SKIP() << "under Wine these need a window manager: tests/win32/backend_wine.sh runs them";
    ASSERT_NE(s_graphics, 0u);
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = kLauncherTemplateId;
    params.rect = {40, 40, 1304, 832};
    params.visible = false;
    m_parent = plat::Window::Create(params, &m_ground);
    ASSERT_TRUE(m_parent);
  }
  void TearDown() override {
    m_parent.reset();
    Drain();
  }
  static uintptr_t s_graphics;
  Ground m_ground;
  std::unique_ptr<plat::Window> m_parent;
};
uintptr_t EnduranceTest::s_graphics = 0;

TEST_F(EnduranceTest, TenThousandCompositionsOfTheLauncher) {
  std::unique_ptr<plat::Image> background = LoadPngResource(kLauncherPictureId);
  ASSERT_TRUE(background);
  ASSERT_GT(background->Width(), 0);
  // The launcher's own buttons, made as it makes them, and its own composition.
  std::unique_ptr<CLayeredButton> buttons[6];
  std::list<CLayeredButton*> registered;
  for (int i = 0; i < 6; ++i) {
    const LauncherButtonPlace& place = kLauncherButtons[i];
    buttons[i] = std::make_unique<CLayeredButton>();
    ASSERT_TRUE(buttons[i]->Create(u"", 0x50000000, {place.x, place.y, 0, 0}, m_parent.get(), place.command));
    ASSERT_TRUE(buttons[i]->LoadStateImages(place.images));
    registered.push_back(buttons[i].get());
  }
  m_parent->MakeLayered();
  int pushed = 0;
  const int warmUp = 200, count = UnderWine() ? 1000 : 10000;
  ExpectNoGrowth("composition", warmUp, count, count / 2, [&](int) {
    if (ComposeLauncher(*m_parent, background.get(), registered)) ++pushed;
    // The launcher composes from its message loop, which handles what each update queues
    // before the next; left unhandled, that backlog alone grows the process by some 0.5 kB per
    // composition under Wine (its buffers are reused once handled).
    Drain();
  });
  EXPECT_EQ(pushed, warmUp + count) << "every composition reached the layered window";
}

TEST_F(EnduranceTest, AThousandOfEachControlMadeAndDestroyed) {
  const uint32_t images[CLayeredButton::kSlotCount] = {133, 132, 134, 132, 0};
  ExpectNoGrowth("CLayeredButton", 50, 1000, 512, [&](int i) {
    CLayeredButton button;
    ASSERT_TRUE(button.Create(u"", 0x50000000, {10 + i % 50, 10, 0, 0}, m_parent.get(), 2001));
    ASSERT_TRUE(button.LoadStateImages(images));
    if (i % 50 == 0) Drain();
  });
  ExpectNoGrowth("CImageButton", 50, 1000, 512, [&](int i) {
    CImageButton button;
    ASSERT_TRUE(button.Create(u"刷新", 0x50000000, {10, 10, 60, 24}, m_parent.get(), 3001));
    button.m_pNormalImage = LoadPngResource(133);
    button.m_pHoverImage = LoadPngResource(134);
    button.AutoSize();
    // Painted once, as a shown button is.
    UpdateWindow(plat::win32::HandleOf(button.GetWindow()));
    if (i % 50 == 0) Drain();
  });
  ExpectNoGrowth("CSText", 50, 1000, 512, [&](int i) {
    CSText label;
    ASSERT_TRUE(label.Create(u"服务器 5", 0, {10, 10, 200, 24}, m_parent.get(), 1005));
    label.SetTextFont(16, 0, 400, 0, 0, 0, u"宋体");
    label.SetBkColor(0x000000);
    if (i % 50 == 0) Drain();
  });
}

// The game window as the program makes it: OLE started, and the program's own control site
// with its external object for the page.
class GameEnduranceTest : public EnduranceTest {
 protected:
  void SetUp() override {
    EnduranceTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    OleInitialize(nullptr);
    m_savedManager = ControlContainerManager();
    EnableControlContainer(&m_manager);
    m_managerSet = true;
  }
  void TearDown() override {
    EnduranceTest::TearDown();
    if (m_managerSet) EnableControlContainer(m_savedManager);
  }
  CImpIDispatch m_external;
  CCustomOccManager m_manager{[this] { return &m_external; }};
  CCustomOccManager* m_savedManager = nullptr;
  bool m_managerSet = false;
};

TEST_F(GameEnduranceTest, AHundredGameWindowsMadeAndDestroyed) {
  // A game window with its web browser control, toolbar and label.
  ExpectNoGrowth("game window", 5, 100, 1024, [&](int) {
    CGameDialog* game = new CGameDialog();
    game->m_szServerId = u"5";
    game->m_szAccount = u"player1";
    ASSERT_TRUE(game->Create(m_parent.get()));
    ASSERT_NE(game->m_browser.GetWebView(), nullptr);
    Drain();
    game->DestroyWindow();
    delete game;
  });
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
  int agreed = 0;
  ExpectNoGrowth("boss key", 20, 1000, 512, [&](int) {
    ToggleShownFlag(*window);
    Drain();
    if (window->IsVisible() == ShownFlag()) ++agreed;
  });
  // An even number of toggles in all: back where it began, and the window agreed every time.
  EXPECT_EQ(agreed, 1020);
  EXPECT_EQ(ShownFlag(), startShown);
  EXPECT_EQ(window->IsVisible(), ShownFlag());
  game.DestroyWindow();
}

}  // namespace
