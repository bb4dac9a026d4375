// The automation driver: runs a script of one command a line against the running game, headless
// or in a window. See docs/automation.md for the commands.
#include "ScriptDriver.h"

#include "ProfileScript.h"
#include "ScriptParser.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/input/KeyCode.h"
#include "engine/net/Http.h"
#include "engine/platform/Prefs.h"
#include "engine/services/Dialog.h"
#include "engine/services/SponsoredVideo.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UIReadout.h"
#include "game/combat/PlayCharacter.h"
#include "game/data/TableManager.h"
#include "game/match/AutoPlay.h"
#include "game/match/GamePlayManager.h"
#include "game/match/MatchCommand.h"
#include "game/match/MatchReadout.h"
#include "game/profile/UserDataManager.h"
#include "game/services/LocalStore.h"
#include "game/ui/UIManager.h"
#include "game/ui/UIPopupManager.h"

namespace {

using engine::Input;
using engine::Node;
using engine::PointerEvent;
using engine::Vec2;
using engine::Vec3;

// The finger a `press` uses, so it never collides with a pointer a script holds down.
constexpr int kPressPointer = 9;

// Executes the parsed commands one after another against the runner. Each handler returns -1 to go
// on or an exit code that ends the script: 0 when the game quits, 1 when a command fails. Handlers
// pass on what Frames and Fail return, so a quit in the middle of a press or a wait ends the
// script at once. Some commands run frames themselves, while others only change state that later
// frames pick up.
class Driver {
public:
    Driver(std::string file, FrameRunner& r) : path(std::move(file)), runner(r) {}

