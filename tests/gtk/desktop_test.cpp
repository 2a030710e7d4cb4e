// The desktop on the real GTK backend: global hotkeys grabbed on the X server and pressed with
// xdotool (also with the locks on, and against a combination another client holds), the virtual
// key table, the hot key field typed into, the tray icon in a panel's tray (on the test desktop
// that tray_e2e.sh starts; without a tray the icon is refused), and the cache clean-up against
// pages served on loopback.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/desktop.h"
#include "platform/gtk/gtk_backend.h"
#include "platform/gtk/gtk_global_shortcuts.h"
#include "platform/gtk/gtk_hotkey_field.h"
#include "platform/gtk/gtk_webview.h"
#include "platform/gtk/virtual_keys.h"
#include "platform/window.h"
#include "support/webkit_load.h"

// X's headers last: their macros (None, Status, ...) would clobber names above.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <gdk/gdkx.h>

namespace {

using plat::MouseKind;

// ---------------------------------------------------------------- helpers

bool WaitFor(const std::function<bool()>& done, int ms = 10000) {
  gint64 end = g_get_monotonic_time() + gint64(ms) * 1000;
  while (!done()) {
    if (g_get_monotonic_time() > end) return false;
    while (g_main_context_pending(nullptr)) g_main_context_iteration(nullptr, FALSE);
    g_usleep(5000);
  }
  return true;
}

std::string Output(const std::string& command, bool* ok = nullptr) {
  int status = 0;
  gchar* out = nullptr;
  gboolean spawned = g_spawn_command_line_sync(command.c_str(), &out, nullptr, &status, nullptr);
  std::string text = out ? out : "";
  g_free(out);
  if (ok) *ok = spawned && status == 0;
  return text;
}

bool Spawn(const std::string& command) {
  bool ok = false;
  Output(command, &ok);
  return ok;
}

Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

class Recorder : public plat::WindowHandler {
 public:
  void OnHotkey(int id) override { hotkeys.push_back(id); }
  void OnTrayMouse(int iconId, MouseKind kind) override {
    trayIds.push_back(iconId);
    tray.push_back(kind);
  }
  void OnTrayIconShown(int iconId, bool shown) override { trayShown.push_back({iconId, shown}); }
  int Count(int id) const {
    int n = 0;
    for (int h : hotkeys) n += h == id;
    return n;
  }
  std::vector<int> hotkeys;
  std::vector<int> trayIds;
  std::vector<MouseKind> tray;
  std::vector<std::pair<int, bool>> trayShown;
};

std::unique_ptr<plat::Window> NewOwner(plat::WindowHandler* handler) {
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.rect = {40, 40, 200, 120};
  params.visible = false;
  return plat::Window::Create(params, handler);
}

// A second connection to the X server: another program on the same desktop. Its errors are
// caught by a handler of its own while it works, so that GDK's handler never sees them.
class OtherClient {
 public:
  OtherClient() : m_display(XOpenDisplay(nullptr)) {}
  ~OtherClient() {
    if (m_display) XCloseDisplay(m_display);
  }
  bool Open() const { return m_display != nullptr; }

  // Grabs the combination as a hotkey program would; false when the server refused it.
  bool Grab(KeySym keysym, unsigned modifiers) {
    return Guarded([&] {
      XGrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, DefaultRootWindow(m_display), False,
               GrabModeAsync, GrabModeAsync);
    });
  }
  void Ungrab(KeySym keysym, unsigned modifiers) {
    Guarded([&] {
      XUngrabKey(m_display, XKeysymToKeycode(m_display, keysym), modifiers, DefaultRootWindow(m_display));
    });
  }
  // Whether a key press of the keysym's key reached this client's grab.
  bool SawPress(KeySym keysym) {
    KeyCode keycode = XKeysymToKeycode(m_display, keysym);
    bool seen = false;
    while (XPending(m_display)) {
      XEvent event;
      XNextEvent(m_display, &event);
      seen = seen || (event.type == KeyPress && event.xkey.keycode == keycode);
    }
    return seen;
  }

 private:
  static int s_errors;
  static int OnError(Display*, XErrorEvent*) {
    ++s_errors;
    return 0;
  }
  bool Guarded(const std::function<void()>& work) {
    XSync(XDisplay(), False);
    s_errors = 0;
    XErrorHandler previous = XSetErrorHandler(OnError);
    work();
    XSync(m_display, False);
    XSetErrorHandler(previous);
    return s_errors == 0;
  }
  Display* m_display;
};
int OtherClient::s_errors = 0;

// The lock modifiers the server has on now.
unsigned LockedModifiers() {
  XkbStateRec state;
  XkbGetState(XDisplay(), XkbUseCoreKbd, &state);
  return state.locked_mods;
}

unsigned NumLockMask() {
  return XkbKeysymToModifiers(XDisplay(), XK_Num_Lock);
}

// Sets Caps Lock and Num Lock as asked, toggling them with xdotool; true once the server has them.
bool SetLocks(bool caps, bool num) {
  if (bool(LockedModifiers() & LockMask) != caps) Spawn("xdotool key Caps_Lock");
  if (bool(LockedModifiers() & NumLockMask()) != num) Spawn("xdotool key Num_Lock");
  return WaitFor([&] {
    unsigned locked = LockedModifiers();
    return bool(locked & LockMask) == caps && bool(locked & NumLockMask()) == num;
  });
}

// Puts both locks off again, whatever the test did.
struct LocksOffAfterwards {
  ~LocksOffAfterwards() { SetLocks(false, false); }
};

const uint32_t kCtrlAlt = plat::kModControl | plat::kModAlt;

// ---------------------------------------------------------------- the virtual key table

