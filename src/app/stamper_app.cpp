#include "app/stamper_app.h"

#include "platform/shell/single_instance.h"
#include "ui/raise_server.h"
#include "ui/stamper_dlg.h"

CStamperApp::CStamperApp() = default;

CStamperApp::~CStamperApp() = default;

BOOL CStamperApp::InitInstance() {
  CWinApp::InitInstance();

  // The lock lives as long as this start-up: a first instance holds it until the window has
  // closed and the program ends.
  shell::SingleInstance instance(kInstanceMarker);
  switch (instance.outcome()) {
    case shell::SingleInstance::Outcome::kError:
      AfxMessageBox(kStartupErrorText.Get(), 0);
      return FALSE;
    case shell::SingleInstance::Outcome::kAlreadyRunning:
      if (AskRunningInstanceToRaise(instance.SocketPath())) return FALSE;
      // Nobody serves the socket: go on as a first instance, without the lock.
      break;
    case shell::SingleInstance::Outcome::kFirst:
      break;
  }

  SetRegistryKey(kRegistryKey);

  CStamperDlg dlg;
  dlg.InstanceSocketPath = instance.SocketPath();
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
