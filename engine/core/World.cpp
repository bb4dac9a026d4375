/*
 * Runs the game frame by frame and owns what lives in it: two scenes, the Update and LateUpdate
 * lists, the coroutines and the destroyed objects awaiting release. Step fixes the order of a
 * frame. Removal is split in two, because callbacks may destroy things while a loop walks them:
 * entries are emptied or marked dead at once, and EndOfFrame later compacts the lists and frees
 * the memory. One World, made on the first Get, is shared by all callers until Reset tears it
 * down.
 */
#include "engine/core/World.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/WallClock.h"

namespace engine {
namespace {
std::unique_ptr<World>& Instance() {
    static std::unique_ptr<World> world;
    return world;
}

// Moves ownership of ITEM from LIST to GRAVE without freeing it, so raw pointers held further up
// the call stack stay valid until GRAVE is cleared. Does nothing when ITEM is not in LIST.
template <class T>
void EraseOwned(std::vector<std::unique_ptr<T>>& list, T* item, std::vector<std::unique_ptr<T>>& grave) {
    auto it = std::find_if(list.begin(), list.end(), [item](auto& p) { return p.get() == item; });
    if (it == list.end()) return;
    grave.push_back(std::move(*it));
    list.erase(it);
}
}  // namespace

World::World()
    : active(std::make_unique<Scene>("Untitled", -1)),
      persistent(std::make_unique<Scene>("DontDestroyOnLoad", -1)) {
    // Outlives Reset, so each new world gets a higher generation than the one before.
    static uint64_t worldsMade = 0;
    worldGeneration = ++worldsMade;
    updateList.reserve(4096);
    lateList.reserve(1024);
    routines.reserve(256);
}

World::~World() {
    // A game that quits while routines wait (the usual case) frees their frames and whatever they
    // captured before the scenes go, while the owners are still there to count them off.
    for (auto& slot : routines) Finish(slot);
    routines.clear();
}

World& World::Get() {
    auto& w = Instance();
    if (!w) w.reset(new World());
    return *w;
}

void World::Reset() {
    auto& w = Instance();
    if (w) {
        // The world is still installed here, so OnDisable and OnDestroy callbacks that call Get
        // reach this one and do not create another.
        for (Scene* s : {w->active.get(), w->persistent.get()}) {
            while (!s->roots.empty()) w->DestroyNow(*s->roots.back());
        }
        w->hooks.clear();
        // Coroutine frames go before the graveyard is flushed, while the dead nodes they may refer
        // to still exist.
        for (auto& slot : w->routines)
            if (slot.handle) slot.handle.destroy();
        w->routines.clear();
        w->FlushGraveyard();
        w.reset();
    }
    Time::Reset();
}

int World::AddHook(Phase phase, std::function<void()> hook) {
    hooks.push_back({nextHookId, phase, std::move(hook)});
    return nextHookId++;
}

void World::RemoveHook(int id) {
    std::erase_if(hooks, [id](const Hook& h) { return h.id == id; });
}

// Hooks of one phase run in the order they were added.
void World::RunHooks(Phase phase) {
    for (size_t i = 0; i < hooks.size(); ++i)
        if (hooks[i].phase == phase) hooks[i].fn();
}

// The clocks move first, so the whole frame reads one time. The wall clock takes the unscaled
// delta and runs on at a time scale of 0. EndOfFrame comes before the render hooks, so these see
// queued destruction and scene loads already carried out.
void World::Step(float unscaledDelta) {
    Time::BeginFrame(unscaledDelta);
    WallClock::Advance(unscaledDelta);
    RunHooks(Phase::Input);
    RunHooks(Phase::Physics);
    RunStarts();
    RunUpdates(false);
    RunRoutines();
    RunUpdates(true);
    RunHooks(Phase::Late);
    EndOfFrame();
    RunHooks(Phase::Render);
}

// ---- live components ------------------------------------------------------------------------

void World::ScheduleLive(Component& c) {
    // A component without its Start waits in startQueue, and RunStarts lists it afterwards; one
    // enabled again later joins the lists directly. startQueued prevents a second entry when it is
    // switched off and on before its Start.
    if (!c.started) {
        if (!c.startQueued) {
            c.startQueued = true;
            startQueue.emplace_back(&c);
        }
        return;
    }
    JoinFrameLists(c);
}

// Update and LateUpdate have a list each; a component joins only the lists its class has a call of
// its own for (ComponentType), so the frame loop never calls an empty one.
void World::JoinFrameLists(Component& c) {
    // A negative index means not listed, so a repeated call adds nothing. Otherwise it is the
    // component's slot, which lets UnscheduleLive clear it without a search.
    if (c.updateIndex < 0 && c.componentType->hasUpdate()) {
        c.updateIndex = static_cast<int>(updateList.size());
        updateList.push_back(&c);
    }
    if (c.lateIndex < 0 && c.componentType->hasLateUpdate()) {
        c.lateIndex = static_cast<int>(lateList.size());
        lateList.push_back(&c);
    }
}

// Empties the slot instead of erasing it, so a pass of RunUpdates in progress neither skips nor
// repeats its neighbours. The holes stay until CompactUpdateList.
void World::UnscheduleLive(Component& c) {
    if (c.updateIndex >= 0) {
        updateList[static_cast<size_t>(c.updateIndex)] = nullptr;
        c.updateIndex = -1;
        ++updateHoles;
    }
    if (c.lateIndex >= 0) {
        lateList[static_cast<size_t>(c.lateIndex)] = nullptr;
        c.lateIndex = -1;
        ++updateHoles;
    }
}

void World::RunStarts() {
    // Components created by a Start get their own Start in the same frame, a few rounds deep.
    for (int round = 0; round < 16 && !startQueue.empty(); ++round) {
        // Leaves startQueue free to take components made by the Starts below, while the batch
        // being walked does not change.
        std::swap(startQueue, startBatch);
        for (auto& ref : startBatch) {
            Component* c = ref.get();
            if (!c) continue;
            c->startQueued = false;
            // Disabled before its Start: it is dropped, and because startQueued is already
            // cleared, enabling it queues it again.
            if (!c->live) continue;
            if (!c->started) {
                // Set before the call, so a component that is disabled and enabled inside its own
                // Start joins the frame lists and is not started twice.
                c->started = true;
                c->Start();
            }
            // Start may have destroyed or disabled its own component.
            if (c->IsAlive() && c->live) JoinFrameLists(*c);
        }
        startBatch.clear();
    }
}

void World::RunUpdates(bool late) {
    std::vector<Component*>& list = late ? lateList : updateList;
    // Components that join during the pass wait for the next one. Each slot is read afresh because
    // a callback may empty it or make the vector move its storage.
    const size_t n = list.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = list[i];
        if (!c) continue;
        if (late)
            c->LateUpdate();
        else
            c->Update();
    }
}