TEST(VirtualKeyTable, EachVirtualKeyHasItsKeySymbolAndBackWithWindowsExtendedFlag) {
  const struct {
    uint8_t virtualKey;
    unsigned long keysym;
    bool extended;
  } cases[] = {
      {0x41, XK_a, false},         {0x5A, XK_z, false},           {0x30, XK_0, false},
      {0x39, XK_9, false},         {0x70, XK_F1, false},          {0x7B, XK_F12, false},
      {0x87, XK_F24, false},       {0x60, XK_KP_0, false},        {0x69, XK_KP_9, false},
      {0x6A, XK_KP_Multiply, false}, {0x6B, XK_KP_Add, false},    {0x6D, XK_KP_Subtract, false},
      {0x6E, XK_KP_Decimal, false}, {0x6F, XK_KP_Divide, true},   {0x90, XK_Num_Lock, true},
      {0x91, XK_Scroll_Lock, false}, {0x2D, XK_Insert, true},     {0x2E, XK_Delete, true},
      {0x24, XK_Home, true},       {0x23, XK_End, true},          {0x21, XK_Prior, true},
      {0x22, XK_Next, true},       {0x25, XK_Left, true},         {0x26, XK_Up, true},
      {0x27, XK_Right, true},      {0x28, XK_Down, true},         {0x20, XK_space, false},
      {0x09, XK_Tab, false},       {0x0D, XK_Return, false},      {0x1B, XK_Escape, false},
      {0x08, XK_BackSpace, false}, {0x13, XK_Pause, false},       {0x14, XK_Caps_Lock, false},
      {0x2C, XK_Print, true},      {0x5B, XK_Super_L, true},      {0x5D, XK_Menu, true},
      {0xBA, XK_semicolon, false}, {0xBB, XK_equal, false},       {0xBC, XK_comma, false},
      {0xBD, XK_minus, false},     {0xBE, XK_period, false},      {0xBF, XK_slash, false},
      {0xC0, XK_grave, false},     {0xDB, XK_bracketleft, false}, {0xDC, XK_backslash, false},
      {0xDD, XK_bracketright, false}, {0xDE, XK_apostrophe, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "virtual key 0x" << std::hex << int(c.virtualKey));
    EXPECT_EQ(plat::gtk::KeysymOfVirtualKey(c.virtualKey), c.keysym);
    uint8_t virtualKey = 0;
    bool extended = !c.extended;
    ASSERT_TRUE(plat::gtk::VirtualKeyOfKeysym(c.keysym, &virtualKey, &extended));
    EXPECT_EQ(virtualKey, c.virtualKey);
    EXPECT_EQ(extended, c.extended);
  }
}

TEST(VirtualKeyTable, OtherSymbolsReadAsTheKeyWindowsReports) {
  const struct {
    unsigned long keysym;
    uint8_t virtualKey;
    bool extended;
  } cases[] = {
      {XK_Z, 0x5A, false},         // a capital letter is the letter's key
      {XK_KP_Home, 0x24, false},   // the keypad without Num Lock: Home, not extended
      {XK_KP_End, 0x23, false},    {XK_KP_Prior, 0x21, false}, {XK_KP_Next, 0x22, false},
      {XK_KP_Left, 0x25, false},   {XK_KP_Up, 0x26, false},    {XK_KP_Right, 0x27, false},
      {XK_KP_Down, 0x28, false},   {XK_KP_Insert, 0x2D, false}, {XK_KP_Delete, 0x2E, false},
      {XK_KP_Begin, 0x0C, false},  {XK_KP_Enter, 0x0D, true},   // Enter of the keypad is extended
      {XK_Control_L, 0x11, false}, {XK_Control_R, 0x11, true},  // right Ctrl and Alt are extended
      {XK_Alt_L, 0x12, false},     {XK_Alt_R, 0x12, true},      {XK_Shift_R, 0x10, false},
      {XK_ISO_Left_Tab, 0x09, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(XKeysymToString(c.keysym));
    uint8_t virtualKey = 0;
    bool extended = !c.extended;
    ASSERT_TRUE(plat::gtk::VirtualKeyOfKeysym(c.keysym, &virtualKey, &extended));
    EXPECT_EQ(virtualKey, c.virtualKey);
    EXPECT_EQ(extended, c.extended);
  }
  uint8_t virtualKey = 0;
  bool extended = false;
  EXPECT_FALSE(plat::gtk::VirtualKeyOfKeysym(XK_Greek_alpha, &virtualKey, &extended));
  EXPECT_EQ(plat::gtk::KeysymOfVirtualKey(0x07), 0ul) << "0x07 is no key";
  EXPECT_EQ(plat::gtk::KeysymOfVirtualKey(0x00), 0ul);
}

TEST(VirtualKeyTable, HotkeyTextReadsAsTheWindowsControlWritesIt) {
  const struct {
    uint16_t word;
    uint8_t held;
    const char* text;
  } cases[] = {
      {0x0000, 0, "None"},
      {0x065A, 0, "Ctrl + Alt + Z"},
      {0x017B, 0, "Shift + F12"},
      {0x0731, 0, "Ctrl + Shift + Alt + 1"},
      {0x0070, 0, "F1"},
      {0x0A24, 0, "Ctrl + Home"},        // the extended key
      {0x0224, 0, "Ctrl + Num 7"},       // the same virtual key from the keypad
      {0x0C2E, 0, "Alt + Delete"},
      {0x042E, 0, "Alt + Num Del"},
      {0x0A6F, 0, "Ctrl + Num /"},
      {0x0D0D, 0, "Shift + Alt + Num Enter"},
      {0x050D, 0, "Shift + Alt + Enter"},
      {0x0220, 0, "Ctrl + Space"},
      {0x02BA, 0, "Ctrl + ;"},
      {0x0000, 0x06, "Ctrl + Alt + "},   // modifiers held, no key yet
      {0x0000, 0x01, "Shift + "},
      {0x065A, 0x01, "Ctrl + Alt + Z"},  // a set combination shows, whatever is held
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::gtk::HotkeyText(c.word, c.held), c.text) << std::hex << c.word << " held " << int(c.held);
}

// The desktop portal takes a combination in the XDG shortcuts syntax: CTRL, ALT,
// SHIFT and the key symbol's own name (lower-case letters, "F12", "Home", "KP_Add").
TEST(VirtualKeyTable, PortalTriggersAreWrittenInTheShortcutsSyntax) {
  const struct {
    uint32_t modifiers;
    uint8_t virtualKey;
    const char* trigger;
  } cases[] = {
      {kCtrlAlt, 'Z', "CTRL+ALT+z"},
      {plat::kModControl | plat::kModShift, 0x7B, "CTRL+SHIFT+F12"},
      {plat::kModAlt | plat::kModShift | plat::kModControl, '5', "CTRL+ALT+SHIFT+5"},
      {plat::kModShift, 0x24, "SHIFT+Home"},
      {plat::kModControl, 0x6B, "CTRL+KP_Add"},
      {0, 0x2E, "Delete"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(plat::gtk::PortalTrigger(c.modifiers, plat::gtk::KeysymOfVirtualKey(c.virtualKey)), c.trigger)
        << std::hex << int(c.virtualKey);
  EXPECT_EQ(plat::gtk::PortalTrigger(plat::kModControl, 0), "") << "a key symbol without a name";
}

// ---------------------------------------------------------------- global hotkeys

class HotkeyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gtk::EnsureInitialised();
    m_window = NewOwner(&m_recorder);
    ASSERT_TRUE(m_window);
  }
  void TearDown() override {
    for (int id : {1001, 1002, 1003}) plat::UnregisterHotkey(*m_window, id);
    m_window.reset();
    WaitFor([] { return false; }, 50);
  }
  // Presses the keys and waits until hotkey `id` has been raised `count` times in all.
  bool PressAndWait(const std::string& keys, int id, int count) {
    Spawn("xdotool key " + keys);
    return WaitFor([&] { return m_recorder.Count(id) >= count; });
  }

  Recorder m_recorder;
  std::unique_ptr<plat::Window> m_window;
};

TEST_F(HotkeyTest, APressRaisesOnHotkeyWhateverTheLocks) {
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Z'));
  const struct {
    const char* name;
    bool caps;
    bool num;
  } states[] = {{"no lock", false, false}, {"Num Lock", false, true}, {"Caps Lock", true, false},
                {"both locks", true, true}};
  LocksOffAfterwards restore;
  int expected = 0;
  for (const auto& state : states) {
    SCOPED_TRACE(state.name);
    ASSERT_TRUE(SetLocks(state.caps, state.num)) << "the lock state could not be set";
    ASSERT_TRUE(PressAndWait("ctrl+alt+z", 1001, ++expected)) << "no OnHotkey(1001)";
  }
  EXPECT_EQ(m_recorder.hotkeys, std::vector<int>(4, 1001));
}

TEST_F(HotkeyTest, ModifiersMustMatchAndEachCombinationRaisesItsOwnId) {
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Z'));
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1002, plat::kModShift, 0x7B));  // Shift+F12
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1003, plat::kModControl, 0x24));  // Ctrl+Home
  // Presses that are not the combinations come first; the last one is a hotkey, so once it has
  // arrived the earlier ones have been seen too.
  Spawn("xdotool key ctrl+z alt+z ctrl+shift+alt+z F12 ctrl+F12 Home");
  ASSERT_TRUE(PressAndWait("shift+F12", 1002, 1));
  ASSERT_TRUE(PressAndWait("ctrl+Home", 1003, 1));
  ASSERT_TRUE(PressAndWait("ctrl+alt+z", 1001, 1));
  EXPECT_EQ(m_recorder.hotkeys, (std::vector<int>{1002, 1003, 1001}));
}

