// The requests a second start sends to the running instance over its local socket, one line each:
// "open" with the second start's arguments (the folders and picture it was started with), then
// "raise". Arguments are byte strings (paths in the locale's character set, or any bytes a file
// name may hold); each travels as hexadecimal, so a newline or tab in a name cannot break the line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace shell {

// The raise request, one line.
inline constexpr char kRaiseRequestLine[] = "raise\n";
// The longest line a reader takes, newline included; a longer one is refused unread.
inline constexpr std::size_t kMaxRequestLine = 64 * 1024;
// The most arguments one open request carries.
inline constexpr std::size_t kMaxOpenArguments = 16;

// "open" followed by each argument as " " + hexadecimal bytes, and a newline. Empty when there
// is no argument, or when the arguments do not fit one line (more than kMaxOpenArguments, or
// longer than kMaxRequestLine): the second start then only asks for the raise.
std::string OpenRequestLine(const std::vector<std::string>& arguments);

// Reads an open request line (with or without its newline) into `arguments`. False, with
// `arguments` untouched, for any other line, a malformed one (odd or non-hex digits) or one
// past the limits above.
bool ParseOpenRequestLine(std::string_view line, std::vector<std::string>* arguments);

}  // namespace shell