// Slides the entries down over the holes, keeping their order, and rewrites their stored indexes:
// A, null, B becomes A, B, and B's index goes from 2 to 1.
void World::CompactUpdateList() {
    auto compact = [](std::vector<Component*>& list, int Component::*index) {
        size_t out = 0;
        for (size_t i = 0; i < list.size(); ++i) {
            if (Component* c = list[i]) {
                c->*index = static_cast<int>(out);
                list[out++] = c;
            }
        }
        list.resize(out);
    };
    compact(updateList, &Component::updateIndex);
    compact(lateList, &Component::lateIndex);
    updateHoles = 0;
}

// ---- destruction ----------------------------------------------------------------------------

void World::QueueDestroy(Node& n) {
    // A repeated Destroy is ignored. The node stays alive for the rest of the frame unless
    // DestroyNow takes it sooner.
    if (n.destroyQueued) return;
    n.destroyQueued = true;
    nodeDestroyQueue.emplace_back(&n);
}

void World::QueueDestroy(Component& c) {
    if (c.destroyQueued) return;
    c.destroyQueued = true;
    componentDestroyQueue.emplace_back(&c);
}

// Destroys a node and its subtree in passes: OnDisable, stopping routines, OnDestroy, marking
// dead. Because a pass covers all gathered components before the next begins, OnDestroy can still
// reach neighbours that are not yet dead. Callbacks may destroy parts of the subtree themselves,
// hence the repeated IsAlive checks.
void World::DestroyNow(Node& root) {
    if (!root.IsAlive()) return;
    // A destroy begun inside a callback works one level deeper with its own lists and leaves the
    // ones walked here alone. The unique_ptr keeps SCRATCH in place when the outer vector grows.
    if (destroyScratch.size() <= destroyDepth) destroyScratch.push_back(std::make_unique<DestroyScratch>());
    DestroyScratch& scratch = *destroyScratch[destroyDepth];
    // Restores the depth on every way out, also when a callback throws.
    struct Nesting {
        size_t& depth;
        explicit Nesting(size_t& d) : depth(d) { ++depth; }
        ~Nesting() { --depth; }
    } nesting(destroyDepth);
    // Gather the subtree first: callbacks below may change it.
    std::vector<Node*>& nodes = scratch.nodes;
    std::vector<Node*>& stack = scratch.stack;
    nodes.clear();
    stack.assign(1, &root);
    while (!stack.empty()) {
        Node* n = stack.back();
        stack.pop_back();
        nodes.push_back(n);
        for (auto& ch : n->children)
            if (ch->IsAlive()) stack.push_back(ch.get());
    }
    std::vector<Component*>& comps = scratch.comps;
    comps.clear();
    for (Node* n : nodes)
        for (auto& c : n->components)
            if (c->IsAlive()) comps.push_back(c.get());
    for (Component* c : comps) {
        if (c->IsAlive() && c->live) {
            // Cleared before the callback, so a nested destroy from OnDisable does not call it a
            // second time.
            c->live = false;
            UnscheduleLive(*c);
            c->OnDisable();
        }
    }
    for (Component* c : comps)
        if (c->routineCount > 0) StopRoutinesOf(*c);
    // Components that never awoke get no OnDestroy.
    for (Component* c : comps)
        if (c->IsAlive() && c->awoken) c->OnDestroy();
    // An OnDestroy may have enabled a component or started a routine again, so both are undone
    // once more here.
    for (Component* c : comps) {
        UnscheduleLive(*c);
        c->live = false;
        c->MarkDead();
        if (c->routineCount > 0) StopRoutinesOf(*c);
    }
    if (!root.IsAlive()) return;  // an OnDestroy destroyed it already
    for (Node* n : nodes) n->MarkDead();
    // Only the root changes hands; its descendants go with it, since their parents own them. The
    // graveyard keeps the memory valid for outer levels whose lists still point here.
    if (root.parentNode)
        EraseOwned(root.parentNode->children, &root, deadNodes);
    else if (root.ownerScene)
        EraseOwned(root.ownerScene->roots, &root, deadNodes);
}

