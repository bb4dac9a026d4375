/*
 * Fetches a list of promotional banners, downloads their files and shows them while the game
 * starts, together with the logo, loading bar and agreement panel. LoadBanner reads the cached
 * list when the stored period matches the current one; otherwise one routine fetches the list and
 * its files while another limits the wait, and whichever reports first answers the caller. Both
 * paths fill bannerList and bannerListCustom and set ready, which ShowFullBanner requires. The
 * routines share the download queue and compare loadNumber after each wait, so those of an earlier
 * load stop touching state that a later load owns.
 */
#include "game/online/BannerManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/TextFormat.h"
#include "engine/net/Http.h"
#include "engine/picture/PictureDecoder.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Analytics.h"
#include "engine/video/VideoModule.h"
#include "game/core/TimeManager.h"

namespace {
// Binds field names to members so that a scene can set them. Members holding run-time state, such
// as the two lists or ready, are not bound here.
const engine::Registration<BannerManager> registration("BannerManager", [](auto& f) {
    f.Field("url_AND", &BannerManager::url_AND)
        .Field("url_IOS", &BannerManager::url_IOS)
        .Field("termsUrl", &BannerManager::termsUrl)
        .Field("privacyUrl", &BannerManager::privacyUrl)
        .Field("storeUrl", &BannerManager::storeUrl)
        .Field("bannerRefreshTime", &BannerManager::bannerRefreshTime)
        .Field("bannerWaitSeconds", &BannerManager::bannerWaitSeconds)
        .Field("logo", &BannerManager::logo)
        .Field("logoGame", &BannerManager::logoGame)
        .Field("bannerImageFull", &BannerManager::bannerImageFull)
        .Field("bannerVideoFull", &BannerManager::bannerVideoFull)
        .Field("bannerVideoCustom", &BannerManager::bannerVideoCustom)
        .Field("ButtonClose", &BannerManager::ButtonClose)
        .Field("AdsVideo", &BannerManager::AdsVideo)
        .Field("LoadingBar", &BannerManager::LoadingBar)
        .Field("Agreement", &BannerManager::Agreement)
        .Field("agreeButton", &BannerManager::agreeButton)
        .Field("termsButton", &BannerManager::termsButton)
        .Field("privacyButton", &BannerManager::privacyButton)
        .Field("closeButton", &BannerManager::closeButton)
        .Field("bannerButton", &BannerManager::bannerButton)
        .Field("videoButton", &BannerManager::videoButton)
        .Field("videoCustomButton", &BannerManager::videoCustomButton)
        .Field("loadingFill", &BannerManager::loadingFill)
        .Field("loadingText", &BannerManager::loadingText)
        .Field("bannerPicture", &BannerManager::bannerPicture)
        .Field("bannerArea", &BannerManager::bannerArea);
});

// Holds the period index of the last list that was dealt with. It is stored only after the
// matching text was written to kCacheFile, because an equal index makes LoadBanner rely on that
// file alone.
constexpr const char* kPeriodKey = "BannerInfo3";
constexpr const char* kAgreementKey = "AgreementCheck";
constexpr const char* kCacheFile = "bannerinfo3.txt";

// Binary mode keeps the reply's line ends byte for byte, and trunc replaces the whole earlier text
// instead of leaving its tail behind a shorter one.
bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

}  // namespace

std::string BannerManager::DocumentFolder() {
    return engine::Content::UserDataDir().string();
}

std::string BannerManager::BannerFolder() {
    return (engine::Content::UserDataDir() / "banners").string();
}

// Divides the clock's seconds by the period length, dropping the remainder. With 24 hours the
// period is 86400 s, so a clock at 1000000 gives 11 until it reaches 1036800. A refresh time of
// zero or less, or a missing clock, gives 0.
int BannerManager::CurrentPeriodIndex() const {
    long long period = static_cast<long long>(bannerRefreshTime) * 3600;
    if (period <= 0) return 0;
    TimeManager* clock = TimeManager::GetOrCreate();
    if (!clock) return 0;
    return static_cast<int>(clock->GetCurrentTime() / period);
}

