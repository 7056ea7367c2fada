#include "ui/raise_server.h"

#include <QLocalServer>
#include <QLocalSocket>

namespace {

// How long a second start waits for the system to accept its connection and take its request.
// Both happen in the kernel (the listening socket's backlog), not in the busy window.
constexpr int kConnectTimeoutMs = 2000;

}  // namespace

RaiseServer::RaiseServer(std::function<void()> on_raise,
                         std::function<void(const std::vector<std::string>&)> on_open)
    : on_raise_(std::move(on_raise)), on_open_(std::move(on_open)) {}

RaiseServer::~RaiseServer() { Close(); }

bool RaiseServer::Listen(const std::string& socket_path) {
  Close();
  const QString name = QString::fromLocal8Bit(socket_path.c_str());
  QLocalServer::removeServer(name);
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) return false;
  connect(server.get(), &QLocalServer::newConnection, this, &RaiseServer::OnNewConnection);
  server_ = std::move(server);
  return true;
}

void RaiseServer::Close() {
  if (!server_) return;
  // QLocalServer::close removes the socket file it made.
  server_->close();
  server_.reset();
}

bool RaiseServer::IsListening() const { return server_ && server_->isListening(); }

void RaiseServer::OnNewConnection() {
  while (server_ && server_->hasPendingConnections()) {
    QLocalSocket* socket = server_->nextPendingConnection();
    // The socket is a child of the server; it goes when its peer hangs up or with the server.
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadable(socket); });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A client that wrote and hung up before the connection was taken has its bytes waiting.
    if (socket->bytesAvailable() > 0) OnReadable(socket);
  }
}

void RaiseServer::OnReadable(QLocalSocket* socket) {
  // Requests are single lines of bounded length; anything else is ignored, and a peer that sends
  // more than the longest line without a newline is cut off rather than buffered without bound.
  while (socket->canReadLine()) {
    const QByteArray line = socket->readLine(static_cast<qint64>(shell::kMaxRequestLine) + 1);
    if (line == kRaiseRequest) {
      if (on_raise_) on_raise_();
      continue;
    }
    std::vector<std::string> arguments;
    if (on_open_ && shell::ParseOpenRequestLine(std::string_view(line.constData(), line.size()), &arguments))
      on_open_(arguments);
  }
  if (socket->bytesAvailable() > static_cast<qint64>(shell::kMaxRequestLine)) socket->abort();
}

bool AskRunningInstanceToRaise(const std::string& socket_path, const std::vector<std::string>& arguments) {
  QLocalSocket socket;
  socket.connectToServer(QString::fromLocal8Bit(socket_path.c_str()));
  if (!socket.waitForConnected(kConnectTimeoutMs)) return false;
  // The arguments go first, so the window shows them before it comes forward.
  const std::string open = shell::OpenRequestLine(arguments);
  if (!open.empty()) socket.write(open.data(), static_cast<qint64>(open.size()));
  socket.write(kRaiseRequest);
  const bool written = socket.waitForBytesWritten(kConnectTimeoutMs);
  socket.disconnectFromServer();
  return written;
}
