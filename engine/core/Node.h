#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Math.h"

namespace engine {

class Scene;

// One scene object: name, tag, layer, activity, a local transform, ordered children and
// components. A node owns its children and components; everything else refers to it by Ref<Node>.
class Node : public Object {
public:
    // Creates a node under PARENT, or as a root of the active scene.
    static Node* Create(std::string name, Node* parent = nullptr);
    ~Node() override;

    const std::string& name() const { return nodeName; }
    void SetName(std::string n) { nodeName = std::move(n); }
    const std::string& tag() const { return nodeTag; }
    void SetTag(std::string t) { nodeTag = std::move(t); }
    bool CompareTag(std::string_view t) const { return nodeTag == t; }
    int layer() const { return nodeLayer; }
    void SetLayer(int l) {
        if (l == nodeLayer) return;
        nodeLayer = l;
        if (watchers) ReportChange();
    }
    void SetLayerRecursively(int l);

    // Watching: while a node has watchers, every change of its pose (its own or a parent's, or a
    // new parent) and of its layer is reported to each change hook once the change is made, so
    // that a watcher need not look at the node each frame to find out. Watch and Unwatch come in
    // pairs. The count is shared by every hook: each hook hears of every watched node and keeps to
    // its own. Hooks are added and removed outside of a report.
    using ChangeHook = void (*)(Node& node);
    // Returns an id for RemoveChangeHook.
    static int AddChangeHook(ChangeHook hook);
    static void RemoveChangeHook(int id);
    void Watch() { ++watchers; }
    void Unwatch() { --watchers; }

    bool activeSelf() const { return selfActive; }
    bool activeInHierarchy() const { return hierarchyActive; }
    void SetActive(bool value);

    // Hierarchy.
    Node* parent() const { return parentNode; }
    Scene* scene() const;
    int childCount() const { return static_cast<int>(children.size()); }
    Node* child(int index) const { return children[static_cast<size_t>(index)].get(); }
    Node* CreateChild(std::string name);
    // Moves this node under NEWPARENT (nullptr: a root of its scene). With worldPositionStays
    // the world pose is kept, otherwise the local one.
    void SetParent(Node* newParent, bool worldPositionStays = true);
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
    // Finds a descendant by a "/"-separated path of names ("SpawnZone/Player").
    Node* Find(std::string_view path) const;
    Node* FindChild(std::string_view name) const;
    bool IsChildOf(const Node& other) const;
    std::string Path() const;  // names from the scene root, "/"-separated

    // Transform.
    const Vec3& localPosition() const { return localPos; }
    const Quat& localRotation() const { return localRot; }
    const Vec3& localScale() const { return localScl; }
    void SetLocalPosition(const Vec3& p);
    void SetLocalRotation(const Quat& q);
    void SetLocalScale(const Vec3& s);
    Vec3 localEulerAngles() const { return QuatToEuler(localRot); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerToQuat(degrees)); }
    Vec3 position() const;
    Quat rotation() const;
    Vec3 lossyScale() const;
    void SetPosition(const Vec3& p);
    void SetRotation(const Quat& q);
    Vec3 eulerAngles() const { return QuatToEuler(rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerToQuat(degrees)); }
    Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
    Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
    Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
    void LookAt(const Vec3& worldTarget, const Vec3& worldUp = Vec3(0, 1, 0));
    void Translate(const Vec3& worldDelta) { SetPosition(position() + worldDelta); }
    const Mat4& localToWorldMatrix() const;
    Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
    Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
    Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
    Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
    // Bumped whenever this node's world pose may have changed.
    uint32_t transformVersion() const { return version; }
    // Bumped on every change but one: its root moving (without turning or scaling). While it stays,
    // the node keeps its offset from its root and its world rotation and scale.
    uint32_t layoutVersion() const { return layout; }

