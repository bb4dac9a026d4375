/*
 * Asks yes/no questions and delivers the answer through a callback. Show tries a queued answer,
 * then the default answer, then the native box; if none replies, the request waits until
 * QueueAnswer resolves it. All of this shares one process-wide state.
 */
#include "engine/services/Dialog.h"

#include <SDL.h>

#include "engine/core/Application.h"
#include "engine/core/Log.h"

namespace engine {

namespace {
struct State {
    std::deque<bool> queued;
    std::optional<bool> defaultAnswer;
    std::optional<Dialog::Request> pending;
    int shown = 0;
};
State& S() {
    static State s;
    return s;
}

// An empty result means the box could not be shown, which is different from answering no.
std::optional<bool> ShowMessageBox(const Dialog::Request& r) {
    if (Application::headless || SDL_WasInit(SDL_INIT_VIDEO) == 0) return std::nullopt;
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, r.no.c_str()},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, r.yes.c_str()},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = SDL_GL_GetCurrentWindow();
    data.title = r.title.c_str();
    data.message = r.message.c_str();
    data.numbuttons = 2;
    data.buttons = buttons;
    // Stays -1 if the box closes without a button, which the final comparison counts as no.
    int pressed = -1;
    if (SDL_ShowMessageBox(&data, &pressed) != 0) {
        Log::Error(std::string("dialog: ") + SDL_GetError());
        return std::nullopt;
    }
    return pressed == 1;
}

// Owns the request, so it stays valid even if the callback shows another dialog.
void Answer(Dialog::Request request, bool yes) {
    Log::Info("dialog " + request.title + ": " + (yes ? request.yes : request.no));
    if (request.onAnswer) request.onAnswer(yes);
}
}  // namespace

std::function<std::optional<bool>(const Dialog::Request&)> Dialog::native = ShowMessageBox;

void Dialog::Show(std::string title, std::string message, std::string yes, std::string no,
                  std::function<void(bool yes)> onAnswer) {
    State& s = S();
    ++s.shown;
    Request request{std::move(title), std::move(message), std::move(yes), std::move(no), std::move(onAnswer)};
    Log::Info("dialog " + request.title + ": " + request.message);
    // Queued answers are used up in order, one per dialog, and take priority over the default.
    if (!s.queued.empty()) {
        bool answer = s.queued.front();
        s.queued.pop_front();
        return Answer(std::move(request), answer);
    }
    if (s.defaultAnswer) return Answer(std::move(request), *s.defaultAnswer);
    if (native)
        if (auto answer = native(request)) return Answer(std::move(request), *answer);
    // Only one dialog is on screen at a time: a newer one replaces the one still waiting.
    s.pending = std::move(request);
}

void Dialog::QueueAnswer(bool yes) {
    State& s = S();
    if (s.pending) {
        Request request = std::move(*s.pending);
        // Cleared before the callback runs, so a dialog shown from inside it can become pending
        // without being wiped afterwards.
        s.pending.reset();
        return Answer(std::move(request), yes);
    }
    // With nothing waiting, the answer is kept for a later Show.
    s.queued.push_back(yes);
}

void Dialog::SetDefaultAnswer(std::optional<bool> yes) {
    S().defaultAnswer = yes;
}

const Dialog::Request* Dialog::Pending() {
    return S().pending ? &*S().pending : nullptr;
}

int Dialog::shownCount() {
    return S().shown;
}

void Dialog::ResetForTests() {
    // Replaces the whole state, dropping a pending request without calling its callback.
    S() = State{};
    native = ShowMessageBox;
}

}  // namespace engine