void BannerManager::Start() {
    // Addresses the scene leaves empty come from the build settings.
    const engine::ISettings& settings = engine::Settings::Current();
    // A value set in the scene wins. When the setting is absent too, the field stays empty, and
    // the code that uses the list, terms and privacy addresses checks for that.
    auto fill = [&](std::string& field, const char* name) {
        if (field.empty())
            if (auto value = settings.GetString(name)) field = *value;
    };
    fill(url_AND, "bannerListUrl");
    fill(url_IOS, "bannerListUrl");
    fill(termsUrl, "termsUrl");
    fill(privacyUrl, "privacyUrl");
    fill(storeUrl, "storeUrl");
    // Only a node without a parent is marked to outlive its scene here; a child shares the fate of
    // the tree it hangs in.
    if (!node().parent()) engine::DontDestroyOnLoad(&node());
    if (AdsVideo && !AdsVideo->parent()) engine::DontDestroyOnLoad(AdsVideo.get());
    // Video banners stay enabled off Android: there is no API level to read.
    SetActive(Agreement, false);
    engine::Ref<BannerManager> self(this);
    // A button the scene lacks is skipped. The listener looks its manager up through the reference
    // at each tap and does nothing when that yields null, instead of holding a raw pointer.
    auto wire = [self](const engine::Ref<engine::ui::Button>& button, void (BannerManager::*handler)()) {
        if (button)
            button->AddListener([self, handler] {
                if (BannerManager* m = self.get()) (m->*handler)();
            });
    };
    wire(agreeButton, &BannerManager::OnAgree);
    wire(termsButton, &BannerManager::OnViewAgreement01);
    wire(privacyButton, &BannerManager::OnViewAgreement02);
    wire(closeButton, &BannerManager::OnCloseButton);
    wire(bannerButton, &BannerManager::OnClickBanner);
    wire(videoButton, &BannerManager::OnClickBanner);
    wire(videoCustomButton, &BannerManager::OnClickBanner);
    // Puts the starting value through the clamp and draws it, so bar and percentage agree before
    // the first progress report.
    SetLoadingProgress(loadingProgress);
}

// ShowFullBanner sets the flag; OnClose and ShowLogo clear it. A second tap after closing
// therefore does not run OnClose again.
void BannerManager::OnCloseButton() {
    if (closeHandlerAttached) OnClose();
}

