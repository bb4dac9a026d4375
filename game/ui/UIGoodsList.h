#pragma once
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"
#include "game/core/SceneSingleton.h"

// A pool of goods displays (chests, gold piles) by template name. Idle displays wait hidden under
// the pool's own node.
class UIGoodsList : public SceneSingleton<UIGoodsList> {
public:
    // An active display of NAME: an idle one, or a new copy of the template goodsPath + NAME.
    engine::Node* GetGoodsItem(const std::string& name);
    void ReturnGoodsItem(engine::Node* obj);
    // The display NAME as PARENT's first child, reusing the one already there.
    engine::Node* SetGoodsItem(engine::Node* parent, const std::string& name);

    std::string goodsPath;
    std::unordered_map<std::string, std::vector<engine::Ref<engine::Node>>> goodsList;
};
