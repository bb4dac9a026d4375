#include "game/ui/UIMessageProcess.h"

#include <algorithm>

#include "engine/core/ComponentRegistry.h"

namespace {
const engine::Registration<UIMessageProcess> reg("UIMessageProcess");
}

void UIMessageProcess::AddListener(OnMessage func) {
    listenerList.push_back(std::move(func));
}

void UIMessageProcess::RemoveListener(const OnMessage& func) {
    auto it = std::find(listenerList.begin(), listenerList.end(), func);
    if (it != listenerList.end()) listenerList.erase(it);
}

void UIMessageProcess::ProcessMessage(const UIMessage& message) {
    // Walk by index and re-read the length every step: listeners may add listeners meanwhile.
    // Each is called through a copy, since adding one may move the list's storage.
    for (size_t i = 0; i < listenerList.size(); ++i) {
        OnMessage listener = listenerList[i];
        listener(message);
    }
}