void BannerManager::SetActive(const engine::Ref<engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

// The flag is raised before the callback runs, so a nested call returns at once. It is raised
// without a callback too, since ReportWhenOverdue and FinishNetworkLoad read it to learn whether
// the caller has already been answered.
void BannerManager::Report(bool result) {
    if (reported) return;
    reported = true;
    if (readyCB) readyCB(result);
}

void BannerManager::LoadBanner(std::function<void(bool)> callback) {
    // Raised before the cancelling, so a routine that wakes from a cancelled transfer finds its
    // number stale and leaves the new load's state alone.
    ++loadNumber;
    CancelDownloads();
    RemoveLeftoverDownloads();
    ready = false;
    reported = false;
    listArrived = false;
    readyCB = std::move(callback);
    bannerList.clear();
    bannerListCustom.clear();
    int period = CurrentPeriodIndex();
    // An index never stored reads as 0, so a current index of 0 also leads to the cache. A missing
    // or unusable cache file is then reported as false without a fetch.
    if (engine::Prefs::Store().GetInt(kPeriodKey, 0) == period) {
        LoadFromCache();
        return;
    }
    if (url_AND.empty()) {
        engine::Log::Error("banner list: no address is set");
        Report(false);
        return;
    }
    // Both routines carry this load's number. The second one bounds only the caller's wait; it
    // does not stop the first, whose downloads go on after the report.
    StartRoutine(LoadFromNetwork(url_AND, loadNumber));
    StartRoutine(ReportWhenOverdue(loadNumber));
}

namespace {
// The total is the kept entries plus the dropped ones: a list of 40 keeps 32, drops 8 and is
// logged as 40.
void LogDropped(const BannerListText& list) {
    if (list.dropped > 0)
        engine::Log::Error("banner list: " + std::to_string(list.entries.size() + list.dropped) +
                           " entries, only the first " + std::to_string(BannerListText::kMaxEntries) +
                           " are used");
}
}  // namespace

bool BannerManager::LoadFromCache() {
    auto text = engine::ReadFile(std::filesystem::path(DocumentFolder()) / kCacheFile);
    if (!text) {
        Report(false);
        return false;
    }
    BannerListText list = BannerListText::Parse(*text);
    if (!list.usable || !list.complete) {
        Report(false);
        return false;
    }
    LogDropped(list);
    bannerList = list.OfType(1);
    bannerListCustom = list.OfType(2);
    // The lists count as ready even when no full-screen entry exists, because the small video may
    // still have some. The result passed to Report covers only the full-screen list.
    ready = true;
    Report(!bannerList.empty());
    return true;
}

// The address is taken by value, so the coroutine owns its copy for as long as it is suspended.
engine::Routine BannerManager::LoadFromNetwork(std::string url, uint32_t load) {
    auto reply = engine::Http::GetText(url);
    co_await engine::Http::Wait(reply);
    if (load != loadNumber) co_return;  // a later load took over
    if (reply->networkError || reply->status < 200 || reply->status >= 300) {
        // An error status is no list either; the period stays unfetched so the next start retries.
        engine::Log::Error(reply->networkError ? reply->error
                                               : "banner list: HTTP " + std::to_string(reply->status));
        Report(false);
        co_return;
    }
    int period = CurrentPeriodIndex();
    std::filesystem::path cache = std::filesystem::path(DocumentFolder()) / kCacheFile;
    BannerListText list = BannerListText::Parse(reply->body);
    if (!list.usable) {
        // Stores a valid list without entries and marks the period as done. Later loads in the
        // same period then find an empty list in the cache instead of asking the server again.
        WriteText(cache, "1\n");
        engine::Prefs::Store().SetInt(kPeriodKey, period);
        Report(false);
        co_return;
    }
    // Written before the completeness check, but an incomplete list leaves the stored period
    // unchanged, so it does not mark the current period as fetched.
    WriteText(cache, reply->body);
    if (!list.complete) {
        Report(false);
        co_return;
    }
    LogDropped(list);
    loadingEntries.clear();
    loadingFiled.clear();
    downloadQueue.clear();
    nextDownload = 0;
    std::vector<std::string> queued;
    for (auto& e : list.entries) {
        BannerInfo info = e.info;
        info.fileName.clear();  // set once its file is stored
        // Both vectors grow together, before any entry can be skipped, so index i means the same
        // entry in each. Entries without a store id are kept here as well and are left out only
        // when the lists are filled.
        loadingEntries.push_back(info);
        loadingFiled.push_back(e.filed);
        if (info.url.empty()) continue;
        // Entries that name the same file share one download.
        std::string name = BannerFileNameOf(info.url);
        if (name.empty()) {
            engine::Log::Error("banner file not fetched, neither a picture nor a video: " + info.url);
        } else if (std::find(queued.begin(), queued.end(), name) == queued.end()) {
            queued.push_back(name);
            // Queues the index of the entry just added. With entries A, B and a third naming the
            // same file as A, the queue is 0, 1, and the finished download of entry 0 also gives
            // entry 2 its file name.
            downloadQueue.push_back(loadingEntries.size() - 1);
        }
    }
    listArrived = true;
    // With nothing to fetch no download routine would ever run, so the load is finished here.
    if (downloadQueue.empty()) {
        FinishNetworkLoad(period);
        co_return;
    }
    std::error_code ec;
    std::filesystem::create_directories(BannerFolder(), ec);
    if (ec) engine::Log::Error("banner folder " + BannerFolder() + ": " + ec.message());
    if (downloadQueue.size() > kMaxDownloadsAtOnce)
        engine::Log::Info("banner files: " + std::to_string(downloadQueue.size()) + " to fetch, " +
                          std::to_string(kMaxDownloadsAtOnce) + " at a time");
    // Counts the routines still at work; the one that brings it to zero finishes the load. Ten
    // files start four routines, two files start two.
    downloadRoutines = std::min(downloadQueue.size(), kMaxDownloadsAtOnce);
    for (size_t i = 0; i < downloadRoutines; ++i) StartRoutine(DownloadFiles(period, load));
}

engine::Routine BannerManager::DownloadFiles(int period, uint32_t load) {
    while (nextDownload < downloadQueue.size()) {
        // The queue position is advanced before the wait below, so routines running side by side
        // take different entries.
        std::string url = loadingEntries[downloadQueue[nextDownload++]].url;
        std::string name = BannerFileNameOf(url);
        // Banner videos run to several megabytes; the text-sized default limit would refuse them.
        engine::HttpOptions options;
        options.maxReplyBytes = 64u * 1024 * 1024;
        options.totalTimeoutMs = 120000;
        auto reply =
            engine::Http::GetFile(url, (std::filesystem::path(BannerFolder()) / name).string(), options);
        downloads.push_back(reply);
        co_await engine::Http::Wait(reply);
        // The entries belong to a later load now: this one neither names its file nor reports.
        if (load != loadNumber) co_return;
        std::erase(downloads, reply);
        // A failed download leaves fileName empty, which makes ShowFullBanner and ShowVideoBanner
        // pass the entry over. The routine then goes on with the next file.
        if (reply->ok()) {
            for (auto& entry : loadingEntries)
                if (!entry.url.empty() && BannerFileNameOf(entry.url) == name) entry.fileName = name;
        } else {
            engine::Log::Error(reply->networkError
                                   ? reply->error
                                   : "banner file: HTTP " + std::to_string(reply->status) + " " + url);
        }
    }
    // Reached when the queue has run out, whether or not its downloads succeeded. A routine of an
    // outdated load returns earlier and leaves the count alone, since it then belongs to the later
    // load.
    if (--downloadRoutines == 0) FinishNetworkLoad(period);
}

engine::Routine BannerManager::ReportWhenOverdue(uint32_t load) {
    co_await engine::WaitRealtime(bannerWaitSeconds);
    // Nothing is left to do when the load was replaced, failed or finished within the time.
    if (load != loadNumber || reported) co_return;
    if (!listArrived) {
        engine::Log::Error("banner list: not here after " + engine::FormatGeneral(bannerWaitSeconds) +
                           " s; starting without banners");
        // The fetch itself goes on. If the list still arrives, its files are stored and the period
        // is recorded, but FinishNetworkLoad no longer changes the lists of this run.
        Report(false);
        co_return;
    }
    // Adds the files not yet started to those in transfer: with 10 queued, 6 started and 4 of
    // these running, 10 - 6 + 4 gives 8. The min keeps the unsigned subtraction from wrapping
    // below zero.
    size_t waiting = downloadQueue.size() - std::min(downloadQueue.size(), nextDownload) + downloads.size();
    engine::Log::Info("banner files: " + std::to_string(waiting) + " still on the way after " +
                      engine::FormatGeneral(bannerWaitSeconds) + " s; they show on a later start");
    FileLoadingEntries();
    ready = true;
    Report(true);
}

// Copies the entries as they are now, so a file name set afterwards does not reach the lists.
// Entries without a store id and those of other types are left out.
void BannerManager::FileLoadingEntries() {
    bannerList.clear();
    bannerListCustom.clear();
    for (size_t i = 0; i < loadingEntries.size(); ++i) {
        if (!loadingFiled[i]) continue;
        if (loadingEntries[i].bannerType == 1)
            bannerList.push_back(loadingEntries[i]);
        else if (loadingEntries[i].bannerType == 2)
            bannerListCustom.push_back(loadingEntries[i]);
    }
}

void BannerManager::FinishNetworkLoad(int period) {
    // Stored only once every queued download has ended, so quitting midway makes the next start
    // fetch the list again. It is stored even when the wait ran out, which lets later loads in
    // this period use the cache.
    engine::Prefs::Store().SetInt(kPeriodKey, period);
    // After the boot went on, late files only wait in the folder for the next start.
    if (reported) return;
    FileLoadingEntries();
    ready = true;
    Report(true);
}

void BannerManager::CancelDownloads() {
    for (auto& reply : downloads) engine::Http::Cancel(reply);
    downloads.clear();
}

void BannerManager::RemoveLeftoverDownloads() {
    std::error_code ec;
    std::vector<std::filesystem::path> parts;
    // The paths are collected first and removed afterwards, because the standard leaves open what
    // a directory iterator sees when the folder changes under it. A folder that does not exist yet
    // sets the error code and ends the loop with nothing to remove.
    for (std::filesystem::directory_iterator it(BannerFolder(), ec), end; !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".part" && !it->is_directory(ec)) parts.push_back(it->path());
    int removed = 0;
    for (const auto& part : parts) removed += std::filesystem::remove(part, ec) ? 1 : 0;
    if (removed > 0)
        engine::Log::Info("banner files: removed " + std::to_string(removed) + " unfinished downloads");
}

void BannerManager::DiscardBannerFile(const std::string& fileName) {
    std::error_code ec;
    // An empty name would make the path point at the banner folder itself, which remove could
    // delete when it is empty.
    if (!fileName.empty() && std::filesystem::remove(std::filesystem::path(BannerFolder()) / fileName, ec))
        engine::Log::Info("banner file " + fileName + " removed");
}

// Transfers are cancelled here and on quitting. CancelDownloads empties its list, so when both
// run, the second has nothing left to cancel.
void BannerManager::OnDestroy() {
    CancelDownloads();
    SceneSingleton<BannerManager>::OnDestroy();
}

void BannerManager::OnApplicationQuit() {
    CancelDownloads();
    SceneSingleton<BannerManager>::OnApplicationQuit();
}

void BannerManager::ShowFullBanner(std::function<void()> closeCallback) {
    // The caller waits for the close callback to go on, so it is called at once when there is
    // nothing to show.
    if (!ready || bannerList.empty()) {
        if (closeCallback) closeCallback();
        return;
    }
    closeCB = std::move(closeCallback);
    SetActive(logoGame, false);
    SetActive(LoadingBar, false);
    SetActive(ButtonClose, true);
    closeHandlerAttached = true;
    node().SetActive(true);

    // A banner picked at random; one that cannot be shown is skipped for another, and with none
    // left the close callback runs at once. Nothing stays on screen without its picture or video.
    std::vector<size_t> untried(bannerList.size());
    for (size_t i = 0; i < untried.size(); ++i) untried[i] = i;
    while (!untried.empty()) {
        auto pick = static_cast<size_t>(engine::Random::Range(0, static_cast<int>(untried.size())));
        BannerInfo banner = bannerList[untried[pick]];
        // untried holds positions in bannerList, so each banner is tried at most once and the list
        // itself stays unchanged. From 0, 1, 2, a failure at position 1 leaves 0, 2, where
        // position 1 now means banner 2.
        untried.erase(untried.begin() + static_cast<std::ptrdiff_t>(pick));
        std::string error;
        if (ShowBanner(banner, error)) {
            // Set only after the banner is on screen, so a failed attempt does not become the
            // target of a tap.
            shownBanner = banner;
            SetActive(LoadingBar, false);
            return;
        }
        engine::Log::Error("banner " + banner.url + " not shown: " + error);
    }
    SetActive(LoadingBar, false);
    // Takes back the close button and the handler flag set above and runs the callback just
    // stored.
    OnClose();
}

bool BannerManager::ShowBanner(const BannerInfo& banner, std::string& error) {
    if (DocumentFolder().empty()) {
        error = "no document folder";
        return false;
    }
    if (BannerFileKindOf(banner.url) == BannerFileKind::None) {
        error = "neither a picture nor a video";
        return false;
    }
    if (banner.fileName.empty()) {
        error = "its file is not stored";
        return false;
    }
    std::string path = (std::filesystem::path(BannerFolder()) / banner.fileName).string();
    std::error_code ec;
    // A stored name does not prove that the file is still there: it may have been discarded after
    // an earlier failure to decode.
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "its file is not stored";
        return false;
    }
    BannerFileKind kind = BannerFileKindOf(banner.fileName);
    if (kind == BannerFileKind::Picture) {
        engine::Picture picture;
        if (!engine::PictureDecoder::LoadFile(path, picture, error)) {
            // It would fail the same way at every start.
            DiscardBannerFile(banner.fileName);
            return false;
        }
        auto texture = engine::Texture2D::Create(picture.width, picture.height, picture.rgba.data());
        // The picture decoded, so its file is kept; only decoding failures discard it.
        if (!texture) {
            error = path + ": no texture";
            return false;
        }
        // The other view is hidden first, so picture and video are not on screen together. If
        // displaying fails, the picture view is hidden again.
        SetActive(bannerVideoFull, false);
        SetActive(bannerImageFull, true);
        if (DisplayPicture(texture, error)) return true;
        SetActive(bannerImageFull, false);
        return false;
    }
    if (kind == BannerFileKind::Video) {
        if (!bannerVideoFull) {
            error = "no video view";
            return false;
        }
        SetActive(bannerImageFull, false);
        SetActive(bannerVideoFull, true);
        if (DisplayVideo(*bannerVideoFull, path, error)) return true;
        SetActive(bannerVideoFull, false);
        // Without the video module no video plays; that says nothing about this file.
        if (engine::VideoModule::IsLoaded()) DiscardBannerFile(banner.fileName);
        return false;
    }
    error = "neither a picture nor a video";
    return false;
}

