#pragma once
#include <string>

namespace engine {

// The user's preferred language as a lower-case ISO 639 code ("ko", "en"), from the locale
// environment (LC_ALL, LC_MESSAGES, LANG, LANGUAGE); "en" when none names a language.
std::string SystemLanguageCode();

}  // namespace engine
