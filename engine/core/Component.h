#pragma once
#include <string>

#include "engine/core/ComponentType.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {

class Node;
class Collider;
struct Collision;

// A behaviour attached to one node. The frame loop calls the lifecycle methods in this order:
// Awake (once, when the node is first active and its template is bound), OnEnable, Start (before
// the first Update), Update, LateUpdate, OnDisable, OnDestroy.
class Component : public Object {
public:
    ~Component() override;

    Node& node() const { return *owner; }
    bool enabled() const { return enabledFlag; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const { return live; }
    // The registered type name ("DropItem"), or the C++ type name when unregistered.
    std::string TypeName() const;
    // The class of this component, as the look-ups and the frame loop see it.
    const ComponentType& type() const { return *componentType; }

    template <class T>
    T* GetComponent() const;

    // Starts ROUTINE at once (it runs to its first co_await). Fails with a log line and an empty
    // handle when the node is inactive.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();
    static bool IsRunning(RoutineHandle handle);

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    // A component is on the frame loop's list for each of these only when its class (or a base
    // between it and Component) overrides it; see ComponentType.
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    // The node, or a node above it, moved under another parent (also before Awake).
    virtual void OnTransformParentChanged() {}
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}

private:
    friend class Node;
    friend class World;

    Node* owner = nullptr;
    const ComponentType* componentType = nullptr;  // set when added to a node
    bool enabledFlag = true;
    bool awoken = false;
    bool started = false;
    bool live = false;  // awoken, enabled and active in the hierarchy
    bool startQueued = false;
    bool destroyQueued = false;
    int updateIndex = -1;  // slot in the world's update list
    int lateIndex = -1;    // slot in the world's late-update list
    int routineCount = 0;
};

}  // namespace engine
