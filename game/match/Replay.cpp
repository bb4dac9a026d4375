/*
 * Turns a Replay into a compact byte string and back. WriteReplay puts out a header, the frames as
 * tagged entries, the checkpoints and a closing digest through Writer; ReadReplay takes them in
 * through Reader, whose calls must follow the same order and encodings, since fields carry no
 * names. Reading checks the size, the magic, the version and the digest before the contents, then
 * holds each count and text to a limit before making room for it. A change to the layout has to be
 * made on both sides and calls for a new format version.
 */
#include "game/match/Replay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {
constexpr char kMagic[4] = {'A', 'R', 'P', 'L'};
// Frame entries.
constexpr uint8_t kQuietFrames = 0;  // a count of frames without input at the current delta
constexpr uint8_t kSetDelta = 1;     // the delta of the frames that follow
constexpr uint8_t kEventFrame = 2;   // one frame at the current delta with its events

// Appends values to one growing string. Numbers that are usually small take a variable length,
// while digests, the seed and floating-point values take a fixed one.
class Writer {
public:
    void U8(uint8_t v) { out.push_back(static_cast<char>(v)); }
    // Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC
    // 02, and values below 128 take one byte.
    void Var(uint64_t v) {
        while (v >= 0x80) {
            U8(static_cast<uint8_t>(v | 0x80));
            v >>= 7;
        }
        U8(static_cast<uint8_t>(v));
    }
    // Folds the sign into the lowest bit so that small negative numbers stay short too: 0, -1, 1,
    // -2 become 0, 1, 2, 3. The right shift by 63 gives all ones for a negative number and zero
    // otherwise.
    void SVar(int64_t v) { Var((static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63)); }
    // Lowest byte first by shifting, so the file does not depend on the machine's byte order.
    void Fixed(uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) U8(static_cast<uint8_t>(v >> (8 * i)));
    }
    // Stores the bits themselves rather than decimal text, so a value comes back exactly as it
    // was.
    void F32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Fixed(bits, 4);
    }
    void F64(double v) {
        uint64_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        Fixed(bits, 8);
    }
    void Text(std::string_view s) {
        Var(s.size());
        out.append(s);
    }
    std::string out;
};

// Reads what Writer wrote, from a view it does not own, so the bytes must outlive it. Each read
// returns false on failure, which lets calls be chained with &&. The position at does not pass the
// end, so the subtractions from bytes.size() cannot wrap.
class Reader {
public:
    explicit Reader(std::string_view b) : bytes(b) {}
    bool U8(uint8_t& v) {
        if (at >= bytes.size()) return Fail("the file ends early");
        v = static_cast<uint8_t>(bytes[at++]);
        return true;
    }
    bool Var(uint64_t& v) {
        v = 0;
        // Shifts 0 to 63 allow ten bytes at most; a tenth byte that still announces another is
        // refused, so a long run of set top bits cannot keep the loop going.
        for (int shift = 0; shift < 64; shift += 7) {
            uint8_t b = 0;
            if (!U8(b)) return false;
            v |= static_cast<uint64_t>(b & 0x7F) << shift;
            if (!(b & 0x80)) return true;
        }
        return Fail("a number runs past 64 bits");
    }
    // Checks the limit before the caller reserves memory or loops by the number.
    bool Count(uint64_t& v, uint64_t max, const char* what) {
        if (!Var(v)) return false;
        if (v > max) return Fail(std::string("too many ") + what + " (" + std::to_string(v) + ")");
        return true;
    }
    bool SVar(int64_t& v) {
        uint64_t u = 0;
        if (!Var(u)) return false;
        // Undoes the folding of Writer::SVar: 3 gives 1 ^ -1, which is -2.
        v = static_cast<int64_t>(u >> 1) ^ -static_cast<int64_t>(u & 1);
        return true;
    }
    bool Int(int& v, int64_t min, int64_t max, const char* what) {
        int64_t w = 0;
        if (!SVar(w)) return false;
        // The range is checked on the 64-bit number, before the cast to int could cut it down.
        if (w < min || w > max) return Fail(std::string(what) + " out of range (" + std::to_string(w) + ")");
        v = static_cast<int>(w);
        return true;
    }
    bool Fixed(uint64_t& v, int n) {
        if (bytes.size() - at < static_cast<size_t>(n)) return Fail("the file ends early");
        v = 0;
        for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes[at++])) << (8 * i);
        return true;
    }
    bool F32(float& v, const char* what) {
        uint64_t bits = 0;
        if (!Fixed(bits, 4)) return false;
        auto b32 = static_cast<uint32_t>(bits);
        std::memcpy(&v, &b32, sizeof v);
        // Infinities and NaN are refused here, so the range checks made later compare real
        // numbers.
        if (!std::isfinite(v)) return Fail(std::string(what) + " is not a number");
        return true;
    }
    bool F64(double& v, const char* what) {
        uint64_t bits = 0;
        if (!Fixed(bits, 8)) return false;
        std::memcpy(&v, &bits, sizeof v);
        if (!std::isfinite(v)) return Fail(std::string(what) + " is not a number");
        return true;
    }
    bool Text(std::string& s, size_t max, const char* what) {
        uint64_t n = 0;
        if (!Var(n)) return false;
        if (n > max) return Fail(std::string(what) + " is too long (" + std::to_string(n) + " bytes)");
        // Compares with the bytes that are left instead of adding n to the position, which could
        // overflow for a huge length.
        if (bytes.size() - at < n) return Fail("the file ends early");
        s.assign(bytes.substr(at, n));
        at += n;
        return true;
    }
    bool Fail(std::string why) {
        // Keeps the first reason, the one nearest the cause; returning false lets callers write
        // return Fail(...).
        if (error.empty()) error = std::move(why);
        return false;
    }
    size_t at = 0;
    std::string_view bytes;
    std::string error;
};

