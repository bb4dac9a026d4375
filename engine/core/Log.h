#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The debug log: two levels, plain lines without any prefix. Lines go to standard error,
// to an optional log file, and to an optional capture sink (tests read it).
class Log {
public:
    enum class Level { Info, Error };
    using Sink = std::function<void(Level, std::string_view)>;

    static void Info(std::string_view line);
    static void Error(std::string_view line);

    // Replaces the capture sink; returns the previous one.
    static Sink SetSink(Sink sink);
    // Opens FILE for appending every line; returns false when it cannot be opened.
    static bool OpenFile(const std::string& path);
    static void SetEcho(bool toStderr);
};

// Collects log lines while it lives; restores the previous sink afterwards.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    const std::vector<std::string>& Lines() const { return lines; }
    bool Contains(std::string_view text) const;
    void Clear() { lines.clear(); }

private:
    std::vector<std::string> lines;
    Log::Sink previous;
};

}  // namespace engine
