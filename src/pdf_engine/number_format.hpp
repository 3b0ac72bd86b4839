#pragma once
// Numbers as they are written into generated PDF content and objects.

#include <string>

#include <qpdf/QPDFObjectHandle.hh>

namespace tavrel::engine {

// Fixed point with `decimals` digits, correctly rounded (an exact tie goes to the even digit),
// independent of the process locale. A negative value keeps its minus sign even when it rounds
// to zero ("-0.0000"), negative zero included.
std::string fixed(double value, int decimals);

// Appends fixed(value, decimals) followed by one blank.
void append_fixed(std::string& out, double value, int decimals);

// A PDF real object holding `value` rounded to single precision, written in the shortest
// plain decimal form that reads back to that single-precision value (100.1, not 100.099998).
QPDFObjectHandle single_real(double value);

}  // namespace tavrel::engine
