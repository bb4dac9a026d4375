#pragma once
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Node;

// A loaded scene: its root nodes. The world keeps the active scene and the scene of nodes that
// survive scene loads.
class Scene {
public:
    explicit Scene(std::string name, int buildIndex = -1) : sceneName(std::move(name)), index(buildIndex) {}
    ~Scene();

    const std::string& name() const { return sceneName; }
    int buildIndex() const { return index; }
    int rootCount() const { return static_cast<int>(roots.size()); }
    Node* root(int i) const { return roots[static_cast<size_t>(i)].get(); }
    Node* FindRoot(const std::string& name) const;

private:
    friend class Node;
    friend class World;
    std::string sceneName;
    int index;
    std::vector<std::unique_ptr<Node>> roots;
};

}  // namespace engine
