/*
 * Implements the scene tree: ownership, activity, component start-up and transforms. Each node is
 * owned by its parent's child list or, for a root, by its scene's root list, and moving a node
 * moves that owning pointer. Activity flows down through RefreshActive, which runs component
 * callbacks and schedules live components with World. Pose changes flow down through
 * MarkTransformDirty, which only marks matrices stale and reports to watchers; localToWorldMatrix
 * rebuilds them when asked. Callbacks can re-enter this code, so state is set before each call and
 * tested again after it.
 */
#include "engine/core/Node.h"

#include <algorithm>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

Node::Node(std::string name) : nodeName(std::move(name)) {}
Node::~Node() = default;

Node* Node::Create(std::string name, Node* parent) {
    if (parent) return parent->CreateChild(std::move(name));
    // The constructor is private, so make_unique cannot reach it.
    auto node = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* raw = node.get();
    Scene& scene = World::Get().ActiveScene();
    raw->ownerScene = &scene;
    scene.roots.push_back(std::move(node));
    return raw;
}

Node* Node::CreateChild(std::string name) {
    auto node = std::unique_ptr<Node>(new Node(std::move(name)));
    Node* raw = node.get();
    raw->parentNode = this;
    // A child made under an inactive parent starts inactive, so components added to it wait for
    // activation before they awake.
    raw->hierarchyActive = hierarchyActive;
    children.push_back(std::move(node));
    return raw;
}

Scene* Node::scene() const {
    // Only roots store their scene, so the walk climbs to the top. The result is null if that top
    // node belongs to no scene.
    const Node* n = this;
    while (n->parentNode) n = n->parentNode;
    return n->ownerScene;
}

namespace {
struct ChangeHookEntry {
    int id;
    Node::ChangeHook hook;
};
std::vector<ChangeHookEntry>& ChangeHooks() {
    static std::vector<ChangeHookEntry> hooks;
    return hooks;
}
}  // namespace

int Node::AddChangeHook(ChangeHook hook) {
    static int nextId = 1;
    // Ids start at 1, so the 0 returned for a null hook matches no entry in RemoveChangeHook.
    if (!hook) return 0;
    ChangeHooks().push_back({nextId, hook});
    return nextId++;
}

void Node::RemoveChangeHook(int id) {
    std::erase_if(ChangeHooks(), [id](const ChangeHookEntry& e) { return e.id == id; });
}

void Node::ReportChange() {
    for (const ChangeHookEntry& e : ChangeHooks()) e.hook(*this);
}

void Node::SetLayerRecursively(int l) {
    const bool changed = l != nodeLayer;
    nodeLayer = l;
    // Reports only a real change on this node, but the children are visited regardless, since
    // their layers may differ from this one's.
    if (changed && watchers) ReportChange();
    for (auto& c : children) c->SetLayerRecursively(l);
}

void Node::SetActive(bool value) {
    if (selfActive == value) return;
    selfActive = value;
    // A root has no parent to hold it back, so it counts as having an active one.
    RefreshActive(parentNode ? parentNode->hierarchyActive : true);
}

// Brings activity in line with the parent's and runs the enable/disable callbacks that the
// change implies. Children and components are walked by index: callbacks may add to them.
void Node::RefreshActive(bool parentActive) {
    if (!IsAlive()) return;
    bool now = parentActive && selfActive;
    // An unchanged result means nothing below changes either. Switching on a node under an
    // inactive parent stops here, and its components start when the parent is activated.
    if (now == hierarchyActive) {
        return;
    }
    hierarchyActive = now;
    World& world = World::Get();
    if (now) {
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            // An earlier component's callback may have deactivated this node or destroyed this
            // component, so both are tested on every pass.
            if (!c->IsAlive() || !hierarchyActive) continue;
            if (!c->awoken) {
                // Set before the call so that a nested refresh cannot run Awake twice. Awake does
                // not depend on enabledFlag; only OnEnable does.
                c->awoken = true;
                c->Awake();
            }
            if (c->IsAlive() && hierarchyActive && c->enabledFlag && !c->live) {
                c->live = true;
                c->OnEnable();
                // OnEnable may destroy the component or switch it off again, and then it must not
                // be scheduled.
                if (c->IsAlive() && c->live) world.ScheduleLive(*c);
            }
        }
    } else {
        for (size_t i = 0; i < components.size(); ++i) {
            Component* c = components[i].get();
            if (!c->IsAlive()) continue;
            if (c->live) {
                // Cleared and unscheduled before OnDisable, so a nested refresh from that callback
                // does not disable it a second time.
                c->live = false;
                world.UnscheduleLive(*c);
                c->OnDisable();
            }
            // Outside the live test on purpose: a component that is not live can still have
            // routines to stop.
            if (c->routineCount > 0) world.StopRoutinesOf(*c);
        }
    }
    // Passes the member rather than the local value, because a callback above may have changed the
    // node's activity since.
    for (size_t i = 0; i < children.size(); ++i) children[i]->RefreshActive(hierarchyActive);
}

