#include "platform/framework/button.h"
#include "platform/framework/internals.h"
#include "platform/framework/menu.h"
#include "platform/framework/text.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>

namespace framework {

DialogWindow::DialogWindow(CDialog* owner, QWidget* parent) : QDialog(parent), owner_(owner) {
  // Alt+Space opens the system menu under the window's top-left corner, as the keyboard's way
  // to it.
  auto* shortcut = new QShortcut(QKeySequence(Qt::ALT | Qt::Key_Space), this);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this,
          [this] { OpenSystemMenu(mapToGlobal(QPoint(0, 0)), /*by_mouse=*/false); });
}

DialogWindow::~DialogWindow() = default;

void DialogWindow::OpenSystemMenu(const QPoint& global_pos, bool by_mouse) {
  // A command chosen from a menu opened by the mouse carries that position, packed.
  const LPARAM position =
      by_mouse ? MAKELONG(static_cast<WORD>(global_pos.x()), static_cast<WORD>(global_pos.y())) : 0;
  CMenu* menu = owner_->GetSystemMenu(FALSE);
  if (!menu) return;
  delete menu_;
  menu_ = new QMenu(this);
  for (const CMenu::Item& item : menu->Items()) {
    if (item.flags & MF_SEPARATOR) {
      menu_->addSeparator();
      continue;
    }
    QAction* action = menu_->addAction(ToQString(item.text));
    bool enabled = !(item.flags & (MF_GRAYED | MF_DISABLED));
    // The framework's own entries follow the window's state.
    if (item.id == SC_RESTORE) enabled = enabled && isMinimized();
    if (item.id == SC_MINIMIZE) enabled = enabled && !isMinimized();
    action->setEnabled(enabled);
    const UINT id = static_cast<UINT>(item.id);
    connect(action, &QAction::triggered, this, [this, id, position] {
      WndInternals::RouteSysCommand(*owner_, id, position);
    });
  }
  menu_->popup(global_pos);
}

QMenu* DialogWindow::SystemMenuPopup() const {
  return menu_ && menu_->isVisible() ? menu_ : nullptr;
}

void DialogWindow::Finish(int result) { done(result); }

void DialogWindow::PressEnter() {
  // The dialog's own focus child: it is what the dialog would give the key to, active or not.
  QWidget* focused = focusWidget();
  if (auto* button = qobject_cast<QPushButton*>(focused); button && isAncestorOf(button)) {
    button->click();
    return;
  }
  for (const auto& control : WndInternals::Controls(*owner_)) {
    auto* view = dynamic_cast<CButton*>(control.get());
    if (view && view->IsDefault()) {
      // A disabled default button takes no Enter, as on the desktop it was made for.
      if (view->IsWindowEnabled()) view->Click();
      return;
    }
  }
  WndInternals::RouteCommand(*owner_, IDOK);
}

void DialogWindow::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
      modifiers == Qt::NoModifier) {
    event->accept();
    PressEnter();
    return;
  }
  if (event->key() == Qt::Key_Escape && modifiers == Qt::NoModifier) {
    event->accept();
    WndInternals::RouteCommand(*owner_, IDCANCEL);
    return;
  }
  if (modifiers == Qt::AltModifier && PressMnemonic(event->key())) {
    event->accept();
    return;
  }
  QDialog::keyPressEvent(event);
}

bool DialogWindow::PressMnemonic(int key) {
  // Reached only by Alt+key presses that no shortcut took: a control's mnemonic normally acts
  // through Qt's shortcut map before the key is delivered. Events made by a program skip that
  // map, and land here.
  const QKeySequence wanted(static_cast<int>(Qt::ALT) | key);
  for (const auto& control : WndInternals::Controls(*owner_)) {
    auto* button = qobject_cast<QAbstractButton*>(control->GetSafeHwnd());
    if (!button || !button->isVisible() || !button->isEnabled()) continue;
    if (QKeySequence::mnemonic(button->text()) != wanted) continue;
    button->setFocus(Qt::ShortcutFocusReason);
    button->click();
    return true;
  }
  return false;
}

void DialogWindow::closeEvent(QCloseEvent* event) {
  // The close box is the system menu's Close: the window decides through OnSysCommand. If the
  // handler ended the dialog, done() has hidden it already.
  event->ignore();
  WndInternals::RouteSysCommand(*owner_, SC_CLOSE, 0);
}

void DialogWindow::contextMenuEvent(QContextMenuEvent* event) {
  // Only clicks that reach the background (or a control that leaves them alone) get here.
  OpenSystemMenu(event->globalPos(), event->reason() == QContextMenuEvent::Mouse);
  event->accept();
}

void DialogWindow::paintEvent(QPaintEvent* event) {
  painting_ = true;
  owner_->OnPaint();
  painting_ = false;
  QDialog::paintEvent(event);
}

void DialogWindow::reject() { WndInternals::RouteCommand(*owner_, IDCANCEL); }
void DialogWindow::accept() { WndInternals::RouteCommand(*owner_, IDOK); }

}  // namespace framework
