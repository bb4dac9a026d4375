/*
 * Simulates ad loads and videos on a per-frame timer and reports the results to placement
 * listeners. Placements, network behaviours, counts and undelivered events live in one
 * process-wide State, and a Placement object holds just an id into it. Load and Show change a
 * placement's phase and install the frame hook; Tick then finishes due loads, advances the video
 * on screen and delivers the queued events, in that order. Show needs a load that has succeeded,
 * and one ad at a time can be on screen. A forced outcome waits from SetNextOutcome until
 * BeginRequest, then overrides the network's behaviour until EndRequest.
 */
#include "engine/services/SponsoredVideo.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <utility>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/Settings.h"
#include "engine/services/SponsoredVideoOverlay.h"

namespace engine {

namespace {
// A placement goes from idle through loading and ready to showing, then back to idle. A failed
// load, or a ready ad that fails to display, also returns it to idle, the one phase from which
// Load starts anything.
enum class Phase { idle, loading, ready, showing };

struct PlacementState {
    std::string network, unitId;
    SponsoredVideo::Format format = SponsoredVideo::Format::rewarded;
    SponsoredVideo::Placement::Listener listener;
    Phase phase = Phase::idle;
    // Seconds left of the current load; it has a meaning only in the loading phase.
    float timer = 0;
};

struct State {
    std::map<int, PlacementState> placements;
    // Starts at 1 because a showingId of 0 means no ad on screen. Ids are not reused, even after
    // ResetForTests, so an old Placement or a late event can't reach a newer placement.
    int nextId = 1;
    std::map<std::string, SponsoredVideo::Behaviour> networks;
    std::map<std::string, SponsoredVideo::Counts> counts;
    // BeginRequest moves next into active; while active is set, it decides loads and shows in
    // place of the networks' behaviour.
    std::optional<SponsoredVideo::Outcome> next, active;
    std::deque<std::pair<int, SponsoredVideo::Event>> pending;
    // The ad on screen.
    int showingId = 0;
    float secondsLeft = 0, elapsed = 0, videoSeconds = 0;
    // rewardGiven holds a video to one rewarded event, and Show clears it for the next video.
    bool rewardGiven = false, closesEarly = false;
    uint64_t hookedWorld = 0;
    bool hooked = false;
};
State& S() {
    // Never destroyed: placements held by components may go after static objects at exit.
    static State* s = new State;
    return *s;
}

// Adds one hook per world generation. A second hook in the same world would run Tick twice a frame
// and make loads and videos go at double speed.
void EnsureHook() {
    State& s = S();
    World& world = World::Get();
    if (s.hooked && s.hookedWorld == world.generation()) return;
    s.hooked = true;
    s.hookedWorld = world.generation();
    world.AddHook(World::Phase::Late, [] { SponsoredVideo::Tick(Time::unscaledDeltaTime()); });
}

// Counts the event under both the network and the ad unit, then leaves it for Deliver. Counting
// happens here, so an event counts even if its placement is gone, or has no listener, by the time
// of delivery. An unknown id is neither counted nor queued.
void Queue(int id, SponsoredVideo::Event event) {
    State& s = S();
    auto it = s.placements.find(id);
    if (it == s.placements.end()) return;
    for (const std::string& key : {it->second.network, it->second.unitId}) {
        SponsoredVideo::Counts& c = s.counts[key];
        switch (event) {
            case SponsoredVideo::Event::loaded:
                ++c.loads;
                break;
            case SponsoredVideo::Event::loadFailed:
                ++c.loadFailures;
                break;
            case SponsoredVideo::Event::shown:
                ++c.shows;
                break;
            case SponsoredVideo::Event::showFailed:
                ++c.showFailures;
                break;
            case SponsoredVideo::Event::rewarded:
                ++c.rewards;
                break;
            case SponsoredVideo::Event::closed:
                ++c.closes;
                break;
        }
    }
    s.pending.emplace_back(id, event);
}

// Calls listeners from the frame hook, outside the call that caused the event, so a listener may
// itself call Load, Show or Close.
void Deliver() {
    State& s = S();
    // Most frames have nothing to deliver (and an empty deque still allocates its blocks).
    if (s.pending.empty()) return;
    // Only what was queued before this delivery: events the listeners cause wait for the next frame.
    std::deque<std::pair<int, SponsoredVideo::Event>> now;
    now.swap(s.pending);
    for (auto [id, event] : now) {
        // Looked up afresh for each event, because a listener called earlier in this loop may have
        // destroyed the placement.
        auto it = s.placements.find(id);
        if (it == s.placements.end() || !it->second.listener) continue;
        // A copy: the listener may drop its placement.
        auto listener = it->second.listener;
        listener(event);
    }
}

// Decides a load at the moment its timer runs out, so what counts is the outcome and behaviour in
// force then, not when Load was called. A forced outcome comes first, then loadFailure, then the
// fill rate: at 0.3 a draw of 0.25 finds an ad and a draw of 0.8 does not.
bool LoadSucceeds(const PlacementState& p) {
    State& s = S();
    if (s.active) return *s.active != SponsoredVideo::Outcome::failed;
    const SponsoredVideo::Behaviour& b = SponsoredVideo::Network(p.network);
    if (b.loadFailure) return false;
    // A full fill rate draws nothing, so ads leave the game's random sequence alone.
    if (b.fillRate >= 1) return true;
    if (b.fillRate <= 0) return false;
    return Random::Range(0.0f, 1.0f) <= static_cast<float>(b.fillRate);
}

// Takes the ad off the screen and queues its closing events, a reward before closed. The phase is
// idle again before the listener hears of closed, so the listener can start the next load right
// there.
void EndShow(bool withReward) {
    State& s = S();
    int id = std::exchange(s.showingId, 0);
    SponsoredVideoOverlay::Hide();
    auto it = s.placements.find(id);
    if (it == s.placements.end()) return;
    if (withReward && !s.rewardGiven && it->second.format == SponsoredVideo::Format::rewarded) {
        s.rewardGiven = true;
        Queue(id, SponsoredVideo::Event::rewarded);
    }
    it->second.phase = Phase::idle;
    Queue(id, SponsoredVideo::Event::closed);
}

// Moves the video on by one frame. A finished video stays up until Close is called, unless
// everything is answered instantly.
void AdvanceShow(float seconds) {
    State& s = S();
    if (!s.showingId) return;
    auto it = s.placements.find(s.showingId);
    if (it == s.placements.end()) {
        s.showingId = 0;
        SponsoredVideoOverlay::Hide();
        return;
    }
    s.elapsed += seconds;
    s.secondsLeft = std::max(0.0f, s.videoSeconds - s.elapsed);
    // With a 5 second video the ad ends once 2.5 seconds have passed. Returning here keeps such a
    // video from reaching the reward below.
    if (s.closesEarly) {
        // The viewer gives up halfway through.
        if (s.elapsed >= s.videoSeconds * 0.5f) EndShow(false);
        return;
    }
    // The reward is queued when the count-down ends, not when the ad closes; rewardGiven stops the
    // following frames from queuing it again.
    if (s.secondsLeft <= 0) {
        if (it->second.format == SponsoredVideo::Format::rewarded && !s.rewardGiven) {
            s.rewardGiven = true;
            Queue(s.showingId, SponsoredVideo::Event::rewarded);
        }
        // Answered at once: nobody is there to press close.
        if (SponsoredVideo::Instant()) {
            EndShow(false);
            return;
        }
    }
    SponsoredVideoOverlay::Update(s.secondsLeft, s.videoSeconds, s.rewardGiven,
                                  it->second.format == SponsoredVideo::Format::rewarded);
}
}  // namespace

SponsoredVideo::Placement::Placement(std::string network, std::string unitId, Format format,
                                     Listener listener) {
    State& s = S();
    id = s.nextId++;
    PlacementState p;
    p.network = std::move(network);
    p.unitId = std::move(unitId);
    p.format = format;
    p.listener = std::move(listener);
    s.placements.emplace(id, std::move(p));
}

// Destroying the placement on screen takes the overlay down without a closed event. Events still
// queued for it are dropped by Deliver, which no longer finds the id.
SponsoredVideo::Placement::~Placement() {
    State& s = S();
    if (s.showingId == id) {
        s.showingId = 0;
        SponsoredVideoOverlay::Hide();
    }
    s.placements.erase(id);
}

void SponsoredVideo::Placement::Load() {
    State& s = S();
    auto it = s.placements.find(id);
    if (it == s.placements.end() || it->second.phase != Phase::idle) return;
    EnsureHook();
    it->second.phase = Phase::loading;
    // A timer of 0 runs out on the next Tick, so even an instant load reports through the queue.
    it->second.timer = Instant() ? 0 : Network(it->second.network).loadSeconds;
}

bool SponsoredVideo::Placement::IsReady() const {
    auto it = S().placements.find(id);
    return it != S().placements.end() && it->second.phase == Phase::ready;
}

bool SponsoredVideo::Placement::IsLoading() const {
    auto it = S().placements.find(id);
    return it != S().placements.end() && it->second.phase == Phase::loading;
}

void SponsoredVideo::Placement::Show() {
    State& s = S();
    auto it = s.placements.find(id);
    if (it == s.placements.end()) return;
    EnsureHook();
    PlacementState& p = it->second;
    // The phase stays as it is here: a placement still loading goes on loading, and one that is
    // ready while another ad is on screen keeps its ad for a later Show.
    if (p.phase != Phase::ready || s.showingId) {
        Queue(id, Event::showFailed);
        return;
    }
    const Behaviour& b = Network(p.network);
    // A forced outcome replaces showFailure in both directions: rewarded or closed displays the ad
    // even on a network set to fail.
    bool fails = s.active ? *s.active == Outcome::failed : b.showFailure;
    if (fails) {
        // The ad is spent: the next show needs a new load.
        p.phase = Phase::idle;
        Queue(id, Event::showFailed);
        return;
    }
    p.phase = Phase::showing;
    s.showingId = id;
    s.elapsed = 0;
    // Zero seconds lets the next Tick end the video, so shown, any reward and closed arrive in the
    // same delivery. The lower bound is needed because Network hands out a reference through which
    // any value can be set.
    s.videoSeconds = Instant() ? 0 : std::max(0.0f, b.videoSeconds);
    s.secondsLeft = s.videoSeconds;
    s.rewardGiven = false;
    s.closesEarly = s.active ? *s.active == Outcome::closed : b.earlyClose;
    Queue(id, Event::shown);
    if (!Instant())
        SponsoredVideoOverlay::Show(p.network, p.format == Format::rewarded, s.videoSeconds, [] { Close(); });
}

// Falls back to an empty string once ResetForTests has removed the state behind this object.
// Otherwise the reference points into that state and lasts as long as it does.
const std::string& SponsoredVideo::Placement::network() const {
    static const std::string none;
    auto it = S().placements.find(id);
    return it == S().placements.end() ? none : it->second.network;
}

const std::string& SponsoredVideo::Placement::unitId() const {
    static const std::string none;
    auto it = S().placements.find(id);
    return it == S().placements.end() ? none : it->second.unitId;
}

// Starts from the defaults of Behaviour and replaces those that have a setting. Times are clamped
// and non-finite ones ignored: an adLoadSeconds of 90 becomes 60, while infinity leaves the
// default of 0.5.
SponsoredVideo::Behaviour SponsoredVideo::Defaults() {
    const ISettings& settings = Settings::Current();
    Behaviour b;
    if (auto v = settings.GetDouble("adFillRate")) b.fillRate = std::clamp(*v, 0.0, 1.0);
    if (auto v = settings.GetBool("adLoadFailure")) b.loadFailure = *v;
    if (auto v = settings.GetBool("adShowFailure")) b.showFailure = *v;
    if (auto v = settings.GetBool("adEarlyClose")) b.earlyClose = *v;
    if (auto v = settings.GetDouble("adLoadSeconds"); v && std::isfinite(*v))
        b.loadSeconds = static_cast<float>(std::clamp(*v, 0.0, 60.0));
    if (auto v = settings.GetDouble("adVideoSeconds"); v && std::isfinite(*v))
        b.videoSeconds = static_cast<float>(std::clamp(*v, 0.0, 600.0));
    return b;
}

// The settings are read once per network, so a setting changed later doesn't reach a network
// already used. The reference stays valid while other networks are added, until ResetForTests
// clears the map.
SponsoredVideo::Behaviour& SponsoredVideo::Network(const std::string& network) {
    State& s = S();
    auto it = s.networks.find(network);
    if (it == s.networks.end()) it = s.networks.emplace(network, Defaults()).first;
    return it->second;
}

void SponsoredVideo::SetNextOutcome(Outcome outcome) {
    S().next = outcome;
}

std::optional<SponsoredVideo::Outcome> SponsoredVideo::NextOutcome() {
    return S().next;
}

// Takes the waiting outcome, so it serves a single request. With none waiting, this also clears an
// outcome left active by an earlier request.
void SponsoredVideo::BeginRequest() {
    State& s = S();
    s.active = std::exchange(s.next, std::nullopt);
}

void SponsoredVideo::EndRequest() {
    S().active.reset();
}

std::optional<SponsoredVideo::Outcome> SponsoredVideo::ActiveOutcome() {
    return S().active;
}

bool SponsoredVideo::Instant() {
    // The setting, when given, wins either way (tests play videos in real timing headless).
    if (auto instant = Settings::Current().GetBool("adInstant")) return *instant;
    return Application::headless;
}

std::optional<SponsoredVideo::Showing> SponsoredVideo::Current() {
    State& s = S();
    auto it = s.placements.find(s.showingId);
    if (!s.showingId || it == s.placements.end()) return std::nullopt;
    return Showing{it->second.network, it->second.format, s.secondsLeft, s.rewardGiven};
}

// Works without an overlay too, since it goes by showingId. It never grants a reward itself: one
// is queued only if the count-down had already ended.
void SponsoredVideo::Close() {
    State& s = S();
    if (!s.showingId) return;
    Log::Info("sponsored video closed" + std::string(s.rewardGiven || s.secondsLeft <= 0 ? "" : " early"));
    EndShow(false);
}

// Uses find so that asking about an unknown name gives zeros without adding an entry.
SponsoredVideo::Counts SponsoredVideo::counts(const std::string& network) {
    auto it = S().counts.find(network);
    return it == S().counts.end() ? Counts{} : it->second;
}

// Placement objects may outlive this. Their ids are then unknown, so Load and Show do nothing and
// IsReady is false.
void SponsoredVideo::ResetForTests() {
    SponsoredVideoOverlay::Hide();
    State& s = S();
    s.placements.clear();
    s.networks.clear();
    s.counts.clear();
    s.next.reset();
    s.active.reset();
    s.pending.clear();
    s.showingId = 0;
    s.hooked = false;
}

// Delivery comes last so that a load or video finishing in this frame is reported in this frame.
// What the listeners start in turn is advanced by the next Tick.
void SponsoredVideo::Tick(float seconds) {
    State& s = S();
    for (auto& [id, p] : s.placements) {
        if (p.phase != Phase::loading) continue;
        // A 0.5 second load at 0.2 seconds a frame ends on the third Tick, when the timer goes
        // from about 0.1 to below zero.
        p.timer -= seconds;
        if (p.timer > 0) continue;
        bool ok = LoadSucceeds(p);
        p.phase = ok ? Phase::ready : Phase::idle;
        Queue(id, ok ? Event::loaded : Event::loadFailed);
    }
    AdvanceShow(seconds);
    Deliver();
}

const char* SponsoredVideo::EventName(Event event) {
    switch (event) {
        case Event::loaded:
            return "loaded";
        case Event::loadFailed:
            return "failed";
        case Event::shown:
            return "shown";
        case Event::showFailed:
            return "show failed";
        case Event::rewarded:
            return "rewarded";
        case Event::closed:
            return "closed";
    }
    return "";
}

// Matches the exact lower-case words; anything else gives none.
std::optional<SponsoredVideo::Outcome> SponsoredVideo::ParseOutcome(const std::string& word) {
    if (word == "rewarded") return Outcome::rewarded;
    if (word == "closed") return Outcome::closed;
    if (word == "failed") return Outcome::failed;
    return std::nullopt;
}

}  // namespace engine