Component* Node::AddComponentObject(std::unique_ptr<Component> component, const ComponentType& type) {
    if (!component) return nullptr;
    const Component& object = *component;
    // typeid on a reference gives the object's actual class, so an object of a derived class filed
    // under its base is refused too.
    if (typeid(object) != type.info()) {
        // A component filed under another class would be found by the wrong look-ups.
        Log::Error("AddComponentObject: the component is not a " + type.className());
        return nullptr;
    }
    Component* raw = component.get();
    raw->owner = this;
    raw->componentType = &type;
    components.push_back(std::move(component));
    // On an inactive node the component is only stored; RefreshActive awakes it when the node
    // first becomes active. The steps here mirror that method's and must stay in line with it.
    if (hierarchyActive && IsAlive()) {
        raw->awoken = true;
        raw->Awake();
        if (raw->IsAlive() && raw->enabledFlag && hierarchyActive && !raw->live) {
            raw->live = true;
            raw->OnEnable();
            if (raw->IsAlive() && raw->live) World::Get().ScheduleLive(*raw);
        }
    }
    return raw;
}

void Node::SetParent(Node* newParent, bool worldPositionStays) {
    // A null parent is a no-op only for a node that is already a root of a scene; a loose one goes
    // on.
    if (newParent == parentNode && (newParent || ownerScene)) return;
    // Moving a node under itself or a descendant would make a cycle, and the upward walks would
    // never end.
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;
    // The world pose is read through the old parents, so it has to be taken before the node is
    // unlinked.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();

    std::unique_ptr<Node> self;
    // Also read before unlinking: a former child that becomes a root stays in the scene its old
    // root belonged to.
    Scene* homeScene = scene();
    if (parentNode) {
        auto& list = parentNode->children;
        auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
        // Takes ownership out of the list before erasing the slot; erasing first would delete this
        // node.
        self = std::move(*it);
        list.erase(it);
    } else if (ownerScene) {
        auto& list = ownerScene->roots;
        auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
        self = std::move(*it);
        list.erase(it);
    }
    if (!self) return;
    parentNode = newParent;
    ownerScene = nullptr;
    if (newParent) {
        newParent->children.push_back(std::move(self));
    } else {
        Scene* target = homeScene ? homeScene : &World::Get().ActiveScene();
        ownerScene = target;
        target->roots.push_back(std::move(self));
    }
    if (worldPositionStays) {
        Mat4 parentInv = newParent ? glm::inverse(newParent->localToWorldMatrix()) : Mat4(1.0f);
        // Expresses the old world position in the new parent's space. World x 5 under an unturned,
        // unscaled parent at x 2 becomes local x 3.
        localPos = Vec3(parentInv * Vec4(wp, 1));
        Quat parentRot = newParent ? newParent->rotation() : Quat(1, 0, 0, 0);
        localRot = glm::normalize(glm::inverse(parentRot) * wr);
        Vec3 ps = newParent ? newParent->lossyScale() : Vec3(1);
        localScl = ws / glm::max(ps, Vec3(1e-6f));
    }
    // Matrices are marked stale before the callbacks run, so these see the new pose. Activity is
    // refreshed last, once the node is fully in its new place.
    MarkTransformDirty();
    ReportParentChanged();
    RefreshActive(newParent ? newParent->hierarchyActive : true);
}

// Walked by index: callbacks may add components or children.
void Node::ReportParentChanged() {
    for (size_t i = 0; i < components.size(); ++i)
        if (Component* c = components[i].get(); c->IsAlive()) c->OnTransformParentChanged();
    for (size_t i = 0; i < children.size(); ++i)
        if (children[i]->IsAlive()) children[i]->ReportParentChanged();
}

int Node::GetSiblingIndex() const {
    const auto& list = parentNode ? parentNode->children : (ownerScene ? ownerScene->roots : children);
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return 0;
}

void Node::SetSiblingIndex(int index) {
    if (!parentNode && !ownerScene) return;
    auto& list = parentNode ? parentNode->children : ownerScene->roots;
    auto it = std::find_if(list.begin(), list.end(), [this](auto& p) { return p.get() == this; });
    if (it == list.end()) return;
    auto self = std::move(*it);
    list.erase(it);
    // The index counts positions after removal: in A, B, C, moving A to 1 gives B, A, C. Negative
    // values go to the front and large ones to the end, which SetAsLastSibling relies on.
    size_t at = std::min(static_cast<size_t>(std::max(index, 0)), list.size());
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(self));
}