TEST_F(HotkeyTest, AnUnregisteredCombinationNoLongerArrivesAndIsFreeForOthers) {
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Z'));
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1002, kCtrlAlt, 'X'));
  ASSERT_TRUE(PressAndWait("ctrl+alt+z", 1001, 1));
  plat::UnregisterHotkey(*m_window, 1001);
  ASSERT_TRUE(PressAndWait("ctrl+alt+z ctrl+alt+x", 1002, 1));
  EXPECT_EQ(m_recorder.Count(1001), 1) << "the released combination still arrived";

  // Every lock state was released: another program can take each one.
  OtherClient other;
  ASSERT_TRUE(other.Open());
  unsigned ctrlAlt = ControlMask | Mod1Mask;
  for (unsigned lock : {0u, unsigned(LockMask), NumLockMask(), LockMask | NumLockMask()}) {
    EXPECT_TRUE(other.Grab(XK_z, ctrlAlt | lock)) << "lock state 0x" << std::hex << lock;
    other.Ungrab(XK_z, ctrlAlt | lock);
  }
  // And it can be registered again.
  EXPECT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Z'));
  ASSERT_TRUE(PressAndWait("ctrl+alt+z", 1001, 2));
}

TEST_F(HotkeyTest, ACombinationHeldByAnotherProgramIsRefusedQuietly) {
  OtherClient other;
  ASSERT_TRUE(other.Open());
  unsigned ctrlAlt = ControlMask | Mod1Mask;
  ASSERT_TRUE(other.Grab(XK_q, ctrlAlt));

  EXPECT_FALSE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Q'));
  // No X error reached GDK's handler (it would have ended the process here).
  XSync(XDisplay(), False);

  // The lock states that were free when we tried were given back, not kept.
  for (unsigned lock : {unsigned(LockMask), NumLockMask(), LockMask | NumLockMask()}) {
    EXPECT_TRUE(other.Grab(XK_q, ctrlAlt | lock)) << "lock state 0x" << std::hex << lock << " was kept";
    other.Ungrab(XK_q, ctrlAlt | lock);
  }

  // The other program keeps its key; ours go on working.
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1002, kCtrlAlt, 'X'));
  ASSERT_TRUE(PressAndWait("ctrl+alt+q ctrl+alt+x", 1002, 1));
  EXPECT_TRUE(WaitFor([&] { return other.SawPress(XK_q); }, 5000)) << "the other program lost its key";
  EXPECT_EQ(m_recorder.Count(1001), 0);

  // Once the other program lets it go, the combination can be had.
  other.Ungrab(XK_q, ctrlAlt);
  EXPECT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Q'));
  ASSERT_TRUE(PressAndWait("ctrl+alt+q", 1001, 1));
}