// The kind byte decides which fields follow, and only those are kept. ReadEvent must take the same
// fields in the same order, so a new kind needs a case in both.
void WriteEvent(Writer& w, const engine::InputRecord& e) {
    using K = engine::InputRecord::Kind;
    w.U8(static_cast<uint8_t>(e.kind));
    switch (e.kind) {
        case K::Key:
        case K::PadButton:
        case K::PadConnect:
            w.SVar(e.code), w.SVar(e.id), w.U8(e.flag ? 1 : 0);
            break;
        case K::KeyRepeat:
            w.SVar(e.code);
            break;
        case K::Text:
        case K::Composition:
        case K::Command:
            w.Text(e.text);
            break;
        case K::Pointer:
            w.SVar(e.code), w.SVar(e.id), w.SVar(e.button), w.F32(e.position.x), w.F32(e.position.y);
            break;
        case K::MouseMove:
        case K::Scroll:
            w.F32(e.position.x), w.F32(e.position.y);
            break;
        case K::PadAxis:
            w.SVar(e.code), w.SVar(e.id), w.F32(e.value);
            break;
        case K::ReleaseAll:
        case K::Count:
            break;
    }
}

bool ReadEvent(Reader& r, engine::InputRecord& e) {
    using K = engine::InputRecord::Kind;
    uint8_t kind = 0;
    if (!r.U8(kind)) return false;
    // Count ends the list of kinds and is no input itself, so it is refused together with anything
    // above it.
    if (kind >= static_cast<uint8_t>(K::Count)) return r.Fail("unknown input kind " + std::to_string(kind));
    // Clears the record so that fields its kind does not store hold their defaults.
    e = {};
    e.kind = static_cast<K>(kind);
    constexpr int64_t kSmall = 1 << 16;
    uint8_t flag = 0;
    switch (e.kind) {
        case K::Key:
        case K::PadButton:
        case K::PadConnect:
            // The || stops at the first failure and also fixes the order in which the fields are
            // read.
            if (!r.Int(e.code, 0, kSmall, "an input code") || !r.Int(e.id, -1, 64, "a device number") ||
                !r.U8(flag))
                return false;
            if (flag > 1) return r.Fail("an input flag is neither 0 nor 1");
            e.flag = flag == 1;
            return true;
        case K::KeyRepeat:
            return r.Int(e.code, 0, kSmall, "an input code");
        case K::Text:
        case K::Composition:
            return r.Text(e.text, Replay::kMaxEventText, "typed text");
        case K::Command:
            return r.Text(e.text, Replay::kMaxEventText, "a match command");
        case K::Pointer:
            return r.Int(e.code, 0, 2, "a pointer event type") && r.Int(e.id, -1, 64, "a pointer number") &&
                   r.Int(e.button, 0, 2, "a mouse button") && r.F32(e.position.x, "a pointer position") &&
                   r.F32(e.position.y, "a pointer position");
        case K::MouseMove:
        case K::Scroll:
            return r.F32(e.position.x, "a pointer position") && r.F32(e.position.y, "a pointer position");
        case K::PadAxis:
            return r.Int(e.code, 0, kSmall, "an input code") && r.Int(e.id, -1, 64, "a device number") &&
                   r.F32(e.value, "an axis value");
        case K::ReleaseAll:
        case K::Count:
            return true;
    }
    return true;
}
}  // namespace