Node* Node::FindChild(std::string_view name) const {
    for (const auto& c : children)
        if (c->IsAlive() && c->nodeName == name) return c.get();
    return nullptr;
}

Node* Node::Find(std::string_view path) const {
    const Node* at = this;
    while (!path.empty() && at) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "A//B" and "/A/B" work like "A/B", and an empty path gives
        // this node. A missing name sets the pointer to null and ends the loop.
        if (!part.empty()) at = at->FindChild(part);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return const_cast<Node*>(at);
}

bool Node::IsChildOf(const Node& other) const {
    for (const Node* n = parentNode; n; n = n->parentNode)
        if (n == &other) return true;
    return false;
}

std::string Node::Path() const {
    std::string path = nodeName;
    for (const Node* n = parentNode; n; n = n->parentNode) path = n->nodeName + "/" + path;
    return path;
}

// Visits the whole subtree on every change, because each node caches its own world matrix. The
// flag is handed down unchanged, so when only the root's position moved, the descendants keep
// their layout count too.
void Node::MarkTransformDirty(bool rootMoved) {
    worldDirty = true;
    ++version;
    if (!rootMoved) ++layout;
    if (watchers) ReportChange();
    for (auto& c : children) c->MarkTransformDirty(rootMoved);
}

void Node::SetLocalPosition(const Vec3& p) {
    localPos = p;
    // Only a root's move leaves all offsets from the root intact; moving a child changes its own
    // offset, so its layout count must rise.
    MarkTransformDirty(parentNode == nullptr);
}
void Node::SetLocalRotation(const Quat& q) {
    localRot = glm::normalize(q);
    MarkTransformDirty();
}
void Node::SetLocalScale(const Vec3& s) {
    localScl = s;
    MarkTransformDirty();
}

const Mat4& Node::localToWorldMatrix() const {
    if (worldDirty) {
        // Read right to left: a point is scaled, then turned, then moved.
        Mat4 local = glm::translate(Mat4(1.0f), localPos) * glm::mat4_cast(localRot) *
                     glm::scale(Mat4(1.0f), localScl);
        // The parent call rebuilds any stale ancestors first. The cached result holds only as long
        // as every pose change goes through MarkTransformDirty.
        worldMatrix = parentNode ? parentNode->localToWorldMatrix() * local : local;
        worldDirty = false;
    }
    return worldMatrix;
}

Vec3 Node::position() const {
    // A root's world position is its local one; no matrix needed (fighters and weapons are roots).
    if (!parentNode) return localPos;
    return Vec3(localToWorldMatrix()[3]);
}

Quat Node::rotation() const {
    Quat q = localRot;
    // Multiplies local rotations from the node up to the root instead of reading the matrix, so
    // scale does not enter into it.
    for (const Node* n = parentNode; n; n = n->parentNode) q = n->localRot * q;
    return q;
}

Vec3 Node::lossyScale() const {
    Vec3 s = localScl;
    for (const Node* n = parentNode; n; n = n->parentNode) s *= n->localScl;
    return s;
}

void Node::SetPosition(const Vec3& p) {
    if (parentNode)
        localPos = Vec3(glm::inverse(parentNode->localToWorldMatrix()) * Vec4(p, 1));
    else
        localPos = p;
    MarkTransformDirty(parentNode == nullptr);
}

void Node::SetRotation(const Quat& q) {
    // Takes the parent's rotation out of the wanted one: about one axis, a wanted 120 degrees
    // under a parent turned 90 leaves 30 local.
    localRot = parentNode ? glm::normalize(glm::inverse(parentNode->rotation()) * q) : glm::normalize(q);
    MarkTransformDirty();
}

void Node::LookAt(const Vec3& worldTarget, const Vec3& worldUp) {
    Vec3 dir = worldTarget - position();
    // A target at the node's own position gives no direction, so the rotation is left alone.
    if (glm::length(dir) < 1e-6f) return;
    SetRotation(LookRotation(dir, worldUp));
}

void Destroy(Node* node) {
    // Null or dead nodes are ignored; others are only queued here, so the node is not removed
    // within this call.
    if (node && node->IsAlive()) World::Get().QueueDestroy(*node);
}
void Destroy(Component* component) {
    if (component && component->IsAlive()) World::Get().QueueDestroy(*component);
}

}  // namespace engine
