#include "app/stamper_app.h"

#include <chrono>
#include <filesystem>
#include <system_error>
#include <thread>

#include "platform/shell/single_instance.h"
#include "ui/raise_server.h"
#include "ui/stamper_dlg.h"

CStamperApp::CStamperApp() = default;

CStamperApp::~CStamperApp() = default;

std::vector<std::string> CStamperApp::AbsoluteStartArguments() const {
  std::vector<std::string> paths;
  bool options_end = false;
  for (const std::string& argument : StartArguments()) {
    if (argument.empty()) continue;
    // The window takes no options: one given ("--help") is passed over rather than shown as a
    // folder; after "--" every argument is a path.
    if (!options_end && argument == "--") {
      options_end = true;
      continue;
    }
    if (!options_end && argument[0] == '-') continue;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(argument, error);
    paths.push_back(error ? argument : absolute.lexically_normal().string());
    // A trailing separator ("photos/") is left off, as the folder choosers give folders.
    while (paths.back().size() > 1 && paths.back().back() == '/') paths.back().pop_back();
  }
  return paths;
}

bool CStamperApp::RaiseRunningInstance(shell::SingleInstance& instance,
                                       const std::vector<std::string>& arguments) const {
  // Taking the lock was the one decision between two starts; the holder may not serve its
  // socket yet (it is still making its window), so the request is tried again for a while. Should
  // the holder end meanwhile, the lock is ours and this start goes on as the first.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(RaiseWaitMs);
  for (;;) {
    if (AskRunningInstanceToRaise(instance.SocketPath(), arguments)) return true;
    if (instance.TryAgain() || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

BOOL CStamperApp::InitInstance() {
  CWinApp::InitInstance();

  // The lock lives as long as this start-up: a first instance holds it until the window has
  // closed and the program ends.
  const std::vector<std::string> arguments = AbsoluteStartArguments();
  shell::SingleInstance instance(kInstanceMarker);
  switch (instance.outcome()) {
    case shell::SingleInstance::Outcome::kError:
      AfxMessageBox(kStartupErrorText.Get(), 0);
      return FALSE;
    case shell::SingleInstance::Outcome::kAlreadyRunning:
      if (RaiseRunningInstance(instance, arguments)) return FALSE;
      // Nobody served the socket in time, or the holder ended: go on as a first instance (with
      // the lock when the holder let go of it).
      break;
    case shell::SingleInstance::Outcome::kUnavailable:
      // No private folder can be had: the window runs without the marker.
    case shell::SingleInstance::Outcome::kFirst:
      break;
  }

  SetRegistryKey(kRegistryKey);

  CStamperDlg dlg;
  dlg.InstanceSocketPath = instance.SocketPath();
  dlg.StartArguments = arguments;
  m_pMainWnd = &dlg;
  dlg.DoModal();
  m_pMainWnd = nullptr;
  return FALSE;
}
