/*
 * Sends each log line in turn to standard error, the open log file and the sink, all held in one
 * shared state. LogCapture borrows the sink slot for its lifetime, so the sink it replaced hears
 * nothing until the destructor puts it back.
 */
#include "engine/core/Log.h"

#include <cstdio>
#include <fstream>

namespace engine {
namespace {
struct LogState {
    Log::Sink sink;
    std::ofstream file;
    bool echo = true;
};
LogState& State() {
    static LogState state;
    return state;
}
void Write(Log::Level level, std::string_view line) {
    auto& s = State();
    if (s.echo) {
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputc('\n', stderr);
    }
    if (s.file.is_open()) {
        s.file << line << '\n';
        // Flushed per line so that the file is up to date even if the process dies right after.
        s.file.flush();
    }
    if (s.sink) s.sink(level, line);
}
}  // namespace

void Log::Info(std::string_view line) {
    Write(Level::Info, line);
}
void Log::Error(std::string_view line) {
    Write(Level::Error, line);
}

Log::Sink Log::SetSink(Sink sink) {
    Sink old = std::move(State().sink);
    State().sink = std::move(sink);
    return old;
}

bool Log::OpenFile(const std::string& path) {
    auto& s = State();
    // Opening a stream that is already open fails, so any earlier file is closed first.
    s.file.close();
    s.file.open(path, std::ios::app);
    return s.file.is_open();
}

void Log::SetEcho(bool toStderr) {
    State().echo = toStderr;
}

LogCapture::LogCapture() {
    // The sink holds this object's address, which is why captures cannot be copied. Nested
    // captures must end in reverse order, or a restored sink would point at a dead one.
    previous = Log::SetSink([this](Log::Level, std::string_view line) { lines.emplace_back(line); });
}

LogCapture::~LogCapture() {
    Log::SetSink(std::move(previous));
}

bool LogCapture::Contains(std::string_view text) const {
    for (const auto& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

}  // namespace engine
