/*
 * Turns analytics calls into timestamped events and passes them to one replaceable sink, by
 * default a file of JSON lines. Log stamps the event, and the file sink opens itself on the first
 * write.
 */
#include "engine/services/Analytics.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Content.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/WallClock.h"

namespace engine {
namespace {
std::unique_ptr<AnalyticsSink>& Current() {
    // Created on first use, which avoids depending on the order of static initialisation.
    static std::unique_ptr<AnalyticsSink> sink = std::make_unique<FileAnalyticsSink>();
    return sink;
}
}  // namespace

FileAnalyticsSink::FileAnalyticsSink(std::string path) : filePath(std::move(path)) {}

bool FileAnalyticsSink::Open() {
    if (filePath.empty()) filePath = (Content::UserDataDir() / "analytics.jsonl").string();
    std::ofstream out(filePath, std::ios::app);
    opened = static_cast<bool>(out);
    return opened;
}

void FileAnalyticsSink::Write(const AnalyticsEvent& event) {
    // A failed open drops this event, and the next write tries again.
    if (!opened && !Open()) return;
    std::ofstream out(filePath, std::ios::app);
    out << Analytics::ToJsonLine(event) << '\n';
}

void Analytics::SetSink(std::unique_ptr<AnalyticsSink> sink) {
    // Destroys the previous sink, so references obtained from Sink() end here. The new one must
    // not be null, because Sink() dereferences it.
    Current() = std::move(sink);
}
AnalyticsSink& Analytics::Sink() {
    return *Current();
}

void Analytics::Log(const std::string& source, const std::string& name, std::optional<double> value,
                    const std::map<std::string, std::string>& parameters) {
    AnalyticsEvent e{WallClock::UtcSeconds(), source, name, value, parameters};
    Sink().Write(e);
}

std::string Analytics::ToJsonLine(const AnalyticsEvent& event) {
    Json j;
    j["time"] = event.time;
    j["source"] = event.source;
    j["name"] = event.name;
    if (event.value) j["value"] = *event.value;
    // Starts as an object so that no parameters gives {} rather than null.
    Json params = Json::object();
    for (auto& [k, v] : event.parameters) params[k] = v;
    j["parameters"] = params;
    // Indent -1 keeps the event on one line, and invalid UTF-8 is replaced instead of throwing.
    return j.dump(-1, ' ', false, Json::error_handler_t::replace);
}

int Notifications::cancelCount = 0;

void Notifications::CancelAll() {
    ++cancelCount;
    Log::Info("Cancel all local notifications");
}

}  // namespace engine