TEST_F(HotkeyTest, RegistrationsFollowTheWindowsRules) {
  ASSERT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Z'));
  EXPECT_FALSE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'X')) << "an id is registered once";
  EXPECT_FALSE(plat::RegisterHotkey(*m_window, 1002, kCtrlAlt, 'Z')) << "a combination belongs to one id";
  EXPECT_FALSE(plat::RegisterHotkey(*m_window, 1002, kCtrlAlt, 0x07)) << "no key has virtual key 0x07";
  EXPECT_FALSE(plat::RegisterHotkey(*m_window, 1002, kCtrlAlt | 0x0008, 'X')) << "the Windows key is not ours";
  plat::UnregisterHotkey(*m_window, 1003);  // never registered: nothing happens
  plat::UnregisterHotkey(*m_window, 1001);
  EXPECT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'X'));
  EXPECT_TRUE(plat::RegisterHotkey(*m_window, 1002, kCtrlAlt, 'Z'));
  ASSERT_TRUE(PressAndWait("ctrl+alt+z", 1002, 1));
  ASSERT_TRUE(PressAndWait("ctrl+alt+x", 1001, 1));
}

TEST_F(HotkeyTest, ADestroyedWindowsHotkeysAreReleased) {
  Recorder other;
  std::unique_ptr<plat::Window> window = NewOwner(&other);
  ASSERT_TRUE(plat::RegisterHotkey(*window, 1001, kCtrlAlt, 'Z'));
  window.reset();
  OtherClient client;
  ASSERT_TRUE(client.Open());
  EXPECT_TRUE(client.Grab(XK_z, ControlMask | Mod1Mask)) << "the grab outlived its window";
  client.Ungrab(XK_z, ControlMask | Mod1Mask);
  EXPECT_TRUE(plat::RegisterHotkey(*m_window, 1001, kCtrlAlt, 'Z'));
  ASSERT_TRUE(PressAndWait("ctrl+alt+z", 1001, 1));
  EXPECT_TRUE(other.hotkeys.empty());
}

// ---------------------------------------------------------------- the hot key field

class HotkeyFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gtk::EnsureInitialised();
    m_window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(m_window), FALSE);
    gtk_window_move(GTK_WINDOW(m_window), 300, 200);
    GtkWidget* fixed = gtk_fixed_new();
    gtk_container_add(GTK_CONTAINER(m_window), fixed);
    m_field = plat::gtk::NewHotkeyField();
    gtk_widget_set_size_request(m_field, 144, 26);
    gtk_fixed_put(GTK_FIXED(fixed), m_field, 10, 10);
    gtk_window_set_default_size(GTK_WINDOW(m_window), 200, 60);
    gtk_widget_show_all(m_window);
    ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(m_field); }));
  }
  void TearDown() override {
    gtk_widget_destroy(m_window);
    WaitFor([] { return false; }, 50);
  }
  void Focus() {
    gtk_widget_grab_focus(m_field);
    // The server may not show the window yet when GTK has mapped it; ask again until it is ours.
    Window xid = GDK_WINDOW_XID(gtk_widget_get_window(m_window));
    bool active = false;
    for (int attempt = 0; attempt < 20 && !active; ++attempt) {
      Spawn("xdotool windowfocus --sync " + std::to_string(xid));
      active = WaitFor([&] { return gtk_window_is_active(GTK_WINDOW(m_window)); }, 500);
    }
    ASSERT_TRUE(active) << "the window never got the keyboard";
    ASSERT_TRUE(gtk_widget_has_focus(m_field));
  }
  bool Shows(uint16_t word, const std::string& text) {
    return WaitFor([&] {
      return plat::gtk::HotkeyFieldValue(m_field) == word && plat::gtk::HotkeyFieldText(m_field) == text;
    }, 5000);
  }

  GtkWidget* m_window = nullptr;
  GtkWidget* m_field = nullptr;
};

TEST_F(HotkeyFieldTest, ShowsTheValueItIsGiven) {
  EXPECT_EQ(plat::gtk::HotkeyFieldValue(m_field), 0);
  EXPECT_EQ(plat::gtk::HotkeyFieldText(m_field), "None");
  const struct {
    uint16_t word;
    const char* text;
  } cases[] = {{0x065A, "Ctrl + Alt + Z"}, {0x017B, "Shift + F12"}, {0x0A24, "Ctrl + Home"},
               {0x0224, "Ctrl + Num 7"},   {0x0000, "None"}};
  for (const auto& c : cases) {
    plat::gtk::SetHotkeyFieldValue(m_field, c.word);
    EXPECT_EQ(plat::gtk::HotkeyFieldValue(m_field), c.word);
    EXPECT_EQ(plat::gtk::HotkeyFieldText(m_field), c.text);
  }
}

