#include "platform/framework/dialog_template.h"

#include <map>
#include <memory>

namespace framework {
namespace {

// Templates are kept behind stable pointers: dialogs hold on to them.
std::map<int, std::unique_ptr<DialogTemplate>>& Templates() {
  static std::map<int, std::unique_ptr<DialogTemplate>> templates;
  return templates;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate& tmpl) {
  auto& slot = Templates()[tmpl.id];
  if (slot) {
    *slot = tmpl;
  } else {
    slot = std::make_unique<DialogTemplate>(tmpl);
  }
}

const DialogTemplate* FindDialogTemplate(int id) {
  const auto it = Templates().find(id);
  return it == Templates().end() ? nullptr : it->second.get();
}

}  // namespace framework
