#include "platform/framework/qt_translations.h"

#include "platform/shell/ui_text.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace framework {
namespace {

// The catalogue in force, owned here for as long as the application holds it.
struct Installed {
  std::unique_ptr<QTranslator> translator;
  const QCoreApplication* application = nullptr;  // the application it was installed into
};

Installed& Current() {
  static Installed installed;
  return installed;
}

}  // namespace

bool InstallQtTranslations() {
  QCoreApplication* application = QCoreApplication::instance();
  if (!application) return false;
  Installed& installed = Current();
  // An application made anew (tests make one per process, the program one per start) holds
  // nothing of an earlier one's.
  if (installed.application != application) {
    installed.translator.reset();
    installed.application = application;
  }
  const bool chinese = shell::InterfaceLanguage() == shell::Language::kChinese;
  if (!chinese) {
    if (installed.translator) QCoreApplication::removeTranslator(installed.translator.get());
    installed.translator.reset();
    return true;
  }
  if (installed.translator) return true;
  auto translator = std::make_unique<QTranslator>();
  if (!translator->load(QStringLiteral("qtbase_zh_CN"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    return false;
  QCoreApplication::installTranslator(translator.get());
  installed.translator = std::move(translator);
  return true;
}

}  // namespace framework