void World::DestroyNow(Component& c) {
    if (!c.IsAlive()) return;
    if (c.live) {
        c.live = false;
        UnscheduleLive(c);
        c.OnDisable();
    }
    if (c.routineCount > 0) StopRoutinesOf(c);
    if (c.IsAlive() && c.awoken) c.OnDestroy();
    // A callback above may have completed the destruction through a nested call.
    if (!c.IsAlive()) return;
    UnscheduleLive(c);
    c.MarkDead();
    EraseOwned(c.owner->components, &c, deadComponents);
}

void World::FlushGraveyard() {
    // Freeing may run destructors that queue more; loop until quiet.
    while (!deadNodes.empty() || !deadComponents.empty() || !unloading.empty()) {
        // Destructors can then add to the dead lists without touching the ones being cleared.
        freeingNodes.swap(deadNodes);
        freeingComponents.swap(deadComponents);
        freeingScenes.swap(unloading);
        // Scenes first, then components, then nodes; what their destructors queue waits for the
        // next turn of the loop.
        freeingScenes.clear();
        freeingComponents.clear();
        freeingNodes.clear();
    }
}

void World::AtEndOfFrame(std::function<void()> action) {
    endOfFrame.push_back(std::move(action));
}

void World::EndOfFrame() {
    // The size is read again each turn, so nodes queued by these callbacks go in the same pass.
    // Nodes come before components; a component that died with its node is then passed over. A
    // node queued during the component loop waits for the next frame.
    for (size_t i = 0; i < nodeDestroyQueue.size(); ++i)
        if (Node* n = nodeDestroyQueue[i].get()) DestroyNow(*n);
    nodeDestroyQueue.clear();
    for (size_t i = 0; i < componentDestroyQueue.size(); ++i)
        if (Component* c = componentDestroyQueue[i].get()) DestroyNow(*c);
    componentDestroyQueue.clear();
    if (!endOfFrame.empty()) {
        // Moved out first, so an action that calls AtEndOfFrame schedules work for the next frame
        // and does not grow the list being walked.
        auto actions = std::move(endOfFrame);
        endOfFrame.clear();
        for (auto& a : actions) a();
    }
    if (updateHoles > 0) CompactUpdateList();
    // Resume keeps an index into routines while a body runs, and compacting would shift it.
    if (routinesDirty && resumeDepth == 0) CompactRoutines();
    FlushGraveyard();
}

// ---- scenes ---------------------------------------------------------------------------------

