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
    // Up to this many entries a lookup scans the entries; beyond it a hash index is kept. Small
    // maps (a weapon's list of whom it has hit) then fill and clear without allocating.
    static constexpr size_t kScanLimit = 16;

    V& operator[](const K& key) {
        if (auto at = Position(key)) return items[*at].second;
        Append(key, V{});
        return items.back().second;
    }
    // Stores VALUE under KEY, replacing an existing entry in place.
    void Set(const K& key, V value) { (*this)[key] = std::move(value); }
    // Adds only when KEY is new; false otherwise.
    bool TryAdd(const K& key, V value) {
        if (Position(key)) return false;
        Append(key, std::move(value));
        return true;
    }
    V* Find(const K& key) {
        auto at = Position(key);
        return at ? &items[*at].second : nullptr;
    }
    const V* Find(const K& key) const {
        auto at = Position(key);
        return at ? &items[*at].second : nullptr;
    }
    bool Contains(const K& key) const { return Position(key).has_value(); }
    bool Remove(const K& key) {
        auto found = Position(key);
        if (!found) return false;
        const size_t at = *found;
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(at));
        if (indexed) {
            index.erase(key);
            for (auto& [k, i] : index)
                if (i > at) --i;
        }
        return true;
    }
    void Clear() {
        items.clear();
        index.clear();
        indexed = false;
    }
    size_t size() const { return items.size(); }
    bool empty() const { return items.empty(); }
    auto begin() { return items.begin(); }
    auto end() { return items.end(); }
    auto begin() const { return items.begin(); }
    auto end() const { return items.end(); }

private:
    std::optional<size_t> Position(const K& key) const {
        if (indexed) {
            auto it = index.find(key);
            return it == index.end() ? std::nullopt : std::optional<size_t>(it->second);
        }
        for (size_t i = 0; i < items.size(); ++i)
            if (items[i].first == key) return i;
        return std::nullopt;
    }
    void Append(const K& key, V value) {
        items.emplace_back(key, std::move(value));
        if (indexed) {
            index.emplace(key, items.size() - 1);
        } else if (items.size() > kScanLimit) {
            for (size_t i = 0; i < items.size(); ++i) index.emplace(items[i].first, i);
            indexed = true;
        }
    }

    std::vector<value_type> items;
    std::unordered_map<K, size_t> index;  // kept only while indexed
    bool indexed = false;
};

}  // namespace engine