bool BannerManager::DisplayPicture(const std::shared_ptr<engine::Texture2D>& texture, std::string& error) {
    if (!bannerImageFull) {
        error = "banner: no picture view";
        return false;
    }
    // On the boot screen the picture is a quad drawn with the UI, fitted into the banner area.
    if (bannerPicture && bannerPicture->GetComponent<engine::MeshRenderer>()) {
        ShowOnQuad(*bannerPicture, texture, bannerArea);
        return true;
    }
    // Without a quad the picture goes onto a sprite on bannerImageFull itself. The renderer is
    // added on first use and reused for later pictures.
    auto* view = bannerImageFull->GetComponent<engine::SpriteRenderer>();
    if (!view) view = bannerImageFull->AddComponent<engine::SpriteRenderer>();
    view->sprite = engine::Sprite::FromTexture(texture);
    view->sprite->pivot = {0.5f, 0.5f};
    view->sprite->pixelsPerUnit = 100.0f;
    return true;
}

void BannerManager::ShowOnQuad(engine::Node& quad, const std::shared_ptr<engine::Texture2D>& texture,
                               engine::Vec2 area) {
    auto* renderer = quad.GetComponent<engine::MeshRenderer>();
    if (!renderer || !texture) return;
    // A changed texture gets a material of its own, because writing to the shared one would also
    // change any other renderer that uses it. An unchanged texture keeps its material, which
    // spares a new one on repeated calls from Update.
    if (!renderer->sharedMaterial || renderer->sharedMaterial->texture != texture) {
        auto material = std::make_shared<engine::Material>();
        material->shader = engine::Material::Shader::Unlit;
        material->texture = texture;
        renderer->sharedMaterial = material;
    }
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    // The smaller ratio keeps the proportions and fits both sides. In 1280 x 720, a 1000 x 1000
    // picture gets min(1.28, 0.72) = 0.72 and becomes 720 x 720; a 640 x 360 one is doubled. A
    // zero size uses 1 and avoids the division.
    float fit = w > 0 && h > 0 ? std::min(area.x / w, area.y / h) : 1.0f;
    quad.SetLocalScale({w * fit, h * fit, 1});
}

