// GTK backend: the process, start-up, the default handler and message boxes.
// Stands on GTK 3, GIO's default handlers and /proc for the program's own path.
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/gtk/gtk_backend.h"
#include "platform/posted_tasks.h"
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

void ChoosePainting(const char* renderNodes) {
  // The engine paints pages on the GPU by default. Without one (no render node: a virtual
  // machine, a remote desktop, a missing driver) its "GPU" is Mesa's software rasterizer, which
  // first compiles every shader a page needs, on the processor: the game's first frame waited
  // over a second for it, against about 0.6 s with the engine's processor painters, which also
  // keep some 150 MB less; WebGL and the frame rate are the same either way (README,
  // "Performance"). Set before the first web process starts, which inherits it; a choice of the
  // player's own stays.
  if (getenv(kCpuPainting)) return;
  g_autoptr(GDir) nodes = g_dir_open(renderNodes, 0, nullptr);
  for (const char* name; nodes && (name = g_dir_read_name(nodes));)
    if (g_str_has_prefix(name, "renderD") &&
        access((std::string(renderNodes) + "/" + name).c_str(), R_OK | W_OK) == 0)
      return;
  setenv(kCpuPainting, "1", 0);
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

// As a posted message on Windows: before the loop's next redraw, after the events already in.
void PostTask(std::function<void()> task) {
  if (!tasks::Push(std::move(task))) return;
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer) -> gboolean {
        RunPostedTasks();
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
}

void OpenInDefaultHandler(const std::u16string& address) {
  // GIO picks the desktop's handler for the address's scheme (mimeapps.list, or the portal in a
  // sandbox) and hands it the address as one argument, never through a shell. Looking the
  // handler up and starting it happen while the program goes on; only a failure comes back.
  std::string text = ToUtf8(address);
  g_autoptr(GAppLaunchContext) context = nullptr;
  if (GdkDisplay* display = gdk_display_get_default())
    context = G_APP_LAUNCH_CONTEXT(gdk_display_get_app_launch_context(display));
  g_app_info_launch_default_for_uri_async(
      text.c_str(), context, nullptr,
      [](GObject*, GAsyncResult* result, gpointer data) {
        // The scheme is the callback's to free.
        g_autofree gchar* scheme = static_cast<gchar*>(data);
        g_autoptr(GError) error = nullptr;
        if (!g_app_info_launch_default_for_uri_finish(result, &error)) {
          // Only the scheme: the address may carry the player's account.
          g_printerr("%s: no program opened the %s address: %s\n", gtk::kProgramName, scheme ? scheme : "(no scheme)",
                     error ? error->message : "unknown error");
        }
      },
      g_uri_parse_scheme(text.c_str()));
}

namespace {

// Modal to its owner alone, as a Windows message box is: the owner takes no input while it runs,
// and every other window of the program goes on (the login page beside the launcher's question
// stays usable). GTK's own modal run would take the input of all of them. `first` is the
// default button: Enter answers it, and the focus starts on it (or on the first line of an
// input box). A box without `cancel` has no answer for Esc or a close request, as a Yes/No box
// on Windows has none: they leave it open. Returns the response that ended it, or
// GTK_RESPONSE_NONE when the quit message ended it: the box's loop is one of the program's modal
// runs, so the quit ends it as it ends the others (Windows: the quit ends the box's loop and is
// posted again for the loops around it).
int RunBox(Window* owner, GtkWidget* dialog, const std::u16string& caption, int first, bool cancel,
           GtkWidget* focus) {
  gtk_window_set_title(GTK_WINDOW(dialog), ToUtf8(caption).c_str());
  gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_keep_above(GTK_WINDOW(dialog), TRUE);
  gtk_dialog_set_default_response(GTK_DIALOG(dialog), first);
  if (!focus) focus = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), first);
  if (focus) gtk_widget_grab_focus(focus);
  if (!cancel) gtk_window_set_deletable(GTK_WINDOW(dialog), FALSE);
  struct Run {
    gtk::GtkModalLoop loop;
    bool cancel;
    int response;
  } run{{}, cancel, GTK_RESPONSE_NONE};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint response, gpointer data) {
                     auto* run = static_cast<Run*>(data);
                     if (!run->cancel && response < 0 && response != GTK_RESPONSE_YES && response != GTK_RESPONSE_NO &&
                         response != GTK_RESPONSE_OK)
                       return;
                     run->response = response;
                     core::EndRun(run->loop, 0);
                   }),
                   &run);
  // A close request (the window manager's, or Esc through the dialog's own close binding) has
  // answered above by now; the box itself stays until the run ends, or a Yes/No box would be
  // gone with its question unanswered.
  g_signal_connect(dialog, "delete-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) { return TRUE; }),
                   nullptr);
  // A box taken away by anything else ends the run with no answer (No, Cancel, or OK).
  g_signal_connect(dialog, "unmap", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                     core::EndRun(static_cast<Run*>(data)->loop, 0);
                   }),
                   &run);
  // The window manager still hears that it is modal, and hands it the focus when its owner is
  // clicked, as Windows does.
  gtk_widget_realize(dialog);
  gdk_window_set_modal_hint(gtk_widget_get_window(dialog), TRUE);
  gtk_window_present(GTK_WINDOW(dialog));
  bool quit = core::RunModal(nullptr, static_cast<core::WindowCore*>(owner), run.loop) == -1;
  g_signal_handlers_disconnect_by_data(dialog, &run);
  gtk_widget_destroy(dialog);
  return quit ? GTK_RESPONSE_NONE : run.response;
}