TEST_F(HotkeyFieldTest, TakesTheCombinationsTypedIntoIt) {
  Focus();
  // Each step's result differs from the one before, so waiting for it means the keys arrived.
  const struct {
    const char* keys;
    uint16_t word;
    const char* text;
  } steps[] = {
      {"key ctrl+alt+z", 0x065A, "Ctrl + Alt + Z"},
      {"key BackSpace", 0x0000, "None"},
      {"key shift+F12", 0x017B, "Shift + F12"},
      {"key ctrl+Home", 0x0A24, "Ctrl + Home"},  // the extended flag of the separate Home key
      {"key Delete", 0x0000, "None"},            // Delete alone clears
      {"key ctrl+Delete", 0x0A2E, "Ctrl + Delete"},
      {"key ctrl+shift+alt+1", 0x0731, "Ctrl + Shift + Alt + 1"},  // the key, not "!"
      {"key F5", 0x0074, "F5"},                  // no rules: a key alone is a combination too
      {"key ctrl+KP_Divide", 0x0A6F, "Ctrl + Num /"},
      {"key alt+Right", 0x0C27, "Alt + Right"},
      {"keydown ctrl", 0x0000, "Ctrl + "},       // a held modifier starts a new combination
      {"keydown alt", 0x0000, "Ctrl + Alt + "},
      {"key z", 0x065A, "Ctrl + Alt + Z"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.keys);
    Spawn(std::string("xdotool ") + step.keys);
    EXPECT_TRUE(Shows(step.word, step.text)) << "shows " << plat::gtk::HotkeyFieldText(m_field) << " = 0x"
                                             << std::hex << plat::gtk::HotkeyFieldValue(m_field);
  }

  // The combination stays when the keys go up. The window sees each release before the field.
  std::vector<guint> released;
  gulong releases = g_signal_connect(m_window, "key-release-event",
                                     G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer data) {
                                       static_cast<std::vector<guint>*>(data)->push_back(e->keyval);
                                       return FALSE;
                                     }),
                                     &released);
  Spawn("xdotool keyup alt keyup ctrl");
  EXPECT_TRUE(WaitFor([&] { return released.size() >= 2; }));
  WaitFor([] { return false; }, 50);
  g_signal_handler_disconnect(m_window, releases);
  EXPECT_TRUE(Shows(0x065A, "Ctrl + Alt + Z"));

  Spawn("xdotool keydown shift");
  EXPECT_TRUE(Shows(0, "Shift + "));
  Spawn("xdotool keyup shift");
  EXPECT_TRUE(Shows(0, "None")) << "modifiers alone leave no combination";

  // Tab, Enter and Esc belong to the dialog: the field leaves them unhandled (so they go on to
  // the window) and changes nothing, while it keeps the keys it takes. A handler connected after
  // the field's own hears only what the field left.
  std::vector<guint> passed;
  gulong presses = g_signal_connect_after(m_field, "key-press-event",
                                          G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer data) {
                                            static_cast<std::vector<guint>*>(data)->push_back(e->keyval);
                                            return FALSE;
                                          }),
                                          &passed);
  Spawn("xdotool key F5 Return Tab Escape");
  EXPECT_TRUE(WaitFor([&] { return passed.size() >= 3; }));
  g_signal_handler_disconnect(m_field, presses);
  EXPECT_EQ(passed, (std::vector<guint>{GDK_KEY_Return, GDK_KEY_Tab, GDK_KEY_Escape}));
  EXPECT_EQ(plat::gtk::HotkeyFieldValue(m_field), 0x0074);

  // What the player sees: the text drawn inside the field.
  Spawn("xdotool key ctrl+alt+z");
  ASSERT_TRUE(Shows(0x065A, "Ctrl + Alt + Z"));
  WaitFor([] { return false; }, 100);
  GtkAllocation area;
  gtk_widget_get_allocation(m_field, &area);
  int x = 0, y = 0;
  gdk_window_get_origin(gtk_widget_get_window(m_window), &x, &y);
  GdkPixbuf* shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x + area.x, y + area.y, area.width,
                                               area.height);
  ASSERT_TRUE(shot);
  std::string folder = std::string(VELMORA_BINARY_DIR) + "/screenshots";
  g_mkdir_with_parents(folder.c_str(), 0755);
  gdk_pixbuf_save(shot, (folder + "/hotkey_field.png").c_str(), "png", nullptr, nullptr);
  int dark = 0, stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  for (int row = 3; row < area.height - 3; ++row)
    for (int col = 3; col < area.width - 3; ++col) {
      const guchar* p = pixels + row * stride + col * channels;
      dark += p[0] < 100 && p[1] < 100 && p[2] < 100;
    }
  g_object_unref(shot);
  EXPECT_GT(dark, 40) << "no text drawn in the field";
}

// The field as the boss-key dialog has it: a child of kind kHotkeyField, read and set through the
// window, typed into; Enter and Esc still reach the dialog.
TEST(HotkeyFieldInADialog, TheWindowsWordGoesInAndOutAndTheDialogKeepsEnterAndEsc) {
  plat::gtk::EnsureInitialised();
  struct DialogKeys : plat::WindowHandler {
    int oks = 0, cancels = 0;
    void OnOK() override { ++oks; }
    void OnCancel() override { ++cancels; }
  } keys;
  plat::WindowParams params;
  params.kind = plat::WindowKind::kDialog;
  params.rect = {320, 240, 330, 110};
  params.title = u"设置老板键";
  auto dialog = plat::Window::Create(params, &keys);
  plat::WindowParams fieldParams;
  fieldParams.kind = plat::WindowKind::kHotkeyField;
  fieldParams.parent = dialog.get();
  fieldParams.id = 1003;
  fieldParams.rect = {35, 42, 144, 26};
  auto field = plat::Window::Create(fieldParams, nullptr);
  GtkWidget* widget = plat::gtk::WidgetOf(field.get());
  ASSERT_TRUE(WaitFor([&] { return gtk_widget_get_mapped(widget); }));

  field->SetHotkey(0x017B);
  EXPECT_EQ(field->GetHotkey(), 0x017B);
  EXPECT_EQ(plat::gtk::HotkeyFieldText(widget), "Shift + F12");

  dialog->Focus();
  field->Focus();
  Window xid = GDK_WINDOW_XID(gtk_widget_get_window(gtk_widget_get_toplevel(widget)));
  bool focused = false;
  for (int attempt = 0; attempt < 20 && !focused; ++attempt) {
    Spawn("xdotool windowfocus --sync " + std::to_string(xid));
    focused = WaitFor([&] { return gtk_widget_has_focus(widget) && gtk_widget_is_focus(widget); }, 500) &&
              gtk_window_is_active(GTK_WINDOW(gtk_widget_get_toplevel(widget)));
  }
  ASSERT_TRUE(focused) << "the field never got the keyboard";
  // Each press reaches the field once, the ones it leaves too (the dialog hands them on once).
  std::map<guint, int> heard;
  g_signal_connect(widget, "key-press-event", G_CALLBACK(+[](GtkWidget*, GdkEventKey* e, gpointer data) {
                     ++(*static_cast<std::map<guint, int>*>(data))[e->keyval];
                     return FALSE;
                   }),
                   &heard);
  Spawn("xdotool key ctrl+alt+z");
  EXPECT_TRUE(WaitFor([&] { return field->GetHotkey() == 0x065A; }));
  Spawn("xdotool key Return");
  EXPECT_TRUE(WaitFor([&] { return keys.oks == 1; })) << "Enter did not reach the dialog";
  Spawn("xdotool key Escape");
  EXPECT_TRUE(WaitFor([&] { return keys.cancels == 1; })) << "Esc did not reach the dialog";
  EXPECT_EQ(field->GetHotkey(), 0x065A) << "Enter or Esc changed the combination";
  // Tab moves the focus on: the field hears it before the dialog does, and never again (a second
  // hand-over would come in the same dispatch as the first).
  Spawn("xdotool key Tab");
  EXPECT_TRUE(WaitFor([&] { return heard[GDK_KEY_Tab] >= 1; }));
  g_signal_handlers_disconnect_by_data(widget, &heard);
  EXPECT_EQ(heard, (std::map<guint, int>{{GDK_KEY_Control_L, 1}, {GDK_KEY_Alt_L, 1}, {GDK_KEY_z, 1},
                                         {GDK_KEY_Return, 1}, {GDK_KEY_Escape, 1}, {GDK_KEY_Tab, 1}}));
  EXPECT_EQ(keys.oks, 1);
  EXPECT_EQ(keys.cancels, 1);
}

