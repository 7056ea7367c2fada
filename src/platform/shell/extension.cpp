// The extension of a path's last component, for narrow and UTF-16 paths alike.
#include "platform/shell/shell.h"

namespace shell {
namespace {

template <typename String>
String FindExtension(const String& path) {
  using Char = typename String::value_type;
  const auto last_separator = path.find_last_of(static_cast<Char>('/'));
  const auto component_start = last_separator == String::npos ? 0 : last_separator + 1;
  const auto dot = path.find_last_of(static_cast<Char>('.'));
  // A dot in a folder name ("/out.old/Text_a") does not make an extension.
  if (dot == String::npos || dot < component_start) return String();
  return path.substr(dot);
}

}  // namespace

std::string PathFindExtension(const std::string& path) { return FindExtension(path); }
std::u16string PathFindExtension(const std::u16string& path) { return FindExtension(path); }

}  // namespace shell
