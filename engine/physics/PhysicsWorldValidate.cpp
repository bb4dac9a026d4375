// PhysicsWorld::Validate: the invariants of docs/physics.md, checked one by one. Kept apart from
// the world's own work, which never calls it.
#include <algorithm>
#include <cmath>
#include <sstream>

#include "engine/core/Node.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {
namespace {
using physics::Aabb2;
using physics::ColliderProxy;
using physics::WorldShape;

// Edges count as inside, so a box contains itself, and bounds cached from an unmoved shape still
// pass.
bool Contains(const Aabb2& outer, const Aabb2& inner) {
    return outer.min.x <= inner.min.x && outer.min.y <= inner.min.y && outer.max.x >= inner.max.x &&
           outer.max.y >= inner.max.y;
}

// Two ways of working out one shape agree up to rounding at the scene's scale.
bool NearlySame(const WorldShape& a, const WorldShape& b) {
    // The tolerance grows with the distance from the origin because float spacing does: a center
    // at x = 500 allows 0.05, while anything within 1 of the origin on each axis allows 0.0001.
    const float scale = std::max({1.0f, std::abs(a.center.x), std::abs(a.center.y), std::abs(a.centerY)});
    const float tol = 1e-4f * scale;
    auto near = [tol](float x, float y) { return std::abs(x - y) <= tol; };
    // The axes are compared by the size of their dot product, so an axis pointing the opposite way
    // counts as equal: a box given half a turn covers the same ground.
    return a.kind == b.kind && near(a.center.x, b.center.x) && near(a.center.y, b.center.y) &&
           near(a.yMin, b.yMin) && near(a.yMax, b.yMax) && near(a.radius, b.radius) &&
           near(a.half.x, b.half.x) && near(a.half.y, b.half.y) &&
           std::abs(glm::dot(a.axisX, b.axisX)) >= 1 - 1e-4f;
}

}  // namespace

