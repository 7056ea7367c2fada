/*
 * Turns the settings of the main window and the panel into a preview job and shows the picture or
 * message that comes back. Change signals and resizes go through Soon() and the watch timer runs
 * while the window is visible, but all paths meet in Refresh(), which builds a text key and asks
 * the worker only when that key differs from the last one. The result is queued back to the
 * window's thread and lands in Shown(). The counters asked_ and shown_ tell whether a drawing is
 * still outstanding. Widgets are touched on the window's thread alone, while the worker draws in
 * the scratch folder.
 */
#include "ui/preview_window.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QShortcut>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "platform/shell/ui_text.h"
#include "ui/preset_settings.h"
#include "ui/preview_texts.h"
#include "ui/settings_panel.h"
#include "ui/stamper_dlg.h"
#include "ui/window_settings.h"

namespace {

QString Q(const shell::UiText& text) { return QString::fromUtf8(text.Get()); }

// A private folder for the worker's pictures below the temporary folder.
std::string MakeScratchFolder() {
  std::error_code ignored;
  std::string pattern = (std::filesystem::temp_directory_path(ignored) / "pictora-preview-XXXXXX").string();
  // mkdtemp replaces the X's in place, so `pattern` becomes the real path. An empty result is
  // legal: RenderPreview answers it with a message instead of a picture.
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

// Everything a preview is drawn from, as one text: two equal keys draw the same picture.
std::string KeyOf(const StampSettings& settings, bool angle_enabled) {
  std::string key;
  for (const PresetEntry& entry : PresetEntriesOf(settings)) key += entry.Name + "=" + entry.Value + "\n";
  // Zeroed first, so that the key is still well defined if GetObject fills nothing in.
  gdi::LOGFONT font{};
  gdi::GetObject(settings.TextFont, sizeof(font), &font);
  key += "height=" + std::to_string(font.lfHeight) + "\nweight=" + std::to_string(font.lfWeight) +
         "\ncharset=" + std::to_string(font.lfCharSet) + "\nsource=" + settings.SourceFolder +
         "\nangle-enabled=" + (angle_enabled ? "1" : "0") + "\n";
  return key;
}

}  // namespace

PreviewWindow::PreviewWindow(CStamperDlg& dlg)
    : QWidget(dlg.GetSafeHwnd(), Qt::Window), dlg_(dlg), scratch_(MakeScratchFolder()) {
  setWindowTitle(Q(kPreviewCaption));
  setAcceptDrops(true);

  view_ = new QLabel(this);
  view_->setAlignment(Qt::AlignCenter);
  view_->setWordWrap(true);
  view_->setText(Q(kPreviewDrawing));
  scroll_ = new QScrollArea(this);
  scroll_->setWidget(view_);
  scroll_->setWidgetResizable(true);
  scroll_->setAlignment(Qt::AlignCenter);
  scroll_->setMinimumSize(320, 240);
  // The arrow keys step through the folder rather than scroll.
  scroll_->setFocusPolicy(Qt::NoFocus);

  auto* previous = new QPushButton(QStringLiteral("‹"), this);
  auto* next = new QPushButton(QStringLiteral("›"), this);
  for (QPushButton* button : {previous, next}) {
    button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("‹")) + 24);
    button->setFocusPolicy(Qt::NoFocus);
  }
  full_size_ = new QPushButton(Q(kPreviewFullSize), this);
  full_size_->setCheckable(true);
  info_ = new QLabel(this);
  place_ = new QLabel(this);
  place_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  auto* bar = new QHBoxLayout;
  bar->addWidget(previous);
  bar->addWidget(next);
  bar->addWidget(info_, 1);
  bar->addWidget(place_);
  bar->addWidget(full_size_);

  panel_ = new SettingsPanel(dlg_, this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(scroll_, 1);
  layout->addLayout(bar);
  layout->addWidget(panel_);

  connect(previous, &QPushButton::clicked, this, [this] { Step(-1); });
  connect(next, &QPushButton::clicked, this, [this] { Step(1); });
  connect(full_size_, &QPushButton::toggled, this, [this](bool on) { SetFullSize(on); });
  // The arrow keys step through the folder wherever the focus is, but in a field that edits text
  // (which takes them for its cursor first).
  for (const auto& [key, direction] : {std::pair{Qt::Key_Left, -1}, std::pair{Qt::Key_Right, 1}}) {
    auto* shortcut = new QShortcut(QKeySequence(key), this);
    // The init-capture is needed because a lambda cannot capture a structured binding by plain
    // name before C++20.
    connect(shortcut, &QShortcut::activated, this, [this, direction = direction] { Step(direction); });
  }

  // Starting a running single-shot timer restarts it, so a burst of changes leads to one
  // Refresh(), 60 ms after the last of them.
  soon_ = new QTimer(this);
  soon_->setSingleShot(true);
  soon_->setInterval(60);
  connect(soon_, &QTimer::timeout, this, [this] { Refresh(); });
  panel_->OnChanged = [this] { Soon(); };

  // The main window's edits, buttons and trackbar announce their changes; the font and colour,
  // which change behind its controls, are looked at a few times a second.
  QWidget* main = dlg_.GetSafeHwnd();
  // findChildren searches all descendants, and this window is itself a child of the main one, so
  // the full-size button and panel controls that exist by now are connected too. That only
  // restarts the timer once more. Controls made later are not connected; the watch timer below
  // picks up their changes.
  if (main != nullptr) {
    for (QLineEdit* edit : main->findChildren<QLineEdit*>())
      connect(edit, &QLineEdit::textChanged, this, [this] { Soon(); });
    for (QAbstractButton* button : main->findChildren<QAbstractButton*>())
      connect(button, &QAbstractButton::toggled, this, [this] { Soon(); });
    for (QAbstractSlider* slider : main->findChildren<QAbstractSlider*>())
      connect(slider, &QAbstractSlider::valueChanged, this, [this] { Soon(); });
  }
  watch_ = new QTimer(this);
  watch_->setInterval(250);
  connect(watch_, &QTimer::timeout, this, [this] {
    // The timer is not stopped when the window closes, hence the test. A tick with nothing changed
    // ends at the key comparison.
    if (isVisible()) Refresh();
  });

  worker_ = std::make_unique<PreviewWorker>([this](PreviewResult result, int number) {
    // Shown on the window's thread; dropped when the window is gone by then.
    QMetaObject::invokeMethod(
        this, [this, result = std::move(result), number]() mutable { Shown(std::move(result), number); },
        Qt::QueuedConnection);
  });
  resize(760, 820);
}

