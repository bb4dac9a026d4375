/*
 * Joins two settings into the store page's address and hands it to the platform. An empty address
 * is the one sign of failure between the two functions.
 */
#include "game/online/StoreReviewPage.h"

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/net/Http.h"
#include "engine/platform/Settings.h"

namespace StoreReviewPage {

std::string Address() {
    const engine::ISettings& settings = engine::Settings::Current();
    const std::string store = settings.GetString("storeUrl").value_or("");
    const std::string package = settings.GetString("appPackageId").value_or("");
    if (store.empty() || package.empty()) return "";
    // Only the package id is URL-encoded. The store setting is used as it stands, so a trailing
    // slash there would double the one before the path.
    return store + "/store/apps/details?id=" + engine::Http::UrlEncode(package);
}

bool Open() {
    const std::string address = Address();
    if (address.empty()) {
        engine::Log::Error("store review page: the settings storeUrl and appPackageId must both be set");
        return false;
    }
    engine::Application::OpenURL(address);
    return true;
}

}  // namespace StoreReviewPage
