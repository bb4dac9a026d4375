/*
 * Tests sound from WAV bytes to mixed output. Sources start voices in the one shared mixer, which
 * either counts frame time when there is no device or fills a buffer when a test calls Mix. Most
 * tests use clips of one constant value, so that a mixed sample can be worked out by hand. The WAV
 * tests build, damage and decode files in memory, and the last ones load clips by name from search
 * paths and from the build tree.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>

#include "../../support/TempContent.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/Wav.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Templates.h"
#include "engine/core/World.h"

namespace engine {
namespace {

// Makes a mono clip in which every sample has the same value; 0.5 s at 8000 Hz gives 4000 samples.
std::shared_ptr<const AudioClip> Tone(const char* name, float seconds, int rate = 8000, float value = 0.5f) {
    PcmData pcm;
    pcm.sampleRate = rate;
    pcm.channels = 1;
    pcm.samples.assign(static_cast<size_t>(seconds * rate), value);
    return AudioClip::Create(name, std::move(pcm));
}

class AudioTest : public ::testing::Test {
protected:
    // The world, the mixer, the listener's pause and the clip cache are all shared by the whole
    // process, so a test must not inherit them from the one before.
    void SetUp() override {
        World::Reset();
        AudioMixer::Get().Reset();
        AudioListener::SetPause(false);
        AudioClip::ResetCache();
        source = Node::Create("Speaker")->AddComponent<AudioSource>();
    }
    void TearDown() override {
        // Repeated here in case a test stops early while the listener is paused.
        AudioListener::SetPause(false);
        World::Reset();
        AudioMixer::Get().Reset();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) World::Get().Step(1.0f / 60);
    }
    AudioSource* source = nullptr;
};

TEST_F(AudioTest, SilentDeviceHonoursTheClipLengthInFrameTime) {
    // The timing below holds only without an output device, when voices advance with the frames.
    ASSERT_TRUE(AudioMixer::Get().silent());
    source->clip = Tone("half", 0.5f);
    source->Play();
    EXPECT_TRUE(source->isPlaying());
    Frames(29);
    EXPECT_TRUE(source->isPlaying());
    // 29 frames are 0.483 s of the 0.5 s clip; the thirtieth reaches the end.
    EXPECT_NEAR(source->time(), 29.0f / 60, 1e-3);
    Frames(1);
    EXPECT_FALSE(source->isPlaying()) << "half a second of frames has passed";
}

TEST_F(AudioTest, LoopKeepsPlayingUntilStopped) {
    source->clip = Tone("loop", 0.25f);
    source->loop = true;
    source->Play();
    // 100 frames are about 1.67 s, more than six rounds of the clip; the time must wrap each round
    // to stay under 0.25.
    Frames(100);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_LT(source->time(), 0.25f);
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(AudioMixer::Get().activeVoiceCount(), 0);
}

TEST_F(AudioTest, OneShotsOverlapAndEachLastsItsOwnLength) {
    auto shortClip = Tone("short", 0.2f);
    auto longClip = Tone("long", 0.6f);
    source->PlayOneShot(longClip);
    // The short clip starts at 0.1 s and ends at frame 18. The long one ends at frame 36, which is
    // 6 + 12 + 18.
    Frames(6);
    source->PlayOneShot(shortClip, 0.5f);
    EXPECT_EQ(AudioMixer::Get().activeVoiceCount(), 2);
    Frames(12);  // 0.2 s after the short one started
    EXPECT_EQ(AudioMixer::Get().activeVoiceCount(), 1);
    // One-shots count as playing too, although Play was never called.
    EXPECT_TRUE(source->isPlaying());
    Frames(18);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, ListenerPauseFreezesSoundsExceptThoseThatIgnoreIt) {
    auto* ui = Node::Create("UI")->AddComponent<AudioSource>();
    ui->ignoreListenerPause = true;
    ui->clip = Tone("click", 0.5f);
    source->clip = Tone("music", 0.5f);
    source->Play();
    ui->Play();
    AudioListener::SetPause(true);
    // One second of pause is twice the length of either clip.
    Frames(60);
    EXPECT_TRUE(source->isPlaying()) << "paused sounds do not use up their length";
    EXPECT_FALSE(ui->isPlaying());
    AudioListener::SetPause(false);
    // The paused clip still needs its full 30 frames, so none of the pause was charged to it.
    Frames(30);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PausedSourceAndDisabledSource) {
    source->clip = Tone("a", 0.5f);
    source->Play();
    source->Pause();
    Frames(60);
    // A paused source still reports that it is playing, and a second of frames does not use it up.
    EXPECT_TRUE(source->isPlaying());
    source->UnPause();
    source->SetEnabled(false);
    EXPECT_FALSE(source->isPlaying()) << "disabling a source stops it";
    source->playOnAwake = true;
    source->SetEnabled(true);
    EXPECT_TRUE(source->isPlaying()) << "playOnAwake plays again on enable";
}

TEST_F(AudioTest, MixerResamplesAppliesVolumeAndClamps) {
    AudioMixer& mixer = AudioMixer::Get();
    // 240 samples at 24 kHz last 0.01 s, which is 480 frames at 48 kHz.
    auto clip = AudioClip::Create("tone", {24000, 1, std::vector<float>(240, 0.5f)});
    auto id = mixer.Start(clip, 0.5f, false, false);
    // Two floats per frame, left then right, so frame n starts at 2 * n. 600 frames leave room for
    // silence after the clip.
    std::vector<float> out(2 * 600, 0.0f);
    mixer.Mix(out.data(), 600, 48000);
    EXPECT_NEAR(out[0], 0.25f, 1e-6);
    EXPECT_NEAR(out[1], 0.25f, 1e-6) << "mono plays on both sides";
    EXPECT_NEAR(out[2 * 479 + 1], 0.25f, 1e-6) << "24 kHz lasts twice as many 48 kHz frames";
    // The first frame after the clip's end.
    EXPECT_EQ(out[2 * 480], 0.0f);
    EXPECT_FALSE(mixer.IsActive(id));

    mixer.Start(Tone("loud", 0.1f, 48000, 0.9f), 1, false, false);
    mixer.Start(Tone("loud", 0.1f, 48000, 0.9f), 1, false, false);
    // Cleared so that nothing of the first mix remains in the buffer.
    std::fill(out.begin(), out.end(), 0.0f);
    mixer.Mix(out.data(), 10, 48000);
    // Two voices of 0.9 add up to 1.8, which is cut to 1.
    EXPECT_EQ(out[0], 1.0f);
}

TEST_F(AudioTest, VolumeChangesReachThePlayingVoice) {
    AudioMixer& mixer = AudioMixer::Get();
    source->clip = Tone("v", 1.0f, 48000, 1.0f);
    source->Play();
    source->volume = 0.25f;
    // volume is a plain field, so the voice learns of the change at the next update.
    Frames(1);  // applied on update
    std::vector<float> out(2, 0.0f);
    mixer.Mix(out.data(), 1, 48000);
    EXPECT_NEAR(out[0], 0.25f, 1e-6);
    source->mute = true;
    // No frame is stepped here: SetVolume reaches the voice at once, and mute wins over the volume
    // it sets.
    source->SetVolume(0.25f);
    out = {0, 0};
    mixer.Mix(out.data(), 1, 48000);
    EXPECT_EQ(out[0], 0.0f);
}

TEST(WavTest, DecodesEveryCommonSampleFormat) {
    struct Case {
        const char* name;
        uint16_t format, bits;
        std::vector<uint8_t> sample;  // one sample of value about -0.5
        bool extensible;
    };
    // Bytes are low first. 8-bit samples are unsigned around 128, so 64 gives (64 - 128) / 128 =
    // -0.5; in 16 bits 0xC000 is -16384 of 32768, also -0.5.
    const Case cases[] = {
        {"8-bit", 1, 8, {64}, false},
        {"16-bit", 1, 16, {0x00, 0xC0}, false},
        {"24-bit", 1, 24, {0x00, 0x00, 0xC0}, false},
        {"32-bit", 1, 32, {0x00, 0x00, 0x00, 0xC0}, false},
        {"float", 3, 32, {0x00, 0x00, 0x00, 0xBF}, false},
        {"extensible 16-bit", 1, 16, {0x00, 0xC0}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto put16 = [](std::string& s, uint16_t v) { s += char(v & 0xFF), s += char(v >> 8); };
        auto put32 = [&](std::string& s, uint32_t v) { put16(s, v & 0xFFFF), put16(s, v >> 16); };
        std::string fmt;
        // An extensible file puts a marker here and its real format in the extra block below.
        put16(fmt, c.extensible ? 0xFFFE : c.format);
        put16(fmt, 1);
        put32(fmt, 22050);
        put32(fmt, 22050 * c.bits / 8);
        put16(fmt, c.bits / 8);
        put16(fmt, c.bits);
        if (c.extensible) {
            // The 22 counts the bytes that follow it: 2 + 4 + 2, and the 14 zeros.
            put16(fmt, 22), put16(fmt, c.bits), put32(fmt, 4), put16(fmt, c.format);
            fmt += std::string(14, '\0');
        }
        // The size field holds the text "0000", not a real size, so decoding must not depend on
        // it.
        std::string wav = "RIFF0000WAVE";
        wav += "LIST";  // an unrelated chunk of odd size, padded
        put32(wav, 3);
        wav += "abc";
        // The pad byte is not part of the chunk's size of 3. A reader that does not skip it would
        // look for "fmt " one byte too early.
        wav += '\0';
        wav += "fmt ";
        put32(wav, static_cast<uint32_t>(fmt.size()));
        wav += fmt + "data";
        put32(wav, static_cast<uint32_t>(c.sample.size() * 2));
        for (int i = 0; i < 2; ++i) wav.append(c.sample.begin(), c.sample.end());
        PcmData pcm;
        std::string error;
        ASSERT_TRUE(DecodeWav(wav, pcm, error)) << error;
        EXPECT_EQ(pcm.sampleRate, 22050);
        ASSERT_EQ(pcm.frames(), 2u);
        // Checks the second sample, which is right only if the step from one sample to the next is
        // right too.
        EXPECT_NEAR(pcm.samples[1], -0.5f, 1e-6);
    }
}

TEST(WavTest, EncodedStereoRoundTripsAndBadFilesAreRefused) {
    // Six values in two channels make three frames. 2.0 lies outside the range and comes back as
    // 1.0.
    PcmData pcm{44100, 2, {0.0f, 1.0f, -1.0f, 0.25f, 2.0f, -0.5f}};
    std::string bytes = EncodeWav16(pcm);
    PcmData back;
    std::string error;
    ASSERT_TRUE(DecodeWav(bytes, back, error)) << error;
    EXPECT_EQ(back.channels, 2);
    ASSERT_EQ(back.frames(), 3u);
    for (size_t i = 0; i < 6; ++i)
        EXPECT_NEAR(back.samples[i], std::clamp(pcm.samples[i], -1.0f, 1.0f), 1e-4) << i;

    // Cut just before the data chunk: 12 bytes of file header and 24 of format chunk remain.
    std::string noData = bytes.substr(0, 36);
    std::string badChannels = bytes;
    // The low byte of the channel count.
    badChannels[22] = 40;
    // Leaves 4 of the 16 bytes that the format chunk announces.
    std::string truncatedFmt = bytes.substr(0, 24);
    std::string mp3 = "ID3\x03" + std::string(40, '\0');
    const std::pair<std::string, const char*> bad[] = {
        {noData, "no data chunk"},
        {badChannels, "unsupported channel count"},
        {truncatedFmt, "format chunk is cut short"},
        {mp3, "not a RIFF/WAVE file"},
    };
    for (const auto& [file, expected] : bad) {
        EXPECT_FALSE(DecodeWav(file, back, error));
        EXPECT_NE(error.find(expected), std::string::npos) << error;
    }
    // A data chunk that claims more than the file holds plays what is there.
    std::string cut = bytes.substr(0, bytes.size() - 4);
    ASSERT_TRUE(DecodeWav(cut, back, error)) << error;
    EXPECT_EQ(back.frames(), 2u);
}

TEST(WavTest, DamagedFilesNeverDecodeToInconsistentData) {
    PcmData pcm{22050, 2, std::vector<float>(400, 0.3f)};
    const std::string good = EncodeWav16(pcm);
    // A fixed seed repeats the same damage on each run, so a failure can be reproduced.
    std::mt19937 rng(1234);
    for (int i = 0; i < 3000; ++i) {
        std::string bytes = good;
        bytes.resize(std::uniform_int_distribution<size_t>(0, good.size())(rng));
        int flips = std::uniform_int_distribution<int>(0, 6)(rng);
        // The empty check matters: size() - 1 would wrap round to a huge index.
        for (int f = 0; f < flips && !bytes.empty(); ++f)
            bytes[std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)] = static_cast<char>(rng());
        PcmData out;
        std::string error;
        if (DecodeWav(bytes, out, error)) {
            ASSERT_GE(out.channels, 1);
            ASSERT_EQ(out.samples.size() % static_cast<size_t>(out.channels), 0u);
            ASSERT_LE(out.samples.size() * 2, bytes.size());
            // Written so that NaN fails as well, since both comparisons are false for it.
            for (float v : out.samples) ASSERT_TRUE(v >= -1.0f && v <= 1.0f);
        } else {
            // A refusal has to give a reason.
            ASSERT_FALSE(error.empty());
        }
    }
}

TEST(AudioClipLoadTest, FindsSoundsOnTheSearchPathAndNamesWhereItLooked) {
    World::Reset();
    AudioClip::ResetCache();
    TempContent content;
    auto dir = content.dir / "extra";
    std::filesystem::create_directories(dir / "ui");
    // The temporary stream closes at the end of the statement, so the file is complete before Load
    // reads it.
    std::ofstream(dir / "ui" / "click.wav", std::ios::binary)
        << EncodeWav16({8000, 1, std::vector<float>(800, 0.1f)});
    std::ofstream(dir / "broken.wav", std::ios::binary) << "RIFF";
    AudioClip::AddSearchPath(dir);
    std::string error;
    auto click = AudioClip::Load("ui/click", error);
    ASSERT_TRUE(click) << error;
    EXPECT_FLOAT_EQ(click->length(), 0.1f);
    EXPECT_EQ(AudioClip::Load("ui/click", error), click) << "loaded once, then shared";
    EXPECT_EQ(AudioClip::Load("nothing", error), nullptr);
    // The message for a missing sound lists the folder that was searched.
    EXPECT_NE(error.find(dir.string()), std::string::npos) << error;
    EXPECT_EQ(AudioClip::Load("broken", error), nullptr);
    EXPECT_NE(error.find("broken.wav: not a RIFF/WAVE file"), std::string::npos) << error;
    // This path would lead back to the real click.wav, so the refusal comes from the form of the
    // name, not from a missing file.
    EXPECT_EQ(AudioClip::Load("../extra/ui/click", error), nullptr);
    EXPECT_NE(error.find("not a sound name"), std::string::npos);

    content.Write("templates/Speaker.json", R"({ "name": "Speaker",
        "components": [ { "AudioSource": { "clip": "ui/click", "volume": 0.5, "loop": true } } ] })");
    Node* speaker = Instantiate("Speaker");
    ASSERT_NE(speaker, nullptr);
    // The template gets the very clip that Load returned, out of the cache.
    EXPECT_EQ(speaker->GetComponent<AudioSource>()->clip, click);
    LogCapture log;
    content.Write("templates/Mute.json", R"({ "name": "Mute",
        "components": [ { "AudioSource": { "clip": "missing_sound" } } ] })");
    EXPECT_EQ(Instantiate("Mute"), nullptr);
    EXPECT_TRUE(log.Contains("missing_sound"));
    AudioClip::ResetCache();
    World::Reset();
}

}  // namespace
}  // namespace engine

namespace engine {
namespace {

// The build writes the game's sounds into the build tree; every one must load from the default
// search path, be audible and loop-safe (the music starts and ends at rest).
TEST(GeneratedSoundsTest, EverySoundOfTheGameLoadsFromTheBuildTree) {
    AudioClip::ResetCache();
    // Each sound with the least length in seconds it must have.
    const std::pair<const char*, float> sounds[] = {
        {"click", 0.03f}, {"revive", 0.3f},   {"die", 0.3f},         {"gem", 0.1f},         {"hit", 0.05f},
        {"throw", 0.1f},  {"level_up", 0.5f}, {"music_lobby", 8.0f}, {"music_match", 8.0f},
    };
    for (const auto& [name, minLength] : sounds) {
        SCOPED_TRACE(name);
        std::string error;
        auto clip = AudioClip::Load(name, error);
        ASSERT_TRUE(clip) << error;
        EXPECT_GE(clip->length(), minLength);
        float peak = 0;
        for (float v : clip->samples()) peak = std::max(peak, std::fabs(v));
        // Guards against a file that loads but is nearly silent.
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 0.95f) << "no clipping";
        // A last sample far from zero would be heard as a click when the sound ends or loops.
        EXPECT_LT(std::fabs(clip->samples().back()), 0.01f);
    }
}

}  // namespace
}  // namespace engine