Scene& World::ReplaceActiveScene(std::string name, int buildIndex) {
    // The new scene is in place before the old one is torn down, so callbacks that ask for the
    // active scene get the new one. The old Scene object lives on in the unloading list until
    // FlushGraveyard.
    auto old = std::move(active);
    active = std::make_unique<Scene>(std::move(name), buildIndex);
    while (!old->roots.empty()) DestroyNow(*old->roots.back());
    unloading.push_back(std::move(old));
    return *active;
}

// Persistent roots come before those of the active scene, which decides the match that FindNode
// and FindObjectOfType return.
void World::ForEachRoot(const std::function<void(Node&)>& visit) const {
    for (Scene* s : {persistent.get(), active.get()})
        for (size_t i = 0; i < s->roots.size(); ++i)
            if (s->roots[i]->IsAlive()) visit(*s->roots[i]);
}

// "Root/Child/Leaf" splits into the root name "Root" and the path "Child/Leaf"; without a slash
// the root itself is the result. When several roots share the name, the search goes on until one
// of them has the path.
Node* World::FindNode(const std::string& path) const {
    size_t slash = path.find('/');
    std::string first = path.substr(0, slash);
    Node* found = nullptr;
    ForEachRoot([&](Node& root) {
        if (found || root.name() != first) return;
        found = slash == std::string::npos ? &root : root.Find(std::string_view(path).substr(slash + 1));
    });
    return found;
}

void World::BroadcastApplicationPause(bool paused) {
    // Collected before any call, since a callback may destroy components or change the roots; the
    // check on each Ref passes over those that are gone.
    std::vector<Ref<Component>> live;
    ForEachRoot([&](Node& root) {
        for (Component* c : root.GetComponentsInChildren<Component>(false))
            if (c->isActiveAndEnabled()) live.emplace_back(c);
    });
    for (auto& c : live)
        if (c) c->OnApplicationPause(paused);
}

void World::BroadcastApplicationQuit() {
    // Unlike pause, quit is not limited to active and enabled components.
    std::vector<Ref<Component>> all;
    ForEachRoot([&](Node& root) {
        for (Component* c : root.GetComponentsInChildren<Component>(true)) all.emplace_back(c);
    });
    for (auto& c : all)
        if (c) c->OnApplicationQuit();
}

// ---- routines -------------------------------------------------------------------------------

RoutineHandle World::StartRoutine(Component& owner, Routine routine) {
    if (!owner.IsAlive() || !owner.owner || !owner.owner->activeInHierarchy()) {
        Log::Error("Coroutine couldn't be started because the the game object '" +
                   (owner.owner ? owner.owner->name() : std::string("?")) + "' is inactive!");
        return {};
    }
    // From here the slot owns the coroutine frame, and Finish destroys it.
    Routine::Handle h = routine.Release();
    if (!h) return {};
    uint32_t id = nextRoutineId++;
    routines.push_back({h, &owner, id});
    routineIndex[id] = routines.size() - 1;
    ++owner.routineCount;
    // Runs the body up to its first wait before returning. The slot, the index entry and the
    // owner's count must exist by now, because a body that ends at once goes straight to Finish,
    // which undoes them.
    Resume(routines.size() - 1);
    return {id};
}

bool World::Ready(const RoutineSlot& slot) const {
    const auto& w = slot.handle.promise().wait;
    // Never in the frame the wait began in: one begun ahead of this pass (in Start, Update or a
    // contact callback) waits for the next frame like one begun after it.
    if (Time::frameCount() <= w.frame) return false;
    switch (w.kind) {
        case Routine::WaitKind::NextFrame:
            return true;
        case Routine::WaitKind::Scaled:
            // The microsecond of slack ends a wait on the intended frame when summed deltas fall
            // just short of the target.
            return Time::time() + 1e-6 >= w.until;
        case Routine::WaitKind::Realtime:
            return Time::realtimeSinceStartup() + 1e-6 >= w.until;
        case Routine::WaitKind::Until:
            return !w.predicate || w.predicate();
        case Routine::WaitKind::OtherRoutine:
            // An id of 0 or of a routine that has ended counts as not running, so the wait is
            // over.
            return !IsRunning(RoutineHandle{w.routineId});
    }
    return true;
}

