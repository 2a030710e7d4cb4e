// The control site's document host answers, and the manager that makes sites.
#include "browser/custom_occ_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "browser/imp_idispatch.h"

namespace {

// A site that hands out the fixture's external object.
class DocHostTable : public ::testing::Test {
 protected:
  // Declared before the site, so it is destroyed after it: the source below hands out this
  // member's address, which must stay valid as long as the site can be asked for it.
  CImpIDispatch m_external;
  // The source captures the fixture and runs when the page's object is asked for, so a test sees
  // the same m_external whose count it checks.
  CCustomControlSite site{nullptr, [this] { return &m_external; }};
};

TEST_F(DocHostTable, EveryMethodAnswersAsTheTableSays) {
  plat::DocHostUIHandler* h = site.GetDocHostUIHandler();
  // An ASSERT, since every line below goes through this pointer and a null one would crash the
  // test instead of failing it.
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->ShowContextMenu(0, {10, 10}), plat::kOk);
  EXPECT_EQ(h->ShowContextMenu(5, {0, 0}), plat::kOk);
  EXPECT_EQ(h->ShowUI(1), plat::kOk);
  EXPECT_EQ(h->HideUI(), plat::kOk);
  EXPECT_EQ(h->UpdateUI(), plat::kOk);
  EXPECT_EQ(h->EnableModeless(true), plat::kNotImplemented);
  EXPECT_EQ(h->OnDocWindowActivate(true), plat::kNotImplemented);
  EXPECT_EQ(h->OnFrameWindowActivate(false), plat::kNotImplemented);
  EXPECT_EQ(h->ResizeBorder({0, 0, 10, 10}, true), plat::kNotImplemented);
  EXPECT_EQ(h->GetDropTarget(), plat::kNotImplemented);
  EXPECT_EQ(h->FilterDataObject(), plat::kNotImplemented);

  // The out-parameters start with a recognisable text, so a handler that answers kNotImplemented
  // but still clears or fills them is caught.
  std::u16string path = u"kept";
  EXPECT_EQ(h->GetOptionKeyPath(&path), plat::kNotImplemented);
  EXPECT_EQ(path, u"kept");
  std::u16string translated = u"kept";
  EXPECT_EQ(h->TranslateUrl(u"http://example.test/", &translated), plat::kNotImplemented);
  EXPECT_EQ(translated, u"kept");

  plat::HostInfo info;
  // Both fields start with values the handler must replace. Had it only added its bits to the
  // flags, the result would be 0xFFFF000C and the check for 0x0000000C would fail.
  info.flags = 0xFFFF0000;
  info.doubleClick = 7;
  EXPECT_EQ(h->GetHostInfo(&info), plat::kOk);
  EXPECT_EQ(info.flags, 0x0000000Cu);
  // The literal above pins the numeric value and this line the names behind it, so changing either
  // constant's value fails here too.
  EXPECT_EQ(info.flags, plat::kHostNo3dBorder | plat::kHostScrollNo);
  EXPECT_EQ(info.doubleClick, 0u);
}

