#pragma once
#include <array>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace engine {

// The named values of an enum class, found at compile time so that a template can refuse a number
// that names none of them (designers write enum fields as numbers). GCC spells a template argument
// that is an enumerator by its name ("ShapeKind::Box") and any other value as a cast
// ("(ShapeKind)7"), and so does clang; the values from kLow to kHigh are looked at that way.
template <class E>
class EnumValues {
public:
    static_assert(std::is_enum_v<E> && !std::is_convertible_v<E, std::underlying_type_t<E>>,
                  "EnumValues reads enum classes");
    static constexpr int kLow = -128, kHigh = 255;

    static constexpr bool Contains(long long value) {
        if (value < kLow || value > kHigh || !std::in_range<std::underlying_type_t<E>>(value)) return false;
        return kNamed[static_cast<size_t>(value - kLow)];
    }
    // The enum's name without its namespaces ("ImageType").
    static constexpr std::string_view Name() {
        constexpr std::string_view f = Pretty();
        constexpr size_t start = f.find("E = ") + 4;
        constexpr size_t end = f.find_first_of(";,]", start);
        constexpr std::string_view full = f.substr(start, end - start);
        return full.substr(full.rfind("::") == std::string_view::npos ? 0 : full.rfind("::") + 2);
    }
    // "0, 1, 2": the named values, for error messages.
    static std::string List() {
        std::string out;
        for (int v = kLow; v <= kHigh; ++v) {
            if (!Contains(v)) continue;
            if (!out.empty()) out += ", ";
            out += std::to_string(v);
        }
        return out;
    }

private:
    static constexpr size_t kCount = static_cast<size_t>(kHigh - kLow + 1);

    template <auto V>
    static constexpr bool Named() {
        // The value as spelled: "Kind::Key" or "(Kind)7", namespaces included (GCC writes an
        // anonymous one "{anonymous}", clang "(anonymous namespace)"). A cast ends in a number
        // right after its last ')'.
        constexpr std::string_view f = __PRETTY_FUNCTION__;
        constexpr size_t start = f.rfind("V = ") + 4;
        constexpr std::string_view value = f.substr(start, f.find_first_of(";,]", start) - start);
        constexpr size_t close = value.rfind(')');
        return close == std::string_view::npos || close + 1 >= value.size() ||
               !(value[close + 1] == '-' || (value[close + 1] >= '0' && value[close + 1] <= '9'));
    }
    // A value the underlying type cannot hold is never named (and is not cast).
    template <int V>
    static constexpr bool NamedValue() {
        if constexpr (std::in_range<std::underlying_type_t<E>>(V))
            return Named<static_cast<E>(V)>();
        else
            return false;
    }
    static constexpr std::string_view Pretty() { return __PRETTY_FUNCTION__; }
    template <int... I>
    static constexpr std::array<bool, kCount> Table(std::integer_sequence<int, I...>) {
        return {NamedValue<I + kLow>()...};
    }
    static constexpr std::array<bool, kCount> kNamed =
        Table(std::make_integer_sequence<int, static_cast<int>(kCount)>{});
};

}  // namespace engine
