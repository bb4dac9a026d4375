#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// One analytics event: a name, an optional numeric value and text parameters.
struct AnalyticsEvent {
    double time = 0;     // wall-clock seconds (UTC, since 1970)
    std::string source;  // which service sent it ("app", "engine")
    std::string name;
    std::optional<double> value;
    std::map<std::string, std::string> parameters;
};

// Where analytics events go. The shipped sink appends one JSON line per event to
// analytics.jsonl in the user's data folder; tests install a MemoryAnalyticsSink.
class AnalyticsSink {
public:
    virtual ~AnalyticsSink() = default;
    // Prepares the sink; false when it cannot take events.
    virtual bool Open() = 0;
    virtual void Write(const AnalyticsEvent& event) = 0;
};

class FileAnalyticsSink : public AnalyticsSink {
public:
    explicit FileAnalyticsSink(std::string path = "");  // "" = <user data>/analytics.jsonl
    bool Open() override;
    void Write(const AnalyticsEvent& event) override;
    const std::string& path() const { return filePath; }

private:
    std::string filePath;
    bool opened = false;
};

class MemoryAnalyticsSink : public AnalyticsSink {
public:
    bool Open() override { return openResult; }
    void Write(const AnalyticsEvent& event) override { events.push_back(event); }
    bool openResult = true;
    std::vector<AnalyticsEvent> events;
};

// The process-wide analytics service.
class Analytics {
public:
    static void SetSink(std::unique_ptr<AnalyticsSink> sink);
    static AnalyticsSink& Sink();
    static void Log(const std::string& source, const std::string& name, std::optional<double> value,
                    const std::map<std::string, std::string>& parameters);
    // The JSON line of one event: {"time":...,"source":...,"name":...,"value":...,"parameters":{...}}.
    static std::string ToJsonLine(const AnalyticsEvent& event);
};

// Local notifications: the game schedules none; it only clears pending ones.
class Notifications {
public:
    static void CancelAll();
    static int cancelCount;
};

}  // namespace engine