bool BannerManager::DisplayVideo(engine::Node& view, const std::string& path, std::string& error) {
    // The view plays the file on its own player and shows it on its "Picture" quad.
    auto* player = view.GetComponent<engine::VideoPlayer>();
    // A player made for another file is replaced rather than redirected; one that already has this
    // path is kept.
    if (player && player->url != path) {
        engine::DestroyImmediate(player);
        player = nullptr;
    }
    if (!player) player = view.AddComponent<engine::VideoPlayer>();
    player->url = path;
    // Address and allowed containers must be set before Play, which opens the file with them.
    player->containers = kBannerVideoContainers;
    player->loop = true;
    if (!player->Play()) {
        error = "banner video " + path + ": " + player->error();
        return false;
    }
    // Update draws from these members. There is one set for both views, so the video started last
    // is the one it serves, with a new texture object that holds nothing of the previous video.
    videoPlayer = player;
    videoQuad = view.FindChild("Picture");
    videoTexture = engine::VideoTexture();
    return true;
}

void BannerManager::Update() {
    // A hidden view costs no texture work, which is why hiding the node is enough to stop the
    // drawing.
    if (!videoPlayer || !videoQuad || !videoPlayer->node().activeInHierarchy()) return;
    if (videoTexture.Sync(*videoPlayer)) {
        engine::Vec2 area =
            &videoPlayer->node() == bannerVideoFull.get() ? bannerArea : engine::Vec2(320, 180);
        ShowOnQuad(*videoQuad, videoTexture.texture(), area);
    }
}