// ---------------------------------------------------------------- the tray icon

bool TrayRuns() {
  Display* display = XDisplay();
  return XGetSelectionOwner(display, XInternAtom(display, "_NET_SYSTEM_TRAY_S0", False)) != 0;
}

// The visible windows of this program's class, as the panel shows them.
std::vector<std::string> VisibleWindowsOfOurClass() {
  std::string out = Output("xdotool search --onlyvisible --class " + std::string(g_get_prgname()));
  std::vector<std::string> ids;
  size_t start = 0;
  while (start < out.size()) {
    size_t end = out.find('\n', start);
    if (end == std::string::npos) end = out.size();
    if (end > start) ids.push_back(out.substr(start, end - start));
    start = end + 1;
  }
  return ids;
}

// The text of a label inside `widget`, depth first; empty when there is none.
std::string LabelText(GtkWidget* widget) {
  if (GTK_IS_LABEL(widget)) return gtk_label_get_text(GTK_LABEL(widget));
  std::string text;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* l = children; l && text.empty(); l = l->next) text = LabelText(GTK_WIDGET(l->data));
    g_list_free(children);
  }
  return text;
}

// The text of the tooltip this program shows now; empty when none is shown.
std::string ShownTooltip() {
  std::string text;
  GList* all = gtk_window_list_toplevels();
  for (GList* l = all; l && text.empty(); l = l->next) {
    GtkWindow* window = GTK_WINDOW(l->data);
    if (gtk_window_get_window_type(window) == GTK_WINDOW_POPUP && gtk_widget_get_mapped(GTK_WIDGET(window)))
      text = LabelText(GTK_WIDGET(window));
  }
  g_list_free(all);
  return text;
}

int DistinctColours(GdkPixbuf* shot) {
  int width = gdk_pixbuf_get_width(shot), height = gdk_pixbuf_get_height(shot);
  int stride = gdk_pixbuf_get_rowstride(shot), channels = gdk_pixbuf_get_n_channels(shot);
  const guchar* pixels = gdk_pixbuf_get_pixels(shot);
  std::map<unsigned, int> seen;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      const guchar* p = pixels + row * stride + col * channels;
      ++seen[unsigned(p[0]) << 16 | unsigned(p[1]) << 8 | p[2]];
    }
  return int(seen.size());
}

// Without a tray the icon waits for one: it is not shown, says so, and puts no window of its own
// on the screen meanwhile.
TEST(TrayIconAbsent, NoNotificationAreaNothingShown) {
  plat::gtk::EnsureInitialised();
  if (TrayRuns()) GTEST_SKIP() << "a tray runs on this display";
  Recorder recorder;
  auto owner = NewOwner(&recorder);
  auto icon = plat::TrayIcon::Add(*owner, 128, 128, u"velmora");
  ASSERT_NE(icon, nullptr);
  // A window would have been mapped by the time the server answers a round trip or two.
  for (int i = 0; i < 3; ++i) {
    XSync(XDisplay(), False);
    while (gtk_events_pending()) gtk_main_iteration();
  }
  EXPECT_FALSE(icon->IsShown());
  EXPECT_TRUE(VisibleWindowsOfOurClass().empty()) << "the icon shows a window of its own";
  EXPECT_TRUE(recorder.trayShown.empty());
}

class TrayIconTest : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::gtk::EnsureInitialised();
    if (!TrayRuns()) {
      if (std::getenv("VELMORA_TEST_DESKTOP")) FAIL() << "the test desktop has no tray";
      GTEST_SKIP() << "no tray on this display (tray_e2e.sh runs these on the test desktop)";
    }
    m_owner = NewOwner(&m_recorder);
    ASSERT_TRUE(m_owner);
  }

  // Puts the pointer on the icon and waits until the server has it there.
  bool PointAtIcon() {
    Spawn("xdotool mousemove " + std::to_string(m_x) + " " + std::to_string(m_y));
    return WaitFor([&] {
      ::Window root, child;
      int rootX = -1, rootY = -1, x, y;
      unsigned mask;
      XQueryPointer(XDisplay(), DefaultRootWindow(XDisplay()), &root, &child, &rootX, &rootY, &x, &y, &mask);
      return rootX == m_x && rootY == m_y;
    });
  }
  // Clicks `count` times in a row and waits for `events` more notifications.
  bool Click(int button, int count, size_t events) {
    size_t want = m_recorder.tray.size() + events;
    Spawn("xdotool click --repeat " + std::to_string(count) + " --delay 60 " + std::to_string(button));
    return WaitFor([&] { return m_recorder.tray.size() >= want; });
  }

  Recorder m_recorder;
  std::unique_ptr<plat::Window> m_owner;
  int m_x = 0, m_y = 0;
};

