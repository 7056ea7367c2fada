// Turning a template's items into Qt widgets and framework views.
#include "platform/framework/button.h"
#include "platform/framework/control_widgets.h"
#include "platform/framework/dialog_units.h"
#include "platform/framework/edit.h"
#include "platform/framework/internals.h"
#include "platform/framework/label_fit.h"
#include "platform/framework/progress_ctrl.h"
#include "platform/framework/resources.h"
#include "platform/framework/slider_ctrl.h"
#include "platform/framework/spin_button_ctrl.h"
#include "platform/framework/static_ctrl.h"
#include "platform/framework/text.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QEvent>
#include <QShortcutEvent>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>

namespace framework {
namespace {

// Side in pixels of an SS_ICON label. MakeStatic sets it as a fixed size, so the setGeometry call
// in BuildControls moves the label but cannot stretch it to the template's cx and cy.
constexpr int kIconSize = 32;

// A button's mnemonic (Alt+letter) presses it at once. Qt's own handling animates the click and
// delivers it a tenth of a second later; the dialog's commands arrive synchronously instead, as
// the desktop's dialogs send them.
class MnemonicPress : public QObject {
 public:
  using QObject::QObject;

 protected:
  // BuildControls installs one shared filter on the dialog's push, radio and check buttons.
  // Returning true keeps the event from the button's own handler, which would start the animated
  // click as well. An ambiguous shortcut, where two controls share a letter, is left to Qt, which
  // moves the focus without pressing anything.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::Shortcut) return QObject::eventFilter(watched, event);
    auto* button = qobject_cast<QAbstractButton*>(watched);
    auto* shortcut = static_cast<QShortcutEvent*>(event);
    if (!button || shortcut->isAmbiguous()) return QObject::eventFilter(watched, event);
    // A disabled or hidden button is not pressed, yet its shortcut is still consumed.
    if (button->isEnabled() && button->isVisible()) {
      // Focus moves first because click() runs the dialog's command before it returns, and that
      // command may move the focus itself or end the dialog.
      button->setFocus(Qt::ShortcutFocusReason);
      button->click();
    }
    return true;
  }
};

// The class chosen here must agree with the casts in BuildControls, which treats the view of a
// kStatic item as a CStatic. The result is never null: kNone gets a plain CWnd.
std::unique_ptr<CWnd> MakeView(ControlKind kind) {
  switch (kind) {
    case ControlKind::kEdit: return std::make_unique<CEdit>();
    case ControlKind::kPushButton:
    case ControlKind::kDefPushButton:
    case ControlKind::kAutoRadioButton:
    case ControlKind::kAutoCheckBox:
    case ControlKind::kGroupBox: return std::make_unique<CButton>();
    case ControlKind::kStatic: return std::make_unique<CStatic>();
    case ControlKind::kTrackbar: return std::make_unique<CSliderCtrl>();
    case ControlKind::kUpDown: return std::make_unique<CSpinButtonCtrl>();
    case ControlKind::kProgress: return std::make_unique<CProgressCtrl>();
    case ControlKind::kNone: break;
  }
  return std::make_unique<CWnd>();
}

QWidget* MakeStatic(const DialogItemTemplate& item, QWidget* parent) {
  const DWORD type = item.style & SS_TYPEMASK;
  if (type == SS_ETCHEDHORZ || type == SS_ETCHEDVERT || type == SS_ETCHEDFRAME) {
    auto* frame = new QFrame(parent);
    frame->setFrameShape(type == SS_ETCHEDHORZ   ? QFrame::HLine
                         : type == SS_ETCHEDVERT ? QFrame::VLine
                                                 : QFrame::Box);
    frame->setFrameShadow(QFrame::Sunken);
    frame->setAttribute(Qt::WA_TransparentForMouseEvents);
    return frame;
  }
  auto* label = new QLabel(parent);
  label->setTextFormat(Qt::PlainText);
  if (type == SS_ICON) {
    // The icon itself is set through the view once it exists (see TemplateIcon).
    label->setFixedSize(kIconSize, kIconSize);
    return label;
  }
  Qt::Alignment horizontal = Qt::AlignLeft;
  if (type == SS_CENTER) horizontal = Qt::AlignHCenter;
  if (type == SS_RIGHT) horizontal = Qt::AlignRight;
  label->setAlignment(horizontal | ((item.style & SS_CENTERIMAGE) ? Qt::AlignVCenter : Qt::AlignTop));
  label->setWordWrap(type == SS_LEFT || type == SS_CENTER || type == SS_RIGHT);
  // A framed label indents its text from the side it is aligned to, the top included, by half an
  // "x"; a sunken static of the dialogs sets its text at the frame.
  label->setIndent(0);
  if (item.style & SS_SUNKEN) label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  return label;
}

// The icon resource an SS_ICON item names as "#<id>" (a null icon when none is registered).
HICON TemplateIcon(const DialogItemTemplate& item) {
  const QString caption = FromUtf8(item.caption.Get());
  bool ok = false;
  const uint icon_id = caption.startsWith(QLatin1Char('#')) ? caption.mid(1).toUInt(&ok) : 0;
  return ok ? LoadIconResource(icon_id) : HICON();
}

}  // namespace

