// The window contract of platform/window.h as one table of cases, run on every backend: each
// step does something to windows and names the events the handlers must have recorded, in
// order, no more and no fewer. The table uses only platform/window.h (and the message box of
// platform/shell.h, a modal run of its own); each backend's test main provides the two functions
// below.
#pragma once
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/shell.h"
#include "platform/window.h"

namespace window_contract {

// Lets the window system deliver its pending events until done() is true or timeoutMs have
// passed; returns done().
bool DeliverEventsUntil(const std::function<bool()>& done, int timeoutMs);
// Has the window system run `task` from its event loop soon, from whichever loop runs then (a
// modal run included), as a timer or posted message would.
void RunSoon(std::function<void()> task);

// A handler that writes what it hears into a shared log as "<name> <event>".
class Recorder : public plat::WindowHandler {
 public:
  // The log is borrowed and must outlive the recorder; with a null log every line is dropped.
  Recorder(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}
  // World clears m_creating once Window::Create has returned, so a late OnCreate writes a
  // different line and the case fails on it.
  void OnCreate(plat::Window&) override { Write(m_creating ? "create" : "create after Create returned"); }
  void OnMove(int x, int y) override { Write("move " + std::to_string(x) + "," + std::to_string(y)); }
  void OnSize(plat::SizeType type, int width, int height) override {
    // Indexed by the number of the SizeType, so the order here must follow that enum.
    const char* names[] = {"restored", "minimized", "maximized"};
    // A minimized window's sizes mean nothing; a maximized one's depend on the desktop.
    std::string size = type == plat::SizeType::kRestored
                           ? std::to_string(width) + "x" + std::to_string(height)
                           : "*";
    Write(std::string("size ") + names[int(type)] + " " + size);
    m_lastSize = {0, 0, width, height};
  }
  void OnEnable(bool enabled) override { Write(enabled ? "enable 1" : "enable 0"); }
  void OnCommand(int id) override { Write("command " + std::to_string(id)); }
  void OnDestroy() override { Write("destroy"); }

  bool m_creating = true;
  plat::Rect m_lastSize;

 private:
  void Write(const std::string& text) {
    if (m_log) m_log->push_back(m_name + " " + text);
  }
  std::string m_name;
  std::vector<std::string>* m_log;
};

// The windows of one case, by name, and the log their recorders share.
class World {
 public:
  std::vector<std::string> log;

  // A name with no living window makes at() throw, so a misspelt name in a step stops the case
  // instead of adding an empty entry.
  plat::Window& operator[](const std::string& name) { return *m_windows.at(name); }
  bool Has(const std::string& name) const { return m_windows.count(name) != 0; }

  // A dialog `name` at `rect`, owned by `owner` when one is named.
  void Dialog(const std::string& name, plat::Rect rect, const std::string& owner = "", bool visible = true,
              bool frame = false) {
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    // Numbered by how many windows the World holds: the first dialog gets 1000, and a child made
    // right after it gets 2001.
    params.id = 1000 + int(m_windows.size());
    params.rect = rect;
    params.title = u"contract";
    // The owner must have been made earlier in the same World, as at() throws for an unknown name.
    params.parent = owner.empty() ? nullptr : m_windows.at(owner).get();
    params.visible = visible;
    params.frame = frame;
    Make(name, params);
  }
  // A child that paints itself, in `parent`'s client area.
  void Child(const std::string& name, const std::string& parent, plat::Rect rect) {
    plat::WindowParams params;
    params.kind = plat::WindowKind::kChild;
    params.id = 2000 + int(m_windows.size());
    params.rect = rect;
    params.parent = m_windows.at(parent).get();
    Make(name, params);
  }
  // Erasing the window logs its "destroy", which the recorder can still write because it stays in
  // m_recorders until CloseAll. The name stays in m_order too, where the later erase simply finds
  // nothing.
  void Destroy(const std::string& name) { m_windows.erase(name); }
  void Note(const std::string& text) { log.push_back(text); }
  void CloseAll() {
    // Children before their parents, newest first.
    while (!m_order.empty()) {
      m_windows.erase(m_order.back());
      m_order.pop_back();
    }
    // Recorders go last, because a window being destroyed still calls OnDestroy on its own.
    m_recorders.clear();
  }
  // The body runs before the members are destroyed, so the last "destroy" lines still find their
  // recorders and the log.
  ~World() { CloseAll(); }