PreviewWindow::~PreviewWindow() {
  // The worker goes first: its thread draws into the scratch folder, which must not be removed
  // under it.
  worker_.reset();
  std::error_code ignored;
  if (!scratch_.empty()) std::filesystem::remove_all(scratch_, ignored);
}

void PreviewWindow::Open() {
  // Placed only when it was hidden, so opening it again while visible leaves it where the user
  // moved it.
  if (QWidget* main = dlg_.GetSafeHwnd(); main != nullptr && !isVisible()) {
    const QRect frame = main->frameGeometry();
    const QScreen* screen = main->screen();
    const QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    QPoint place(frame.right() + 8, frame.top());
    // The size it will show at: the layout may ask for more than was given.
    resize(size().expandedTo(minimumSizeHint()));
    if (!room.isNull()) {
      // Right of the main window, else left of it, else as far right as the screen allows; never
      // larger than the screen.
      resize(std::min(width(), room.width()), std::min(height(), room.height()));
      // QRect::right() is the last column inside, hence the + 1. On a screen 0 to 1919 with the
      // window 760 wide, a main window from 1000 to 1399 gives 1407, which would end at 2167; the
      // left side gives 1000 - 8 - 760 = 232, which fits.
      if (place.x() + width() > room.right() + 1) {
        place.setX(frame.left() - 8 - width() >= room.left() ? frame.left() - 8 - width()
                                                              : std::max(room.left(), room.right() + 1 - width()));
      }
      // The inner max keeps the upper bound from falling below the lower one, which std::clamp
      // requires.
      place.setY(std::clamp(place.y(), room.top(), std::max(room.top(), room.bottom() + 1 - height())));
    }
    move(place);
  }
  show();
  raise();
  activateWindow();
  watch_->start();
  Refresh();
}

void PreviewWindow::Soon() {
  if (isVisible()) soon_->start();
}

