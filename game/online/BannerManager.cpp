#include "game/online/BannerManager.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "engine/core/Application.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Content.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/net/Http.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/Settings.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/services/Analytics.h"
#include "game/core/TimeManager.h"

namespace {
const engine::Registration<BannerManager> registration("BannerManager", [](auto& f) {
    f.Field("url_AND", &BannerManager::url_AND)
        .Field("url_IOS", &BannerManager::url_IOS)
        .Field("termsUrl", &BannerManager::termsUrl)
        .Field("privacyUrl", &BannerManager::privacyUrl)
        .Field("storeUrl", &BannerManager::storeUrl)
        .Field("bannerRefreshTime", &BannerManager::bannerRefreshTime)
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

constexpr const char* kPeriodKey = "BannerInfo3";
constexpr const char* kAgreementKey = "AgreementCheck";
constexpr const char* kCacheFile = "bannerinfo3.txt";

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return static_cast<bool>(out);
}

bool HasAny(const std::string& name, std::initializer_list<const char*> parts) {
    for (const char* p : parts)
        if (name.find(p) != std::string::npos) return true;
    return false;
}
}  // namespace

std::string BannerManager::DocumentFolder() { return engine::Content::UserDataDir().string(); }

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
    auto fill = [&](std::string& field, const char* name) {
        if (field.empty())
            if (auto value = settings.GetString(name)) field = *value;
    };
    fill(url_AND, "bannerListUrl");
    fill(url_IOS, "bannerListUrl");
    fill(termsUrl, "termsUrl");
    fill(privacyUrl, "privacyUrl");
    if (!node().parent()) engine::DontDestroyOnLoad(&node());
    if (AdsVideo && !AdsVideo->parent()) engine::DontDestroyOnLoad(AdsVideo.get());
    // Video banners stay enabled off Android: there is no API level to read.
    SetActive(Agreement, false);
    engine::Ref<BannerManager> self(this);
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
    SetLoadingProgress(loadingProgress);
}

void BannerManager::OnCloseButton() {
    if (closeHandlerAttached) OnClose();
}

void BannerManager::SetActive(const engine::Ref<engine::Node>& node, bool active) {
    if (node) node->SetActive(active);
}

void BannerManager::Report(bool result) {
    if (readyCB) readyCB(result);
}

void BannerManager::LoadBanner(std::function<void(bool)> callback) {
    ++loadNumber;
    ready = false;
    readyCB = std::move(callback);
    bannerList.clear();
    bannerListCustom.clear();
    int period = CurrentPeriodIndex();
    if (engine::Prefs::Store().GetInt(kPeriodKey, 0) == period) {
        LoadFromCache();
        return;
    }
    if (url_AND.empty()) {
        engine::Log::Error("banner list: no address is set");
        Report(false);
        return;
    }
    StartRoutine(LoadFromNetwork(url_AND, loadNumber));
}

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
    bannerList = list.OfType(1);
    bannerListCustom = list.OfType(2);
    ready = true;
    Report(!bannerList.empty());
    return true;
}

engine::Routine BannerManager::LoadFromNetwork(std::string url, uint32_t load) {
    auto reply = engine::Http::GetText(url);
    co_await engine::Http::Wait(reply);
    if (load != loadNumber) co_return;  // a later load took over
    if (reply->networkError || reply->status < 200 || reply->status >= 300) {
        // An error status is no list either; the period stays unfetched so the next start retries.
        engine::Log::Error(reply->networkError ? reply->error : "banner list: HTTP " + std::to_string(reply->status));
        Report(false);
        co_return;
    }
    int period = CurrentPeriodIndex();
    std::filesystem::path cache = std::filesystem::path(DocumentFolder()) / kCacheFile;
    BannerListText list = BannerListText::Parse(reply->body);
    if (!list.usable) {
        WriteText(cache, "1\n");
        engine::Prefs::Store().SetInt(kPeriodKey, period);
        Report(false);
        co_return;
    }
    WriteText(cache, reply->body);
    if (!list.complete) {
        Report(false);
        co_return;
    }
    loadingEntries.clear();
    loadingFiled.clear();
    for (auto& e : list.entries) {
        BannerInfo info = e.info;
        info.fileName.clear();  // set once its file is stored
        loadingEntries.push_back(info);
        loadingFiled.push_back(e.filed);
    }
    auto pending = std::make_shared<int>(0);
    for (size_t i = 0; i < loadingEntries.size(); ++i)
        if (!loadingEntries[i].url.empty()) ++*pending;
    if (*pending == 0) {
        FinishNetworkLoad(period);
        co_return;
    }
    for (size_t i = 0; i < loadingEntries.size(); ++i)
        if (!loadingEntries[i].url.empty()) StartRoutine(Download(i, pending, period, load));
}

