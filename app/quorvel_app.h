// The application object: chooses between the uninstall mode and a normal start, and runs the
// launcher for the whole life of a normal start.
#pragma once

class CImpIDispatch;
class CQuorvelDlg;

class CQuorvelApp {
 public:
  CQuorvelApp() = default;
  virtual ~CQuorvelApp() = default;

  // Runs one of the two modes to its end; false in both, so no message loop follows.
  virtual bool InitInstance();
  // Deletes the external object outright; the result is the process exit code.
  virtual int ExitInstance();

  CImpIDispatch* m_pExternalDispatch = nullptr;
  CQuorvelDlg* m_pMainWnd = nullptr;  // the launcher while its modal run lasts

 private:
  bool m_bOleStarted = false;
};

// The one application object of the process.
CQuorvelApp& TheApp();
// The program's entry after the backend has set up the process.
int RunApplication();
