// CWinApp: the application object, in the manner of the framework's application class. The
// program defines one static object of a class derived from it; AfxWinMain (called from main)
// makes the Qt application, calls that object's InitInstance and ends.
#pragma once

#include "platform/framework/win_types.h"

#include <string>
#include <vector>

class CWnd;

class CWinApp {
 public:
  // Registers the object as the application (AfxGetApp). A null or empty name means the
  // executable's file name without its extension.
  explicit CWinApp(const char* lpszAppName = nullptr);
  virtual ~CWinApp();
  CWinApp(const CWinApp&) = delete;
  CWinApp& operator=(const CWinApp&) = delete;

  // Start-up work. Return FALSE to end the program at once (no message loop); TRUE runs the Qt
  // event loop until the last window closes. The base returns TRUE.
  virtual BOOL InitInstance();
  // Runs after the loop (or after InitInstance returned FALSE); the result is the exit code.
  // The base returns 0.
  virtual int ExitInstance();

  // The application name: the name given to the constructor, or the executable's file name
  // without its extension. The caption of every message box that gives none.
  const std::string& GetAppName() const;
  // Records the registry key under which a profile would live. Nothing is read or written
  // anywhere: settings do not outlive the process.
  void SetRegistryKey(const char* lpszRegistryKey);
  const std::string& GetRegistryKey() const { return registry_key_; }
  // The arguments the program was started with: argv after the program's name, without the
  // options Qt takes for itself (-platform, -style, ...), as the bytes given. AfxWinMain sets
  // them; empty when the program was started without any (or a test made the object).
  const std::vector<std::string>& StartArguments() const { return start_arguments_; }
  void SetStartArguments(std::vector<std::string> arguments) { start_arguments_ = std::move(arguments); }
  // An icon registered with framework::RegisterIconResource (null icon when none).
  HICON LoadIcon(UINT nIDResource) const;

  // The program's main window while it runs (the program sets it); message boxes without an
  // owner fall back to it.
  CWnd* m_pMainWnd = nullptr;

 private:
  mutable std::string app_name_;
  std::string registry_key_;
  std::vector<std::string> start_arguments_;
};

// The application object, or null when the program defines none (tests).
CWinApp* AfxGetApp();

// The framework's entry: makes the QApplication (unless one exists), calls InitInstance of the
// application object, runs the event loop when it returned TRUE, then ExitInstance. Returns the
// exit code (0 when InitInstance returned FALSE; 1 when there is no application object).
int AfxWinMain(int argc, char** argv);

// A message box owned by the active dialog (else the main window) with the application name as
// caption. When `nType` names no icon, MB_OK and MB_OKCANCEL boxes get the exclamation icon and
// MB_YESNO / MB_YESNOCANCEL the question icon. nIDHelp is accepted and unused. Returns IDOK,
// IDCANCEL, IDYES or IDNO.
int AfxMessageBox(const std::string& text, UINT nType = MB_OK, UINT nIDHelp = 0);

namespace framework {
// The application name as above, also when no application object exists.
std::string ApplicationName();
}  // namespace framework