// Each key press as the site judges it before the page gets it, and what that does: a reload
// key reloads the view once, a browser key goes nowhere, every other key is the page's; the
// release follows its press, whatever the modifiers are by then.
TEST_F(DocHostTable, KeysGoToThePageButReloadAndBrowserKeys) {
  // Names the second field in the rows below. Modifiers left out at the end of a row count as not
  // held: {0x74, kDown, false, true} is F5 with Alt alone.
  constexpr bool kDown = true;
  const struct {
    const char* name;
    plat::KeyMessage key;  // virtual key, pressed, Ctrl, Alt, Shift
    KeyUse use;
  } cases[] = {
      {"F5", {0x74, kDown}, KeyUse::kReload},
      {"Ctrl+F5", {0x74, kDown, true}, KeyUse::kReload},
      {"Shift+F5", {0x74, kDown, false, false, true}, KeyUse::kReload},
      {"Ctrl+R", {'R', kDown, true}, KeyUse::kReload},
      {"Ctrl+Shift+R", {'R', kDown, true, false, true}, KeyUse::kReload},
      {"the browser's refresh key", {0xA8, kDown}, KeyUse::kReload},
      {"Alt+F5", {0x74, kDown, false, true}, KeyUse::kPage},
      {"Ctrl+Alt+R", {'R', kDown, true, true}, KeyUse::kPage},
      {"Alt+Left", {0x25, kDown, false, true}, KeyUse::kInert},
      {"Alt+Right", {0x27, kDown, false, true}, KeyUse::kInert},
      {"Alt+Home", {0x24, kDown, false, true}, KeyUse::kInert},
      {"the browser's back key", {0xA6, kDown}, KeyUse::kInert},
      {"the browser's home key", {0xAC, kDown}, KeyUse::kInert},
      {"Ctrl+=", {0xBB, kDown, true}, KeyUse::kInert},
      {"Ctrl+-", {0xBD, kDown, true}, KeyUse::kInert},
      {"Ctrl+0", {0x30, kDown, true}, KeyUse::kInert},
      {"Ctrl+Num +", {0x6B, kDown, true}, KeyUse::kInert},
      {"Ctrl+Num -", {0x6D, kDown, true}, KeyUse::kInert},
      {"Ctrl+F", {'F', kDown, true}, KeyUse::kInert},
      {"F3", {0x72, kDown}, KeyUse::kInert},
      {"Ctrl+P", {'P', kDown, true}, KeyUse::kInert},
      {"Ctrl+N", {'N', kDown, true}, KeyUse::kInert},
      {"Ctrl+O", {'O', kDown, true}, KeyUse::kInert},
      {"Ctrl+L", {'L', kDown, true}, KeyUse::kInert},
      {"Ctrl+S", {'S', kDown, true}, KeyUse::kInert},
      {"Backspace", {0x08, kDown}, KeyUse::kPage},
      {"Shift+Backspace", {0x08, kDown, false, false, true}, KeyUse::kPage},
      {"Tab", {0x09, kDown}, KeyUse::kPage},
      {"Enter", {0x0D, kDown}, KeyUse::kPage},
      {"Esc", {0x1B, kDown}, KeyUse::kPage},
      {"Shift", {0x10, kDown, false, false, true}, KeyUse::kPage},
      {"Ctrl", {0x11, kDown, true}, KeyUse::kPage},
      {"Alt", {0x12, kDown, false, true}, KeyUse::kPage},
      {"R", {'R', kDown}, KeyUse::kPage},
      {"A", {'A', kDown}, KeyUse::kPage},
      {"Ctrl+A", {'A', kDown, true}, KeyUse::kPage},
      {"Ctrl+C", {'C', kDown, true}, KeyUse::kPage},
      {"Left", {0x25, kDown}, KeyUse::kPage},
      {"Ctrl+Left", {0x25, kDown, true}, KeyUse::kPage},
      {"Home", {0x24, kDown}, KeyUse::kPage},
      {"0", {0x30, kDown}, KeyUse::kPage},
      {"=", {0xBB, kDown}, KeyUse::kPage},
      {"F11", {0x7A, kDown}, KeyUse::kPage},
      {"F1", {0x70, kDown}, KeyUse::kPage},
  };
  int reloads = 0;
  // The callback holds a reference to a local, while the site belongs to the fixture and outlives
  // this body; no reload key may reach the site after the test returns.
  site.SetReload([&] { ++reloads; });
  plat::DocHostUIHandler* h = site.GetDocHostUIHandler();
  // All rows share one site, which remembers presses, so each row sends its own release before the
  // next begins. Otherwise a press of R in one row could decide a release in another.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The judgement is checked on its own first, then through the handler, so a failure shows
    // whether the classification or the handling of it went wrong.
    EXPECT_EQ(KeyUseOf(c.key), c.use);
    int before = reloads;
    // kFalse leaves the key to the page and kOk keeps it from the page. Reload and inert keys
    // therefore give the same answer, and only the reload count tells them apart.
    EXPECT_EQ(h->TranslateAccelerator(c.key), c.use == KeyUse::kPage ? plat::kFalse : plat::kOk)
        << "the page gets the key only when it is the page's";
    EXPECT_EQ(reloads - before, c.use == KeyUse::kReload ? 1 : 0);
    // Here the release carries the same modifiers as the press; the next test changes them in
    // between.
    plat::KeyMessage release = c.key;
    release.pressed = false;
    EXPECT_EQ(h->TranslateAccelerator(release), c.use == KeyUse::kPage ? plat::kFalse : plat::kOk)
        << "the release goes where the press went";
    // Still measured from before the press, so press and release together must add exactly one
    // reload for a reload key and none for the others.
    EXPECT_EQ(reloads - before, c.use == KeyUse::kReload ? 1 : 0) << "a release reloads nothing";
  }
}

// A key's release goes where its press went even when the modifiers that made it a browser key
// (or the page's) are up first or came after the press, and a release whose press the site never
// saw is the page's.
TEST_F(DocHostTable, AReleaseGoesWhereItsPressWent) {
  plat::DocHostUIHandler* h = site.GetDocHostUIHandler();
  EXPECT_EQ(h->TranslateAccelerator({'R', true, true}), plat::kOk);
  EXPECT_EQ(h->TranslateAccelerator({'R', false}), plat::kOk) << "Ctrl went up before R";
  // The first release used up the remembered press, so this one has no press behind it and falls
  // to the page.
  EXPECT_EQ(h->TranslateAccelerator({'R', false}), plat::kFalse) << "released once";
  EXPECT_EQ(h->TranslateAccelerator({0x25, true}), plat::kFalse);
  // Judged by its own modifiers this would be Alt+Left, which is inert. It goes to the page
  // because the press before it did.
  EXPECT_EQ(h->TranslateAccelerator({0x25, false, false, true}), plat::kFalse) << "Alt came after Left";
  EXPECT_EQ(h->TranslateAccelerator({0x25, true, false, true}), plat::kOk);
  // No release came between the two presses of 0x25: the later press replaces the remembered
  // answer, so the release below follows this one and not the Alt+Left.
  EXPECT_EQ(h->TranslateAccelerator({0x25, true}), plat::kFalse) << "a new press is judged afresh";
  EXPECT_EQ(h->TranslateAccelerator({0x25, false}), plat::kFalse);
  EXPECT_EQ(h->TranslateAccelerator({0x74, false}), plat::kFalse) << "F5 pressed before the page had the focus";
}

