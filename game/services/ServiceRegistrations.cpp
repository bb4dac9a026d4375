/*
 * Registers the advertisement and purchase components by name; the objects are never used
 * afterwards, as constructing them at program start does the work.
 */
#include "engine/core/ComponentRegistry.h"
#include "game/services/AdManager.h"
#include "game/services/GoogleAdmob.h"
#include "game/services/InAppPurchase.h"
#include "game/services/VantorAppLovin.h"

namespace {
const engine::Registration<AdManager> adManager("AdManager");
const engine::Registration<VantorAppLovin> appLovin("VantorAppLovin");
const engine::Registration<GoogleAdmob> admob("GoogleAdmob");
const engine::Registration<InAppPurchase> inAppPurchase("InAppPurchase");
}  // namespace
