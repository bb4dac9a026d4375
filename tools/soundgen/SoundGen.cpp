// Writes the game's sound effects and music loops as WAV files. Everything is synthesised from
// fixed recipes and a fixed noise seed, so every build produces the same sounds and no audio
// file needs to live in the repository.
//
//   soundgen OUTDIR        writes OUTDIR/<name>.wav for every sound below
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/Wav.h"

namespace {

constexpr int kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

using Buffer = std::vector<float>;

Buffer Silence(double seconds) {
    return Buffer(static_cast<size_t>(seconds * kRate), 0.0f);
}

// Fixed-seed noise, so builds are reproducible.
struct Noise {
    uint32_t state = 0x12345678u;
    float Next() {
        state = state * 1664525u + 1013904223u;
        return static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
    }
};

double NoteHz(int midi) {
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

enum class Wave { Sine, Square, Triangle, Saw };

double Osc(Wave w, double phase) {
    double p = phase - std::floor(phase);
    switch (w) {
        case Wave::Sine:
            return std::sin(2 * kPi * p);
        case Wave::Square:
            return p < 0.5 ? 0.6 : -0.6;
        case Wave::Triangle:
            return 4 * std::fabs(p - 0.5) - 1;
        case Wave::Saw:
            return (2 * p - 1) * 0.6;
    }
    return 0;
}

// Attack-decay envelope: linear rise over ATTACK seconds, exponential fall with time constant DECAY.
double Env(double t, double attack, double decay) {
    if (t < attack) return t / attack;
    return std::exp(-(t - attack) / decay);
}

// Adds a tone whose frequency glides from F0 to F1 (exponentially) over its length.
void AddTone(Buffer& b, double start, double length, double f0, double f1, Wave w, double gain, double attack,
             double decay) {
    auto first = static_cast<size_t>(start * kRate);
    auto count = static_cast<size_t>(length * kRate);
    double phase = 0;
    for (size_t i = 0; i < count && first + i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double f = f0 * std::pow(f1 / f0, t / length);
        phase += f / kRate;
        // A short fade at the very end keeps every note click-free.
        double tail = std::min(1.0, (length - t) * 200.0);
        b[first + i] += static_cast<float>(Osc(w, phase) * gain * Env(t, attack, decay) * tail);
    }
}

// Adds low-passed noise (one-pole filter, CUTOFF in Hz) shaped by an attack-decay envelope.
void AddNoise(Buffer& b, double start, double length, double cutoffFrom, double cutoffTo, double gain,
              double attack, double decay, Noise& noise) {
    auto first = static_cast<size_t>(start * kRate);
    auto count = static_cast<size_t>(length * kRate);
    double y = 0;
    for (size_t i = 0; i < count && first + i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        double cutoff = cutoffFrom + (cutoffTo - cutoffFrom) * (t / length);
        double a = 1 - std::exp(-2 * kPi * cutoff / kRate);
        y += a * (noise.Next() - y);
        double tail = std::min(1.0, (length - t) * 200.0);
        b[first + i] += static_cast<float>(y * gain * Env(t, attack, decay) * tail);
    }
}

void Normalise(Buffer& b, float peak) {
    float m = 0;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m > 0)
        for (float& v : b) v *= peak / m;
}

Buffer Click() {
    Buffer b = Silence(0.06);
    AddTone(b, 0, 0.06, 1800, 1200, Wave::Sine, 1.0, 0.001, 0.012);
    AddTone(b, 0, 0.02, 3600, 3000, Wave::Triangle, 0.3, 0.0005, 0.004);
    Normalise(b, 0.7f);
    return b;
}

Buffer Gem() {
    Buffer b = Silence(0.35);
    AddTone(b, 0.00, 0.20, NoteHz(88), NoteHz(88), Wave::Sine, 0.8, 0.002, 0.06);
    AddTone(b, 0.06, 0.29, NoteHz(95), NoteHz(95), Wave::Sine, 0.8, 0.002, 0.09);
    AddTone(b, 0.06, 0.29, NoteHz(107), NoteHz(107), Wave::Sine, 0.2, 0.002, 0.05);
    Normalise(b, 0.6f);
    return b;
}

Buffer Hit() {
    Noise n;
    Buffer b = Silence(0.18);
    AddNoise(b, 0, 0.18, 6000, 1500, 1.0, 0.001, 0.03, n);
    AddTone(b, 0, 0.16, 180, 60, Wave::Sine, 1.0, 0.001, 0.05);
    Normalise(b, 0.8f);
    return b;
}

Buffer Throw() {
    Noise n;
    Buffer b = Silence(0.28);
    // A swell of rising, band-limited noise: the air the weapon cuts.
    AddNoise(b, 0, 0.28, 800, 4000, 1.0, 0.12, 0.06, n);
    AddTone(b, 0, 0.2, 300, 600, Wave::Sine, 0.15, 0.1, 0.05);
    Normalise(b, 0.55f);
    return b;
}

Buffer Die() {
    Noise n;
    Buffer b = Silence(0.8);
    AddTone(b, 0, 0.8, 440, 70, Wave::Saw, 0.7, 0.005, 0.35);
    AddTone(b, 0, 0.8, 445, 72, Wave::Square, 0.3, 0.005, 0.3);
    AddNoise(b, 0, 0.5, 3000, 300, 0.5, 0.002, 0.12, n);
    Normalise(b, 0.75f);
    return b;
}

Buffer Revive() {
    Buffer b = Silence(0.9);
    const int notes[] = {72, 76, 79, 84, 88, 91};
    for (int i = 0; i < 6; ++i)
        AddTone(b, i * 0.07, 0.9 - i * 0.07, NoteHz(notes[i]), NoteHz(notes[i]), Wave::Triangle, 0.6, 0.003,
                0.18);
    AddTone(b, 0, 0.9, NoteHz(60), NoteHz(72), Wave::Sine, 0.3, 0.2, 0.4);
    Normalise(b, 0.7f);
    return b;
}

Buffer LevelUp() {
    Buffer b = Silence(1.1);
    const int notes[] = {67, 72, 76, 79};
    for (int i = 0; i < 4; ++i) {
        AddTone(b, i * 0.09, 0.3, NoteHz(notes[i]), NoteHz(notes[i]), Wave::Square, 0.35, 0.004, 0.1);
        AddTone(b, i * 0.09, 0.3, NoteHz(notes[i] + 12), NoteHz(notes[i] + 12), Wave::Sine, 0.25, 0.004,
                0.08);
    }
    for (int n : {72, 76, 79, 84})  // the held final chord
        AddTone(b, 0.36, 0.74, NoteHz(n), NoteHz(n), Wave::Triangle, 0.35, 0.01, 0.3);
    Normalise(b, 0.75f);
    return b;
}

// A seamless music loop: BARS bars of four beats over a chord progression, with bass, arpeggio,
// a lead motif and light drums. Notes never ring past the loop's end, so it repeats cleanly.
struct Song {
    double bpm;
    std::vector<std::vector<int>> chords;  // one chord (root first) per bar
    std::vector<int> lead;                 // one note per half beat, 0 = rest
    Wave arpWave;
    double drive;  // 0 calm .. 1 busy drums
};

Buffer Music(const Song& s) {
    Noise n;
    double beat = 60.0 / s.bpm;
    size_t bars = s.chords.size();
    double length = static_cast<double>(bars) * 4 * beat;
    Buffer b = Silence(length);
    for (size_t bar = 0; bar < bars; ++bar) {
        const auto& chord = s.chords[bar];
        double t0 = static_cast<double>(bar) * 4 * beat;
        for (int q = 0; q < 4; ++q) {  // bass on every beat, an octave jump on the off-beats
            int note = chord[0] - 24 + ((q % 2) ? 12 : 0);
            AddTone(b, t0 + q * beat, beat * 0.95, NoteHz(note), NoteHz(note), Wave::Triangle, 0.5, 0.005,
                    beat * 0.6);
        }
        for (int e = 0; e < 8; ++e) {  // arpeggio in eighths
            int note = chord[static_cast<size_t>(e) % chord.size()] + (e >= 4 ? 12 : 0);
            AddTone(b, t0 + e * beat / 2, beat * 0.48, NoteHz(note), NoteHz(note), s.arpWave, 0.16, 0.004,
                    beat * 0.25);
        }
        for (int q = 0; q < 4; ++q) {
            double t = t0 + q * beat;
            if (q % 2 == 0)
                AddTone(b, t, beat * 0.4, 150, 45, Wave::Sine, 0.8, 0.001, 0.08);  // kick
            else
                AddNoise(b, t, beat * 0.3, 5000, 2500, 0.35 + 0.2 * s.drive, 0.001, 0.05, n);  // snare
            if (s.drive > 0.5)  // hats on the off-beat eighths
                AddNoise(b, t + beat / 2, beat * 0.1, 9000, 9000, 0.12, 0.001, 0.015, n);
        }
    }
    for (size_t i = 0; i < s.lead.size(); ++i) {
        int note = s.lead[i];
        if (!note) continue;
        double t = static_cast<double>(i) * beat / 2;
        if (t >= length) break;
        AddTone(b, t, std::min(beat * 0.9, length - t), NoteHz(note), NoteHz(note), Wave::Square, 0.14, 0.01,
                beat * 0.5);
    }
    Normalise(b, 0.7f);
    return b;
}

Buffer LobbyMusic() {
    // I - vi - IV - V in C, relaxed.
    Song s{100,
           {{60, 64, 67},
            {57, 60, 64},
            {53, 57, 60},
            {55, 59, 62},
            {60, 64, 67},
            {57, 60, 64},
            {53, 57, 60},
            {55, 59, 62}},
           {72, 0, 76, 0, 79, 0, 76, 0, 72, 0, 69, 0, 72, 0, 0,  0, 69, 0, 72, 0, 77, 0,
            76, 0, 74, 0, 0,  0, 71, 0, 74, 0, 72, 0, 76, 0, 79, 0, 81, 0, 79, 0, 76, 0,
            72, 0, 0,  0, 77, 0, 76, 0, 74, 0, 72, 0, 71, 0, 74, 0, 72, 0, 0,  0},
           Wave::Triangle,
           0.2};
    return Music(s);
}

Buffer MatchMusic() {
    // i - VI - III - VII in A minor, driving.
    Song s{132,
           {{57, 60, 64},
            {53, 57, 60},
            {60, 64, 67},
            {55, 59, 62},
            {57, 60, 64},
            {53, 57, 60},
            {60, 64, 67},
            {55, 59, 62}},
           {69, 72, 76, 72, 69, 0,  76, 0,  77, 76, 72, 0,  69, 0,  72, 0, 76, 79, 76, 72, 67, 0,
            71, 0,  74, 0,  71, 0,  67, 0,  0,  0,  69, 72, 76, 72, 81, 0, 79, 0,  77, 76, 72, 0,
            69, 0,  72, 0,  76, 79, 84, 79, 76, 0,  74, 0,  71, 0,  74, 0, 76, 0,  0,  0},
           Wave::Saw,
           0.8};
    return Music(s);
}

struct Sound {
    const char* name;
    std::function<Buffer()> make;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: soundgen OUTDIR\n");
        return 2;
    }
    namespace fs = std::filesystem;
    fs::path out = argv[1];
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
        std::fprintf(stderr, "soundgen: cannot create %s: %s\n", out.c_str(), ec.message().c_str());
        return 1;
    }
    const Sound sounds[] = {
        {"click", Click},
        {"revive", Revive},
        {"die", Die},
        {"gem", Gem},
        {"hit", Hit},
        {"throw", Throw},
        {"level_up", LevelUp},
        {"music_lobby", LobbyMusic},
        {"music_match", MatchMusic},
    };
    for (const Sound& s : sounds) {
        engine::PcmData pcm{kRate, 1, s.make()};
        fs::path file = out / (std::string(s.name) + ".wav");
        fs::path tmp = file;
        tmp += ".tmp";
        std::ofstream f(tmp, std::ios::binary);
        std::string bytes = engine::EncodeWav16(pcm);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        f.close();
        if (!f) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.c_str());
            return 1;
        }
        fs::rename(tmp, file, ec);
        if (ec) {
            std::fprintf(stderr, "soundgen: cannot write %s: %s\n", file.c_str(), ec.message().c_str());
            return 1;
        }
        std::printf("%s  %.2f s\n", file.c_str(), static_cast<double>(pcm.frames()) / kRate);
    }
    return 0;
}