void BuildControls(CDialog& dialog, DialogWindow& window, const DialogTemplate& tmpl,
                   std::vector<std::unique_ptr<CWnd>>* views, BaseUnits* units) {
  const QFont font = DialogFont(tmpl.font_face, tmpl.font_points);
  window.setFont(font);
  *units = DialogBaseUnits(font);

  QButtonGroup* radio_group = nullptr;
  auto* mnemonics = new MnemonicPress(&window);
  for (const DialogItemTemplate& item : tmpl.items) {
    // A WS_GROUP item closes the radio group before it; the next radio starts a new one.
    if (item.style & WS_GROUP) radio_group = nullptr;

    QWidget* widget = nullptr;
    std::unique_ptr<CWnd> view = MakeView(item.kind);
    CWnd* raw_view = view.get();
    const UINT id = static_cast<UINT>(item.id);
    const QString caption = FromUtf8(item.caption.Get());
    const bool tab_stop = (item.style & WS_TABSTOP) != 0;

    switch (item.kind) {
      case ControlKind::kEdit: {
        auto* edit = new EditWidget((item.style & ES_NUMBER) != 0, &window);
        edit->setFrame((item.style & WS_BORDER) || (item.ex_style & WS_EX_CLIENTEDGE));
        if (item.style & ES_CENTER) edit->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
        if (item.style & ES_RIGHT) edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        edit->setReadOnly((item.style & ES_READONLY) != 0);
        edit->setText(caption);
        widget = edit;
        break;
      }
      case ControlKind::kPushButton:
      case ControlKind::kDefPushButton: {
        auto* button = new QPushButton(caption, &window);
        // Enter is the dialog's business (DialogWindow::PressEnter), not the button's.
        button->setAutoDefault(false);
        button->setDefault(item.kind == ControlKind::kDefPushButton ||
                           (item.style & 0xF) == BS_DEFPUSHBUTTON);
        QObject::connect(button, &QPushButton::clicked, &window,
                         [&dialog, id] { WndInternals::RouteCommand(dialog, id); });
        widget = button;
        break;
      }
      case ControlKind::kAutoRadioButton: {
        auto* radio = new QRadioButton(caption, &window);
        if (!radio_group) {
          radio_group = new QButtonGroup(&window);
          radio_group->setExclusive(true);
        }
        radio_group->addButton(radio);
        QObject::connect(radio, &QRadioButton::clicked, &window,
                         [&dialog, id] { WndInternals::RouteCommand(dialog, id); });
        widget = radio;
        break;
      }
      case ControlKind::kAutoCheckBox: {
        auto* check = new QCheckBox(caption, &window);
        QObject::connect(check, &QCheckBox::clicked, &window,
                         [&dialog, id] { WndInternals::RouteCommand(dialog, id); });
        widget = check;
        break;
      }
      case ControlKind::kGroupBox: {
        auto* group = new QGroupBox(caption, &window);
        group->setAttribute(Qt::WA_TransparentForMouseEvents);
        widget = group;
        break;
      }
      case ControlKind::kStatic:
        widget = MakeStatic(item, &window);
        break;
      case ControlKind::kTrackbar: {
        auto* slider = new TrackbarWidget(
            (item.style & TBS_VERT) ? Qt::Vertical : Qt::Horizontal, &window);
        if (item.style & TBS_NOTICKS) {
          slider->setTickPosition(QSlider::NoTicks);
        } else if (item.style & TBS_BOTH) {
          slider->setTickPosition(QSlider::TicksBothSides);
        } else {
          slider->setTickPosition((item.style & TBS_TOP) ? QSlider::TicksAbove : QSlider::TicksBelow);
        }
        slider->on_scroll = [&dialog, raw_view](UINT code, int pos) {
          WndInternals::RouteHScroll(dialog, code, static_cast<UINT>(pos), raw_view);
        };
        widget = slider;
        break;
      }
      case ControlKind::kUpDown:
        widget = new UpDownWidget(item.style, &window);
        break;
      case ControlKind::kProgress: {
        auto* bar = new QProgressBar(&window);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        widget = bar;
        break;
      }
      case ControlKind::kNone:
        widget = new QWidget(&window);
        break;
    }

    const QRect box(DialogUnitsToPixelsX(item.x, *units), DialogUnitsToPixelsY(item.y, *units),
                    DialogUnitsToPixelsX(item.cx, *units), DialogUnitsToPixelsY(item.cy, *units));
    widget->setGeometry(box);
    // A text label keeps its template box at least and grows to hold what it shows.
    if (auto* label = qobject_cast<QLabel*>(widget); label && (item.style & SS_TYPEMASK) != SS_ICON)
      SetTemplateBox(label, box);
    // Focus: tab stops take Tab and clicks; other input controls only clicks; the rest none.
    switch (item.kind) {
      case ControlKind::kStatic:
      case ControlKind::kGroupBox:
      case ControlKind::kProgress:
      case ControlKind::kUpDown:
      case ControlKind::kNone:
        widget->setFocusPolicy(Qt::NoFocus);
        break;
      default:
        widget->setFocusPolicy(tab_stop ? Qt::StrongFocus : Qt::ClickFocus);
        break;
    }
    if (item.style & WS_DISABLED) widget->setEnabled(false);
    if (qobject_cast<QAbstractButton*>(widget)) widget->installEventFilter(mnemonics);
    widget->show();

    WndInternals::Attach(*view, widget, item.id, item.kind, item.style, &dialog);
    if (item.kind == ControlKind::kStatic && (item.style & SS_TYPEMASK) == SS_ICON) {
      static_cast<CStatic*>(view.get())->SetIcon(TemplateIcon(item));
    } else if (item.kind == ControlKind::kStatic || item.kind == ControlKind::kGroupBox) {
      view->SetWindowText(ToNarrow(caption));
    }

    if (item.kind == ControlKind::kUpDown) {
      auto* updown = static_cast<UpDownWidget*>(widget);
      CWnd* buddy = (item.style & UDS_AUTOBUDDY) && !views->empty() ? views->back().get() : nullptr;
      if (buddy && buddy->GetSafeHwnd()) {
        updown->SetBuddy(buddy->GetSafeHwnd());
        if (item.style & (UDS_ALIGNRIGHT | UDS_ALIGNLEFT)) {
          // The control sits inside the buddy's edge; the buddy gives up that width.
          QWidget* edit = buddy->GetSafeHwnd();
          const QRect area = edit->geometry();
          const int width = std::max(DialogUnitsToPixelsX(item.cx, *units),
                                     window.style()->pixelMetric(QStyle::PM_ScrollBarExtent));
          if (item.style & UDS_ALIGNRIGHT) {
            edit->setGeometry(area.x(), area.y(), area.width() - width, area.height());
            updown->setGeometry(area.right() + 1 - width, area.y(), width, area.height());
          } else {
            edit->setGeometry(area.x() + width, area.y(), area.width() - width, area.height());
            updown->setGeometry(area.x(), area.y(), width, area.height());
          }
        }
      }
    }
    views->push_back(std::move(view));
  }
}

}  // namespace framework