// The 64-bit FNV-1a step: xor in a byte, then multiply, wrapping at 64 bits. Passing one result as
// the seed for the next piece gives the same digest as the joined text.
uint64_t ReplayDigest(std::string_view text, uint64_t seed) {
    uint64_t h = seed;
    for (char c : text) {
        // The cast keeps a byte above 0x7F from being sign-extended into the upper bits of the
        // hash.
        h ^= static_cast<uint8_t>(c);
        h *= 1099511628211ull;
    }
    return h;
}

std::string WriteReplay(const Replay& p) {
    Writer w;
    w.out.append(kMagic, sizeof kMagic);
    // Two fixed bytes right behind the magic, so a reader can tell the format before it decodes
    // anything else.
    w.Fixed(Replay::kFormatVersion, 2);
    w.Text(p.gameVersion);
    w.U8(p.autoplay ? 1 : 0);
    w.Text(p.autoplayTemplate);
    w.Text(p.userData);
    w.Text(p.etcInfo);
    w.SVar(p.wallClock);
    w.SVar(p.utcOffset);
    w.U8(p.startInFrame ? 1 : 0);
    w.F32(p.startDelta);
    w.Fixed(p.seed, 8);
    w.SVar(p.stage);
    w.SVar(p.step);
    w.F64(p.timeScaled);
    w.F64(p.timeReal);
    w.SVar(p.frameCount);
    w.F32(p.timeScale);
    w.F32(p.gameTime);
    w.F32(p.scaledGameTime);
    w.F64(p.pauseTime);
    w.F64(p.pausedTime);
    w.SVar(p.screenWidth);
    w.SVar(p.screenHeight);
    w.U8(p.finished ? 1 : 0);

    // The number of frames, not of entries: a run of quiet frames counts in full and a change of
    // delta not at all.
    w.Var(p.frames.size());
    // No valid frame has a negative delta, so the first frame writes its own. Three quiet frames
    // and one with a key press, all at 0.02, become set delta 0.02, quiet 3, event frame.
    float delta = -1;
    uint64_t quiet = 0;
    auto flushQuiet = [&] {
        if (quiet == 0) return;
        w.U8(kQuietFrames);
        w.Var(quiet);
        quiet = 0;
    };
    for (const Replay::Frame& f : p.frames) {
        if (f.delta != delta) {
            // The waiting quiet frames ran at the old delta, so they must be written before the
            // new one.
            flushQuiet();
            w.U8(kSetDelta);
            w.F32(f.delta);
            delta = f.delta;
        }
        if (f.events.empty()) {
            ++quiet;
            continue;
        }
        flushQuiet();
        w.U8(kEventFrame);
        w.Var(f.events.size());
        for (const auto& e : f.events) WriteEvent(w, e);
    }
    // Frames without input at the end of the run are still waiting here and would be missing from
    // the file.
    flushQuiet();

    w.Var(p.checkpoints.size());
    uint32_t previous = 0;
    for (const Replay::Checkpoint& c : p.checkpoints) {
        // Stores the distance from the checkpoint before: frames 10, 25 and 40 become 10, 15 and
        // 15. The list must be in ascending order, as the subtraction is unsigned.
        w.Var(c.frame - previous);
        previous = c.frame;
        w.Fixed(c.digest, 8);
        w.Text(c.text);
    }
    // Covers all that was written so far, magic and version included, so it has to come last.
    w.Fixed(ReplayDigest(w.out), 8);
    return w.out;
}

