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
constexpr char kWindowDropFilterName[] = "framework.dropFilesOnWindow";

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

// Answers one drag event for `wnd` (null: nobody here takes drops): takes drags of local files,
// refuses the rest, and hands a drop to the window's view.
void AnswerDrag(QEvent* event, CWnd* wnd) {
  auto* drag = static_cast<QDropEvent*>(event);
  const std::vector<std::string> files = wnd ? DroppedFiles(drag->mimeData()) : std::vector<std::string>();
  if (files.empty()) {
    drag->ignore();
    return;
  }
  drag->setDropAction(Qt::CopyAction);
  drag->accept();
  if (event->type() == QEvent::Drop) WndInternals::RouteDropFiles(*wnd, files);
}

bool IsDragEvent(const QEvent* event) {
  const QEvent::Type type = event->type();
  return type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
}

// Watches one widget that takes drops: answers the drags over it before the widget's own handling
// (an edit would insert the URLs as text). Qt delivers no drag to a disabled widget, so while it
// is disabled it gives up taking drops and the window's filter below answers for it.
class DropFilter : public QObject {
 public:
  DropFilter(CWnd* wnd, QWidget* widget) : QObject(widget), wnd_(wnd) { setObjectName(kDropFilterName); }
  CWnd* wnd() const { return wnd_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      auto* widget = static_cast<QWidget*>(watched);
      widget->setAcceptDrops(widget->isEnabled());
    } else if (IsDragEvent(event)) {
      AnswerDrag(event, wnd_);
      return true;
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  CWnd* wnd_;
};

// The control under `position` (in `window`'s coordinates) that takes drops, or null.
CWnd* DropTargetAt(QWidget* window, const QPoint& position) {
  for (QWidget* widget = window->childAt(position); widget && widget != window;
       widget = widget->parentWidget()) {
    if (auto* filter = widget->findChild<DropFilter*>(kDropFilterName, Qt::FindDirectChildrenOnly))
      return filter->wnd();
  }
  return nullptr;
}

// Watches a window whose controls take drops: a drag over a disabled one reaches the window, and
// is answered here for the control under it.
class WindowDropFilter : public QObject {
 public:
  explicit WindowDropFilter(QWidget* window) : QObject(window) { setObjectName(kWindowDropFilterName); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (!IsDragEvent(event)) return QObject::eventFilter(watched, event);
    auto* drag = static_cast<QDropEvent*>(event);
    AnswerDrag(event, DropTargetAt(static_cast<QWidget*>(watched), drag->position().toPoint()));
    return true;
  }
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
  auto* existing =
      widget->findChild<framework::DropFilter*>(framework::kDropFilterName, Qt::FindDirectChildrenOnly);
  if (!bAccept) {
    delete existing;  // an event filter takes itself out when it goes
    widget->setAcceptDrops(false);
    return;
  }
  if (!existing) widget->installEventFilter(new framework::DropFilter(this, widget));
  widget->setAcceptDrops(widget->isEnabled());
  // The window answers for its controls while they are disabled.
  QWidget* window = widget->window();
  if (window != widget &&
      !window->findChild<QObject*>(framework::kWindowDropFilterName, Qt::FindDirectChildrenOnly)) {
    window->installEventFilter(new framework::WindowDropFilter(window));
    window->setAcceptDrops(true);
  }
}

void CWnd::OnDropFiles(int, const std::vector<std::string>&) {}
