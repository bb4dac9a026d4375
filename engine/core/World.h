#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <memory_resource>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/core/Scene.h"

namespace engine {

// The process-wide runtime: scenes, the per-frame lists and the frame loop. One frame, in order:
// input hooks, physics hooks (contact callbacks), Start of new components, Update, routines,
// LateUpdate, late hooks, end-of-frame destruction and scene loads, render hooks.
class World {
public:
    enum class Phase { Input, Physics, Late, Render };

    static World& Get();
    // Also when the process ends without a Reset: routines still waiting release their frames.
    ~World();
    // Counts worlds made since the process started; a module that installed hooks in an earlier
    // world (before a Reset) compares it to install them again.
    uint64_t generation() const { return worldGeneration; }
    // Destroys every scene and hook and resets time: a fresh process, for tests.
    static void Reset();

    void Step(float unscaledDelta);

    int AddHook(Phase phase, std::function<void()> hook);
    void RemoveHook(int id);

    Scene& ActiveScene() { return *active; }
    Scene& PersistentScene() { return *persistent; }
    // Replaces the active scene with a new empty one (nodes that survive loads stay).
    Scene& ReplaceActiveScene(std::string name, int buildIndex);
    // Runs ACTION at the end of the current frame (scene loads use it).
    void AtEndOfFrame(std::function<void()> action);
    // Visits every live root of every loaded scene.
    void ForEachRoot(const std::function<void(Node&)>& visit) const;
    // The first active, enabled component of type T in the loaded scenes.
    template <class T>
    T* FindObjectOfType() const;
    template <class T>
    std::vector<T*> FindObjectsOfType() const;
    Node* FindNode(const std::string& path) const;  // "Root/Child/..." in the loaded scenes

    // Sends the application pause or resume to every live component.
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationQuit();

    int runningRoutineCount() const { return static_cast<int>(routineIndex.size()); }
    size_t updateListSize() const { return updateList.size(); }
    size_t lateUpdateListSize() const { return lateList.size(); }

private:
    // The bookkeeping below is the engine's own: nodes, components and scene loads call it, game
    // code goes through them (Destroy, DontDestroyOnLoad, Component::StartRoutine, ...).
    friend class Node;
    friend class Component;
    friend class SceneManager;
    friend void Destroy(Node* node);
    friend void Destroy(Component* component);
    friend void DestroyImmediate(Node* node);
    friend void DestroyImmediate(Component* component);
    friend void DontDestroyOnLoad(Node* node);

    void ScheduleLive(Component& c);
    void UnscheduleLive(Component& c);
    void QueueDestroy(Node& n);
    void QueueDestroy(Component& c);
    void MakePersistent(Node& node);
    // Makes NODE a root of the active scene; with REFRESH its activity callbacks run now.
    void MoveToActive(Node& node, bool refresh = true);
    void RefreshActivity(Node& node);
    void DestroyNow(Node& node);
    void DestroyNow(Component& component);
    void FlushGraveyard();

    RoutineHandle StartRoutine(Component& owner, Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopRoutinesOf(Component& owner);
    bool IsRunning(RoutineHandle handle) const;

    struct RoutineSlot {
        Routine::Handle handle;
        Component* owner = nullptr;
        uint32_t id = 0;
        bool running = false;
        bool stopped = false;
    };
    struct Hook {
        int id;
        Phase phase;
        std::function<void()> fn;
    };

    World();
    void RunHooks(Phase phase);
    void RunStarts();
    void RunUpdates(bool late);
    void RunRoutines();
    void EndOfFrame();
    bool Ready(const RoutineSlot& slot) const;
    void Resume(size_t index);
    void Finish(RoutineSlot& slot);
    void CompactRoutines();
    void CompactUpdateList();
    void JoinFrameLists(Component& c);

    std::unique_ptr<Scene> active;
    std::unique_ptr<Scene> persistent;
    std::vector<std::unique_ptr<Scene>> unloading;

    std::vector<Component*> updateList, lateList;
    size_t updateHoles = 0;  // empty slots in either list
    std::vector<Ref<Component>> startQueue;
    std::vector<Ref<Component>> startBatch;

    std::vector<Ref<Node>> nodeDestroyQueue;
    std::vector<Ref<Component>> componentDestroyQueue;
    std::vector<std::unique_ptr<Node>> deadNodes;
    std::vector<std::unique_ptr<Component>> deadComponents;
    // What FlushGraveyard is freeing; kept so that the lists keep their storage frame to frame.
    std::vector<std::unique_ptr<Node>> freeingNodes;
    std::vector<std::unique_ptr<Component>> freeingComponents;
    std::vector<std::unique_ptr<Scene>> freeingScenes;
    // DestroyNow's gathering lists, one set per nesting level (an OnDestroy may destroy more).
    struct DestroyScratch {
        std::vector<Node*> nodes, stack;
        std::vector<Component*> comps;
    };
    std::vector<std::unique_ptr<DestroyScratch>> destroyScratch;
    size_t destroyDepth = 0;
    std::vector<std::function<void()>> endOfFrame;

    std::vector<RoutineSlot> routines;
    // id -> slot; its nodes come from a pool, so starting a routine reuses the node of one that ended.
    std::pmr::unsynchronized_pool_resource routineIndexPool;
    std::pmr::unordered_map<uint32_t, size_t> routineIndex{&routineIndexPool};
    uint32_t nextRoutineId = 1;
    bool routinesDirty = false;
    int resumeDepth = 0;

    std::vector<Hook> hooks;
    int nextHookId = 1;
    uint64_t worldGeneration = 0;
};

template <class T>
T* World::FindObjectOfType() const {
    T* found = nullptr;
    ForEachRoot([&](Node& root) {
        if (found) return;
        for (T* t : root.GetComponentsInChildren<T>(false)) {
            if (t->isActiveAndEnabled()) {
                found = t;
                return;
            }
        }
    });
    return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType() const {
    std::vector<T*> out;
    ForEachRoot([&](Node& root) {
        for (T* t : root.GetComponentsInChildren<T>(false))
            if (t->isActiveAndEnabled()) out.push_back(t);
    });
    return out;
}

}  // namespace engine