void BannerManager::ShowVideoBanner(bool enable) {
    // After a failure neither showing nor hiding has work left, because the view was hidden when
    // videoFailed was set.
    if (bannerListCustom.empty() || videoFailed) return;
    if (!enable) {
        SetActive(bannerVideoCustom, false);
        return;
    }
    // Only entries whose file is stored can play.
    std::vector<int> stored;
    for (size_t i = 0; i < bannerListCustom.size(); ++i)
        if (!bannerListCustom[i].fileName.empty()) stored.push_back(static_cast<int>(i));
    if (stored.empty() || DocumentFolder().empty()) return;
    SetActive(bannerVideoCustom, true);
    // The draw is made among stored positions, then mapped back to the list: if only entries 1 and
    // 3 have files, stored is 1, 3 and a draw of 1 selects entry 3.
    int index = stored[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(stored.size())))];
    const BannerInfo& banner = bannerListCustom[static_cast<size_t>(index)];
    currentSelectVidioCustomIndex = index;
    shownBanner = banner;
    std::string error;
    std::string path = (std::filesystem::path(BannerFolder()) / banner.fileName).string();
    if (!bannerVideoCustom || !DisplayVideo(*bannerVideoCustom, path, error)) {
        // The text is empty when the small view itself is missing, since DisplayVideo was not
        // called then.
        if (!error.empty()) engine::Log::Error(error);
        SetActive(bannerVideoCustom, false);
        videoFailed = true;
        // A file the video module cannot play would fail the same way at every start.
        if (bannerVideoCustom && engine::VideoModule::IsLoaded()) DiscardBannerFile(banner.fileName);
    }
}