void PreviewWindow::Refresh() {
  panel_->FollowFont();
  PreviewJob job;
  std::string problem;
  // Emptying the key makes a return to the settings drawn before count as a change; otherwise the
  // message would stay.
  if (!ReadWindowSettings(dlg_, &job.Settings, &problem)) {
    // The number a run would refuse: its message, as text.
    last_key_.clear();
    message_ = QString::fromStdString(problem);
    picture_ = QImage();
    view_->setPixmap(QPixmap());
    view_->setText(message_);
    info_->clear();
    return;
  }
  job.AngleEditEnabled = dlg_.IsAngleEditEnabled();
  job.PicturePath = dropped_;
  job.Index = index_;
  job.Step = step_;
  const QSize room = scroll_->viewport()->size();
  // 0 means full size to RenderPreview, so the lower limits also keep a tiny viewport from being
  // taken for that.
  job.MaxWidth = full_ ? 0 : std::max(160, room.width() - 4);
  job.MaxHeight = full_ ? 0 : std::max(120, room.height() - 4);
  job.ScratchFolder = scratch_;
  // Anything new in the job that alters the drawing must join this key, or changing it draws
  // nothing. step_ is left out because it changes together with index_.
  const std::string key = KeyOf(job.Settings, job.AngleEditEnabled) + "picture=" + dropped_ +
                          "\nindex=" + std::to_string(index_) + "\nroom=" + std::to_string(job.MaxWidth) + "x" +
                          std::to_string(job.MaxHeight);
  if (key == last_key_) return;
  // Noted before the answer arrives, so that later ticks do not ask for the same drawing again.
  last_key_ = key;
  asked_ = worker_->Ask(std::move(job));
}

void PreviewWindow::Shown(PreviewResult result, int number) {
  shown_ = std::max(shown_, number);
  message_ = QString::fromStdString(result.Message);
  // Takes over the place really shown, after wrapping and after skipping files that do not open. A
  // failed drawing leaves index_ as it was.
  if (result.Message.empty()) index_ = result.Index;
  picture_ = result.Message.empty() ? result.Picture : QImage();
  if (picture_.isNull()) {
    view_->setPixmap(QPixmap());
    view_->setText(message_);
    info_->clear();
    place_->clear();
  } else {
    // The text is cleared before the pixmap is set: a QLabel holds one or the other, and setText
    // afterwards would drop the picture.
    view_->setText(QString());
    view_->setPixmap(QPixmap::fromImage(picture_));
    // Width and height are the original picture's, not the reduced one's; a Scale of 0.174 reads
    // 17%.
    info_->setText(QString::fromStdString(shell::FormatText(
        kPreviewInfo.Get(), result.OutputName.c_str(), result.Width, result.Height,
        static_cast<int>(std::lround(result.Scale * 100)))));
    place_->setText(dropped_.empty() ? QString::fromStdString(shell::FormatText(kPreviewPlace.Get(), result.Index + 1))
                                     : QString());
  }
  // Last, so that the callback sees the new state; it runs for messages too.
  if (OnShown) OnShown();
}

void PreviewWindow::ShowPicture(const std::string& path) {
  dropped_ = path;
  Refresh();
}

void PreviewWindow::Step(int direction) {
  // From a dropped picture the steps go back into the folder, from where they were.
  dropped_.clear();
  step_ = direction < 0 ? -1 : 1;
  // May leave the folder's range, since RenderPreview wraps it: with 5 files, -1 becomes 4. step_
  // then also gives the direction in which to pass over files that do not open.
  index_ += step_;
  Refresh();
}

void PreviewWindow::SetFullSize(bool full) {
  full_ = full;
  // setChecked emits toggled, which calls this method again; the inner call finds the button in
  // agreement and goes no deeper. The outer Refresh() then meets an unchanged key.
  if (full_size_->isChecked() != full) full_size_->setChecked(full);
  scroll_->setWidgetResizable(!full);
  Refresh();
}

QString PreviewWindow::MessageText() const { return message_; }
QString PreviewWindow::InfoText() const { return info_->text(); }

void PreviewWindow::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape) {
    // Closing only hides the window, so Open() can show it again with its state kept.
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PreviewWindow::dragEnterEvent(QDragEnterEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (!urls.isEmpty() && urls.first().isLocalFile()) event->acceptProposedAction();
}

void PreviewWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  event->acceptProposedAction();
  // Of several dropped files only the first is shown. index_ stays untouched, so that Step()
  // resumes from there.
  ShowPicture(urls.first().toLocalFile().toLocal8Bit().toStdString());
}

void PreviewWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // The viewport's size is part of the key, so a new size draws anew, except at full size, where
  // the room is always 0 x 0.
  Soon();
}
