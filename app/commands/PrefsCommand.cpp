// arena prefs list | get KEY | set [--int] KEY VALUE | delete KEY: the preferences store of the
// user data folder (--profile-dir), for looking at a player's saved data.
#include <cstdio>
#include <filesystem>

#include "../Commands.h"
#include "engine/platform/Prefs.h"

namespace {
int Usage() {
    std::fprintf(stderr, "usage: arena prefs list | get KEY | set [--int] KEY VALUE | delete KEY\n");
    return 2;
}

// Puts the type before the value with a tab between, so that a line of list has three columns:
// key, type, value.
std::string Describe(const engine::IPrefs::Value& value) {
    if (const int* i = std::get_if<int>(&value)) return "int\t" + std::to_string(*i);
    return "string\t" + std::get<std::string>(value);
}

// Exits with 0 when done, 1 when the store or the key is missing or a write fails, and 2 for wrong
// usage or text that is not an integer.
int RunPrefs(const AppOptions&, const std::vector<std::string>& args) {
    if (args.empty()) return Usage();
    const std::string& verb = args[0];
    std::filesystem::path path = engine::Prefs::DefaultPath();
    bool writes = verb == "set" || verb == "delete";
    // Reading never creates a store where there was none.
    if (!writes && !std::filesystem::exists(path)) {
        std::fprintf(stderr, "arena prefs: no preferences at %s\n", path.c_str());
        return 1;
    }
    std::string error;
    auto prefs = engine::SqlitePrefs::Open(path, error);
    if (!prefs) {
        std::fprintf(stderr, "arena prefs: %s\n", error.c_str());
        return 1;
    }
    if (verb == "list" && args.size() == 1) {
        for (const std::string& key : prefs->Keys())
            if (auto value = prefs->Get(key)) std::printf("%s\t%s\n", key.c_str(), Describe(*value).c_str());
        return 0;
    }
    if (verb == "get" && args.size() == 2) {
        auto value = prefs->Get(args[1]);
        if (!value) {
            std::fprintf(stderr, "arena prefs: no key '%s'\n", args[1].c_str());
            return 1;
        }
        // Prints the bare value, without the type column of list.
        if (const int* i = std::get_if<int>(&*value))
            std::printf("%d\n", *i);
        else
            std::printf("%s\n", std::get<std::string>(*value).c_str());
        return 0;
    }
    if (verb == "set" && (args.size() == 3 || (args.size() == 4 && args[1] == "--int"))) {
        bool asInt = args.size() == 4;
        // With --int the key and the value each sit one word further on. The flag counts only with
        // four words: "set --int 5" stores the text 5 under the key "--int".
        const std::string& key = args[asInt ? 2 : 1];
        const std::string& text = args[asInt ? 3 : 2];
        // An integer key stays an integer key.
        auto old = prefs->Get(key);
        // So a plain set of "abc" on an integer key ends with 2 and leaves the old value in place.
        if (old && std::holds_alternative<int>(*old)) asInt = true;
        bool ok;
        if (asInt) {
            size_t used = 0;
            int value = 0;
            // stoi throws both for text without digits and for a number too large for int; either
            // way used becomes 0.
            try {
                value = std::stoi(text, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            // used is the count of characters read: "12x" gives 2 of 3 and is refused.
            if (used == 0 || used != text.size()) {
                std::fprintf(stderr, "arena prefs: '%s' is not an integer\n", text.c_str());
                return 2;
            }
            ok = prefs->SetInt(key, value);
        } else {
            ok = prefs->SetString(key, text);
        }
        return ok ? 0 : 1;
    }
    if (verb == "delete" && args.size() == 2) return prefs->Delete(args[1]) ? 0 : 1;
    return Usage();
}

// Constructed at program start, which hands over the name, the help line and the function to call.
const CommandRegistration reg("prefs",
                              "prefs list|get KEY|set [--int] KEY VALUE|delete KEY: the preferences store",
                              RunPrefs);
}  // namespace
