#include "engine/core/TextFormat.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {
// |VALUE|, also for the smallest long long, whose negation does not fit.
unsigned long long Magnitude(long long value) {
    return value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
}
}  // namespace

std::string FormatD(long long value, int digits) {
    std::string num = std::to_string(Magnitude(value));
    while (static_cast<int>(num.size()) < digits) num.insert(num.begin(), '0');
    return value < 0 ? "-" + num : num;
}

namespace {
std::string General(double value, int precision) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    if (value == 0) return std::signbit(value) ? "-0" : "0";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*G", precision, value);
    std::string s = buf;
    // printf writes at least two exponent digits, as C# does ("1E+08"); nothing more to do.
    return s;
}
}  // namespace

std::string FormatGeneral(float value) {
    return General(static_cast<double>(value), 7);
}
std::string FormatGeneral(double value) {
    return General(value, 15);
}

std::string FormatThousands(long long value) {
    std::string digits = std::to_string(Magnitude(value));
    std::string out;
    int n = 0;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        if (n && n % 3 == 0) out.insert(out.begin(), ',');
        out.insert(out.begin(), *it);
        ++n;
    }
    return value < 0 ? "-" + out : out;
}

}  // namespace engine