GtkWindow* ParentOf(Window* owner) {
  return owner ? GTK_WINDOW(gtk_widget_get_toplevel(gtk::WidgetOf(owner))) : nullptr;
}

// The program speaks its brand's language whatever the desktop's.
const char* const kOkLabel = brand::text::kDialogOkUtf8;
const char* const kCancelLabel = brand::text::kDialogCancelUtf8;

}  // namespace

int ShowMessageBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                   MessageButtons buttons) {
  gtk::EnsureInitialised();
  std::string message = ToUtf8(text);
  const bool yesNo = buttons == MessageButtons::YesNo;
  GtkWidget* dialog = gtk_message_dialog_new(ParentOf(owner), GtkDialogFlags(0),
                                             buttons == MessageButtons::Ok ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
                                             yesNo ? GTK_BUTTONS_YES_NO : GTK_BUTTONS_NONE, "%s", message.c_str());
  if (!yesNo) gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
  if (buttons == MessageButtons::OkCancel) gtk_dialog_add_button(GTK_DIALOG(dialog), kCancelLabel, GTK_RESPONSE_CANCEL);
  // As on Windows the first button is the default one: Enter answers Yes (or OK). An OK box
  // answers OK to Esc and the close request, an OK/Cancel box Cancel.
  int response = RunBox(owner, dialog, caption, yesNo ? GTK_RESPONSE_YES : GTK_RESPONSE_OK, !yesNo, nullptr);
  if (response == GTK_RESPONSE_NONE) return kAnswerNone;
  if (yesNo) return response == GTK_RESPONSE_YES ? kAnswerYes : kAnswerNo;
  if (buttons == MessageButtons::OkCancel) return response == GTK_RESPONSE_OK ? kAnswerOk : kAnswerCancel;
  return kAnswerOk;
}

bool ShowInputBox(Window* owner, const std::u16string& text, const std::u16string& caption,
                  std::vector<InputField>* fields) {
  gtk::EnsureInitialised();
  std::string message = ToUtf8(text);
  GtkWidget* dialog = gtk_message_dialog_new(ParentOf(owner), GtkDialogFlags(0), GTK_MESSAGE_QUESTION,
                                             GTK_BUTTONS_NONE, "%s", message.c_str());
  gtk_dialog_add_button(GTK_DIALOG(dialog), kOkLabel, GTK_RESPONSE_OK);
  gtk_dialog_add_button(GTK_DIALOG(dialog), kCancelLabel, GTK_RESPONSE_CANCEL);
  GtkWidget* grid = gtk_grid_new();
  gtk_grid_set_row_spacing(GTK_GRID(grid), 6);
  gtk_grid_set_column_spacing(GTK_GRID(grid), 8);
  std::vector<GtkWidget*> entries;
  for (size_t i = 0; i < fields->size(); ++i) {
    const InputField& field = (*fields)[i];
    if (!field.label.empty()) {
      GtkWidget* label = gtk_label_new(ToUtf8(field.label).c_str());
      gtk_widget_set_halign(label, GTK_ALIGN_END);
      gtk_grid_attach(GTK_GRID(grid), label, 0, int(i), 1, 1);
    }
    GtkWidget* entry = gtk_entry_new();
    gtk_entry_set_text(GTK_ENTRY(entry), ToUtf8(field.value).c_str());
    gtk_entry_set_visibility(GTK_ENTRY(entry), !field.secret);
    // Enter in a line answers the box's default button, as in a Windows dialog.
    gtk_entry_set_activates_default(GTK_ENTRY(entry), TRUE);
    gtk_widget_set_hexpand(entry, TRUE);
    gtk_grid_attach(GTK_GRID(grid), entry, 1, int(i), 1, 1);
    entries.push_back(entry);
  }
  gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(dialog))), grid);
  gtk_widget_show_all(grid);
  // The answer is read before the box goes.
  std::vector<std::string> values(entries.size());
  struct Read {
    std::vector<GtkWidget*>* entries;
    std::vector<std::string>* values;
  } read{&entries, &values};
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkDialog*, gint, gpointer data) {
                     auto* r = static_cast<Read*>(data);
                     for (size_t i = 0; i < r->entries->size(); ++i)
                       (*r->values)[i] = gtk_entry_get_text(GTK_ENTRY((*r->entries)[i]));
                   }),
                   &read);
  int response = RunBox(owner, dialog, caption, GTK_RESPONSE_OK, true, entries.empty() ? nullptr : entries[0]);
  if (response != GTK_RESPONSE_OK) return false;
  for (size_t i = 0; i < fields->size(); ++i) (*fields)[i].value = FromUtf8(values[i]);
  return true;
}

}  // namespace plat
