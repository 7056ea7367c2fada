// The number forms of the data exchange: how an edit's text is read as an integer or a double
// and how a double is shown.
#pragma once

#include <string>

namespace framework {

// Optional blanks (space, tab, CR, LF, VT, FF), an optional sign, decimal digits, optional
// blanks; the value must fit a 32-bit int. False otherwise (*value untouched).
bool ParseExchangeInt(const std::string& text, int* value);
// Optional blanks, a decimal floating-point number ([sign] digits [. digits] or . digits,
// then an optional exponent e[sign]digits), optional blanks; the value must be finite. No
// hexadecimal, "inf" or "nan", and the point is always "." whatever the locale.
bool ParseExchangeDouble(const std::string& text, double* value);
// "%.15g" in the C locale: 0.0 gives "0", 12.5 "12.5", 1e20 "1e+20".
std::string FormatExchangeDouble(double value);

}  // namespace framework