TEST_F(TrayIconTest, TheIconSitsInThePanelsTrayReportsLikeWindowsAndGoesWithItsObject) {
  ASSERT_TRUE(VisibleWindowsOfOurClass().empty()) << "a window of ours is visible before the icon";
  std::unique_ptr<plat::TrayIcon> icon = plat::TrayIcon::Add(*m_owner, 128, 128, u"Velmora 微端");
  ASSERT_TRUE(icon);
  std::vector<std::string> found;
  ASSERT_TRUE(WaitFor([&] { return !(found = VisibleWindowsOfOurClass()).empty(); })) << "no icon in the tray";
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(WaitFor([&] { return icon->IsShown(); })) << "in the tray, yet not counted as shown";
  EXPECT_EQ(m_recorder.trayShown, (std::vector<std::pair<int, bool>>{{128, true}}));
  std::string geometry = Output("xdotool getwindowgeometry --shell " + found[0]);
  std::map<std::string, int> values;
  size_t start = 0;
  while (start < geometry.size()) {
    size_t end = geometry.find('\n', start);
    if (end == std::string::npos) end = geometry.size();
    std::string line = geometry.substr(start, end - start);
    size_t equals = line.find('=');
    if (equals != std::string::npos) values[line.substr(0, equals)] = std::atoi(line.c_str() + equals + 1);
    start = end + 1;
  }
  int x = values["X"], y = values["Y"], width = values["WIDTH"], height = values["HEIGHT"];
  EXPECT_GE(y, 1040) << geometry << " (the icon is not in the bottom panel)";
  EXPECT_GT(width, 0);
  m_x = x + width / 2;
  m_y = y + height / 2;

  // The program's icon is drawn there: a picture of many colours, not the panel's plain face.
  GdkPixbuf* shot = nullptr;
  int colours = 0;
  ASSERT_TRUE(WaitFor([&] {
    if (shot) g_object_unref(shot);
    shot = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), x, y, width, height);
    colours = shot ? DistinctColours(shot) : 0;
    return colours > 20;
  })) << colours << " colours where the icon should be";
  std::string folder = std::string(VELMORA_BINARY_DIR) + "/screenshots";
  g_mkdir_with_parents(folder.c_str(), 0755);
  gdk_pixbuf_save(shot, (folder + "/tray_icon.png").c_str(), "png", nullptr, nullptr);
  g_object_unref(shot);

  ASSERT_TRUE(PointAtIcon());
  // A move over the icon is told; resting on it shows its tooltip.
  Spawn("xdotool mousemove_relative 1 0");
  EXPECT_TRUE(WaitFor([&] { return !m_recorder.tray.empty(); }));
  for (MouseKind kind : m_recorder.tray) EXPECT_EQ(kind, MouseKind::kMove);
  EXPECT_TRUE(WaitFor([&] { return ShownTooltip() == "Velmora 微端"; })) << "tooltip: " << ShownTooltip();
  size_t moves = m_recorder.tray.size();
  Spawn("xdotool mousemove_relative -- -1 0");
  ASSERT_TRUE(PointAtIcon());
  ASSERT_TRUE(WaitFor([&] { return m_recorder.tray.size() > moves; })) << "the move back was not told";
  m_recorder.tray.clear();
  m_recorder.trayIds.clear();

  const struct {
    const char* name;
    int button;
    int clicks;
    std::vector<MouseKind> kinds;
  } gestures[] = {
      {"left click", 1, 1, {MouseKind::kLeftDown, MouseKind::kLeftUp}},
      {"right click", 3, 1, {MouseKind::kRightDown, MouseKind::kRightUp}},
      {"left double-click", 1, 2,
       {MouseKind::kLeftDown, MouseKind::kLeftUp, MouseKind::kLeftDouble, MouseKind::kLeftUp}},
      {"right double-click", 3, 2,
       {MouseKind::kRightDown, MouseKind::kRightUp, MouseKind::kRightDouble, MouseKind::kRightUp}},
      {"left triple click", 1, 3,
       {MouseKind::kLeftDown, MouseKind::kLeftUp, MouseKind::kLeftDouble, MouseKind::kLeftUp, MouseKind::kLeftDown,
        MouseKind::kLeftUp}},
  };
  for (const auto& gesture : gestures) {
    SCOPED_TRACE(gesture.name);
    size_t before = m_recorder.tray.size();
    ASSERT_TRUE(Click(gesture.button, gesture.clicks, gesture.kinds.size()));
    std::vector<MouseKind> got(m_recorder.tray.begin() + long(before), m_recorder.tray.end());
    EXPECT_EQ(got, gesture.kinds);
  }
  for (int id : m_recorder.trayIds) EXPECT_EQ(id, 128);
  EXPECT_TRUE(m_recorder.hotkeys.empty());

  icon.reset();
  EXPECT_TRUE(WaitFor([&] { return VisibleWindowsOfOurClass().empty(); })) << "the icon stayed in the tray";
}

// ---------------------------------------------------------------- the cache clean-up

class PageServer {
 public:
  PageServer() {
    m_service = g_threaded_socket_service_new(4);
    GInetAddress* loopback = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
    GSocketAddress* address = g_inet_socket_address_new(loopback, 0);
    GSocketAddress* effective = nullptr;
    g_socket_listener_add_address(G_SOCKET_LISTENER(m_service), address, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP,
                                  nullptr, &effective, nullptr);
    m_port = effective ? g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(effective)) : 0;
    if (effective) g_object_unref(effective);
    g_object_unref(address);
    g_object_unref(loopback);
    g_signal_connect(m_service, "run", G_CALLBACK(OnRun), this);
    g_socket_service_start(G_SOCKET_SERVICE(m_service));
  }
  ~PageServer() {
    g_socket_service_stop(G_SOCKET_SERVICE(m_service));
    g_socket_listener_close(G_SOCKET_LISTENER(m_service));
    g_object_unref(m_service);
  }
  std::string Base() const { return "http://127.0.0.1:" + std::to_string(m_port); }

  struct Request {
    std::string path;
    bool cookie;  // the request carried our cookie
  };
  std::vector<Request> Log() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_log;
  }
  int Count(const std::string& path) {
    int n = 0;
    for (const Request& r : Log()) n += r.path == path;
    return n;
  }
  // Whether the last request for `path` carried the cookie; false when there was none.
  bool LastHadCookie(const std::string& path) {
    bool had = false;
    for (const Request& r : Log())
      if (r.path == path) had = r.cookie;
    return had;
  }

 private:
  static gboolean OnRun(GThreadedSocketService*, GSocketConnection* connection, GObject*, gpointer self) {
    auto* server = static_cast<PageServer*>(self);
    GInputStream* in = g_io_stream_get_input_stream(G_IO_STREAM(connection));
    GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
    std::string request;
    char buffer[1024];
    while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
      gssize n = g_input_stream_read(in, buffer, sizeof buffer, nullptr, nullptr);
      if (n <= 0) break;
      request.append(buffer, size_t(n));
    }
    size_t sp1 = request.find(' ');
    size_t sp2 = sp1 == std::string::npos ? std::string::npos : request.find(' ', sp1 + 1);
    if (sp2 == std::string::npos) return TRUE;
    std::string path = request.substr(sp1 + 1, sp2 - sp1 - 1);
    path = path.substr(0, path.find('?'));
    {
      std::lock_guard<std::mutex> lock(server->m_mutex);
      server->m_log.push_back({path, request.find("velmora_visit=1") != std::string::npos});
    }
    std::string type = "text/html; charset=utf-8";
    std::string headers = "Cache-Control: no-store\r\n";
    std::string body;
    if (path == "/cached.js") {
      type = "application/javascript";
      headers = "Cache-Control: public, max-age=86400\r\n";
      body = "var cachedScript = 1;";
    } else if (path == "/cookie.html") {
      headers += "Set-Cookie: velmora_visit=1; Max-Age=86400; Path=/\r\n";
      body = "<!doctype html><html><body>cookie</body></html>";
    } else {
      body = "<!doctype html><html><head><script src='/cached.js'></script></head><body>" + path + "</body></html>";
    }
    std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: " + type + "\r\n" + headers +
                         "Connection: close\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    g_output_stream_write_all(out, answer.data(), answer.size(), nullptr, nullptr, nullptr);
    g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
    return TRUE;
  }

  GSocketService* m_service = nullptr;
  uint16_t m_port = 0;
  std::mutex m_mutex;
  std::vector<Request> m_log;
};

