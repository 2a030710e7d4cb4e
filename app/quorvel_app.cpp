#include "app/quorvel_app.h"

#include <string>

#include "browser/custom_occ_manager.h"
#include "browser/imp_idispatch.h"
#include "install/browser_features.h"
#include "install/uninstall.h"
#include "launcher/quorvel_dlg.h"
#include "platform/system.h"

bool CQuorvelApp::InitInstance() {
  // A plain, case-sensitive substring of the whole line: the program path counts too, and so
  // does a longer switch such as /uninstall.
  if (plat::CommandLine().find(u"/uninst") != std::u16string::npos) {
    RunUninstallMode();
    return false;
  }

  // One copy at a time: a second start hands the player to the copy that runs and ends before
  // it has installed, written or shown anything.
  if (!plat::ClaimOnlyCopy()) return false;
  plat::OnAnotherStart([this] {
    if (m_pMainWnd) m_pMainWnd->BringForward();
  });

  // The web engine reads its settings for this program when the first view starts.
  SetBrowserFeatures();
  plat::InitCommonControls();
  plat::RegisterForRestart();
  plat::InitOle();
  m_bOleStarted = true;
  // The manager lives until the process ends: every web view created later takes its site
  // from it, up to the last moment of the modal run.
  CCustomOccManager* occManager = new CCustomOccManager([this] { return m_pExternalDispatch; });
  m_pExternalDispatch = new CImpIDispatch();
  EnableControlContainer(occManager);
  plat::UseNativeLook();

  {
    CQuorvelDlg launcher;
    m_pMainWnd = &launcher;
    launcher.DoModal();
    m_pMainWnd = nullptr;
    // What ended itself from a handler of its own (the game window's exit) and was left to the
    // loop goes now: after the quit no loop comes back for it.
    plat::RunPostedTasks();
  }
  return false;
}

int CQuorvelApp::ExitInstance() {
  if (m_pExternalDispatch != nullptr) {
    delete m_pExternalDispatch;
    m_pExternalDispatch = nullptr;
  }
  if (m_bOleStarted) {
    plat::ShutdownOle();
    m_bOleStarted = false;
  }
  return 0;
}

CQuorvelApp& TheApp() {
  static CQuorvelApp app;
  return app;
}

int RunApplication() {
  CQuorvelApp& app = TheApp();
  app.InitInstance();
  return app.ExitInstance();
}
