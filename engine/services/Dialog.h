#pragma once
#include <deque>
#include <functional>
#include <optional>
#include <string>

namespace engine {

// A native two-button system dialog (a yes and a no button). In a window it is SDL's message box;
// headless, or whenever the automation driver has given an answer, it is answered without a
// window: by a queued answer, else by the default answer, else it waits until an answer is given.
class Dialog {
public:
    struct Request {
        std::string title, message, yes, no;
        std::function<void(bool yes)> onAnswer;
    };

    static void Show(std::string title, std::string message, std::string yes, std::string no,
                     std::function<void(bool yes)> onAnswer);

    // Answers the dialog waiting for one, or else the next dialog shown.
    static void QueueAnswer(bool yes);
    // The answer every later dialog gets when none is queued; none lets headless dialogs wait.
    static void SetDefaultAnswer(std::optional<bool> yes);
    // The dialog waiting for an answer, or none.
    static const Request* Pending();
    static int shownCount();
    static void ResetForTests();

    // The native dialog; none when it could not be shown. Set by the platform layer when a
    // window is open; tests may replace it.
    static std::function<std::optional<bool>(const Request&)> native;
};

}  // namespace engine
