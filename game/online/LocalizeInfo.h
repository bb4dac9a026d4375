/*
 * Pairs a language with its text and teaches the component registry to read such a pair from scene
 * JSON. A bad member is reported through the load context under its own path, such as "/type"
 * after the path of the entry, and ends the load with false.
 */
#pragma once
#include <string>

#include "engine/core/ComponentRegistry.h"
#include "game/data/TableTypes.h"

// One language's text of a boot-scene label.
struct LocalizeInfo {
    LanguageType type = LanguageType::KOR;
    std::string text;
};

namespace engine {
// {"type": "KOR" | "ENG" | 0 | 1, "text": "..."}
template <>
struct FieldTraits<LocalizeInfo> {
    static bool Load(const Json& j, LocalizeInfo& out, LoadContext& ctx, const std::string& m) {
        if (!j.is_object()) return ctx.Fail(m, "expected {\"type\": ..., \"text\": ...}"), false;
        // Read into a local first, so a failure halfway leaves OUT untouched. A member missing
        // from the JSON keeps its default: {"text": "Hi"} loads as KOR with "Hi".
        LocalizeInfo info;
        for (auto& [key, value] : j.items()) {
            if (key == "type") {
                if (value.is_number_integer()) {
                    info.type = static_cast<LanguageType>(value.get<int>());
                } else if (value.is_string() && (value == "KOR" || value == "ENG" || value == "NONE")) {
                    info.type = value == "KOR"   ? LanguageType::KOR
                                : value == "ENG" ? LanguageType::ENG
                                                 : LanguageType::NONE;
                } else {
                    return ctx.Fail(m + "/type", "expected KOR, ENG or NONE"), false;
                }
            } else if (key == "text") {
                if (!value.is_string()) return ctx.Fail(m + "/text", "expected text"), false;
                info.text = value.get<std::string>();
            } else {
                return ctx.Fail(m + "/" + key, "unknown member"), false;
            }
        }
        out = info;
        return true;
    }
};
}  // namespace engine
