#pragma once
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/Json.h"

namespace engine {

// Build and deployment settings (service identifiers, keys, server addresses): named values that
// ship in content/config/settings.json and that the environment can override.
class ISettings {
public:
    virtual ~ISettings() = default;
    // The value as text (numbers and booleans in their JSON form); none when not set.
    virtual std::optional<std::string> GetString(const std::string& name) const = 0;

    // Typed reads; none when not set or when the text is not of that type.
    std::optional<long long> GetInt(const std::string& name) const;
    std::optional<double> GetDouble(const std::string& name) const;
    std::optional<bool> GetBool(const std::string& name) const;
};

// The settings file plus the environment: a member "profileKey" is overridden by the variable
// ARENA_PROFILE_KEY when that is set (even to the empty text).
class FileSettings final : public ISettings {
public:
    using EnvLookup = std::function<std::optional<std::string>(const std::string& variable)>;

    // Reads JSON text holding one object; none with ERROR filled when it is not that.
    static std::unique_ptr<FileSettings> FromText(const std::string& text, const std::string& origin,
                                                  std::string& error, EnvLookup env = ProcessEnvironment);
    // content/config/settings.json, or only the environment when the file is absent.
    static std::unique_ptr<FileSettings> LoadDefault(std::string& error);

    std::optional<std::string> GetString(const std::string& name) const override;

    static std::string EnvironmentName(const std::string& name);  // profileKey -> ARENA_PROFILE_KEY
    static std::optional<std::string> ProcessEnvironment(const std::string& variable);

private:
    Json values = Json::object();
    EnvLookup env;
};

// The test double: a plain map.
class MemorySettings final : public ISettings {
public:
    std::optional<std::string> GetString(const std::string& name) const override {
        auto it = values.find(name);
        if (it == values.end()) return std::nullopt;
        return it->second;
    }
    std::map<std::string, std::string> values;
};

// The process's settings, loaded on first use (a broken file is logged and leaves only the
// environment); tests install their own.
class Settings {
public:
    static const ISettings& Current();
    static void Use(std::unique_ptr<ISettings> settings);
    static constexpr const char* kFile = "config/settings.json";
};

}  // namespace engine
