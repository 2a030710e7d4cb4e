// The control site's document host answers, and the manager that makes sites.
#include "browser/custom_occ_manager.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/quorvel_app.h"
#include "browser/imp_idispatch.h"

namespace {

// Puts an external object into the application for one test and takes it out again.
class ExternalObjectFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = TheApp().m_pExternalDispatch;
    TheApp().m_pExternalDispatch = &m_external;
  }
  void TearDown() override { TheApp().m_pExternalDispatch = m_saved; }
  CImpIDispatch m_external;
  CImpIDispatch* m_saved = nullptr;
};

using DocHostTable = ExternalObjectFixture;

TEST_F(DocHostTable, EveryMethodAnswersAsTheTableSays) {
  CCustomControlSite site(nullptr);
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

  std::u16string path = u"kept";
  EXPECT_EQ(h->GetOptionKeyPath(&path), plat::kNotImplemented);
  EXPECT_EQ(path, u"kept");
  std::u16string translated = u"kept";
  EXPECT_EQ(h->TranslateUrl(u"http://example.test/", &translated), plat::kNotImplemented);
  EXPECT_EQ(translated, u"kept");

  plat::HostInfo info;
  info.flags = 0xFFFF0000;
  info.doubleClick = 7;
  EXPECT_EQ(h->GetHostInfo(&info), plat::kOk);
  EXPECT_EQ(info.flags, 0x0000000Cu);
  EXPECT_EQ(info.flags, plat::kHostNo3dBorder | plat::kHostScrollNo);
  EXPECT_EQ(info.doubleClick, 0u);
}

TEST_F(DocHostTable, GetExternalHandsOutTheApplicationsObjectWithOneMoreReference) {
  CCustomControlSite site(nullptr);
  plat::DocHostUIHandler* h = site.GetDocHostUIHandler();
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
  CImpIDispatch* saved = TheApp().m_pExternalDispatch;
  TheApp().m_pExternalDispatch = nullptr;
  CCustomControlSite site(nullptr);
  plat::AutomationObject* external = reinterpret_cast<plat::AutomationObject*>(&site);
  EXPECT_EQ(site.GetDocHostUIHandler()->GetExternal(&external), plat::kNotImplemented);
  EXPECT_EQ(external, reinterpret_cast<plat::AutomationObject*>(&site)) << "not written";
  TheApp().m_pExternalDispatch = saved;
}

TEST(OccManager, MakesASiteForEachContainerAndIsInstalledOnce) {
  CCustomOccManager manager;
  int a = 0, b = 0;
  std::unique_ptr<CCustomControlSite> first(manager.CreateSite(reinterpret_cast<plat::Window*>(&a)));
  std::unique_ptr<CCustomControlSite> second(manager.CreateSite(reinterpret_cast<plat::Window*>(&b)));
  ASSERT_TRUE(first && second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->GetContainer(), reinterpret_cast<plat::Window*>(&a));
  EXPECT_EQ(second->GetContainer(), reinterpret_cast<plat::Window*>(&b));
  EXPECT_NE(first->GetDocHostUIHandler(), second->GetDocHostUIHandler());

  CCustomOccManager* saved = ControlContainerManager();
  EnableControlContainer(&manager);
  EXPECT_EQ(ControlContainerManager(), &manager);
  EnableControlContainer(saved);
}

}  // namespace
