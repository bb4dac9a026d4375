/*
 * Looks up named settings in a JSON object, with environment variables taking precedence, and
 * shares one instance across the process. The typed getters parse the text that GetString returns,
 * so file values and overrides follow the same rules. Settings::Current loads the file on first
 * use and keeps the result until Use replaces it.
 */
#include "engine/platform/Settings.h"

#include <cctype>
#include <charconv>
#include <cstdlib>

#include "engine/core/Content.h"
#include "engine/core/Log.h"

namespace engine {

// The whole text must be the number: "-7" gives -7, while "12px", "1.5", a leading space or a
// value beyond long long gives none.
std::optional<long long> ISettings::GetInt(const std::string& name) const {
    auto text = GetString(name);
    if (!text || text->empty()) return std::nullopt;
    long long v = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return v;
}

std::optional<double> ISettings::GetDouble(const std::string& name) const {
    auto text = GetString(name);
    if (!text || text->empty()) return std::nullopt;
    double v = 0;
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), v);
    if (ec != std::errc() || end != text->data() + text->size()) return std::nullopt;
    return v;
}

// Matches exact text only, so "True" or "yes" gives none rather than false.
std::optional<bool> ISettings::GetBool(const std::string& name) const {
    auto text = GetString(name);
    if (!text) return std::nullopt;
    if (*text == "true" || *text == "1") return true;
    if (*text == "false" || *text == "0") return false;
    return std::nullopt;
}

std::unique_ptr<FileSettings> FileSettings::FromText(const std::string& text, const std::string& origin,
                                                     std::string& error, EnvLookup env) {
    auto settings = std::unique_ptr<FileSettings>(new FileSettings());
    settings->env = std::move(env);
    // Empty text keeps the initial empty object, which leaves only the environment; text of blanks
    // alone is parsed and refused.
    if (!text.empty()) {
        // Settings are names with plain values; a value nested without end would overflow the
        // stack when it is read back as text.
        constexpr int kMaxDepth = 16;
        bool tooDeep = false;
        auto depthCheck = [&](int depth, Json::parse_event_t, Json&) {
            // Only notes the excess: returning true keeps the value, and the refusal follows once
            // parsing is over.
            tooDeep = tooDeep || depth > kMaxDepth;
            return true;
        };
        try {
            settings->values = Json::parse(text, depthCheck);
        } catch (const Json::exception& e) {
            // Not only syntax: a number too large for a double (1e400) is refused as well.
            error = origin + ": " + e.what();
            return nullptr;
        }
        if (tooDeep) {
            error = origin + ": values nest deeper than " + std::to_string(kMaxDepth) + " levels";
            return nullptr;
        }
        if (!settings->values.is_object()) {
            error = origin + ": the settings must be one JSON object";
            return nullptr;
        }
    }
    return settings;
}

std::unique_ptr<FileSettings> FileSettings::LoadDefault(std::string& error) {
    auto text = Content::ReadText(Settings::kFile);
    return FromText(text.value_or(""), Content::Path(Settings::kFile).string(), error);
}

std::optional<std::string> FileSettings::GetString(const std::string& name) const {
    if (env) {
        if (auto overridden = env(EnvironmentName(name))) return overridden;
    }
    // A JSON null counts as not set. Strings are returned directly because dump would put quotes
    // around them.
    auto it = values.find(name);
    if (it == values.end() || it->is_null()) return std::nullopt;
    if (it->is_string()) return it->get<std::string>();
    return it->dump();
}

std::string FileSettings::EnvironmentName(const std::string& name) {
    std::string out = "ARENA_";
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // An underscore goes before a capital that does not follow another capital: "apiURL"
        // becomes ARENA_API_URL. Other characters turn into underscores, so "a.b" and "a_b" share
        // the variable ARENA_A_B.
        if (std::isupper(c) && i > 0 && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += '_';
        out += std::isalnum(c) ? static_cast<char>(std::toupper(c)) : '_';
    }
    return out;
}

std::optional<std::string> FileSettings::ProcessEnvironment(const std::string& variable) {
    if (const char* v = std::getenv(variable.c_str())) return std::string(v);
    return std::nullopt;
}

namespace {
std::unique_ptr<ISettings>& Installed() {
    static std::unique_ptr<ISettings> settings;
    return settings;
}
}  // namespace

const ISettings& Settings::Current() {
    auto& s = Installed();
    if (!s) {
        std::string error;
        s = FileSettings::LoadDefault(error);
        if (!s) {
            Log::Error(error);
            // Empty text skips parsing, so this cannot fail and the dereference below has an
            // object.
            s = FileSettings::FromText("", "", error);
        }
    }
    return *s;
}

// Ends the life of the previous settings, and with them references taken from Current; null makes
// the next Current load the file again.
void Settings::Use(std::unique_ptr<ISettings> settings) {
    Installed() = std::move(settings);
}

}  // namespace engine
