#pragma once
#include <string>

namespace engine {

// C#-style text forms the game's texts depend on.
std::string FormatD(long long value, int digits);  // "{0:D7}": at least DIGITS digits, zero-padded
std::string FormatGeneral(float value);            // float "G": up to 7 significant digits
std::string FormatGeneral(double value);           // double "G": up to 15 significant digits
std::string FormatThousands(long long value);      // "{0:N0}": 1,234,567

}  // namespace engine