    int Run(const std::vector<ScriptCommand>& commands) {
        for (const ScriptCommand& c : commands) {
            // Set before the command runs, because Fail takes the line number from it.
            current = &c;
            int rc = Execute(c);
            if (rc >= 0) return rc;
        }
        return 0;
    }

private:
    // -1 to go on, else the exit code. The parser has checked every line's shape.
    int Execute(const ScriptCommand& c) {
        const auto& a = c.args;
        switch (c.verb) {
            case ScriptVerb::step:
                // A count of 0 runs no frame and goes on.
                return Frames(*ScriptParser::Integer(a[0]));
            case ScriptVerb::wait: {
                if (a[0] == "http") return WaitHttp();
                // A runner that reports no positive delta is counted at 1/60 s a frame, which also
                // keeps the division below from dividing by zero.
                float delta = runner.FrameDelta() > 0 ? runner.FrameDelta() : 1.0f / 60;
                // Rounds up, so the wait is never cut short by part of a frame: 0.51 s at 1/60 is
                // about 30.6 frames and runs 31. The small subtraction keeps a rounding error from
                // adding a frame when the quotient is a hair above a whole number.
                return Frames(static_cast<int>(std::ceil(*ScriptParser::Number(a[0]) / delta - 1e-6)));
            }
            case ScriptVerb::press:
                return Press(a[0]);
            case ScriptVerb::pointer: {
                // Scripts give positions in the canvas's reference units, which are converted here
                // to the screen position that the input expects.
                Vec2 screen =
                    engine::ui::Canvas::ReferenceToScreen({static_cast<float>(*ScriptParser::Number(a[1])),
                                                           static_cast<float>(*ScriptParser::Number(a[2]))});
                // Finger 0 when the script names none. No frame is run here, so a script can move
                // several fingers before the next step.
                int id = a.size() == 4 ? *ScriptParser::Integer(a[3]) : 0;
                auto type = a[0] == "down"   ? PointerEvent::Type::Down
                            : a[0] == "move" ? PointerEvent::Type::Move
                                             : PointerEvent::Type::Up;
                Input::InjectPointer(type, screen, id);
                return -1;
            }
            case ScriptVerb::key: {
                engine::KeyCode key = engine::KeyCodeFromName(a[0]);
                // With "down" or "up" only that one change is injected, and the key stays so until
                // the script changes it. Without it the key is tapped: down, a frame, up, a frame.
                if (a.size() == 2) {
                    Input::InjectKey(key, a[1] == "down");
                    return -1;
                }
                Input::InjectKey(key, true);
                // The frame between the two changes lets the game see the key held; without it
                // both would fall into the same frame.
                if (int rc = Frames(1); rc >= 0) return rc;
                Input::InjectKey(key, false);
                return Frames(1);
            }
            case ScriptVerb::type: {
                // Without a focused field the command fails instead of sending text that no field
                // would take.
                if (!engine::ui::EventSystem::focused())
                    return Fail("type: no input field has focus (press one first)");
                // Two quote marks in the script stand for an empty text.
                std::string text = c.rest == "\"\"" ? "" : c.rest;
                Input::InjectText(text);
                return Frames(1);
            }
            case ScriptVerb::expect:
                if (a[0] == "match") return ExpectMatch(a[1], c.rest);
                if (a[0] == "profile") return ExpectProfile(a[1], c.rest);
                return Expect(a[0], a[1], c.rest);
            case ScriptVerb::dump:
                if (a[0] == "match") {
                    std::fputs(MatchReadout::Dump().c_str(), stdout);
                    // Flushed so that the dump comes out ahead of later messages on stderr, even
                    // when stdout goes to a file or a pipe.
                    std::fflush(stdout);
                    return -1;
                }
                return Dump(a[0] == "ui");
            case ScriptVerb::prefs: {
                auto value = engine::Prefs::Store().Get(a[1]);
                // A key that is not set is printed as such and does not fail the script.
                if (!value)
                    std::printf("%s is not set\n", a[1].c_str());
                else if (auto* s = std::get_if<std::string>(&*value))
                    std::printf("%s = %s\n", a[1].c_str(), s->c_str());
                else
                    std::printf("%s = %d\n", a[1].c_str(), std::get<int>(*value));
                std::fflush(stdout);
                return -1;
            }
            case ScriptVerb::screenshot:
                // The command's own line number is added by Fail.
                if (!runner.Screenshot(a[0])) return Fail("screenshot " + a[0] + ": could not be written");
                return -1;
            case ScriptVerb::dialog:
                engine::Dialog::QueueAnswer(a[0] == "yes");
                return -1;
            case ScriptVerb::match:
                if (a[0] == "kill") {
                    // The optional third word is the killer; "match kill 3 2" makes fighter 3 fall
                    // to fighter 2.
                    int killer = a.size() == 3 ? *ScriptParser::Integer(a[2]) : -1;
                    return a[1] == "rivals" ? KillRivals(killer)
                                            : KillFighter(*ScriptParser::Integer(a[1]), killer);
                }
                return StartMatch(*ScriptParser::Integer(a[1]), *ScriptParser::Integer(a[2]));
            case ScriptVerb::ad:
                return Ad(a);
            case ScriptVerb::profile:
                if (std::string why = ProfileScript::Apply(a); !why.empty()) return Fail("profile: " + why);
                return -1;
            case ScriptVerb::nickname:
                // What the nickname popup stores: the profile's nickname, with what hangs on it.
                if (UserDataManager* profile = UserDataManager::instance())
                    profile->SetNickName(c.rest);
                else
                    return Fail("nickname: no profile is loaded");
                return -1;
            case ScriptVerb::store:
                return Store(a);
            case ScriptVerb::popup:
                return OpenPopup(a[1]);
            case ScriptVerb::quit:
                // Ends the script with 0 straight away; the commands after it are not run.
                engine::Application::Quit();
                return 0;
        }
        return -1;
    }