class CacheTest : public ::testing::Test {
 protected:
  void SetUp() override { plat::gtk::EnsureInitialised(); }
  void TearDown() override {
    for (GtkWidget* window : m_windows) gtk_widget_destroy(window);
    WaitFor([] { return false; }, 100);
  }

  // A web view of the default context in a window of its own (its own web process).
  WebKitWebView* NewView() {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 320, 200);
    GtkWidget* view = webkit_web_view_new();
    gtk_container_add(GTK_CONTAINER(window), view);
    gtk_widget_show_all(window);
    m_windows.push_back(window);
    return WEBKIT_WEB_VIEW(view);
  }
  bool Load(WebKitWebView* view, const std::string& path) {
    std::string address = m_server.Base() + path;
    return webkit_load::LoadPage(
        view, address, [&] { webkit_web_view_load_uri(view, address.c_str()); },
        [](const std::function<bool()>& done) { return WaitFor(done); });
  }

  // What the default context's data manager holds for loopback, of the given kinds.
  WebKitWebsiteDataTypes StoredTypes(WebKitWebsiteDataTypes kinds) {
    struct Call {
      bool done = false;
      unsigned types = 0;
    } call;
    webkit_website_data_manager_fetch(
        Manager(), kinds, nullptr,
        [](GObject* object, GAsyncResult* result, gpointer data) {
          auto* c = static_cast<Call*>(data);
          GList* list = webkit_website_data_manager_fetch_finish(WEBKIT_WEBSITE_DATA_MANAGER(object), result, nullptr);
          for (GList* l = list; l; l = l->next) {
            auto* entry = static_cast<WebKitWebsiteData*>(l->data);
            if (std::string(webkit_website_data_get_name(entry)).find("127.0.0.1") != std::string::npos)
              c->types |= webkit_website_data_get_types(entry);
          }
          g_list_free_full(list, GDestroyNotify(webkit_website_data_unref));
          c->done = true;
        },
        &call);
    WaitFor([&] { return call.done; });
    return WebKitWebsiteDataTypes(call.types);
  }
  static WebKitWebsiteDataManager* Manager() {
    return webkit_web_context_get_website_data_manager(webkit_web_context_get_default());
  }

  PageServer m_server;
  std::vector<GtkWidget*> m_windows;
};

TEST_F(CacheTest, TheProgramsWebViewsLiveInTheDefaultContext) {
  plat::WindowParams params;
  params.rect = {60, 60, 320, 200};
  Recorder recorder;
  auto parent = plat::Window::Create(params, &recorder);
  plat::WebViewParams viewParams;
  viewParams.parent = parent.get();
  viewParams.rect = {0, 0, 320, 200};
  auto view = plat::WebView::Create(viewParams, nullptr);
  ASSERT_TRUE(view);
  EXPECT_EQ(webkit_web_view_get_context(plat::gtk::WebKitViewOf(view.get())), webkit_web_context_get_default())
      << "the clean-up would miss this view's data";
}

TEST_F(CacheTest, ClearInternetCacheRemovesCookiesAndTheCaches) {
  const auto cookiesAndDisk = WebKitWebsiteDataTypes(WEBKIT_WEBSITE_DATA_COOKIES | WEBKIT_WEBSITE_DATA_DISK_CACHE);
  WebKitWebView* first = NewView();
  ASSERT_TRUE(Load(first, "/cookie.html"));
  ASSERT_TRUE(Load(first, "/one.html"));
  EXPECT_TRUE(m_server.LastHadCookie("/one.html")) << "the page's cookie was not kept";
  EXPECT_EQ(m_server.Count("/cached.js"), 1);
  // The engine writes its disk cache on its own time; the script is the only answer the server
  // lets it keep, so an entry for the server is the script's.
  ASSERT_TRUE(WaitFor([&] { return StoredTypes(WEBKIT_WEBSITE_DATA_DISK_CACHE) != 0; }))
      << "the script was not stored in the disk cache";
  // A second view has a web process of its own: only the disk cache can spare the request.
  WebKitWebView* second = NewView();
  ASSERT_TRUE(Load(second, "/two.html"));
  EXPECT_EQ(m_server.Count("/cached.js"), 1) << "the script did not come from the disk cache";
  ASSERT_TRUE(WaitFor([&] { return (StoredTypes(cookiesAndDisk) & cookiesAndDisk) == cookiesAndDisk; }))
      << "the data manager holds no cookie and no disk cache for the page";

  plat::ClearInternetCache();  // returns at once; the engine clears on its own time
  ASSERT_TRUE(WaitFor([&] { return StoredTypes(cookiesAndDisk) == 0; }))
      << "cookies or disk cache are still stored";

  // The first view's process had the script in its memory cache; that went too.
  ASSERT_TRUE(Load(first, "/three.html"));
  EXPECT_EQ(m_server.Count("/cached.js"), 2) << "the script came from a cache";
  EXPECT_FALSE(m_server.LastHadCookie("/three.html")) << "the cookie was sent after the clean-up";
}

}  // namespace
