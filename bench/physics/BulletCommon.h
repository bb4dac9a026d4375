#pragma once
// What both Bullet peers share: the game's layer filter as Bullet group masks and the conversions.
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

namespace bench {

// The same pairs our world's IgnoreLayerCollision leaves on: fighters meet walls, fighters, gems and
// triggers; weapons meet walls and the fighters' body volumes.
enum BulletGroup : int {
    kWallGroup = 1 << 6,
    kFighterGroup = 1 << 7,
    kWeaponGroup = 1 << 8,
    kItemGroup = 1 << 9,
    kTriggerGroup = 1 << 10,
    kBodyGroup = 1 << 11
};

inline btVector3 ToBullet(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Two collision objects that touch, the lower address first.
using BulletPair = std::pair<const btCollisionObject*, const btCollisionObject*>;
inline BulletPair PairOf(const btCollisionObject* a, const btCollisionObject* b) {
    return a < b ? BulletPair(a, b) : BulletPair(b, a);
}

// Appends the pairs whose manifolds hold contacts after the last collision detection.
inline void TouchingPairs(btDispatcher& dispatcher, std::vector<BulletPair>& out) {
    const int manifolds = dispatcher.getNumManifolds();
    for (int m = 0; m < manifolds; ++m) {
        const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
        if (pm->getNumContacts() > 0) out.push_back(PairOf(pm->getBody0(), pm->getBody1()));
    }
}

// Enter events, one per pair: the pairs of NOW (sorted, no repeats) that TOUCHING (sorted) lacks.
inline int CountEnters(const std::vector<BulletPair>& now, const std::vector<BulletPair>& touching) {
    int enters = 0;
    for (const BulletPair& p : now) enters += !std::binary_search(touching.begin(), touching.end(), p);
    return enters;
}

}  // namespace bench
