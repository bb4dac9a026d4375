/*
 * Reads the state of UI nodes as text, compares such text with expected values and prints node
 * trees. Read() looks a field name up in a shared table of reader functions, which Expose() can
 * extend, and each reader picks the component that answers for the node. Numbers, vectors and
 * colours are written in fixed forms by FormatNumber, Vec and ColorToHex, and Matches() relies on
 * those forms when it compares loosely. Dump() goes to the components directly and does not use
 * the table.
 */
#include "engine/ui/UIReadout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine::ui {

// Channels are clamped to 0..1 and rounded to 0..255, so each takes exactly two digits and the
// result is nine characters, the length Matches() checks for. For example (1, 0.5, 0, 1) gives
// #FF8000FF, as 127.5 rounds up to 128.
std::string ColorToHex(const Color& c) {
    auto b = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X%02X", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

namespace {
using Reader = std::function<std::optional<std::string>(Node&)>;

std::string Bool(bool v) {
    return v ? "true" : "false";
}
// The space between the components is what lets ParseNumbers() split them again.
std::string Vec(Vec2 v) {
    return UIReadout::FormatNumber(v.x) + " " + UIReadout::FormatNumber(v.y);
}

Text* TextOf(Node& n) {
    if (auto* t = n.GetComponent<Text>()) return t;
    return nullptr;
}

// Built on the first call and kept for the life of the process. A reader returns nullopt when the
// node lacks the component it needs, which Read() turns into an error. The map is sorted, so
// Fields() lists names alphabetically.
std::map<std::string, Reader>& Readers() {
    static std::map<std::string, Reader> readers = [] {
        std::map<std::string, Reader> r;
        r["active"] = [](Node& n) { return std::optional(Bool(n.activeInHierarchy())); };
        r["activeSelf"] = [](Node& n) { return std::optional(Bool(n.activeSelf())); };
        // Order matters: an input field answers with its own content before any label on the node
        // or below it is considered.
        r["text"] = [](Node& n) -> std::optional<std::string> {
            if (auto* f = n.GetComponent<InputField>()) return f->text;
            if (auto* t = TextOf(n)) return t->text;
            // A button or panel whose label is a child.
            if (auto* t = n.GetComponentInChildren<Text>(true)) return t->text;
            return std::nullopt;
        };
        r["value"] = [](Node& n) -> std::optional<std::string> {
            if (auto* s = n.GetComponent<Slider>()) return UIReadout::FormatNumber(s->value);
            if (auto* s = n.GetComponent<ScrollRect>()) {
                Vec2 p = s->normalizedPosition();
                // A scroll view that moves along one axis yields just that number; otherwise both
                // are given as "x y".
                if (s->vertical && !s->horizontal) return UIReadout::FormatNumber(p.y);
                if (s->horizontal && !s->vertical) return UIReadout::FormatNumber(p.x);
                return Vec(p);
            }
            if (auto* f = n.GetComponent<InputField>()) return f->text;
            return std::nullopt;
        };
        r["normalized"] = [](Node& n) -> std::optional<std::string> {
            // Gives both axes even when the view scrolls along one, unlike "value".
            if (auto* s = n.GetComponent<ScrollRect>()) return Vec(s->normalizedPosition());
            if (auto* s = n.GetComponent<Slider>()) return UIReadout::FormatNumber(s->normalizedValue());
            return std::nullopt;
        };
        r["fill"] = [](Node& n) -> std::optional<std::string> {
            if (auto* i = n.GetComponent<Image>()) return UIReadout::FormatNumber(i->fillAmount);
            return std::nullopt;
        };
        r["color"] = [](Node& n) -> std::optional<std::string> {
            if (auto* g = n.GetComponent<Graphic>()) return ColorToHex(g->color);
            return std::nullopt;
        };
        r["sprite"] = [](Node& n) -> std::optional<std::string> {
            if (auto* i = n.GetComponent<Image>()) return i->sprite;
            return std::nullopt;
        };
        r["material"] = [](Node& n) -> std::optional<std::string> {
            if (auto* g = n.GetComponent<Graphic>()) return EnumName(g->material);
            return std::nullopt;
        };
        r["interactable"] = [](Node& n) -> std::optional<std::string> {
            if (auto* s = n.GetComponent<Selectable>()) return Bool(s->IsInteractable());
            return std::nullopt;
        };
        r["alpha"] = [](Node& n) { return std::optional(UIReadout::FormatNumber(CanvasGroup::AlphaOf(n))); };
        r["fontSize"] = [](Node& n) -> std::optional<std::string> {
            // This is the stored setting, so a label left at 0 reads "0" although it draws at
            // kDefaultFontSize.
            if (auto* t = TextOf(n)) return UIReadout::FormatNumber(t->fontSize);
            return std::nullopt;
        };
        r["caret"] = [](Node& n) -> std::optional<std::string> {
            if (auto* f = n.GetComponent<InputField>()) return std::to_string(f->caretPosition());
            return std::nullopt;
        };
        r["focused"] = [](Node& n) -> std::optional<std::string> {
            if (auto* f = n.GetComponent<InputField>()) return Bool(f->isFocused());
            return std::nullopt;
        };
        r["position"] = [](Node& n) -> std::optional<std::string> {
            // Nodes without a RectTransform fall back to the x and y of their local position, so
            // this field has an answer for every node.
            if (auto* rt = n.GetComponent<RectTransform>()) return Vec(rt->anchoredPosition());
            return Vec(Vec2(n.localPosition()));
        };
        r["size"] = [](Node& n) -> std::optional<std::string> {
            if (auto* rt = n.GetComponent<RectTransform>()) return Vec(rt->size());
            return std::nullopt;
        };
        r["clicks"] = [](Node& n) -> std::optional<std::string> {
            if (auto* b = n.GetComponent<Button>()) return std::to_string(b->clickCount());
            return std::nullopt;
        };
        return r;
    }();
    return readers;
}

std::string Lower(std::string s) {
    // The cast matters because tolower is undefined for negative char values, which UTF-8 bytes
    // can be.
    for (auto& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Succeeds only if there is at least one word and every word is a number to its last character: "1
// 2.5" passes, while "12px" and blank text fail. After a failure out may hold the numbers read so
// far, so use it only on true.
bool ParseNumbers(const std::string& s, std::vector<double>& out) {
    std::istringstream in(s);
    std::string word;
    while (in >> word) {
        char* end = nullptr;
        double v = std::strtod(word.c_str(), &end);
        if (end == word.c_str() || *end != '\0') return false;
        out.push_back(v);
    }
    return !out.empty();
}
}  // namespace

std::string UIReadout::FormatNumber(double v) {
    // Values that would print as zero become plain 0, otherwise -0.00001 would come out as "-0".
    if (std::abs(v) < 0.00005) v = 0;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    // Trailing zeros are cut, then a bare point: 2.5000 becomes 2.5 and 100.0000 becomes 100. The
    // point stops the loop before it reaches the zeros of the whole part.
    std::string s = buf;
    while (!s.empty() && s.back() == '0') s.pop_back();
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// Fails in two ways, each with its own message: the field is not in the table, or the node has
// nothing to answer it. On success error is left untouched, so test the result rather than the
// string.
std::optional<std::string> UIReadout::Read(Node& node, const std::string& field, std::string& error) {
    auto it = Readers().find(field);
    if (it == Readers().end()) {
        error = "unknown field '" + field + "' (one of";
        for (auto& name : Fields()) error += " " + name;
        error += ")";
        return std::nullopt;
    }
    auto v = it->second(node);
    if (!v) error = "node '" + node.Path() + "' has no '" + field + "' to read";
    return v;
}

void UIReadout::Expose(const std::string& field, std::function<std::optional<std::string>(Node&)> read) {
    // An existing reader of the same name is replaced, built-in ones included.
    Readers()[field] = std::move(read);
}

std::vector<std::string> UIReadout::Fields() {
    std::vector<std::string> out;
    for (auto& [name, _] : Readers()) out.push_back(name);
    return out;
}

// Tries the strictest test first: identical text, then numbers, colours and booleans. Other text
// must match exactly, including case, because the lower-case copies serve only colours and
// booleans.
bool UIReadout::Matches(const std::string& expected, const std::string& actual) {
    if (expected == actual) return true;
    std::vector<double> e, a;
    // Once both sides are numeric this branch decides alone. Counts must agree and each pair may
    // differ by up to 0.001, so "0.333" matches "0.3333" but "1" does not match "1 0".
    if (ParseNumbers(expected, e) && ParseNumbers(actual, a)) {
        if (e.size() != a.size()) return false;
        for (size_t i = 0; i < e.size(); ++i)
            if (std::abs(e[i] - a[i]) > 0.001) return false;
        return true;
    }
    std::string le = Lower(expected), la = Lower(actual);
    if (!le.empty() && le[0] == '#' && la.size() == 9 && la[0] == '#') {
        // An expected colour without alpha means opaque: "#ff8000" matches "#FF8000FF" but not
        // "#FF800080".
        if (le.size() == 7) le += "ff";
        return le == la;
    }
    // The -1 marks text that is neither, so "1" matches "true" while "yes" matches no boolean.
    auto boolOf = [](const std::string& s) -> int {
        return s == "true" || s == "1" ? 1 : s == "false" || s == "0" ? 0 : -1;
    };
    if (boolOf(le) >= 0 && boolOf(la) >= 0) return boolOf(le) == boolOf(la);
    return false;
}

// Writes one line for the node and then recurses into its children, each level two spaces deeper.
// Inactive nodes are still listed, with a mark. The indent must not be negative, since it is
// converted to an unsigned length.
std::string UIReadout::Dump(Node& node, int indent) {
    std::string line(static_cast<size_t>(indent) * 2, ' ');
    line += node.name();
    if (!node.activeSelf()) line += " [inactive]";
    std::string parts;
    // Joins the component descriptions with commas, giving for example "Play (image panel, button
    // disabled)".
    auto add = [&](const std::string& p) { parts += (parts.empty() ? "" : ", ") + p; };
    if (auto* t = node.GetComponent<Text>()) add("text \"" + t->text + "\"");
    if (auto* f = node.GetComponent<InputField>())
        add("input \"" + f->text + "\"" + (f->isFocused() ? " focused" : ""));
    if (auto* i = node.GetComponent<Image>()) {
        std::string p = "image";
        if (!i->sprite.empty()) p += " " + i->sprite;
        // The fill amount is shown only for filled images, whereas the "fill" reader reports it
        // for any Image.
        if (i->type == ImageType::Filled) p += " fill " + FormatNumber(i->fillAmount);
        add(p);
    }
    if (auto* s = node.GetComponent<Slider>()) add("slider " + FormatNumber(s->value));
    if (auto* b = node.GetComponent<Button>())
        add(std::string("button") + (b->IsInteractable() ? "" : " disabled"));
    if (auto* s = node.GetComponent<ScrollRect>()) add("scroll " + Vec(s->normalizedPosition()));
    // This is the group's own alpha, while the "alpha" reader asks CanvasGroup::AlphaOf about the
    // node.
    if (auto* g = node.GetComponent<CanvasGroup>()) add("group alpha " + FormatNumber(g->alpha));
    if (node.GetComponent<Canvas>()) add("canvas");
    if (!parts.empty()) line += " (" + parts + ")";
    line += "\n";
    for (int i = 0; i < node.childCount(); ++i)
        if (node.child(i)->IsAlive()) line += Dump(*node.child(i), indent + 1);
    return line;
}

}  // namespace engine::ui
