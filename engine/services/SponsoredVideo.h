#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace engine {

// The local "sponsored video" ad provider: what an advertising SDK is on this platform. A
// placement (one ad unit of one network) loads one ad at a time and shows it as a full-screen
// overlay with a count-down and a close button, and reports loaded, failed, shown, rewarded and
// closed. Loads take a moment and videos play for a few seconds of real time; headless
// everything is answered on the next frame (the setting "adInstant", when given, decides instead). Events
// always arrive on a later frame, never inside the call that caused them.
//
// How each network behaves is a setting ("adFillRate", "adLoadFailure", "adShowFailure",
// "adEarlyClose", "adLoadSeconds", "adVideoSeconds"), per network changeable at run time, so
// every branch of the ad code can be driven. On top of that, the outcome of the next ad can be
// forced (the automation driver's `ad rewarded|closed|failed`): BeginRequest makes it the outcome
// of every load and show until EndRequest.
class SponsoredVideo {
public:
    enum class Format { interstitial, rewarded };
    enum class Event { loaded, loadFailed, shown, showFailed, rewarded, closed };
    enum class Outcome { rewarded, closed, failed };

    struct Behaviour {
        double fillRate = 1;       // chance that a load finds an ad (0..1)
        bool loadFailure = false;  // every load fails
        bool showFailure = false;  // every show fails to display
        bool earlyClose = false;   // the viewer closes every video before its reward
        float loadSeconds = 0.5f;  // real seconds a load takes (windowed)
        float videoSeconds = 5;    // real seconds of count-down before the reward (windowed)
    };

    // One ad unit of one network. The provider never calls the listener of a placement that is gone.
    class Placement {
    public:
        using Listener = std::function<void(Event)>;
        Placement(std::string network, std::string unitId, Format format, Listener listener);
        ~Placement();
        Placement(const Placement&) = delete;
        Placement& operator=(const Placement&) = delete;

        // Starts loading an ad; nothing while one is loading, ready or showing.
        void Load();
        bool IsReady() const;
        bool IsLoading() const;
        // Shows the loaded ad; without one, reports showFailed.
        void Show();
        const std::string& network() const;
        const std::string& unitId() const;

    private:
        int id;
    };

    // The behaviour of NETWORK, read from the settings on first use; changes last for the process.
    static Behaviour& Network(const std::string& network);
    // The behaviour every network starts with (the settings).
    static Behaviour Defaults();

    static void SetNextOutcome(Outcome outcome);
    static std::optional<Outcome> NextOutcome();
    // The game begins asking for one ad: the forced outcome, if any, now rules every load and show.
    static void BeginRequest();
    // The game has its answer: loads and shows follow the networks' behaviour again.
    static void EndRequest();
    static std::optional<Outcome> ActiveOutcome();

    // Everything is answered on the next frame: the setting "adInstant", else whether headless.
    static bool Instant();

    // The ad on screen, if any: its network, format and the seconds left before the reward.
    struct Showing {
        std::string network;
        Format format = Format::rewarded;
        float secondsLeft = 0;
        bool rewarded = false;
    };
    static std::optional<Showing> Current();
    // The overlay's close button: ends the ad on screen (before its count-down ends, without reward).
    static void Close();

    // Loads, shows and closes so far of a network or of one ad unit, for tests and scripts.
    struct Counts {
        int loads = 0, loadFailures = 0, shows = 0, showFailures = 0, rewards = 0, closes = 0;
    };
    static Counts counts(const std::string& networkOrUnit);

    static void ResetForTests();
    // Advances loads and the video on screen by SECONDS of real time; the frame hook calls it.
    static void Tick(float seconds);

    static const char* EventName(Event event);
    static std::optional<Outcome> ParseOutcome(const std::string& word);
};

}  // namespace engine
