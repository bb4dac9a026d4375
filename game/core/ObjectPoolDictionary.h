#pragma once
#include <vector>

#include "engine/core/OrderedMap.h"

// A keyed store of objects; K is a handle type that reads as false when it is none.
template <class T, class K>
class ObjectPoolDictionary {
public:
    int Count() const { return static_cast<int>(dictObject.size()); }
    std::vector<K> Values() const {
        std::vector<K> out;
        for (auto& [key, obj] : dictObject) out.push_back(obj);
        return out;
    }
    void Add(const T& key, K obj) { dictObject.Set(key, std::move(obj)); }
    void Remove(const T& key) { dictObject.Remove(key); }
    K Find(const T& key) const {
        const K* found = dictObject.Find(key);
        return found ? *found : K{};
    }
    bool Contains(const T& key) const { return dictObject.Contains(key); }
    bool ContainsObject(const K& obj) const {
        for (auto& [key, value] : dictObject)
            if (value == obj) return true;
        return false;
    }
    // Removes every entry whose object is none (keys first collected, then removed).
    void RefineNull() {
        std::vector<T> dead;
        for (auto& [key, value] : dictObject)
            if (!value) dead.push_back(key);
        for (auto& key : dead) dictObject.Remove(key);
    }

    engine::OrderedMap<T, K> dictObject;
};
