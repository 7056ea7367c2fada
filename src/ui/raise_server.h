// RaiseServer: the running instance's side of the single-instance marker. While the main window
// exists it serves the per-user local socket "brivolt"; a later start that finds the instance lock
// taken connects to it and sends its start arguments ("open", when it has any) and "raise", and
// the server shows those arguments in its window and restores and raises it.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/shell/instance_message.h"

class QLocalServer;
class QLocalSocket;

// The request a second start sends, one line.
inline constexpr const char* kRaiseRequest = shell::kRaiseRequestLine;

class RaiseServer : public QObject {
 public:
  // `on_raise` runs on the user-interface thread for each "raise" request received, `on_open`
  // (when given) for each well-formed "open" request with its arguments, in the order received.
  explicit RaiseServer(std::function<void()> on_raise,
                       std::function<void(const std::vector<std::string>&)> on_open = nullptr);
  ~RaiseServer() override;

  // Starts serving `socket_path`. A socket file left there by an instance that ended without
  // removing it is removed first: whoever holds the instance lock owns the name. False when the
  // socket cannot be made (folder missing, path too long); the window then simply carries no
  // marker, as a window without the property would.
  bool Listen(const std::string& socket_path);
  // Stops serving and removes the socket file; a no-op when not listening.
  void Close();
  bool IsListening() const;

 private:
  void OnNewConnection();
  void OnReadable(QLocalSocket* socket);

  std::function<void()> on_raise_;
  std::function<void(const std::vector<std::string>&)> on_open_;
  std::unique_ptr<QLocalServer> server_;
};

// The second start's side: connects to the running instance's socket at `socket_path`, hands it
// `arguments` (the second start's own, as absolute paths; none: nothing to show) and asks it to
// restore and raise its window. True when a running instance took the request; false when
// nobody serves the socket (the first instance is still starting or already closing), in which
// case the caller goes on as a first instance. The connection is accepted by the system even
// while the running window is busy with a run, so a busy instance still counts as running; the
// raise then happens as soon as that window handles events again.
bool AskRunningInstanceToRaise(const std::string& socket_path,
                               const std::vector<std::string>& arguments = {});
