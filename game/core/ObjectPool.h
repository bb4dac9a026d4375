#pragma once
#include <cstdint>
#include <functional>
#include <vector>

// A pool of plain objects made in batches of `count` by `create_fn`.
template <class T>
class ObjectPool {
public:
    ObjectPool(int16_t count, std::function<T()> create_fn) : count(count), create_fn(std::move(create_fn)) {
        objects.reserve(static_cast<size_t>(count > 0 ? count : 0));
        allocate();
    }

    void allocate() {
        for (int16_t i = 0; i < count; ++i) objects.push_back(create_fn());
    }

    // The top idle object, making a new batch first when none is idle.
    T pop() {
        if (objects.empty()) allocate();
        if (objects.empty()) return create_fn();  // a batch size of 0 or less still yields an object
        T top = std::move(objects.back());
        objects.pop_back();
        return top;
    }

    // Puts OBJ back; duplicates are not checked.
    void push(T obj) { objects.push_back(std::move(obj)); }

    size_t idle() const { return objects.size(); }

    int16_t count;
    std::function<T()> create_fn;
    std::vector<T> objects;  // a stack: the back is the top
};
