// GTK backend: what its files share. Stands on GTK 3 and GLib; X11 only where GTK has no word.
#pragma once
#include <gtk/gtk.h>

#include <cstdint>
#include <string>
#include <vector>

#include "brand_config.h"
#include "platform/core/window_core.h"
#include "platform/window.h"

typedef struct _WebKitWebContext WebKitWebContext;

namespace plat {
namespace gtk {

// Called by main() before the program starts.
void SetArguments(int argc, char** argv);

// The program's name on the desktop, whatever its file is called: its windows' class
// (WM_CLASS "velmora", "Velmora" for the default brand: the brand's id), the StartupWMClass of
// its desktop entries, the name of its icon in the icon theme, and the folders its web data goes
// to ($XDG_DATA_HOME/velmora and $XDG_CACHE_HOME/velmora, named by WebKit after the program name).
constexpr const char* kProgramName = brand::kIdUtf8;
constexpr const char* kProgramClass = brand::kWindowClassUtf8;
// The program's app id (the brand's): the reverse-DNS name its menu entry is installed under
// ($XDG_DATA_HOME/applications/<app id>.desktop), by which the desktop's services know the
// program (the portal asks for it before it grants a global shortcut).
constexpr const char* kAppId = brand::kAppIdUtf8;
// Gives the process that name; main() calls it before GTK or WebKit start.
void NameProgram();
// Picks the engine's painters for this machine before any web view exists: its processor
// painters (kCpuPainting set in the environment) where renderNodes, the folder of the GPUs'
// render nodes, offers none this process may use.
constexpr const char* kCpuPainting = "WEBKIT_SKIA_ENABLE_CPU_RENDERING";
void ChoosePainting(const char* renderNodes = "/dev/dri");

// The folders the default web context keeps the program's web data in (cookies, local storage,
// caches): the user's data and cache folders, each with the program name as GLib gives it.
std::vector<std::string> WebDataFolders();
// Whether each of those folders is the user's own, or not there yet (WebKit then makes it).
bool WebDataFoldersAreOwn();
// The web context of every view: the default one, which keeps its data in WebDataFolders(); when
// one of them is not the user's own (another user made it, or may write to it), a context that
// keeps nothing on disk, so that no page data goes where someone else can read or change it.
WebKitWebContext* ProgramWebContext();
// Removes `folder` with everything in it when it is a real folder of this user's (not a link to
// one); links inside are removed as links, never followed, and no other file system is entered.
void RemoveOwnFolder(const std::string& folder);

// Makes sure GTK is initialised; the start-up normally does this, tests may come earlier.
void EnsureInitialised();

// The GtkWindow or child widget behind a Window, and the container its children go into.
GtkWidget* WidgetOf(const Window* window);
GtkWidget* ContainerOf(const Window* window);
// Whether the program's top-level window `toplevel` has the size it was last given (a maximize
// included), with every change reported to its handler; true for windows of others.
bool SizeSettled(GtkWidget* toplevel);
// Lays out the program's top-level window `toplevel` now rather than at the next frame: a hidden
// one at the size it was last given, as showing it would, a shown one at the size the window
// system gave it; the widgets inside get the sizes last asked for.
void LayOutNow(GtkWidget* toplevel);
// The program placed its hidden top-level window `toplevel`: that is its final size, as on
// Windows before a window shows, and the loads its web views wait with start (gtk_webview.cpp).
void StartLoadsOfPlacedWindow(GtkWidget* toplevel);
// The handler a window reports to; null when it has none.
WindowHandler* HandlerOf(const Window* window);

// A nested main loop for one of the program's modal runs (platform/core): RunModal's and each
// message box's. Windows ends every modal loop, the system's own message box included, with the
// quit message; so QuitProgram ends every run on the stack here, and a loop of its own that a box
// ran would outlive the program's end.
class GtkModalLoop : public core::ModalLoop {
 public:
  GtkModalLoop();
  ~GtkModalLoop() override;
  int Spin() override;
  void Stop() override;

 private:
  GMainLoop* m_loop;
};

// The hot key field (WindowKind::kHotkeyField): a widget that shows a key combination as the
// Windows hot key control does and takes the next one typed into it. Its value is the Windows
// word: virtual key in the low byte, flags (shift 0x01, control 0x02, alt 0x04, extended 0x08)
// in the high byte.
GtkWidget* NewHotkeyField();
void SetHotkeyFieldValue(GtkWidget* field, uint16_t word);
uint16_t HotkeyFieldValue(GtkWidget* field);

// A button event as the top-level dialog around `target` (a window's widget or a web view)
// lets it through: the press that follows the previous press of the same button on the same
// widget within the desktop's double-click time and distance is a double, then the dialog's
// TranslateMouse may change the kind, and event->button becomes that kind's button so the
// widget's own handling follows it. Each event is judged once, however many widgets see it.
// False (nothing to report) for other buttons and for GTK's own double and triple presses,
// which follow the button change of the press before them.
bool TranslateButtonEvent(GtkWidget* target, GdkEventButton* event, MouseKind* kind);

// Paints a label (WindowKind::kLabel) of the given size onto `cr`: the colours and brush its
// handler answers, then its text in `font` (null: the standard font).
void PaintLabel(cairo_t* cr, int width, int height, const std::u16string& text, const Font* font,
                WindowHandler* handler);

// A picture file's bytes decoded by GdkPixbuf's loader for `type` ("png", "ico"; null: told by
// the bytes), with a reference for the caller; null when they do not decode.
GdkPixbuf* DecodePicture(const char* type, const void* bytes, size_t size);
// The frames of the program's icon `iconResource`, in the icon file's order, each with a
// reference of its own for the caller; empty when the icon cannot be read.
std::vector<GdkPixbuf*> IconFrames(int iconResource);
// Gives a top-level window every frame of the icon as its icon list.
void SetWindowIcon(GtkWindow* window, int iconResource);

}  // namespace gtk
}  // namespace plat
