// Drag and drop of files and folders onto windows and controls: CWnd::DragAcceptFiles and the
// routing of a drop to the dialog's OnDropFiles.
#include "platform/framework/internals.h"
#include "platform/framework/text.h"
#include "platform/framework/wnd.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace framework {
namespace {

constexpr char kDropFilterName[] = "framework.dropFiles";

// The local files a drag carries, as absolute narrow paths; empty when it carries anything else.
std::vector<std::string> DroppedFiles(const QMimeData* data) {
  std::vector<std::string> files;
  if (!data || !data->hasUrls()) return files;
  for (const QUrl& url : data->urls()) {
    if (!url.isLocalFile()) return {};
    const QString path = QDir::cleanPath(QFileInfo(url.toLocalFile()).absoluteFilePath());
    if (!path.isEmpty()) files.push_back(ToNarrow(path));
  }
  return files;
}

// Watches one widget: takes drags of local files, refuses the rest, and hands a drop to the
// window's view. Installed as an event filter, so that it acts before the widget's own handling
// (an edit would insert the URLs as text) and also while the widget is disabled.
class DropFilter : public QObject {
 public:
  DropFilter(CWnd* wnd, QObject* parent) : QObject(parent), wnd_(wnd) { setObjectName(kDropFilterName); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    switch (event->type()) {
      case QEvent::DragEnter:
      case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (DroppedFiles(drag->mimeData()).empty()) {
          drag->ignore();
        } else {
          drag->setDropAction(Qt::CopyAction);
          drag->accept();
        }
        return true;
      }
      case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const std::vector<std::string> files = DroppedFiles(drop->mimeData());
        if (files.empty()) {
          drop->ignore();
          return true;
        }
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
        WndInternals::RouteDropFiles(*wnd_, files);
        return true;
      }
      default:
        return QObject::eventFilter(watched, event);
    }
  }

 private:
  CWnd* wnd_;
};

}  // namespace

void WndInternals::RouteDropFiles(CWnd& wnd, const std::vector<std::string>& files) {
  const HandlerScope scope;
  CWnd* target = wnd.parent_ ? wnd.parent_ : &wnd;
  target->OnDropFiles(wnd.parent_ ? wnd.id_ : 0, files);
}

}  // namespace framework

void CWnd::DragAcceptFiles(BOOL bAccept) {
  QWidget* widget = GetSafeHwnd();
  if (!widget) return;
  auto* existing = widget->findChild<QObject*>(framework::kDropFilterName, Qt::FindDirectChildrenOnly);
  if (bAccept) {
    if (!existing) widget->installEventFilter(new framework::DropFilter(this, widget));
  } else if (existing) {
    delete existing;  // an event filter takes itself out when it goes
  }
  widget->setAcceptDrops(bAccept != FALSE);
}

void CWnd::OnDropFiles(int, const std::vector<std::string>&) {}
