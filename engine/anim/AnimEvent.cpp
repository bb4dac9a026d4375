/*
 * Keeps one process-wide table of event names: a new name gets the next free id, and the same name
 * later gives the same id and the same stored string.
 */
#include "engine/anim/AnimEvent.h"

#include <deque>
#include <unordered_map>

namespace engine {
namespace {
struct Names {
    std::deque<std::string> byId{std::string()};  // stable addresses; id 0 is ""
    std::unordered_map<std::string, int> ids{{"", 0}};
};
Names& N() {
    static Names names;
    return names;
}
}  // namespace

int AnimEvent::Id(std::string_view name) {
    Names& n = N();
    std::string key(name);
    if (auto it = n.ids.find(key); it != n.ids.end()) return it->second;
    int id = static_cast<int>(n.byId.size());
    n.byId.push_back(key);
    n.ids.emplace(std::move(key), id);
    return id;
}

const std::string& AnimEvent::NameOf(int id) {
    Names& n = N();
    // An id that was never handed out gives the empty name.
    if (id < 0 || static_cast<size_t>(id) >= n.byId.size()) return n.byId[0];
    return n.byId[static_cast<size_t>(id)];
}

}  // namespace engine
