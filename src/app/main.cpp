// Pictora's entry: the locale's character set for narrow text, then the framework's start-up,
// which runs the application object's InitInstance. The arguments, `pictora [FOLDER [TARGET]]`
// (or a picture for the overlay), reach it as the application's start arguments.
#include <clocale>
#include <csignal>

#include "app/stamper_app.h"

// The one application object; the framework finds it through AfxGetApp.
CStamperApp theApp;

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  // Under a file-size limit a write past it fails with EFBIG, and only that file fails, instead
  // of the signal ending the program in the middle of a run.
  std::signal(SIGXFSZ, SIG_IGN);
  return AfxWinMain(argc, argv);
}