    // Components.
    template <class T, class... Args>
    T* AddComponent(Args&&... args);
    // Adds COMPONENT, an object of class TYPE (a mismatch is refused with a log line and nullptr).
    Component* AddComponentObject(std::unique_ptr<Component> component, const ComponentType& type);
    template <class T>
    T* GetComponent() const;
    template <class T>
    std::vector<T*> GetComponents() const;
    // Calls FN with each live component of type T on this node, in order, without gathering them
    // into a list first (for per-frame code).
    template <class T, class Fn>
    void ForEachComponent(Fn&& fn) const {
        for (const auto& c : components)
            if (T* t = As<T>(c.get()); t && c->IsAlive()) fn(*t);
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent() const;
    int componentCount() const { return static_cast<int>(components.size()); }
    Component* component(int index) const { return components[static_cast<size_t>(index)].get(); }

private:
    friend class World;
    friend class Scene;
    friend class Component;
    explicit Node(std::string name);

    // ROOTMOVED: only the root's position changed, which keeps every layout.
    void MarkTransformDirty(bool rootMoved = false);
    void ReportChange();
    void ReportParentChanged();
    void RefreshActive(bool parentActive);
    template <class T>
    static T* As(Component* c);
    template <class T>
    void CollectOwn(std::vector<T*>& out) const;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const;

    std::string nodeName;
    std::string nodeTag = "Untagged";
    int nodeLayer = 0;
    bool selfActive = true;
    bool hierarchyActive = true;
    bool destroyQueued = false;
    Node* parentNode = nullptr;
    Scene* ownerScene = nullptr;  // set on roots
    std::vector<std::unique_ptr<Node>> children;
    std::vector<std::unique_ptr<Component>> components;

    Vec3 localPos{0, 0, 0};
    Quat localRot{1, 0, 0, 0};
    Vec3 localScl{1, 1, 1};
    mutable Mat4 worldMatrix{1.0f};
    mutable bool worldDirty = true;
    uint32_t version = 0;
    uint32_t layout = 0;
    int watchers = 0;
};

// Destroys NODE (children and components go with it) at the end of the current frame.
void Destroy(Node* node);
void Destroy(Component* component);
// Destroys at once: handles read null and OnDestroy runs now; memory is released at a safe point.
void DestroyImmediate(Node* node);
void DestroyImmediate(Component* component);
// Moves a root node into the scene that survives scene loads.
void DontDestroyOnLoad(Node* node);

template <class T, class... Args>
T* Node::AddComponent(Args&&... args) {
    auto component = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = component.get();
    AddComponentObject(std::move(component), ComponentType::Of<T>());
    return raw;
}

// Look-ups compare class ids (ComponentType): a miss costs a few pointer compares per component.
// Interfaces that are not components are asked for with dynamic_cast by the code that needs them.
template <class T>
T* Node::As(Component* c) {
    static_assert(std::is_base_of_v<Component, T>, "component look-ups name a component class");
    if constexpr (ComponentType::kListsBases)
        return c->componentType->Is(ComponentType::IdOf<T>()) ? static_cast<T*>(c) : nullptr;
    else
        return dynamic_cast<T*>(c);
}

template <class T>
T* Node::GetComponent() const {
    for (const auto& c : components)
        if (T* t = As<T>(c.get()); t && c->IsAlive()) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponents() const {
    std::vector<T*> out;
    CollectOwn(out);
    return out;
}

template <class T>
void Node::CollectOwn(std::vector<T*>& out) const {
    for (const auto& c : components)
        if (T* t = As<T>(c.get()); t && c->IsAlive()) out.push_back(t);
}

template <class T>
void Node::CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !hierarchyActive) return;
    CollectOwn(out);
    for (const auto& ch : children)
        if (ch->IsAlive()) ch->CollectInChildren(out, includeInactive);
}

template <class T>
T* Node::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !hierarchyActive) return nullptr;
    if (auto* t = GetComponent<T>()) return t;
    for (const auto& ch : children)
        if (ch->IsAlive())
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
}

template <class T>
std::vector<T*> Node::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    CollectInChildren(out, includeInactive);
    return out;
}

template <class T>
T* Node::GetComponentInParent() const {
    for (const Node* n = this; n; n = n->parentNode)
        if (auto* t = n->GetComponent<T>()) return t;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner->GetComponent<T>();
}

}  // namespace engine
