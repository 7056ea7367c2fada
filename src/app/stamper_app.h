// CStamperApp: Pictora's application object. Its start-up applies the single-instance rule and
// runs the main window modally; when the window closes the program ends.
#pragma once

#include "platform/framework/afxwin.h"
#include "platform/shell/ui_text.h"

#include <string>
#include <vector>

inline constexpr shell::UiText kStartupErrorText{
    "程序出现异常错误，请与作者联系。\n出错代码：01",
    "The program met an unexpected error. Please contact the author.\nError code: 01"};
inline constexpr const char* kRegistryKey = "应用程序向导生成的本地应用程序";

namespace shell { class SingleInstance; }

class CStamperApp : public CWinApp {
 public:
  CStamperApp();
  ~CStamperApp() override;

  // Takes the instance lock "brivolt". When another instance holds it, hands that instance's
  // window the start arguments (`pictora FOLDER [TARGET]`, made absolute), asks it to restore
  // and raise itself and ends silently, waiting up to RaiseWaitMs for a holder that is still
  // making its window; when nobody answers by then (or that instance is closing) it goes on as a
  // first instance. When no private runtime folder can be had it runs the window without the
  // marker; only when the lock file cannot be made in that folder does it show the start-up
  // error. Otherwise it runs CStamperDlg, showing the start arguments, until it closes. Always
  // FALSE: the framework then ends without a message loop of its own.
  BOOL InitInstance() override;

  // The start arguments as absolute paths (relative ones taken from the current folder, which a
  // running instance does not share), empty ones and options ("-x", "--x"; all are paths after
  // "--") left out.
  std::vector<std::string> AbsoluteStartArguments() const;

  // How long a second start waits for the running instance's socket, in milliseconds.
  int RaiseWaitMs = 5000;

 private:
  // Asks the holder of `instance`'s lock to raise its window until it answers (true), the lock
  // becomes free (false, `instance` now holding it) or RaiseWaitMs have passed (false).
  bool RaiseRunningInstance(shell::SingleInstance& instance,
                            const std::vector<std::string>& arguments) const;
};
