/*
 * Recycles scene nodes through one queue of idle nodes per name: returned nodes join the back, and
 * requests take from the front before a new copy is made. A node is filed under the name it
 * carries when it comes back, so one renamed while in use no longer serves its template. An entry
 * whose node was destroyed while idle stays queued until a request drops it; counting passes over
 * it.
 */
#include "game/core/SceneObjectPool.h"

#include "engine/core/Templates.h"

namespace {
const engine::Registration<SceneObjectPool> registration("SceneObjectPool");
}

engine::Node* SceneObjectPool::GetItem(const std::string& templateName) {
    auto it = itemList.find(templateName);
    if (it != itemList.end()) {
        auto& list = it->second;
        while (!list.empty()) {
            engine::Node* obj = list.front().get();
            list.pop_front();
            if (!obj) continue;  // destroyed while idle
            obj->SetActive(true);
            return obj;
        }
    }
    engine::Node* copy = engine::Instantiate(templateName, nullptr);
    if (!copy) return nullptr;
    copy->SetActive(true);
    copy->SetName(templateName);
    return copy;
}

void SceneObjectPool::ReturnItem(engine::Node* obj) {
    if (!obj || !obj->IsAlive()) return;
    obj->SetActive(false);
    obj->SetParent(&node(), true);
    itemList[obj->name()].emplace_back(obj);
}

size_t SceneObjectPool::IdleCount(const std::string& templateName) const {
    auto it = itemList.find(templateName);
    if (it == itemList.end()) return 0;
    size_t n = 0;
    for (auto& r : it->second)
        if (r) ++n;
    return n;
}

void SceneObjectPool::Prewarm(const std::string& templateName, size_t idle) {
    // The count is taken once and then kept by hand: with 2 waiting and 5 wanted, three copies are
    // made.
    for (size_t have = IdleCount(templateName); have < idle; ++have) {
        engine::Node* copy = engine::Instantiate(templateName, nullptr);
        if (!copy) return;  // the template is missing or broken: it said why
        copy->SetName(templateName);
        ReturnItem(copy);
    }
}
