// Running the built pictora-cli as a process of its own, as a user's shell would: its signal
// handling and its messages are those of the real program.
#pragma once

#include <fcntl.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

struct CliProgram {
  pid_t pid = -1;

  // Starts pictora-cli with `args`, its standard error written to `err_path`, in English and
  // the C locale (and the sanitizers' options of the test's own environment). `in_child` runs in the child just before the program starts (limits to set).
  static CliProgram Start(const std::vector<std::string>& args, const std::string& err_path,
                          const std::function<void()>& in_child = {}) {
    std::vector<std::string> env_strings = {"PICTORA_LANG=en", "LC_ALL=C", "PATH=/usr/bin:/bin"};
    // A sanitized build's program runs with the sanitizer settings the tests run with.
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
      if (const char* value = std::getenv(name)) env_strings.push_back(std::string(name) + "=" + value);
    }
    std::vector<char*> argv = {const_cast<char*>(PICTORA_CLI_PATH)};
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& entry : env_strings) envp.push_back(entry.data());
    envp.push_back(nullptr);
    CliProgram program;
    program.pid = ::fork();
    if (program.pid == 0) {
      const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err < 0 || ::dup2(err, 2) < 0) ::_exit(254);
      if (in_child) in_child();
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(255);
    }
    return program;
  }

  // Waits for the program; its wait status (WIFEXITED, WEXITSTATUS ...), or -1.
  int Wait() const {
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid ? status : -1;
  }
};
