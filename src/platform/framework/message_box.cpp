/*
 * Turns a Windows message-box type into a Qt box and the pressed button back into a Windows id.
 * One list of choices drives the buttons, their captions, the default, the Escape button and the
 * result, so these cannot disagree. An installed test hook answers first, before any widget is
 * made.
 */
#include "platform/framework/message_box.h"

#include "platform/framework/framework_texts.h"
#include "platform/framework/test_hook.h"
#include "platform/framework/text.h"

#include <QMessageBox>
#include <QPushButton>

namespace framework {

int ShowMessageBox(QWidget* owner, const std::string& text, const std::string& caption,
                   UINT type) {
  if (ScopedPromptHook* hook = ScopedPromptHook::Current()) {
    Prompt prompt;
    prompt.kind = PromptKind::kMessageBox;
    prompt.text = text;
    prompt.caption = caption;
    prompt.style = type;
    return hook->Answer(prompt).result;
  }

  QMessageBox box(owner);
  box.setWindowTitle(ToQString(caption));
  box.setText(ToQString(text));
  // Without this Qt guesses the format, and a message containing tags could be shown as rich text.
  box.setTextFormat(Qt::PlainText);
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: box.setIcon(QMessageBox::NoIcon); break;
  }
  struct Choice {
    QMessageBox::StandardButton button;
    int result;
    shell::UiText text;
  };
  // Order matters: the first entry is the usual default, and the last is what Escape and the final
  // fallback give.
  std::vector<Choice> choices;
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      choices = {{QMessageBox::Ok, IDOK, kOkButton}, {QMessageBox::Cancel, IDCANCEL, kCancelButton}};
      break;
    case MB_YESNOCANCEL:
      choices = {{QMessageBox::Yes, IDYES, kYesButton},
                 {QMessageBox::No, IDNO, kNoButton},
                 {QMessageBox::Cancel, IDCANCEL, kCancelButton}};
      break;
    case MB_YESNO:
      choices = {{QMessageBox::Yes, IDYES, kYesButton}, {QMessageBox::No, IDNO, kNoButton}};
      break;
    default:
      choices = {{QMessageBox::Ok, IDOK, kOkButton}};
      break;
  }
  QMessageBox::StandardButtons buttons;
  for (const Choice& choice : choices) buttons |= choice.button;
  box.setStandardButtons(buttons);
  // The buttons exist only once setStandardButtons has run; before that, button() returns null.
  for (const Choice& choice : choices) {
    box.button(choice.button)->setText(FromUtf8(choice.text.Get()));
  }
  // MB_YESNO with MB_DEFBUTTON2 gives index 1, No. A lone OK button keeps index 0, so the index
  // stays within the list.
  const std::size_t default_index = (type & MB_DEFBUTTON2) && choices.size() > 1 ? 1 : 0;
  box.setDefaultButton(choices[default_index].button);
  // A box with a Cancel button ends with it on Escape or the close box; Yes/No boxes with No.
  box.setEscapeButton(choices.back().button);
  const int pressed = box.exec();
  // For standard buttons exec() returns the button's own value, which is matched here to its
  // Windows id.
  for (const Choice& choice : choices) {
    if (pressed == choice.button) return choice.result;
  }
  return choices.back().result;
}

}  // namespace framework
