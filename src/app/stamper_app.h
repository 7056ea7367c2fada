// CStamperApp: Pictora's application object. Its start-up applies the single-instance rule and
// runs the main window modally; when the window closes the program ends.
#pragma once

#include "platform/framework/afxwin.h"
#include "platform/shell/ui_text.h"

inline constexpr shell::UiText kStartupErrorText{
    "程序出现异常错误，请与作者联系。\n出错代码：01",
    "The program met an unexpected error. Please contact the author.\nError code: 01"};
inline constexpr const char* kRegistryKey = "应用程序向导生成的本地应用程序";

class CStamperApp : public CWinApp {
 public:
  CStamperApp();
  ~CStamperApp() override;

  // Takes the instance lock "brivolt". When another instance holds it, asks that instance's
  // window to restore and raise itself and ends silently; when nobody answers (that instance is
  // still starting or already closing) it goes on as a first instance. When the lock cannot be
  // made at all it shows the start-up error. Otherwise it runs CStamperDlg until it closes.
  // Always FALSE: the framework then ends without a message loop of its own.
  BOOL InitInstance() override;
};
