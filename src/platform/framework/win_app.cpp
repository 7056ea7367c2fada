/*
 * Runs the program from start to exit around one registered CWinApp object. The constructor of
 * that object stores its address in a single static pointer, which AfxGetApp hands out and
 * AfxWinMain needs, so the object must exist before AfxWinMain is called. AfxWinMain then goes in
 * fixed order through QApplication, arguments, name, translations, InitInstance, event loop and
 * ExitInstance. Message boxes take their caption from the same object, or from the executable's
 * name when there is none.
 */
#include "platform/framework/win_app.h"

#include "platform/framework/internals.h"
#include "platform/framework/message_box.h"
#include "platform/framework/qt_translations.h"
#include "platform/framework/resources.h"
#include "platform/shell/shell.h"

#include <QApplication>

#include <memory>

namespace {

// A function-local static, so an application object defined in another source file can register
// itself whatever order the static constructors run in.
CWinApp*& TheApp() {
  static CWinApp* app = nullptr;
  return app;
}

std::string NameWithoutExtension(const std::string& file) {
  const std::size_t dot = file.rfind('.');
  // A dot in first place counts as part of the name: ".tool" stays whole, while "a.b.exe" gives
  // "a.b".
  return dot == std::string::npos || dot == 0 ? file : file.substr(0, dot);
}

}  // namespace

CWinApp::CWinApp(const char* lpszAppName) {
  if (lpszAppName) app_name_ = lpszAppName;
  TheApp() = this;
}

CWinApp::~CWinApp() {
  // An object constructed later may have taken the registration; it must survive this one's end.
  if (TheApp() == this) TheApp() = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return 0; }

const std::string& CWinApp::GetAppName() const {
  // Taken late: the executable's name is known only once the process runs.
  if (app_name_.empty()) app_name_ = NameWithoutExtension(shell::ExecutableName());
  return app_name_;
}

void CWinApp::SetRegistryKey(const char* lpszRegistryKey) {
  registry_key_ = lpszRegistryKey ? lpszRegistryKey : "";
}

HICON CWinApp::LoadIcon(UINT nIDResource) const { return framework::LoadIconResource(nIDResource); }

CWinApp* AfxGetApp() { return TheApp(); }

int AfxWinMain(int argc, char** argv) {
  CWinApp* app = AfxGetApp();
  if (!app) return 1;
  std::unique_ptr<QApplication> qt_app;
  // Qt keeps references to argc and argv; both outlive qt_app, which is destroyed on return, after
  // ExitInstance.
  if (!QApplication::instance()) qt_app = std::make_unique<QApplication>(argc, argv);
  // Qt has taken its own options out of argv by now; what is left is the program's.
  std::vector<std::string> arguments;
  for (int i = 1; i < argc && argv && argv[i]; ++i) arguments.emplace_back(argv[i]);
  app->SetStartArguments(std::move(arguments));
  QApplication::setApplicationName(QString::fromStdString(app->GetAppName()));
  framework::InstallQtTranslations();
  int code = 0;
  if (app->InitInstance()) {
    code = QApplication::exec();
  }
  const int exit_code = app->ExitInstance();
  // A nonzero loop result wins: 3 from the loop and 5 from ExitInstance give 3, but 0 and 5 give
  // 5.
  return code != 0 ? code : exit_code;
}

int AfxMessageBox(const std::string& text, UINT nType, UINT) {
  // The framework's boxes always carry an icon: a warning for OK boxes, a question for Yes/No.
  if ((nType & MB_ICONMASK) == 0) {
    switch (nType & MB_TYPEMASK) {
      case MB_OK:
      case MB_OKCANCEL: nType |= MB_ICONEXCLAMATION; break;
      case MB_YESNO:
      case MB_YESNOCANCEL: nType |= MB_ICONQUESTION; break;
      default: break;
    }
  }
  return framework::ShowMessageBox(framework::ActiveOwnerWidget(), text,
                                   framework::ApplicationName(), nType);
}

namespace framework {

std::string ApplicationName() {
  if (CWinApp* app = AfxGetApp()) return app->GetAppName();
  return NameWithoutExtension(shell::ExecutableName());
}

}  // namespace framework
