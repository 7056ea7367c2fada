/*
 * Encodes an argument list as one line of text and decodes it again. Both directions apply the
 * same count and length limits, so any non-empty line the encoder returns is accepted by the
 * parser and gives back the same bytes.
 */
#include "platform/shell/instance_message.h"

namespace shell {
namespace {

constexpr std::string_view kOpenWord = "open";
constexpr char kHexDigits[] = "0123456789abcdef";

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string OpenRequestLine(const std::vector<std::string>& arguments) {
  if (arguments.empty() || arguments.size() > kMaxOpenArguments) return std::string();
  std::string line(kOpenWord);
  for (const std::string& argument : arguments) {
    line += ' ';
    for (const char c : argument) {
      // Where char is signed, a byte above 0x7F would be negative and index before the digit
      // table; 0xE9 must give "e9".
      const auto byte = static_cast<unsigned char>(c);
      line += kHexDigits[byte >> 4];
      line += kHexDigits[byte & 0xF];
    }
  }
  line += '\n';
  return line.size() > kMaxRequestLine ? std::string() : line;
}

bool ParseOpenRequestLine(std::string_view line, std::vector<std::string>* arguments) {
  if (line.size() > kMaxRequestLine) return false;
  if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
  // Only a prefix test: "opened" passes here and fails in the loop, where a space must come next.
  if (line.substr(0, kOpenWord.size()) != kOpenWord) return false;
  line.remove_prefix(kOpenWord.size());
  std::vector<std::string> parsed;
  while (!line.empty()) {
    if (line.front() != ' ') return false;
    line.remove_prefix(1);
    const std::size_t end = line.find(' ');
    // Two adjacent spaces, or one at the end, yield an empty argument.
    const std::string_view hex = line.substr(0, end);
    // Even length keeps hex[i + 1] in range.
    if (hex.size() % 2 != 0 || parsed.size() == kMaxOpenArguments) return false;
    std::string argument;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
      const int high = HexValue(hex[i]);
      const int low = HexValue(hex[i + 1]);
      if (high < 0 || low < 0) return false;
      argument += static_cast<char>(high * 16 + low);
    }
    parsed.push_back(std::move(argument));
    line.remove_prefix(hex.size());
  }
  if (parsed.empty()) return false;
  *arguments = std::move(parsed);
  return true;
}

}  // namespace shell
