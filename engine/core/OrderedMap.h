#pragma once
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine {

// A dictionary that enumerates in insertion order (as the game's rules expect of dictionaries).
// Removing keeps the order of the rest.
template <class K, class V>
class OrderedMap {
public:
    using value_type = std::pair<K, V>;

    V& operator[](const K& key) {
        auto it = index.find(key);
        if (it != index.end()) return items[it->second].second;
        index.emplace(key, items.size());
        items.emplace_back(key, V{});
        return items.back().second;
    }
    // Stores VALUE under KEY, replacing an existing entry in place.
    void Set(const K& key, V value) { (*this)[key] = std::move(value); }
    // Adds only when KEY is new; false otherwise.
    bool TryAdd(const K& key, V value) {
        if (index.count(key)) return false;
        index.emplace(key, items.size());
        items.emplace_back(key, std::move(value));
        return true;
    }
    V* Find(const K& key) {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &items[it->second].second;
    }
    const V* Find(const K& key) const {
        auto it = index.find(key);
        return it == index.end() ? nullptr : &items[it->second].second;
    }
    bool Contains(const K& key) const { return index.count(key) > 0; }
    bool Remove(const K& key) {
        auto it = index.find(key);
        if (it == index.end()) return false;
        size_t at = it->second;
        index.erase(it);
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        for (auto& [k, i] : index)
            if (i > at) --i;
        return true;
    }
    void Clear() {
        items.clear();
        index.clear();
    }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::vector<value_type> items;
    std::unordered_map<K, size_t> index;
};

}  // namespace engine