 private:
  void Make(const std::string& name, const plat::WindowParams& params) {
    auto recorder = std::make_unique<Recorder>(name, &log);
    Recorder* r = recorder.get();
    // Stored before Create, which already calls the handler. A name may be used again only after
    // Destroy, since this assignment frees the former recorder, and a window still living under
    // that name would be left pointing at it.
    m_recorders[name] = std::move(recorder);
    m_windows[name] = plat::Window::Create(params, r);
    r->m_creating = false;
    m_order.push_back(name);
  }
  std::map<std::string, std::unique_ptr<Recorder>> m_recorders;
  std::map<std::string, std::unique_ptr<plat::Window>> m_windows;
  std::vector<std::string> m_order;
};

// RunCase lets act return before it compares anything, so a step that calls RunModal covers the
// whole run, with every line logged inside it and after it.
struct Step {
  std::function<void(World&)> act;
  std::vector<std::string> expect;  // the log lines this step adds, in order
};

// RunCase does not look at needsWindowManager, so choosing the cases that suit a desktop is up to
// its caller.
struct Case {
  const char* name;
  bool needsWindowManager;  // maximizing and minimizing are the window manager's on X11
  std::function<void(World&)> setUp;  // its events are not judged
  std::vector<Step> steps;
};

// The restore cases expect these numbers back as text, "200,150" and "320x240", so a change here
// must be made in those lines too.
inline const plat::Rect kHome{200, 150, 320, 240};

inline std::vector<Case> Cases() {
  using plat::Rect;
  using plat::ShowCommand;
  auto one = [](World& w) { w.Dialog("a", kHome); };
  return {
      {"OnCreate runs inside Create, OnDestroy once at destruction", false, nullptr,
       {{[](World& w) { w.Dialog("a", kHome); }, {"a create"}},
        {[](World& w) { w.Child("c", "a", {10, 10, 50, 20}); }, {"c create"}},
        {[](World& w) { w.Destroy("c"); }, {"c destroy"}},
        {[](World& w) { w.Destroy("a"); }, {"a destroy"}}}},
      {"Move of position and size: one OnMove, then one OnSize", false, one,
       {{[](World& w) { w["a"].Move({230, 170, 360, 250}, true); }, {"a move 230,170", "a size restored 360x250"}},
        {[](World& w) { w["a"].Move({230, 170, 360, 250}, true); }, {}},
        {[](World& w) { w["a"].Move({240, 170, 360, 250}, false); }, {"a move 240,170"}},
        {[](World& w) { w["a"].Move({240, 170, 300, 250}, false); }, {"a size restored 300x250"}}}},
      {"SetPosition moves, SetSize sizes, GetRect follows", false, one,
       {{[](World& w) { w["a"].SetPosition(260, 180); }, {"a move 260,180"}},
        {[](World& w) { w["a"].SetSize(330, 250, false); }, {"a size restored 330x250"}},
        {[](World& w) { w.Note(w["a"].GetRect() == Rect{260, 180, 330, 250} ? "rect ok" : "rect wrong"); },
         {"rect ok"}},
        {[](World& w) { w["a"].SetSize(330, 250, false); }, {}},
        {[](World& w) { w["a"].SetPosition(260, 180); }, {}}}},
      {"A hidden dialog reports its changes too, and showing it changes nothing", false,
       [](World& w) { w.Dialog("a", kHome, "", false); },
       {{[](World& w) { w["a"].Move({210, 160, 330, 250}, false); }, {"a move 210,160", "a size restored 330x250"}},
        {[](World& w) { w["a"].Show(ShowCommand::kShow); }, {}},
        {[](World& w) { w.Note(w["a"].IsVisible() ? "visible" : "hidden"); }, {"visible"}},
        {[](World& w) { w["a"].SetPosition(220, 160); }, {"a move 220,160"}}}},
      {"A framed dialog's rectangle is its frame's", true, [](World& w) { w.Dialog("a", kHome, "", true, true); },
       {{[](World& w) { w["a"].Move({230, 170, 360, 250}, true); }, {"a move 230,170", "a size restored 360x250"}},
        {[](World& w) {
           plat::Rect client = w["a"].GetClientRect();
           w.Note(client.width <= 360 && client.height < 250 ? "client inside the frame" : "client as large");
         },
         {"client inside the frame"}},
        {[](World& w) { w["a"].SetPosition(240, 180); }, {"a move 240,180"}}}},
      {"A child's moves and sizes, in its parent's client area", false,
       [](World& w) {
         w.Dialog("a", kHome);
         w.Child("c", "a", {10, 10, 50, 20});
       },
       {{[](World& w) { w["c"].Move({20, 30, 60, 25}, true); }, {"c move 20,30", "c size restored 60x25"}},
        {[](World& w) { w["c"].SetPosition(20, 30); }, {}},
        {[](World& w) { w["c"].SetSize(70, 25, true); }, {"c size restored 70x25"}},
        {[](World& w) {
           w.Note(w["c"].GetClientRect() == Rect{0, 0, 70, 25} ? "client ok" : "client wrong");
         },
         {"client ok"}}}},
      {"Enable raises OnEnable for a change only", false, one,
       {{[](World& w) { w["a"].Enable(false); }, {"a enable 0"}},
        {[](World& w) { w["a"].Enable(false); }, {}},
        {[](World& w) { w["a"].Enable(true); }, {"a enable 1"}}}},
      {"A modal run: the owner takes no input while it runs", false,
       [](World& w) {
         w.Dialog("owner", kHome);
         w.Dialog("d", {240, 180, 200, 120}, "owner");
       },
       {{[](World& w) {
           RunSoon([&w] {
             w.Note(w["owner"].IsEnabled() ? "owner enabled inside" : "owner disabled inside");
             plat::EndModal(w["d"], 5);
           });
           int code = plat::RunModal(w["d"]);
           w.Note("d returned " + std::to_string(code));
           w.Note(w["owner"].IsEnabled() ? "owner enabled after" : "owner disabled after");
         },
         {"owner enable 0", "owner disabled inside", "owner enable 1", "d returned 5", "owner enabled after"}}}},
      // As Windows' EndDialog before the dialog's loop: the loop ends as soon as it starts.
      {"EndModal before RunModal ends the run as it begins, once", false,
       [](World& w) {
         w.Dialog("owner", kHome);
         w.Dialog("d", {240, 180, 200, 120}, "owner");
       },
       {{[](World& w) {
           plat::EndModal(w["d"], 7);
           int code = plat::RunModal(w["d"]);
           w.Note("d returned " + std::to_string(code));
           w.Note(w["owner"].IsEnabled() ? "owner enabled after" : "owner disabled after");
         },
         {"d returned 7", "owner enabled after"}},
        {[](World& w) {
           RunSoon([&w] { plat::EndModal(w["d"], 3); });
           int code = plat::RunModal(w["d"]);
           w.Note("d returned " + std::to_string(code));
         },
         {"owner enable 0", "owner enable 1", "d returned 3"}}}},
      {"Nested runs: ending the outer one ends it once the inner one ends", false,
       [](World& w) {
         w.Dialog("a", kHome);
         w.Dialog("b", {260, 200, 200, 120});
       },
       {{[](World& w) {
           RunSoon([&w] {
             RunSoon([&w] {
               plat::EndModal(w["a"], 1);
               w.Note("a ended");
               RunSoon([&w] {
                 w.Note("b still runs");
                 plat::EndModal(w["b"], 2);
               });
             });
             int code = plat::RunModal(w["b"]);
             w.Note("b returned " + std::to_string(code));
           });
           int code = plat::RunModal(w["a"]);
           w.Note("a returned " + std::to_string(code));
         },
         {"a ended", "b still runs", "b returned 2", "a returned 1"}}}},
      {"QuitProgram ends every run, innermost first, each with -1", false,
       [](World& w) {
         w.Dialog("a", kHome);
         w.Dialog("b", {260, 200, 200, 120}, "a");
       },
       {{[](World& w) {
           RunSoon([&w] {
             RunSoon([] { plat::QuitProgram(); });
             int code = plat::RunModal(w["b"]);
             w.Note("b returned " + std::to_string(code));
           });
           int code = plat::RunModal(w["a"]);
           w.Note("a returned " + std::to_string(code));
         },
         {"a enable 0", "a enable 1", "b returned -1", "a returned -1"}}}},
      // The game window's exit posts the quit while the launcher's question may be open.
      {"QuitProgram ends a message box's loop, the runs inside it and around it", false,
       [](World& w) {
         w.Dialog("a", kHome);
         w.Dialog("b", {260, 200, 200, 120});
       },
       {{[](World& w) {
           RunSoon([&w] {
             RunSoon([&w] {
               RunSoon([] { plat::QuitProgram(); });
               int code = plat::RunModal(w["b"]);
               w.Note("b returned " + std::to_string(code));
             });
             int answer = plat::ShowMessageBox(&w["a"], u"quit", u"contract", plat::MessageButtons::YesNo);
             w.Note("the box returned " + std::to_string(answer));
           });
           int code = plat::RunModal(w["a"]);
           w.Note("a returned " + std::to_string(code));
         },
         {"a enable 0", "b returned -1", "a enable 1", "the box returned 0", "a returned -1"}}}},
      {"Focus never shows a hidden dialog", false, [](World& w) { w.Dialog("a", kHome, "", false); },
       {{[](World& w) { w["a"].Focus(); }, {}},
        {[](World& w) { w.Note(w["a"].IsVisible() ? "visible" : "hidden"); }, {"hidden"}},
        {[](World& w) { w["a"].Show(ShowCommand::kShow); }, {}},
        {[](World& w) { w["a"].Show(ShowCommand::kHide); }, {}},
        {[](World& w) { w["a"].Focus(); }, {}},
        {[](World& w) { w.Note(w["a"].IsVisible() ? "visible" : "hidden"); }, {"hidden"}}}},
      {"Focus never restores a minimized dialog", true, one,
       {{[](World& w) { w["a"].Show(ShowCommand::kMinimize); }, {"a size minimized *"}},
        {[](World& w) { w["a"].Focus(); }, {}},
        {[](World& w) { w.Note(w["a"].IsMinimised() ? "minimised" : "not minimised"); }, {"minimised"}},
        {[](World& w) { w["a"].Show(ShowCommand::kRestore); }, {"a size restored 320x240"}}}},
      {"Maximize and restore: kMaximized, then kRestored at the old place", true, one,
       {{[](World& w) { w["a"].Show(ShowCommand::kShowMaximized); }, {"a move 0,0", "a size maximized *"}},
        {[](World& w) {
           plat::Rect r = w["a"].GetRect(), work = plat::WorkArea();
           w.Note(r.width >= work.width && r.height >= work.height ? "covers the work area" : "smaller");
         },
         {"covers the work area"}},
        {[](World& w) { w["a"].Show(ShowCommand::kRestore); },
         {"a move 200,150", "a size restored 320x240"}}}},
      {"Minimize and restore: kMinimized, then kRestored with the size", true, one,
       {{[](World& w) { w["a"].Show(ShowCommand::kMinimize); }, {"a size minimized *"}},
        {[](World& w) { w.Note(w["a"].IsMinimised() ? "minimised" : "not minimised"); }, {"minimised"}},
        {[](World& w) { w["a"].Show(ShowCommand::kRestore); }, {"a size restored 320x240"}},
        {[](World& w) { w.Note(w["a"].IsMinimised() ? "minimised" : "not minimised"); }, {"not minimised"}}}},
  };
}

// The lines "a create" and "c create" give [a create | c create], and no lines give [], so a
// silent step is still readable in a failure message.
inline std::string Join(const std::vector<std::string>& lines) {
  std::ostringstream out;
  for (size_t i = 0; i < lines.size(); ++i) out << (i ? " | " : "") << lines[i];
  return "[" + out.str() + "]";
}

// Lets the window system deliver every event the steps so far have caused: a window of its
// own moves, and its OnMove comes after whatever was queued before it.
class Settler : public plat::WindowHandler {
 public:
  // Stands at x 1700, to the right of every rectangle the table gives its windows. The numbers
  // below have their starting values before this body runs, so an OnMove during Create already
  // finds them set.
  Settler() {
    plat::WindowParams params;
    params.kind = plat::WindowKind::kDialog;
    params.id = 999;
    params.rect = {1700, 20, 40, 30};
    params.title = u"settle";
    m_window = plat::Window::Create(params, this);
  }
  bool Settle() {
    // Switches between 1700 and 1701, because setting the position a window already has raises no
    // OnMove. The first call therefore moves it to 1701 and waits until m_seen is 1701 as well.
    m_x = m_x == 1700 ? 1701 : 1700;
    m_window->SetPosition(m_x, 20);
    // False when the move has not arrived within five seconds.
    return DeliverEventsUntil([this] { return m_seen == m_x; }, 5000);
  }
  void OnMove(int x, int) override { m_seen = x; }