// A site whose view is not there (yet) takes a reload key all the same.
TEST(DocHost, AReloadKeyWithoutAViewDoesNothing) {
  CCustomControlSite bare(nullptr);
  EXPECT_EQ(bare.GetDocHostUIHandler()->TranslateAccelerator({0x74, true}), plat::kOk);
}

TEST_F(DocHostTable, GetExternalHandsOutItsObjectWithOneMoreReference) {
  plat::DocHostUIHandler* h = site.GetDocHostUIHandler();
  // The references are kept during the loop, so the count climbs 1, 2, 3. A handler that added
  // none, or only the first time, would fail.
  for (uint32_t n = 1; n <= 3; ++n) {
    plat::AutomationObject* external = nullptr;
    EXPECT_EQ(h->GetExternal(&external), plat::kOk);
    EXPECT_EQ(external, static_cast<plat::AutomationObject*>(&m_external));
    EXPECT_EQ(m_external.RefCount(), n);
  }
  // The document's releases bring it back to 0; the object lives on.
  for (int i = 0; i < 3; ++i) m_external.Release();
  // The object is a fixture member, not a heap allocation, so Release must not delete it when the
  // count reaches 0.
  EXPECT_EQ(m_external.RefCount(), 0u);
}

TEST(DocHost, WithoutAnExternalObjectThePageGetsNone) {
  // No source at all, and a source that has no object (yet, or any more).
  CCustomControlSite bare(nullptr);
  CCustomControlSite empty(nullptr, [] { return static_cast<CImpIDispatch*>(nullptr); });
  for (CCustomControlSite* site : {&bare, &empty}) {
    // The starting value is a non-null marker that is only compared, never dereferenced. Starting
    // from null would hide a handler that writes null.
    plat::AutomationObject* external = reinterpret_cast<plat::AutomationObject*>(site);
    EXPECT_EQ(site->GetDocHostUIHandler()->GetExternal(&external), plat::kNotImplemented);
    EXPECT_EQ(external, reinterpret_cast<plat::AutomationObject*>(site)) << "not written";
  }
}

TEST(OccManager, SitesHandOutWhatTheManagerWasGivenAtTheTimeOfAsking) {
  CImpIDispatch* current = nullptr;
  CImpIDispatch object;
  // The lambda captures the variable and not its value, so the assignment further down changes
  // what the existing site hands out.
  CCustomOccManager manager([&] { return current; });
  // CreateSite returns a raw pointer that the caller owns. Declared after the manager, the site is
  // destroyed before it.
  std::unique_ptr<CCustomControlSite> site(manager.CreateSite(nullptr));
  ASSERT_TRUE(site);
  plat::AutomationObject* external = nullptr;
  EXPECT_EQ(site->GetDocHostUIHandler()->GetExternal(&external), plat::kNotImplemented);
  current = &object;  // the application makes its object after the manager
  EXPECT_EQ(site->GetDocHostUIHandler()->GetExternal(&external), plat::kOk);
  EXPECT_EQ(external, static_cast<plat::AutomationObject*>(&object));
  // Gives back the reference that the successful GetExternal added; the failed call before it
  // added none.
  object.Release();
}

TEST(OccManager, MakesASiteForEachContainerAndIsInstalledOnce) {
  CCustomOccManager manager;
  // The two integers only supply distinct addresses to stand for windows. That works as long as a
  // site merely stores its container and hands it back.
  int a = 0, b = 0;
  std::unique_ptr<CCustomControlSite> first(manager.CreateSite(reinterpret_cast<plat::Window*>(&a)));
  std::unique_ptr<CCustomControlSite> second(manager.CreateSite(reinterpret_cast<plat::Window*>(&b)));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetContainer(), reinterpret_cast<plat::Window*>(&a));
  EXPECT_EQ(second->GetContainer(), reinterpret_cast<plat::Window*>(&b));
  EXPECT_NE(first->GetDocHostUIHandler(), second->GetDocHostUIHandler());

  // The installed manager is global to the process. It is put back at the end because this one is
  // a local, and later tests would otherwise find a dangling pointer.
  CCustomOccManager* saved = ControlContainerManager();
  EnableControlContainer(&manager);
  // An EXPECT and not an ASSERT, so the restoring call below runs even when this check fails.
  EXPECT_EQ(ControlContainerManager(), &manager);
  EnableControlContainer(saved);
}

}  // namespace
