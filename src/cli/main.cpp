// pictora-cli: stamps a folder of images from the command line.
#include <clocale>
#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_run.h"
#include "cli/interrupts.h"

int main(int argc, char** argv) {
  std::setlocale(LC_ALL, "");
  HandleInterrupts();
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunCli(argc > 0 ? argv[0] : "pictora-cli", args, stdout, stderr);
}
