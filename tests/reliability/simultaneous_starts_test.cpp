// Two starts of the window program at the same instant: taking the instance lock is the one
// decision between them, so exactly one window opens; the other start waits for that window's
// socket, asks it to come forward and ends with status 0.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Start {
  pid_t pid = -1;
  int alive = -1;  // read end of a pipe whose write end only the program holds
};

Start StartProgram(const std::vector<std::string>& environment) {
  std::vector<std::string> env = environment;
  std::vector<char*> envp;
  for (std::string& entry : env) envp.push_back(entry.data());
  envp.push_back(nullptr);
  char* argv[] = {const_cast<char*>(PICTORA_APP_PATH), nullptr};
  int alive[2];
  if (::pipe2(alive, O_CLOEXEC) != 0) return {};
  Start start;
  start.pid = ::fork();
  if (start.pid == 0) {
    ::dup2(alive[1], 3);  // kept across exec, closed when the program ends
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 1), ::dup2(null, 2);
    ::execve(argv[0], argv, envp.data());
    ::_exit(127);
  }
  ::close(alive[1]);
  start.alive = alive[0];
  return start;
}

bool Serves(const std::string& socket_path) {
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket_path.c_str(), sizeof address.sun_path - 1);
  const bool connected = ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  ::close(client);
  return connected;
}

TEST(ReliabilitySimultaneousStarts, ExactlyOneWindowOpens) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pictora-starts-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const std::string root = pattern;
  std::filesystem::create_directory(root + "/tmp");
  const std::vector<std::string> environment = {"XDG_RUNTIME_DIR=" + root, "TMPDIR=" + root + "/tmp",
                                                "QT_QPA_PLATFORM=offscreen", "PICTORA_LANG=zh", "HOME=" + root,
                                                "PATH=/usr/bin:/bin"};
  for (int round = 0; round < 3; ++round) {
    SCOPED_TRACE(testing::Message() << "round " << round);
    Start starts[2] = {StartProgram(environment), StartProgram(environment)};
    ASSERT_GT(starts[0].pid, 0);
    ASSERT_GT(starts[1].pid, 0);
    // The first to end is the one that found the other's window; a second window would keep
    // both running until the guard gives up.
    struct pollfd fds[2] = {{starts[0].alive, POLLIN, 0}, {starts[1].alive, POLLIN, 0}};
    const int ready = ::poll(fds, 2, 20000);
    int ended = -1;
    if (ready > 0) ended = fds[0].revents != 0 ? 0 : 1;
    if (ended >= 0) {
      int status = 0;
      ASSERT_EQ(::waitpid(starts[ended].pid, &status, 0), starts[ended].pid);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
      const Start& survivor = starts[1 - ended];
      EXPECT_EQ(::waitpid(survivor.pid, &status, WNOHANG), 0) << "the window's program ended too";
      EXPECT_TRUE(Serves(root + "/pictora/brivolt.socket")) << "no window serves the marker";
    }
    EXPECT_GE(ended, 0) << "both starts kept running: two windows";
    for (const Start& start : starts) {
      ::kill(start.pid, SIGKILL);
      ::waitpid(start.pid, nullptr, 0);
      ::close(start.alive);
    }
  }
  std::filesystem::remove_all(root);
}

}  // namespace