void BannerManager::ShowAgreement(std::function<void()> callback) {
    agreementCB = std::move(callback);
    SetActive(Agreement, true);
}

void BannerManager::OnAgree() {
    engine::Prefs::Store().SetInt(kAgreementKey, 1);
    SetActive(Agreement, false);
    // Runs a copy, so a callback that calls ShowAgreement and replaces agreementCB does not
    // destroy the function being executed. The consent is saved before it runs.
    if (auto cb = agreementCB) cb();
}

void BannerManager::OnViewAgreement01() {
    if (!termsUrl.empty()) engine::Application::OpenURL(termsUrl);
}
void BannerManager::OnViewAgreement02() {
    if (!privacyUrl.empty()) engine::Application::OpenURL(privacyUrl);
}

// The close button and its handler go off for either value of enable; only the two logos follow
// it.
void BannerManager::ShowLogo(bool enable) {
    SetActive(logo, enable);
    SetActive(logoGame, enable);
    SetActive(ButtonClose, false);
    closeHandlerAttached = false;
}

void BannerManager::ShowLoadingBar(bool enable) {
    SetActive(LoadingBar, enable);
}

void BannerManager::SetLoadingProgress(float progress) {
    loadingProgress = progress < 0 ? 0 : (progress > 1 ? 1 : progress);
    if (loadingFill) loadingFill->SetFillAmount(loadingProgress);
    if (loadingText)
        loadingText->SetText(std::to_string(static_cast<int>(loadingProgress * 100 + 0.5f)) + "%");
}

void BannerManager::OnClose() {
    // The callback is taken out and the member cleared before the call, so closing again from
    // inside it does not run it twice. The explicit null is needed because a moved-from
    // std::function has an unspecified state.
    auto cb = std::move(closeCB);
    closeCB = nullptr;
    if (cb) cb();
    SetActive(bannerImageFull, false);
    SetActive(bannerVideoFull, false);
    SetActive(ButtonClose, false);
    closeHandlerAttached = false;
}

void BannerManager::OpenStorePage(const BannerInfo& banner) {
    // The path begins with a slash, so storeUrl is expected without one at its end. Encoding the
    // id keeps characters such as & from adding parameters.
    engine::Application::OpenURL(storeUrl +
                                 "/store/apps/details?id=" + engine::Http::UrlEncode(banner.productID));
    // In this event "url" carries the store id and "img" the address of the banner file.
    engine::Analytics::Log("engine", "clickBanner", std::nullopt,
                           {{"url", banner.productID}, {"img", banner.url}});
}

// Serves the full-screen views and the small video alike through shownBanner. OnClose hides only
// the full-screen views, so the small video stays on screen after a tap.
void BannerManager::OnClickBanner() {
    OpenStorePage(shownBanner);
    OnClose();
}