engine::Routine BannerManager::Download(size_t index, std::shared_ptr<int> pending, int period, uint32_t load) {
    std::string url = loadingEntries[index].url;
    std::string name = BannerFileNameOf(url);
    if (!IsPlainFileName(name)) {
        engine::Log::Error("banner file not stored, unsafe name: " + url);
    } else {
        // Banner videos run to several megabytes; the text-sized default limit would refuse them.
        engine::HttpOptions options;
        options.maxReplyBytes = 64u * 1024 * 1024;
        options.totalTimeoutMs = 120000;
        auto reply =
            engine::Http::GetFile(url, (std::filesystem::path(DocumentFolder()) / name).string(), options);
        co_await engine::Http::Wait(reply);
        // The entries belong to a later load now: this one neither names its file nor reports.
        if (load != loadNumber) co_return;
        if (reply->ok()) loadingEntries[index].fileName = name;
        else engine::Log::Error(reply->networkError ? reply->error : "banner file: HTTP " + std::to_string(reply->status));
    }
    if (--*pending == 0) FinishNetworkLoad(period);
}

void BannerManager::FinishNetworkLoad(int period) {
    engine::Prefs::Store().SetInt(kPeriodKey, period);
    bannerList.clear();
    bannerListCustom.clear();
    for (size_t i = 0; i < loadingEntries.size(); ++i) {
        if (!loadingFiled[i]) continue;
        if (loadingEntries[i].bannerType == 1) bannerList.push_back(loadingEntries[i]);
        else if (loadingEntries[i].bannerType == 2) bannerListCustom.push_back(loadingEntries[i]);
    }
    ready = true;
    Report(true);
}

void BannerManager::ShowFullBanner(std::function<void()> closeCallback) {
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

    shownBanner = bannerList[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(bannerList.size())))];
    const std::string& file = shownBanner.fileName;
    std::string folder = DocumentFolder();
    bool failed = folder.empty();
    std::string error;
    std::string path = (std::filesystem::path(folder) / file).string();
    if (!failed && HasAny(file, {".jpg", ".png"})) {
        SetActive(bannerVideoFull, false);
        SetActive(bannerImageFull, true);
        failed = file.empty() || !DisplayPicture(path, error);
    } else if (!failed && HasAny(file, {".mp4", ".avi"})) {
        SetActive(bannerImageFull, false);
        SetActive(bannerVideoFull, true);
        failed = file.empty() || (bannerVideoFull && !DisplayVideo(*bannerVideoFull, path, error));
    }
    SetActive(LoadingBar, false);
    if (failed) {
        if (!error.empty()) engine::Log::Error(error);
        OnClose();
    }
}

bool BannerManager::DisplayPicture(const std::string& path, std::string& error) {
    auto texture = engine::Texture2D::LoadFile(path, error);
    if (!texture) return false;
    if (!bannerImageFull) {
        error = "banner: no picture view";
        return false;
    }
    // On the boot screen the picture is a quad drawn with the UI, fitted into the banner area.
    if (bannerPicture && bannerPicture->GetComponent<engine::MeshRenderer>()) {
        ShowOnQuad(*bannerPicture, texture, bannerArea);
        return true;
    }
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
    if (!renderer->sharedMaterial || renderer->sharedMaterial->texture != texture) {
        auto material = std::make_shared<engine::Material>();
        material->shader = engine::Material::Shader::Unlit;
        material->texture = texture;
        renderer->sharedMaterial = material;
    }
    float w = static_cast<float>(texture->width()), h = static_cast<float>(texture->height());
    float fit = w > 0 && h > 0 ? std::min(area.x / w, area.y / h) : 1.0f;
    quad.SetLocalScale({w * fit, h * fit, 1});
}

