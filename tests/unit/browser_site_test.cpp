// The control site's document host answers, and the manager that makes sites.
#include "browser/custom_occ_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "browser/imp_idispatch.h"

namespace {

// A site that hands out the fixture's external object.
class DocHostTable : public ::testing::Test {
 protected:
  // Declared before the site, so it is destroyed after it: the site's callback hands out this
  // member's address.
  CImpIDispatch m_external;
  CCustomControlSite site{nullptr, [this] { return &m_external; }};
};

// Three kinds of answer are pinned. kOk means the host has dealt with the request, which for the
// context menu keeps the browser from showing its own; kNotImplemented leaves the matter to the
// browser; kFalse passes a key on.
TEST_F(DocHostTable, EveryMethodAnswersAsTheTableSays) {
  plat::DocHostUIHandler* h = site.GetDocHostUIHandler();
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
  for (uint32_t key : {0x09u, 0x0Du, 0x1Bu, 0x74u, 0x41u})
    EXPECT_EQ(h->TranslateAccelerator({key, true}), plat::kFalse) << "key " << key << " goes to the page";

  // Filled beforehand, because a method answering kNotImplemented must leave its output as it
  // found it.
  std::u16string path = u"kept";
  EXPECT_EQ(h->GetOptionKeyPath(&path), plat::kNotImplemented);
  EXPECT_EQ(path, u"kept");
  std::u16string translated = u"kept";
  EXPECT_EQ(h->TranslateUrl(u"http://example.test/", &translated), plat::kNotImplemented);
  EXPECT_EQ(translated, u"kept");

  plat::HostInfo info;
  // Bits set beforehand must be gone afterwards: the flags are assigned, not merged into what the
  // caller passed.
  info.flags = 0xFFFF0000;
  info.doubleClick = 7;
  EXPECT_EQ(h->GetHostInfo(&info), plat::kOk);
  EXPECT_EQ(info.flags, 0x0000000Cu);
  // The same value spelled by name, 0x4 | 0x8 = 0xC, which ties the constants to the number
  // checked above.
  EXPECT_EQ(info.flags, plat::kHostNo3dBorder | plat::kHostScrollNo);
  EXPECT_EQ(info.doubleClick, 0u);
}

TEST_F(DocHostTable, GetExternalHandsOutItsObjectWithOneMoreReference) {
  plat::DocHostUIHandler* h = site.GetDocHostUIHandler();
  // Each call gives the caller a reference of its own, so the count follows n from 1 to 3 and the
  // caller owes as many releases.
  for (uint32_t n = 1; n <= 3; ++n) {
    plat::AutomationObject* external = nullptr;
    EXPECT_EQ(h->GetExternal(&external), plat::kOk);
    EXPECT_EQ(external, static_cast<plat::AutomationObject*>(&m_external));
    EXPECT_EQ(m_external.RefCount(), n);
  }
  // The document's releases bring it back to 0; the object lives on.
  for (int i = 0; i < 3; ++i) m_external.Release();
  EXPECT_EQ(m_external.RefCount(), 0u);
}

TEST(DocHost, WithoutAnExternalObjectThePageGetsNone) {
  // No source at all, and a source that has no object (yet, or any more).
  CCustomControlSite bare(nullptr);
  CCustomControlSite empty(nullptr, [] { return static_cast<CImpIDispatch*>(nullptr); });
  for (CCustomControlSite* site : {&bare, &empty}) {
    // Any non-null value will do; the site's own address is at hand. It is only compared, never
    // used as an object.
    plat::AutomationObject* external = reinterpret_cast<plat::AutomationObject*>(site);
    EXPECT_EQ(site->GetDocHostUIHandler()->GetExternal(&external), plat::kNotImplemented);
    EXPECT_EQ(external, reinterpret_cast<plat::AutomationObject*>(site)) << "not written";
  }
}

TEST(OccManager, SitesHandOutWhatTheManagerWasGivenAtTheTimeOfAsking) {
  CImpIDispatch* current = nullptr;
  CImpIDispatch object;
  // The callback captures the variable by reference, and a site asks again on each GetExternal.
  // That is why the site made below, while the pointer was null, can hand out the object later. A
  // manager that copied the pointer when making a site would fail the second half.
  CCustomOccManager manager([&] { return current; });
  // CreateSite returns a plain pointer whose ownership goes to the caller.
  std::unique_ptr<CCustomControlSite> site(manager.CreateSite(nullptr));
  ASSERT_TRUE(site);
  plat::AutomationObject* external = nullptr;
  EXPECT_EQ(site->GetDocHostUIHandler()->GetExternal(&external), plat::kNotImplemented);
  current = &object;  // the application makes its object after the manager
  EXPECT_EQ(site->GetDocHostUIHandler()->GetExternal(&external), plat::kOk);
  EXPECT_EQ(external, static_cast<plat::AutomationObject*>(&object));
  // Gives back the reference that the successful GetExternal added.
  object.Release();
}

TEST(OccManager, MakesASiteForEachContainerAndIsInstalledOnce) {
  CCustomOccManager manager;
  int a = 0, b = 0;
  // The addresses of two integers stand in for windows. The site only has to store and return the
  // pointer here, so nothing may call through it.
  std::unique_ptr<CCustomControlSite> first(manager.CreateSite(reinterpret_cast<plat::Window*>(&a)));
  std::unique_ptr<CCustomControlSite> second(manager.CreateSite(reinterpret_cast<plat::Window*>(&b)));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetContainer(), reinterpret_cast<plat::Window*>(&a));
  EXPECT_EQ(second->GetContainer(), reinterpret_cast<plat::Window*>(&b));
  EXPECT_NE(first->GetDocHostUIHandler(), second->GetDocHostUIHandler());

  // The installed manager is shared by the whole process. It is put back at the end, since this
  // one dies with the test and would leave a dangling pointer.
  CCustomOccManager* saved = ControlContainerManager();
  EnableControlContainer(&manager);
  EXPECT_EQ(ControlContainerManager(), &manager);
  EnableControlContainer(saved);
}

}  // namespace
