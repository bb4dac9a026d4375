/*
 * Lends goods displays and takes them back, filed by node name. SetGoodsItem swaps the first child
 * of a parent: a display with another name goes back through ReturnGoodsItem, and GetGoodsItem
 * supplies the wanted one.
 */
#include "game/ui/UIGoodsList.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/Templates.h"

namespace {
const engine::Registration<UIGoodsList> registration("UIGoodsList", [](auto& f) {
    f.Field("goodsPath", &UIGoodsList::goodsPath);
});
}  // namespace

engine::Node* UIGoodsList::GetGoodsItem(const std::string& name) {
    auto it = goodsList.find(name);
    if (it != goodsList.end()) {
        auto& idle = it->second;
        // Refs that have become empty while idle are dropped first, so front() yields a live node.
        std::erase_if(idle, [](const engine::Ref<engine::Node>& n) { return !n; });
        if (!idle.empty()) {
            engine::Node* obj = idle.front().get();
            idle.erase(idle.begin());
            obj->SetActive(true);
            return obj;
        }
    }
    engine::Node* obj = engine::Instantiate(goodsPath + name, &node());
    if (!obj) {
        engine::Log::Error("UIGoodsList: no goods template " + goodsPath + name);
        return nullptr;
    }
    // The name is the pool key: ReturnGoodsItem files a display under its current name, so a lent
    // display must not be renamed.
    obj->SetName(name);
    return obj;
}

void UIGoodsList::ReturnGoodsItem(engine::Node* obj) {
    if (!obj) return;
    obj->SetActive(false);
    obj->SetParent(&node(), false);
    goodsList[obj->name()].emplace_back(obj);
}

engine::Node* UIGoodsList::SetGoodsItem(engine::Node* parent, const std::string& name) {
    if (!parent) return nullptr;
    if (parent->childCount() > 0) {
        engine::Node* first = parent->child(0);
        if (first->name() == name) return first;
        ReturnGoodsItem(first);
    }
    engine::Node* obj = GetGoodsItem(name);
    if (!obj) return nullptr;
    obj->SetActive(true);
    obj->SetParent(parent, false);
    // A reused display may still carry the placement of its last parent.
    obj->SetLocalPosition({0, 0, 0});
    obj->SetLocalScale({1, 1, 1});
    return obj;
}
