/*
 * Derives a language code from the first locale variable that names one, or falls back to English.
 */
#include "engine/platform/SystemInfo.h"

#include <cctype>
#include <cstdlib>

namespace engine {

std::string SystemLanguageCode() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) {
        const char* value = std::getenv(variable);
        if (!value || !*value) continue;
        std::string code;
        // Stops at the first non-letter: "ko_KR.UTF-8" gives "ko", while "C.UTF-8" gives "c", too
        // short, and the next variable is tried.
        for (const char* c = value; *c && std::isalpha(static_cast<unsigned char>(*c)); ++c)
            code += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        // "C" and "POSIX" name no language.
        if (code.size() >= 2 && code != "posix") return code;
    }
    return "en";
}

}  // namespace engine
