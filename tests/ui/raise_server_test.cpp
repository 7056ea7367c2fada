// The running instance's socket: a second start's well-formed requests are carried out in the
// order sent, and whatever else a peer writes (garbage, malformed requests, a line without end)
// is ignored or cut off, never buffered without bound.
#include <QEventLoop>
#include <QLocalSocket>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "platform/shell/instance_message.h"
#include "ui/raise_server.h"
#include "ui_fixture.h"

namespace {

using RaiseServerTest = UiFixture;

// Runs the event loop until `done` holds, checked whenever Check() is called from a handler, or
// until 20 seconds have passed (so a broken server fails instead of hanging).
class Waiter {
 public:
  explicit Waiter(std::function<bool()> done) : done_(std::move(done)) {}
  void Check() {
    if (done_()) loop_.quit();
  }
  bool Wait() {
    if (done_()) return true;
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, &loop_, &QEventLoop::quit);
    guard.start(20000);
    loop_.exec();
    return done_();
  }

 private:
  std::function<bool()> done_;
  QEventLoop loop_;
};

TEST_F(RaiseServerTest, CarriesOutWellFormedRequestsInOrderAndIgnoresTheRest) {
  std::vector<std::string> events;
  Waiter three([&] { return events.size() >= 3; });
  RaiseServer server(
      [&] {
        events.push_back("raise");
        three.Check();
      },
      [&](const std::vector<std::string>& paths) {
        std::string joined = "open";
        for (const std::string& path : paths) joined += "|" + path;
        events.push_back(joined);
        three.Check();
      });
  const std::string path = root_ + "/instance.socket";
  ASSERT_TRUE(server.Listen(path));

  QLocalSocket client;
  client.connectToServer(QString::fromStdString(path));
  ASSERT_TRUE(client.waitForConnected(5000));
  const std::string folder = "/home/user/图片\nraise";
  const std::string requests = std::string("hello\n") + "open zz\n" + "open 2f6\n" +
                               shell::OpenRequestLine({folder, "/out"}) + "raise now\n" + shell::kRaiseRequestLine +
                               shell::OpenRequestLine({"/second"});
  client.write(requests.data(), static_cast<qint64>(requests.size()));
  ASSERT_TRUE(client.waitForBytesWritten(5000));
  ASSERT_TRUE(three.Wait());
  EXPECT_EQ(events, (std::vector<std::string>{"open|" + folder + "|/out", "raise", "open|/second"}));
  client.disconnectFromServer();
}

TEST_F(RaiseServerTest, PeerWritingALineWithoutEndIsCutOff) {
  int calls = 0;
  Waiter two_calls([&] { return calls == 2; });
  RaiseServer server(
      [&] {
        ++calls;
        two_calls.Check();
      },
      [&](const std::vector<std::string>&) {
        ++calls;
        two_calls.Check();
      });
  const std::string path = root_ + "/instance.socket";
  ASSERT_TRUE(server.Listen(path));

  QLocalSocket client;
  client.connectToServer(QString::fromStdString(path));
  ASSERT_TRUE(client.waitForConnected(5000));
  const std::string flood(shell::kMaxRequestLine + 4096, 'a');
  client.write(flood.data(), static_cast<qint64>(flood.size()));
  bool disconnected = false;
  Waiter cut_off([&] { return disconnected; });
  QObject::connect(&client, &QLocalSocket::disconnected, [&] {
    disconnected = true;
    cut_off.Check();
  });
  ASSERT_TRUE(cut_off.Wait());
  EXPECT_EQ(calls, 0);
  // The server still serves: a later start is heard.
  EXPECT_TRUE(AskRunningInstanceToRaise(path, {"/later"}));
  EXPECT_TRUE(two_calls.Wait());
}

}  // namespace