// Builds the replay in a local and moves it to out at the very end, so a failed read leaves out as
// it was and puts the reason in error.
bool ReadReplay(std::string_view bytes, Replay& out, std::string& error, size_t maxFrames) {
    auto fail = [&](std::string why) {
        error = std::move(why);
        return false;
    };
    if (bytes.size() > Replay::kMaxFileBytes)
        return fail("larger than " + std::to_string(Replay::kMaxFileBytes >> 20) + " MiB");
    // The shortest accepted input is 14 bytes: magic, version and digest. Testing the size first
    // makes the comparison and the cuts below valid.
    if (bytes.size() < sizeof kMagic + 2 + 8 || std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0)
        return fail("not a replay file");
    const std::string_view body = bytes.substr(0, bytes.size() - 8);
    Reader tail(bytes.substr(bytes.size() - 8));
    uint64_t sum = 0;
    tail.Fixed(sum, 8);
    Reader r(body);
    r.at = sizeof kMagic;
    uint64_t version = 0;
    r.Fixed(version, 2);
    // Tested before the digest, so a file of another format is reported as such and not as
    // damaged.
    if (version != Replay::kFormatVersion)
        return fail("replay format " + std::to_string(version) + " is not the format " +
                    std::to_string(Replay::kFormatVersion) + " of this game");
    if (sum != ReplayDigest(body)) return fail("the file is damaged (checksum mismatch)");

    Replay p;
    uint8_t autoplay = 0, finished = 0, inFrame = 0;
    int64_t stage = 0, step = 0, width = 0, height = 0, offset = 0;
    // Must follow WriteReplay's header order exactly. The chain stops at the first failure, and
    // the reader's error then names the field.
    bool ok = r.Text(p.gameVersion, Replay::kMaxTextBytes, "the game version") && r.U8(autoplay) &&
              r.Text(p.autoplayTemplate, Replay::kMaxTextBytes, "the autoplay template") &&
              r.Text(p.userData, Replay::kMaxTextBytes, "the profile") &&
              r.Text(p.etcInfo, Replay::kMaxTextBytes, "the profile settings") && r.SVar(p.wallClock) &&
              r.SVar(offset) && r.U8(inFrame) && r.F32(p.startDelta, "the first frame's time step") &&
              r.Fixed(p.seed, 8) && r.SVar(stage) && r.SVar(step) && r.F64(p.timeScaled, "the game time") &&
              r.F64(p.timeReal, "the real time") && r.SVar(p.frameCount) &&
              r.F32(p.timeScale, "the time scale") && r.F32(p.gameTime, "the game clock") &&
              r.F32(p.scaledGameTime, "the game clock") && r.F64(p.pauseTime, "the pause clock") &&
              r.F64(p.pausedTime, "the pause clock") && r.SVar(width) && r.SVar(height) && r.U8(finished);
    if (!ok) return fail(r.error);
    // The writer puts out only 0 or 1 for a flag, so other values are refused instead of being
    // read as true.
    if (autoplay > 1 || finished > 1 || inFrame > 1) return fail("a header flag is neither 0 nor 1");
    if (p.wallClock < 0 || p.wallClock > 100000000000LL) return fail("the wall clock is out of range");
    // The limit is 18 hours either way, 64800 seconds, and is checked before the value is narrowed
    // to 32 bits.
    if (offset < -18 * 3600 || offset > 18 * 3600) return fail("the time zone is out of range");
    if (!(p.startDelta > 0 && p.startDelta <= Replay::kMaxFrameDelta))
        return fail("the first frame's time step is out of range");
    p.utcOffset = static_cast<int32_t>(offset);
    p.startInFrame = inFrame == 1;
    if (stage < 1 || stage > 10000) return fail("stage " + std::to_string(stage) + " out of range");
    if (step < 1 || step > 10000) return fail("step " + std::to_string(step) + " out of range");
    p.step = static_cast<int32_t>(step);
    if (width < 1 || width > 16384 || height < 1 || height > 16384)
        return fail("the screen size is out of range");
    if (p.frameCount < 0 || p.timeScale < 0 || p.timeScale > 100 || p.timeScaled < 0 || p.timeReal < 0)
        return fail("the clocks are out of range");
    p.autoplay = autoplay == 1;
    p.finished = finished == 1;
    p.stage = static_cast<int32_t>(stage);
    p.screenWidth = static_cast<int32_t>(width);
    p.screenHeight = static_cast<int32_t>(height);

    uint64_t frames = 0;
    // A caller can lower the limit on frames through maxFrames but not raise it above the format's
    // own.
    if (!r.Count(frames, std::min(maxFrames, Replay::kMaxFrames), "frames")) return fail(r.error);
    float delta = -1;
    // Runs until the promised number of frames exists. An entry that sets the delta adds none, so
    // it goes round again.
    while (p.frames.size() < frames) {
        uint8_t tag = 0;
        if (!r.U8(tag)) return fail(r.error);
        if (tag == kSetDelta) {
            if (!r.F32(delta, "a frame's time step")) return fail(r.error);
            if (!(delta > 0 && delta <= Replay::kMaxFrameDelta))
                return fail("a frame's time step is out of range");
            continue;
        }
        // Still -1 until the first delta entry, without which a frame would have no length.
        if (delta < 0) return fail("frames come before their time step");
        if (tag == kQuietFrames) {
            uint64_t n = 0;
            // A run may not exceed the frames still owed: with 7 of 10 read, a run of 4 is
            // refused.
            if (!r.Count(n, frames - p.frames.size(), "quiet frames")) return fail(r.error);
            if (n == 0) return fail("an empty run of quiet frames");
            p.frames.resize(p.frames.size() + n, Replay::Frame{delta, {}});
        } else if (tag == kEventFrame) {
            uint64_t n = 0;
            if (!r.Count(n, Replay::kMaxEventsPerFrame, "input events in one frame")) return fail(r.error);
            // The writer folds frames without input into quiet runs, so an empty event frame
            // cannot come from it.
            if (n == 0) return fail("an input frame without input");
            Replay::Frame f{delta, std::vector<engine::InputRecord>(n)};
            for (auto& e : f.events)
                if (!ReadEvent(r, e)) return fail(r.error);
            p.frames.push_back(std::move(f));
        } else {
            return fail("unknown frame entry " + std::to_string(tag));
        }
    }
    uint64_t checkpoints = 0;
    if (!r.Count(checkpoints, Replay::kMaxCheckpoints, "checkpoints")) return fail(r.error);
    uint64_t frame = 0;
    for (uint64_t i = 0; i < checkpoints; ++i) {
        Replay::Checkpoint c;
        uint64_t step = 0;
        if (!r.Var(step) || !r.Fixed(c.digest, 8) || !r.Text(c.text, Replay::kMaxTextBytes, "a checkpoint"))
            return fail(r.error);
        frame += step;
        // Only the first checkpoint may have distance 0, which puts it on frame 0; later ones must
        // move forward, and each has to name a frame that exists.
        if ((i > 0 && step == 0) || frame >= p.frames.size())
            return fail("a checkpoint lies outside the frames");
        // A checkpoint may come with its digest alone; when the text is there too, the two must
        // agree.
        if (!c.text.empty() && ReplayDigest(c.text) != c.digest)
            return fail("a checkpoint does not match its digest");
        c.frame = static_cast<uint32_t>(frame);
        p.checkpoints.push_back(std::move(c));
    }
    // Leftover bytes mean that the contents and the layout do not agree, even though the digest
    // matched.
    if (r.at != body.size()) return fail("unexpected bytes after the checkpoints");
    out = std::move(p);
    return true;
}