// Gathers every break rather than stopping at the first. The queues and the still grid are tallied
// per slot first, because the slot loop compares each proxy's own flags with those tallies; pairs,
// the moving list, the layer matrix and the bodies follow. It only reads, so a stale shape or body
// is skipped or reported, never refreshed.
std::string PhysicsWorld::Validate() const {
    std::vector<std::string> problems;
    auto problem = [&](size_t slot, const std::string& what) {
        std::ostringstream line;
        line << "slot " << slot;
        // The node's path is added only where a collider is there to ask, since an empty slot can
        // be reported too.
        if (slot < proxies.size() && proxies[slot].collider)
            line << " (" << proxies[slot].collider->node().Path() << ")";
        line << ": " << what;
        problems.push_back(line.str());
    };
    const size_t n = proxies.size();
    if (stamps.size() != n) problems.push_back("the stamps do not match the slots");

    // The queues: each queued slot once on the queue of its layer, and every slot marked queued
    // on it.
    std::vector<int> onQueue(n, 0);
    for (int layer = 0; layer < 32; ++layer) {
        const std::vector<int>& q = queues[static_cast<size_t>(layer)];
        // Only this direction counts as a break: a marked layer whose queue is empty passes.
        if (!q.empty() && !(queuedLayers & (1u << layer)))
            problems.push_back("the queue of layer " + std::to_string(layer) + " is not marked");
        for (int s : q) {
            if (s < 0 || static_cast<size_t>(s) >= n) {
                problems.push_back("a queue names slot " + std::to_string(s) + ", which does not exist");
                continue;
            }
            const ColliderProxy& p = proxies[static_cast<size_t>(s)];
            // A slot touched on layer 3 and then moved to layer 5 may stand on both queues. Its
            // queuedLayer is 5, so only that entry is counted and the one on 3 is no duplicate.
            if (!p.queued || p.queuedLayer != layer) continue;  // left behind when its layer changed
            if (++onQueue[static_cast<size_t>(s)] > 1) problem(static_cast<size_t>(s), "queued twice");
        }
    }

    // Still-grid members as the grid has them.
    std::vector<int> inGrid(n, 0);
    // These keep the last item seen for a slot, which is why they are compared further down only
    // when the count is exactly one.
    std::vector<Aabb2> gridBounds(n);
    std::vector<uint32_t> gridBits(n, 0);
    stillGrid.ForEachItem([&](int slot, const Aabb2& bounds, uint32_t bit) {
        const size_t s = static_cast<size_t>(slot);
        // A grid built before slots were renumbered can name slots past the end of the table; they
        // are passed over, not reported.
        if (s >= n) return;
        ++inGrid[s];
        gridBounds[s] = bounds;
        gridBits[s] = bit;
    });

    // Serials start at 1, so the first collider always passes against 0. They must rise strictly:
    // 1, 4, 9 is fine, 1, 4, 4 is not. Empty slots are skipped and leave this value alone.
    uint32_t lastSerial = 0;
    for (size_t i = 0; i < n; ++i) {
        const ColliderProxy& p = proxies[i];
        // Tested before the empty-slot check, so a slot without a collider must agree with its
        // queue as well.
        if (static_cast<bool>(onQueue[i]) != p.queued)
            problem(i,
                    p.queued ? "marked queued but not on the queue" : "on the queue but not marked queued");
        if (!p.collider) {
            if (!holes) problem(i, "an empty slot without holes marked");
            continue;
        }
        const Collider& c = *p.collider;
        const Node& node = c.node();
        if (p.queued && p.queuedLayer != (node.layer() & 31))
            problem(i, "queued under layer " + std::to_string(p.queuedLayer) + ", not under its own");
        // The slot table.
        if (c.slot != static_cast<int>(i)) problem(i, "its collider names slot " + std::to_string(c.slot));
        if (p.serial <= lastSerial) problem(i, "serials are not in slot order");
        lastSerial = p.serial;
        if (!c.isActiveAndEnabled()) problem(i, "in the world but not active and enabled");
        bool indexed = false;
        // Walks the slots that share this node until slot i turns up or a negative index ends the
        // chain. With colliders in slots 2, 5 and 7 on one node, the check of slot 7 may pass
        // through the other two first.
        for (int s = nodeIndex.Find(node.GetInstanceID()); s >= 0 && !indexed;
             s = proxies[static_cast<size_t>(s)].nextOnNode) {
            // Checked before nextOnNode is read, as a bad index must not reach the table. Breaking
            // out leaves indexed false, so the slot is also reported as unreachable.
            if (static_cast<size_t>(s) >= n || !proxies[static_cast<size_t>(s)].collider ||
                &proxies[static_cast<size_t>(s)].collider->node() != &node) {
                problem(i, "its node's chain of slots holds another node's slot");
                break;
            }
            indexed = static_cast<size_t>(s) == i;
        }
        if (!indexed) problem(i, "its node does not lead to it: changes of the node would go unheard");

        // The shape: up to date unless queued, since every change of the node is reported.
        const bool sameValues = c.center == p.center && c.ShapeParams() == p.params;
        // A queued slot may lag behind its node until the next flush. If the collider's center or
        // size was edited, the cached shape is not compared either: Sync notices such edits by
        // comparing the values itself.
        if (!p.queued) {
            if (!p.hasShape)
                problem(i, "has no shape and is not queued");
            else if (p.poseVersion != node.transformVersion())
                problem(i, "its node changed unheard");
            else if (sameValues && !NearlySame(p.liveShape, c.ComputeShape()))
                problem(i, "its shape is not the one of its node's pose");
        }

        // Findable: the grids hold it under its current layer and around its current bounds.
        const uint32_t bit = 1u << (node.layer() & 31);
        // While the grid is stale its slot numbers may belong to other colliders, so nothing in it
        // is compared.
        if (p.inStillGrid && !stillGridStale) {
            if (inGrid[i] != 1)
                problem(i, "marked in the still grid, but the grid holds it " + std::to_string(inGrid[i]) +
                               " times");
            else if (!(gridBounds[i] == p.stillBounds) || gridBits[i] != p.stillLayerBit)
                problem(i, "the still grid holds it under other bounds or another layer");
        } else if (!p.inStillGrid && inGrid[i] && !stillGridStale) {
            // Left the grid since it was built: its cells name it only as a candidate. Fine.
        }
        // One of the two structures is enough, since QueryGrids visits both. The stored box may be
        // larger than the shape, which costs an extra candidate; a smaller one would hide the
        // collider from queries.
        if (!p.queued && p.hasShape) {
            const bool foundStill =
                p.inStillGrid && p.stillLayerBit == bit && Contains(p.stillBounds, p.liveShape.bounds);
            const physics::MovingList::Entry* e = moving.Find(static_cast<int>(i));
            const bool foundMoving = e && e->layerBit == bit && Contains(e->bounds, p.liveShape.bounds);
            if (!foundStill && !foundMoving)
                problem(i, "a query with its layer in the mask would miss it (layer " +
                               std::to_string(node.layer()) + ")");
        }
        if (p.inStillGrid && !p.changed && !stillGridStale && i < slotInfo.size()) {
            // A settled slot's facts stand from the step that last looked at it.
            const SlotInfo& s = slotInfo[i];
            if (!s.live || !s.still) problem(i, "settled, but the pair search does not know it as settled");
            if (s.layerBit != p.stillLayerBit || !(s.bounds == p.stillBounds))
                problem(i, "settled under other facts than the pair search has");
            if (p.stillLayerBit != bit)
                problem(i, "settled under layer bit " + std::to_string(p.stillLayerBit) +
                               " but its layer changed unheard");
            if (s.bodyId != p.bodyId) problem(i, "settled with another body than the pair search has");
        }

        // The body: while the world's epoch and the node's ancestors are as cached, so is the body.
        if (p.bodyEpoch == bodyEpoch && p.chain == ChainKey(node)) {
            // Id 0 with slot -1 stands for no body. A rigidbody above the collider wins over a
            // controller, and a controller gives an id but keeps slot -1. Proxies with an old
            // epoch or chain are not checked, because RefreshBody looks their body up again.
            int id = 0, slot = -1;
            if (const Rigidbody* rb = node.GetComponentInParent<Rigidbody>()) {
                id = rb->node().GetInstanceID();
                slot = rb->slot;
            } else if (const CharacterController* cc = node.GetComponentInParent<CharacterController>()) {
                id = cc->node().GetInstanceID();
            }
            if (id != p.bodyId || slot != p.bodySlot) problem(i, "its cached body is not the one above it");
        }
        if (p.stepped && std::find(fresh.begin(), fresh.end(), static_cast<int>(i)) != fresh.end())
            problem(i, "fresh, yet it has been through a step");
    }

    // The pairs touching at the last step.
    for (size_t k = 0; k < pairs.size(); ++k) {
        const Pair& pr = pairs[k];
        // Strictly less, so two pairs with equal keys are caught along with a wrong order.
        if (k > 0 && !(pairs[k - 1].key < pr.key))
            problems.push_back("touching pairs are not sorted by key, or repeat");
        if (pr.a < 0 || pr.b < 0 || static_cast<size_t>(pr.a) >= n || static_cast<size_t>(pr.b) >= n) {
            problems.push_back("a touching pair names a slot that does not exist");
            continue;
        }
        const ColliderProxy& a = proxies[static_cast<size_t>(pr.a)];
        const ColliderProxy& b = proxies[static_cast<size_t>(pr.b)];
        if (!a.collider || !b.collider) continue;  // one left since; the next compaction drops the pair
        // Serials 3 and 7 give the key (3 << 32) | 7 = 12884901895, so sorting by key orders pairs
        // by the lower serial, then the higher.
        if (!(a.serial < b.serial) || pr.key != ((static_cast<uint64_t>(a.serial) << 32) | b.serial))
            problem(static_cast<size_t>(pr.a), "a touching pair's key does not match its slots");
        if (!pr.touchingAtEnd) problem(static_cast<size_t>(pr.a), "kept a pair that does not touch");
        // Layers, bodies and the ignore matrix are taken as the last step had them, since these
        // pairs are its result: a SetIgnore or layer change made afterwards is no break.
        if (static_cast<size_t>(pr.a) < slotInfo.size() && static_cast<size_t>(pr.b) < slotInfo.size()) {
            const SlotInfo& sa = slotInfo[static_cast<size_t>(pr.a)];
            const SlotInfo& sb = slotInfo[static_cast<size_t>(pr.b)];
            if (stepIgnoreMatrix[sa.layer] & sb.layerBit)
                problem(static_cast<size_t>(pr.a), "touches a collider its layer ignores");
            // Body id 0 means no body, so two colliders without one may touch.
            if (sa.bodyId != 0 && sa.bodyId == sb.bodyId)
                problem(static_cast<size_t>(pr.a), "touches a collider of its own body");
        }
    }

    std::vector<std::string> lists;
    moving.Check(lists);
    problems.insert(problems.end(), lists.begin(), lists.end());
    // LayersCollide reads only the row of its first argument, so a lopsided matrix would make the
    // answer depend on argument order. Each lopsided couple is reported twice, once from either
    // side.
    for (int a = 0; a < 32; ++a)
        for (int b = 0; b < 32; ++b)
            if (LayersCollide(a, b) != LayersCollide(b, a))
                problems.push_back("the layer matrix is not symmetric");
    // Proxies cache this slot as bodySlot, so it has to match the body's place in the list.
    for (size_t i = 0; i < bodies.size(); ++i)
        if (bodies[i]->slot != static_cast<int>(i)) problems.push_back("a rigidbody names the wrong slot");

    std::string out;
    for (const std::string& line : problems) out += line + "\n";
    return out;
}

}  // namespace engine