void World::Resume(size_t index) {
    Routine::Handle h = routines[index].handle;
    // While this is set, stopping the routine only marks it; destroying a frame whose body is
    // executing would be undefined behaviour.
    routines[index].running = true;
    ++resumeDepth;
    h.resume();
    --resumeDepth;
    // Looked up again because the body may have started routines and made the vector move its
    // storage.
    RoutineSlot& slot = routines[index];
    slot.running = false;
    // An exception ends only this routine; it is logged and the frame goes on.
    if (auto error = h.promise().error) {
        h.promise().error = nullptr;
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            Log::Error(std::string("Routine failed: ") + e.what());
        } catch (...) {
            Log::Error("Routine failed");
        }
        slot.stopped = true;
    }
    if (h.done() || slot.stopped) Finish(slot);
}

// Does nothing on a slot already finished. The emptied slot stays in place, so the indexes of the
// others hold until CompactRoutines.
void World::Finish(RoutineSlot& slot) {
    if (!slot.handle) return;
    slot.handle.destroy();
    slot.handle = {};
    routineIndex.erase(slot.id);
    if (slot.owner) --slot.owner->routineCount;
    slot.owner = nullptr;
    routinesDirty = true;
}

void World::RunRoutines() {
    // Routines started during the pass lie beyond N; StartRoutine has already given them their
    // first run.
    const size_t n = routines.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineSlot& slot = routines[i];
        if (!slot.handle || slot.stopped || slot.running) continue;
        if (Ready(slot)) Resume(i);
    }
}

// An unknown or ended id is ignored. A routine that stops itself runs on to its next wait or its
// end, and Resume then finishes it.
void World::StopRoutine(RoutineHandle handle) {
    auto it = routineIndex.find(handle.id);
    if (it == routineIndex.end()) return;
    RoutineSlot& slot = routines[it->second];
    slot.stopped = true;
    if (!slot.running) Finish(slot);
}

void World::StopRoutinesOf(Component& owner) {
    // The owner's count ends the scan as soon as its last routine is finished. A running one keeps
    // the count above zero until Resume finishes it.
    for (size_t i = 0; i < routines.size() && owner.routineCount > 0; ++i) {
        RoutineSlot& slot = routines[i];
        if (slot.handle && slot.owner == &owner) {
            slot.stopped = true;
            if (!slot.running) Finish(slot);
        }
    }
}

bool World::IsRunning(RoutineHandle handle) const {
    return handle.id && routineIndex.count(handle.id) > 0;
}

// Closes the gaps in order and updates the id lookup: with slots 5, empty, 7, routine 7 moves from
// index 2 to 1.
void World::CompactRoutines() {
    size_t out = 0;
    for (size_t i = 0; i < routines.size(); ++i) {
        if (!routines[i].handle) continue;
        if (out != i) routines[out] = std::move(routines[i]);
        routineIndex[routines[out].id] = out;
        ++out;
    }
    routines.resize(out);
    routinesDirty = false;
}

void DestroyImmediate(Node* node) {
    if (node) World::Get().DestroyNow(*node);
}
void DestroyImmediate(Component* component) {
    if (component) World::Get().DestroyNow(*component);
}

void DontDestroyOnLoad(Node* node) {
    if (node) World::Get().MakePersistent(*node);
}

void World::MoveToActive(Node& node, bool refresh) {
    if (!node.IsAlive()) return;
    // Keeps the node owned between leaving its old list and joining the active roots; it stays
    // empty when the node was in neither list.
    std::vector<std::unique_ptr<Node>> holder;
    if (node.parentNode)
        EraseOwned(node.parentNode->children, &node, holder);
    else if (node.ownerScene)
        EraseOwned(node.ownerScene->roots, &node, holder);
    if (holder.empty()) return;
    node.parentNode = nullptr;
    node.ownerScene = active.get();
    active->roots.push_back(std::move(holder.back()));
    node.MarkTransformDirty();
    if (refresh) node.RefreshActive(true);
}

void World::RefreshActivity(Node& node) {
    // A root counts as having an active parent.
    if (node.IsAlive()) node.RefreshActive(node.parentNode ? node.parentNode->hierarchyActive : true);
}

// Moves roots only; a node with a parent, a dead one or one already persistent is left as it is.
// The node object itself stays at the same address, so pointers to it remain valid.
void World::MakePersistent(Node& n) {
    Node* node = &n;
    if (node->parent() || !node->IsAlive()) return;
    Scene& target = *persistent;
    if (node->scene() == &target) return;
    Scene* from = node->scene();
    if (!from) return;
    auto& list = from->roots;
    auto it = std::find_if(list.begin(), list.end(), [node](auto& p) { return p.get() == node; });
    if (it == list.end()) return;
    auto owned = std::move(*it);
    list.erase(it);
    node->ownerScene = &target;
    target.roots.push_back(std::move(owned));
}

}  // namespace engine