    // The local ad provider: the next ad's outcome, the video on screen, the networks' behaviour.
    int Ad(const std::vector<std::string>& a) {
        using engine::SponsoredVideo;
        // The outcome words are tried first; what is left is "close" or a network setting.
        if (auto outcome = SponsoredVideo::ParseOutcome(a[0])) {
            SponsoredVideo::SetNextOutcome(*outcome);
            return -1;
        }
        if (a[0] == "close") {
            if (!SponsoredVideo::Current()) return Fail("ad close: no sponsored video is on screen");
            SponsoredVideo::Close();
            return -1;
        }
        // A setting applies to both networks unless a third word names one: "fill 0.5" changes
        // both, "fill 0.5 admob" only the one.
        std::vector<std::string> networks = {"applovin", "admob"};
        if (a.size() == 3) networks = {a[2]};
        for (const std::string& name : networks) {
            // A reference, so the changes below reach the provider's own settings. Only the
            // setting named by the first word is written; the others keep their values from
            // earlier commands.
            SponsoredVideo::Behaviour& b = SponsoredVideo::Network(name);
            if (a[0] == "fill") b.fillRate = *ScriptParser::Number(a[1]);
            if (a[0] == "loadfail") b.loadFailure = a[1] == "on";
            if (a[0] == "showfail") b.showFailure = a[1] == "on";
            if (a[0] == "earlyclose") b.earlyClose = a[1] == "on";
        }
        return -1;
    }

    // Starts step STEP of stage STAGE as a new run, from wherever the game is (the lobby too).
    // The local store: answers the purchase at its confirm dialog (or the next one), completes a
    // purchase outside the game, or reports the last completed purchase again.
    int Store(const std::vector<std::string>& a) {
        LocalStore& store = LocalStore::Get();
        if (a[0] == "background") {
            if (!store.CompleteOutside(a[1]))
                return Fail("store background: the store sells no '" + a[1] + "'");
        } else if (a[0] == "repeat") {
            if (!store.ReportAgain()) return Fail("store repeat: no purchase has completed yet");
        } else {
            // What is neither "complete" nor "cancel" here counts as a failed purchase. The answer
            // is only handed to the store, and no frame is run.
            store.AnswerPurchase(a[0] == "complete" ? LocalStore::Answer::complete
                                 : a[0] == "cancel" ? LocalStore::Answer::cancel
                                                    : LocalStore::Answer::fail);
        }
        return -1;
    }

    // Checks the match manager and the tables before anything is started, so an unknown stage or
    // step ends the script with a message and leaves the running match alone. The one frame at the
    // end lets the new run begin before the next command.
    int StartMatch(int stage, int step) {
        GamePlayManager* match = GamePlayManager::instance();
        if (!match) return Fail("match start: no match manager in the loaded scenes");
        TableManager* tables = TableManager::instance();
        if (!tables || !tables->GetStageInfo(stage, step))
            return Fail("match start: the tables have no stage " + std::to_string(stage) + " step " +
                        std::to_string(step));
        match->StartNewRun(stage, step);
        return Frames(1);
    }

    // Fails in two ways: with the reader's message when the field cannot be read, or with both
    // values when it was read but does not match. A match runs no frame, so several expectations
    // in a row look at the same moment of the game.
    int ExpectProfile(const std::string& field, const std::string& rawValue) {
        std::string expected = rawValue == "\"\"" ? "" : rawValue;
        std::string error;
        auto actual = ProfileScript::Read(field, error);
        if (!actual) return Fail("expect profile " + field + ": " + error);
        if (!engine::ui::UIReadout::Matches(expected, *actual))
            return Fail("expect profile " + field + ": expected '" + expected + "', got '" + *actual + "'");
        return -1;
    }

    // Opens the popup of slot NAME through the popup layer, as the game's own buttons do.
    int OpenPopup(const std::string& name) {
        UIManager* ui = UIManager::instance();
        // Either the manager or its popup layer may be absent, and both cases lead to the same
        // message.
        UIPopupManager* popups = ui ? ui->GetPopup() : nullptr;
        if (!popups) return Fail("popup open: no popup layer in the loaded scenes");
        if (!popups->OpenPopupByName(name))
            return Fail("popup open: no popup '" + name + "' that opens without arguments");
        return Frames(1);
    }

    // Fighter N falls to one blow from KILLER (-1: the battle area), as a death in play does.
    int KillFighter(int number, int killer) {
        // An empty text means the blow was dealt, and only then is a frame run.
        std::string error = MatchCommand::Kill(number, killer);
        return error.empty() ? Frames(1) : Fail("match kill: " + error);
    }

