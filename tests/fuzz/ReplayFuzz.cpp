// Replay files of any kind: the reader must refuse what is damaged with one line and never crash;
// whatever it reads writes and reads back as the same replay. Each input is tried as it is and
// sealed with a correct checksum, so the checks behind the checksum are reached too.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/input/Input.h"
#include "game/match/Replay.h"

namespace {
// Frames cost memory however few bytes claim them; a small limit keeps every input quick.
constexpr size_t kFuzzFrames = 4096;

void Try(const std::string& bytes) {
    Replay replay;
    std::string error;
    if (!ReadReplay(bytes, replay, error, kFuzzFrames)) {
        if (error.empty() || error.find('\n') != std::string::npos) std::abort();
        return;
    }
    for (const auto& frame : replay.frames) {
        if (!(frame.delta > 0 && frame.delta <= Replay::kMaxFrameDelta)) std::abort();
        if (frame.events.size() > Replay::kMaxEventsPerFrame) std::abort();
        for (const auto& e : frame.events) engine::Input::ValidRecord(e);
    }
    const std::string written = WriteReplay(replay);
    Replay again;
    if (!ReadReplay(written, again, error, kFuzzFrames) || WriteReplay(again) != written) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string bytes(reinterpret_cast<const char*>(data), size);
    Try(bytes);
    const uint64_t sum = ReplayDigest(bytes);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<char>(sum >> (8 * i)));
    Try(bytes);
    return 0;
}