 private:
  std::unique_ptr<plat::Window> m_window;
  int m_x = 1700;
  int m_seen = 1700;
};

// Runs one case; the empty string when the events were as the table says, else what differed.
inline std::string RunCase(const Case& c) {
  // Made before the World and therefore destroyed after it, so it is there for as long as the
  // case's windows are.
  Settler settler;
  World world;
  if (c.setUp) c.setUp(world);
  // Events caused by the setup have to arrive before the log is cleared, or they would be counted
  // against the first step.
  if (!settler.Settle()) return "the window system never delivered the settling move";
  world.log.clear();
  std::string failures;
  for (size_t i = 0; i < c.steps.size(); ++i) {
    const Step& step = c.steps[i];
    // Lines before this index belong to earlier steps and are left out of the comparison.
    size_t start = world.log.size();
    step.act(world);
    // Stops as soon as enough lines have come; the result is ignored because a shortage shows in
    // the comparison below. For a step that expects nothing this is true at once, and only the
    // settling move then brings unwanted events to light.
    DeliverEventsUntil([&] { return world.log.size() - start >= step.expect.size(); }, 5000);
    // Flushes out extra events queued behind the expected ones. A failure is noted without ending
    // the case, so one result can name several steps.
    if (!settler.Settle()) failures += "step " + std::to_string(i + 1) + ": never settled; ";
    std::vector<std::string> got(world.log.begin() + long(start), world.log.end());
    // Both order and number must match: the same two lines the other way round fail the step.
    if (got != step.expect)
      failures += "step " + std::to_string(i + 1) + ": expected " + Join(step.expect) + " got " + Join(got) + "; ";
  }
  return failures;
}

}  // namespace window_contract