    // Every living fighter but the player falls in this one frame: the step ends cleared.
    int KillRivals(int killer) {
        std::string error = MatchCommand::KillRivals(killer);
        return error.empty() ? Frames(1) : Fail("match kill: " + error);
    }

    // Works as ExpectProfile does, with the running match as the source of the value.
    int ExpectMatch(const std::string& field, const std::string& rawValue) {
        std::string expected = rawValue == "\"\"" ? "" : rawValue;
        std::string error;
        auto actual = MatchReadout::Read(field, error);
        if (!actual) return Fail("expect match " + field + ": " + error);
        if (!engine::ui::UIReadout::Matches(expected, *actual))
            return Fail("expect match " + field + ": expected '" + expected + "', got '" + *actual + "'");
        return -1;
    }

    // Frames until no HTTP transfer is on its way (headless frames run faster than real time, so
    // a reply needs real time to arrive), with a few frames after each for the replies' routines
    // to go on, until none starts another.
    int WaitHttp() {
        // Set once for the whole wait, so a chain of requests shares the 20 seconds and does not
        // get 20 for each. The steady clock is used because a change of the system time does not
        // move it.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(kHttpWaitSeconds);
        do {
            while (engine::Http::pendingCount() > 0) {
                if (std::chrono::steady_clock::now() > until)
                    return Fail("wait http: transfers still running after " +
                                std::to_string(kHttpWaitSeconds) + " seconds");
                // Frames go on during the wait, so the game keeps running, and a quit still ends
                // the script.
                if (int code = Frames(1); code >= 0) return code;
                // Gives the transfer real time to proceed and keeps the loop from spinning. At 2
                // ms or more a pass, the limit is reached after at most about 10000 passes.
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            // A reply may start the next request (a retry, the next step of a sync).
            if (int code = Frames(3); code >= 0) return code;
        } while (engine::Http::pendingCount() > 0);
        return -1;
    }
    static constexpr int kHttpWaitSeconds = 20;

    // Runs up to N frames, with the autoplay acting after each one. Returns -1 when all have run
    // and 0 as soon as a frame reports the end, in which case the autoplay does not act again.
    // Callers must pass on any result that is not -1, or the script would continue after the game
    // has quit.
    int Frames(int n) {
        for (int i = 0; i < n; ++i)
            if (!runner.Frame())
                return 0;  // the game asked to quit: the script ends there
            else
                AutoPlay::Tick();
        return -1;
    }

    // Prints the message as "file:line: text" on stderr and returns 1, so a handler can report and
    // end the script in a single return. It reads `current`, so it may be called only while Run is
    // executing a command.
    int Fail(const std::string& message) {
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), current->line, message.c_str());
        std::fflush(stderr);
        return 1;
    }

    // Only fills `error` and does not fail by itself, because Expect accepts a missing node in one
    // case.
    Node* Find(const std::string& nodePath, std::string& error) {
        Node* n = engine::World::Get().FindNode(nodePath);
        if (!n) error = "no node at '" + nodePath + "'";
        return n;
    }

    // Taps the centre of a widget through the same injected input that `pointer` uses. The node
    // must exist, be active, have a rectangle on a canvas and be what the raycast finds at that
    // point; each check has its own message, so a script shows which one stopped it.
    int Press(const std::string& nodePath) {
        std::string error;
        Node* n = Find(nodePath, error);
        if (!n) return Fail("press " + nodePath + ": " + error);
        if (!n->activeInHierarchy()) return Fail("press " + nodePath + ": the node is not active");
        auto* rt = n->GetComponent<engine::ui::RectTransform>();
        auto* canvas = engine::ui::Canvas::Of(*n);
        if (!rt || !canvas) return Fail("press " + nodePath + ": not a widget on a canvas");
        Vec3 corners[4];
        rt->GetWorldCorners(corners);
        // Corners 0 and 2 lie opposite each other, so half their sum is the centre: (100, 50) and
        // (300, 150) give (200, 100).
        Vec2 screen = canvas->WorldToScreen((corners[0] + corners[2]) * 0.5f);
        // A tap lands on whatever is on top there, as a player's would; say so when that is not
        // the widget the script meant.
        Node* top = engine::ui::EventSystem::Raycast(screen);
        if (!top) return Fail("press " + nodePath + ": nothing there takes pointers");
        // A hit on a child counts as a hit on the widget, such as a label that lies on top of its
        // button.
        if (top != n && !top->IsChildOf(*n)) return Fail("press " + nodePath + ": covered by " + top->Path());
        Input::InjectPointer(PointerEvent::Type::Down, screen, kPressPointer);
        // Down and up need a frame between them, so that the game sees the finger resting on the
        // widget before it lifts. If the game quits in this frame, the up is not sent.
        if (int rc = Frames(1); rc >= 0) return rc;
        Input::InjectPointer(PointerEvent::Type::Up, screen, kPressPointer);
        return Frames(1);
    }

