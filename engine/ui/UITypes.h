/*
 * Ties each widget enum to one table of names that serves both directions: EnumName indexes it to
 * turn a value into text, and NamedEnumTraits searches it to turn a loaded name into a value. Both
 * take the position in the table as the enumerator's value, so table and enum must keep the same
 * order. The FieldTraits specialisations at the end plug the enums into field loading through that
 * one loader. Rect stands apart as plain geometry.
 */
#pragma once
// Small value types and enums shared by the widgets, with template loaders that read enums by
// their names ("MiddleCenter", "Sliced") so designers never write magic numbers.
#include <array>
#include <string>
#include <string_view>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Math.h"

namespace engine::ui {

// An axis-aligned rectangle: position of its lower-left corner and its size.
struct Rect {
    float x = 0, y = 0, width = 0, height = 0;
    float xMin() const { return x; }
    float yMin() const { return y; }
    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 min() const { return {x, y}; }
    Vec2 max() const { return {x + width, y + height}; }
    Vec2 size() const { return {width, height}; }
    Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // All four edges count as inside: with x 10 and width 5, both 10 and 15 are in. A point on the
    // border shared by two neighbours is therefore in both, and a negative width or height
    // contains nothing.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + width && p.y <= y + height; }
    bool operator==(const Rect&) const = default;
};

// Runs row by row, three columns each, so value / 3 is the row and value % 3 the column:
// MiddleRight is 5, row 1, column 2. Reordering also changes what a number in a template means.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
enum class ImageType { Simple, Sliced, Filled };
enum class FillMethod { Horizontal, Vertical, Radial360 };
// Where a fill starts: horizontal 0 left / 1 right; vertical 0 bottom / 1 top; radial
// 0 bottom, 1 right, 2 top, 3 left.
enum class UIMaterial { Default, GrayScale };
enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
enum class MovementType { Unrestricted, Elastic, Clamped };
enum class Transition { None, ColorTint };

// Enum names for loading and for dumps.
template <class E>
struct EnumNames;
template <>
struct EnumNames<TextAnchor> {
    // The size is written out, so a surplus name does not compile, but a short list does and
    // leaves null entries that the loader would compare with a string. Update the count along with
    // the enum.
    static constexpr std::array<const char*, 9> names = {"UpperLeft",  "UpperCenter",  "UpperRight",
                                                         "MiddleLeft", "MiddleCenter", "MiddleRight",
                                                         "LowerLeft",  "LowerCenter",  "LowerRight"};
};
template <>
struct EnumNames<ImageType> {
    static constexpr std::array<const char*, 3> names = {"Simple", "Sliced", "Filled"};
};
template <>
struct EnumNames<FillMethod> {
    static constexpr std::array<const char*, 3> names = {"Horizontal", "Vertical", "Radial360"};
};
template <>
struct EnumNames<UIMaterial> {
    static constexpr std::array<const char*, 2> names = {"Default", "GrayScale"};
};
template <>
struct EnumNames<SliderDirection> {
    static constexpr std::array<const char*, 4> names = {"LeftToRight", "RightToLeft", "BottomToTop",
                                                         "TopToBottom"};
};
template <>
struct EnumNames<MovementType> {
    static constexpr std::array<const char*, 3> names = {"Unrestricted", "Elastic", "Clamped"};
};

template <>
struct EnumNames<Transition> {
    static constexpr std::array<const char*, 2> names = {"None", "ColorTint"};
};

// A value outside the table comes back as its number, so ImageType 7 gives "7" instead of reading
// past the end.
template <class E>
std::string EnumName(E value) {
    auto i = static_cast<size_t>(value);
    return i < EnumNames<E>::names.size() ? EnumNames<E>::names[i] : std::to_string(i);
}

// "#RRGGBBAA" (upper case), the form dumps and script expectations use.
std::string ColorToHex(const Color& c);

}  // namespace engine::ui

namespace engine::ui {

// Loads an enum from its name or its number.
template <class E>
struct NamedEnumTraits {
    // OUT is written only on success, so a rejected field keeps what it had. A number must be an
    // integer: 2 is accepted for ImageType and gives Filled, while 2.0 falls through to the name
    // check and fails there.
    static bool Load(const Json& j, E& out, LoadContext& ctx, const std::string& m) {
        const auto& names = EnumNames<E>::names;
        if (j.is_number_integer()) {
            int v = j.get<int>();
            if (v < 0 || v >= static_cast<int>(names.size())) return ctx.Fail(m, "value out of range"), false;
            out = static_cast<E>(v);
            return true;
        }
        if (!j.is_string()) return ctx.Fail(m, "expected a name"), false;
        std::string s = j.get<std::string>();
        // The match is exact, including case: "sliced" is refused, and the message then lists
        // Simple, Sliced, Filled.
        for (size_t i = 0; i < names.size(); ++i)
            if (s == names[i]) return out = static_cast<E>(i), true;
        std::string all;
        for (const char* n : names) all += std::string(all.empty() ? "" : ", ") + n;
        ctx.Fail(m, "unknown value '" + s + "' (one of " + all + ")");
        return false;
    }
};

}  // namespace engine::ui

namespace engine {
// A specialisation has to be declared in a namespace enclosing its template, which is why these
// sit in engine and not in engine::ui.
template <>
struct FieldTraits<ui::TextAnchor> : ui::NamedEnumTraits<ui::TextAnchor> {};
template <>
struct FieldTraits<ui::ImageType> : ui::NamedEnumTraits<ui::ImageType> {};
template <>
struct FieldTraits<ui::FillMethod> : ui::NamedEnumTraits<ui::FillMethod> {};
template <>
struct FieldTraits<ui::UIMaterial> : ui::NamedEnumTraits<ui::UIMaterial> {};
template <>
struct FieldTraits<ui::SliderDirection> : ui::NamedEnumTraits<ui::SliderDirection> {};
template <>
struct FieldTraits<ui::MovementType> : ui::NamedEnumTraits<ui::MovementType> {};
template <>
struct FieldTraits<ui::Transition> : ui::NamedEnumTraits<ui::Transition> {};
}  // namespace engine