bool BannerManager::DisplayVideo(engine::Node& view, const std::string& path, std::string& error) {
    // The view plays the file on its own player and shows it on its "Picture" quad.
    auto* player = view.GetComponent<engine::VideoPlayer>();
    if (player && player->url != path) {
        engine::DestroyImmediate(player);
        player = nullptr;
    }
    if (!player) player = view.AddComponent<engine::VideoPlayer>();
    player->url = path;
    player->loop = true;
    if (!player->Play()) {
        error = "banner video " + path + ": " + player->error();
        return false;
    }
    videoPlayer = player;
    videoQuad = view.FindChild("Picture");
    videoTexture = engine::VideoTexture();
    return true;
}

void BannerManager::Update() {
    if (!videoPlayer || !videoQuad || !videoPlayer->node().activeInHierarchy()) return;
    if (videoTexture.Sync(*videoPlayer)) {
        engine::Vec2 area = &videoPlayer->node() == bannerVideoFull.get() ? bannerArea : engine::Vec2(320, 180);
        ShowOnQuad(*videoQuad, videoTexture.texture(), area);
    }
}

void BannerManager::ShowVideoBanner(bool enable) {
    if (bannerListCustom.empty() || videoFailed) return;
    if (!enable) {
        SetActive(bannerVideoCustom, false);
        return;
    }
    SetActive(bannerVideoCustom, true);
    int index = engine::Random::Range(0, static_cast<int>(bannerListCustom.size()));
    const BannerInfo& banner = bannerListCustom[static_cast<size_t>(index)];
    std::string folder = DocumentFolder();
    if (folder.empty()) return;
    currentSelectVidioCustomIndex = index;
    shownBanner = banner;
    std::string error;
    if (!bannerVideoCustom ||
        !DisplayVideo(*bannerVideoCustom, (std::filesystem::path(folder) / banner.fileName).string(), error)) {
        if (!error.empty()) engine::Log::Error(error);
        SetActive(bannerVideoCustom, false);
        videoFailed = true;
    }
}

void BannerManager::ShowAgreement(std::function<void()> callback) {
    agreementCB = std::move(callback);
    SetActive(Agreement, true);
}

void BannerManager::OnAgree() {
    engine::Prefs::Store().SetInt(kAgreementKey, 1);
    SetActive(Agreement, false);
    if (auto cb = agreementCB) cb();
}

void BannerManager::OnViewAgreement01() {
    if (!termsUrl.empty()) engine::Application::OpenURL(termsUrl);
}
void BannerManager::OnViewAgreement02() {
    if (!privacyUrl.empty()) engine::Application::OpenURL(privacyUrl);
}

void BannerManager::ShowLogo(bool enable) {
    SetActive(logo, enable);
    SetActive(logoGame, enable);
    SetActive(ButtonClose, false);
    closeHandlerAttached = false;
}

void BannerManager::ShowLoadingBar(bool enable) { SetActive(LoadingBar, enable); }

void BannerManager::SetLoadingProgress(float progress) {
    loadingProgress = progress < 0 ? 0 : (progress > 1 ? 1 : progress);
    if (loadingFill) loadingFill->SetFillAmount(loadingProgress);
    if (loadingText) loadingText->SetText(std::to_string(static_cast<int>(loadingProgress * 100 + 0.5f)) + "%");
}

void BannerManager::OnClose() {
    auto cb = std::move(closeCB);
    closeCB = nullptr;
    if (cb) cb();
    SetActive(bannerImageFull, false);
    SetActive(bannerVideoFull, false);
    SetActive(ButtonClose, false);
    closeHandlerAttached = false;
}

void BannerManager::OpenStorePage(const BannerInfo& banner) {
    engine::Application::OpenURL(storeUrl + "/store/apps/details?id=" + engine::Http::UrlEncode(banner.productID));
    engine::Analytics::Log("engine", "clickBanner", std::nullopt, {{"url", banner.productID}, {"img", banner.url}});
}

void BannerManager::OnClickBanner() {
    OpenStorePage(shownBanner);
    OnClose();
}