    int Expect(const std::string& nodePath, const std::string& field, const std::string& rawValue) {
        std::string expected = rawValue == "\"\"" ? "" : rawValue;
        std::string error;
        Node* n = Find(nodePath, error);
        std::string actual;
        if (!n) {
            // A node that does not exist is not active, and has nothing else to read.
            if (field != "active") return Fail("expect " + nodePath + " " + field + ": " + error);
            // So "active" expected as false passes both for an inactive node and for one that is
            // not there, for example after it was destroyed.
            actual = "false";
        } else {
            auto value = engine::ui::UIReadout::Read(*n, field, error);
            if (!value) return Fail("expect " + nodePath + " " + field + ": " + error);
            actual = *value;
        }
        // The comparison is left to Matches, with the expected text first; the three expect
        // handlers share it and so follow the same rules.
        if (!engine::ui::UIReadout::Matches(expected, actual))
            return Fail("expect " + nodePath + " " + field + ": expected '" + expected + "', got '" + actual +
                        "'");
        return -1;
    }

    // Collects the text of all roots first and writes it in one go. With `uiOnly` only the
    // canvases are dumped, otherwise every root with what is in it.
    int Dump(bool uiOnly) {
        std::string out;
        engine::World::Get().ForEachRoot([&](Node& root) {
            if (uiOnly) {
                // A canvas that has another canvas above it is skipped, as it is part of the outer
                // one's dump and would otherwise appear twice.
                for (auto* c : root.GetComponentsInChildren<engine::ui::Canvas>(true))
                    if (!c->node().parent() ||
                        !c->node().parent()->GetComponentInParent<engine::ui::Canvas>())
                        out += engine::ui::UIReadout::Dump(c->node());
            } else {
                out += engine::ui::UIReadout::Dump(root);
            }
        });
        std::fputs(out.c_str(), stdout);
        std::fflush(stdout);
        return -1;
    }

    std::string path;
    // Held by reference, so the runner must outlive the driver.
    FrameRunner& runner;
    // Points into the list given to Run, which must stay unchanged while the script runs.
    const ScriptCommand* current = nullptr;
};

}  // namespace

// Reads and parses the whole script before the first command runs, so a mistake in the last line
// is reported without a single frame played. Returns 2 when the script cannot be read or parsed, 1
// when a command fails, and 0 when the script reaches its end or the game quits.
int RunScript(const std::string& path, FrameRunner& runner) {
    ScriptParser::Error error;
    std::optional<std::vector<ScriptCommand>> commands;
    // Both steps fill the same `error`, and `commands` stays empty if either of them fails.
    if (auto text = ScriptParser::ReadFile(path, error)) commands = ScriptParser::Parse(*text, error);
    if (!commands) {
        // A line above 0 points to a place in the script; otherwise the message concerns the file
        // as a whole and is printed without a line.
        if (error.line > 0)
            std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), error.line, error.message.c_str());
        else
            std::fprintf(stderr, "%s: %s\n", path.c_str(), error.message.c_str());
        return 2;
    }
    // `commands` lives until this call returns, which keeps the driver's pointer to the current
    // command valid.
    return Driver(path, runner).Run(*commands);
}
