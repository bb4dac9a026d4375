#pragma once
#include <string>

// The game's own page on the store, where the settings' review button and the rate prompt send
// the player: the store's address (setting "storeUrl") with the path /store/apps/details and the
// query key id set to the game's package identifier (setting "appPackageId").
namespace StoreReviewPage {

// The page's address; empty when either setting is missing or empty.
std::string Address();
// Opens the page in the system browser; false, with an error line, when it has no address.
bool Open();

}  // namespace StoreReviewPage
