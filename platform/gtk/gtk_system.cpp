// GTK backend: the process, start-up, the default handler and message boxes.
// Stands on GTK 3, GIO's default handlers and /proc for the program's own path.
#include <unistd.h>

#include <climits>
#include <memory>
#include <thread>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/graphics.h"
#include "platform/shell.h"
#include "platform/system.h"
#include "platform/text.h"

namespace plat {
namespace gtk {

namespace {
std::vector<std::string> g_arguments;
bool g_initialised = false;
}  // namespace

void SetArguments(int argc, char** argv) { g_arguments.assign(argv, argv + argc); }

void NameProgram() {
  // Otherwise GTK names the windows after the file, which the player may have renamed, and the
  // panel would not group them with the menu entry.
  g_set_prgname(kProgramName);
  gdk_set_program_class(kProgramClass);
}

void EnsureInitialised() {
  if (g_initialised) return;
  g_initialised = true;
  gtk_init(nullptr, nullptr);
  // The first text in a family looks up its fonts for Latin and Han script, which takes tens of
  // milliseconds. That is done for the standard face and the Song stand-ins (the program's own
  // captions) once the program first waits for the player, not when a window with captions
  // opens: the game window opens right when the player picks a server.
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer) -> gboolean {
        FontDesc song;
        song.face = u"\u5B8B\u4F53";
        for (const FontDesc& desc : {FontDesc(), song})
          if (auto font = Font::Create(desc)) font->Measure(brand::text::kDesktopComment);
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

}  // namespace gtk

namespace {

class ThreadWork : public AsideWork {
 public:
  explicit ThreadWork(std::function<void()> work) : m_thread(std::move(work)) {}
  ~ThreadWork() override { Wait(); }
  void Wait() override {
    if (m_thread.joinable()) m_thread.join();
  }

 private:
  std::thread m_thread;
};

}  // namespace

std::unique_ptr<AsideWork> AsideWork::Start(std::function<void()> work) {
  return std::make_unique<ThreadWork>(std::move(work));
}

// The line is rebuilt from the arguments after the program path, the way a shell would have to
// write them: an argument with blanks or quotes is quoted.
std::u16string CommandLine() {
  std::string line;
  for (size_t i = 1; i < gtk::g_arguments.size(); ++i) {
    const std::string& arg = gtk::g_arguments[i];
    if (i > 1) line += ' ';
    if (arg.find_first_of(" \t\"") == std::string::npos && !arg.empty()) {
      line += arg;
    } else {
      line += '"';
      for (char c : arg) {
        if (c == '"') line += '\\';
        line += c;
      }
      line += '"';
    }
  }
  return FromUtf8(line);
}

std::u16string ProgramPath() {
  char buffer[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (n <= 0) return {};
  return FromUtf8(std::string(buffer, size_t(n)));
}

void InitCommonControls() { gtk::EnsureInitialised(); }
void RegisterForRestart() {}  // session managers restart desktop programs without being asked
void InitOle() {}             // the web engine needs no per-thread set-up
void UseNativeLook() {
  // GTK draws with the desktop's theme already; only make sure no application theme overrides it.
  gtk::EnsureInitialised();
}
void ShutdownOle() {}

uint64_t MonotonicMilliseconds() { return uint64_t(g_get_monotonic_time() / 1000); }

void OpenInDefaultHandler(const std::u16string& address) {
  // GIO picks the desktop's handler for the address's scheme (mimeapps.list, or the portal in a
  // sandbox) and hands it the address as one argument, never through a shell. Looking the
  // handler up and starting it happen while the program goes on; only a failure comes back.
  std::string text = ToUtf8(address);
  GAppLaunchContext* context = nullptr;
  if (GdkDisplay* display = gdk_display_get_default())
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
  g_app_info_launch_default_for_uri_async(
      text.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<gchar, decltype(&g_free)> scheme(static_cast<gchar*>(data), g_free);
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          // Only the scheme: the address may carry the player's account.
          g_printerr("%s: no program opened the %s address: %s\n", gtk::kProgramName, scheme ? scheme.get() : "(no scheme)",
                     error ? error->message : "unknown error");
          g_clear_error(&error);
        }
      },
      g_uri_parse_scheme(text.c_str()));
  if (context) g_object_unref(context);
}

int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons) {
  gtk::EnsureInitialised();
  GtkWindow* parent = owner ? GTK_WINDOW(gtk_widget_get_toplevel(gtk::WidgetOf(owner))) : nullptr;
  std::string message = ToUtf8(text);
  // Modal to its owner alone, as a Windows message box is: the owner takes no input while it
  // runs, and every other window of the program goes on (the login page beside the launcher's
  // question stays usable). GTK's own modal run would take the input of all of them.
  GtkWidget* dialog = gtk_message_dialog_new(
      parent, GtkDialogFlags(0), buttons == MessageButtons::YesNo ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      buttons == MessageButtons::YesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_OK, "%s", message.c_str());
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  // As on Windows the first button is the default one: Enter answers Yes (or OK), and the focus
  // starts on it.
  const bool yesNo = buttons == MessageButtons::YesNo;
  const int first = yesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK;
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), first);
  if (GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), first)) gtk_widget_grab_focus(button);
  // A Yes/No box has no answer for Esc or the close button on Windows (its close button is
  // greyed): without a close button here, and Esc or a close request from the window manager
  // leave it open. An OK box answers OK to both.
  if (yesNo) gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
  // The box's loop is one of the program's modal runs, so the quit message ends it as it ends
  // the others (Windows: the quit ends the box's loop and is posted again for the loops around
  // it). Its code says only whether it ended with the quit (-1); the answer is kept beside it.
  struct Run {
    gtk::ModalRun run;
    bool yesNo;
    int response;
  } box{{}, yesNo, GTK_RESPONSE_NONE};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                     auto* box = static_cast<Run*>(data);
                     if (box->yesNo && response != GTK_RESPONSE_YES && response != GTK_RESPONSE_NO) return;
                     box->response = response;
                     gtk::EndModalRun(box->run, 0);
                   }),
                   &box);
  // A close request (the window manager's, or Esc through the dialog's own close binding) has
  // answered above by now; the box itself stays until the run ends, or a Yes/No box would be
  // gone with its question unanswered.
  g_signal_connect(dialog, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }),
                   nullptr);
  // A box taken away by anything else ends the run with no answer (No, or OK).
  g_signal_connect(dialog, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     gtk::EndModalRun(static_cast<Run*>(data)->run, 0);
                   }),
                   &box);
  bool disabled = owner && owner->IsEnabled();
  if (disabled) owner->Enable(false);
  // The window manager still hears that it is modal, and hands it the focus when its owner is
  // clicked, as Windows does.
  gtk_widget_realize(dialog);
  gdk_window_set_modal_hint(gtk_widget_get_window(dialog), TRUE);
  gtk_window_present(GTK_WINDOW(dialog));
  bool quit = gtk::RunModalLoop(box.run) == -1;
  g_signal_handlers_disconnect_by_data(dialog, &box);
  int response = box.response;
  gtk_widget_destroy(dialog);
  if (disabled && gtk::WindowAlive(owner)) owner->Enable(true);
  if (quit) return kAnswerNone;
  if (yesNo) return response == GTK_RESPONSE_YES ? kAnswerYes : kAnswerNo;
  return kAnswerOk;
}

}  // namespace plat
