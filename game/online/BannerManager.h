#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Routine.h"
#include "engine/net/Http.h"
#include "engine/render/Gfx.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "engine/video/VideoPlayer.h"
#include "engine/video/VideoTexture.h"
#include "game/core/SceneSingleton.h"
#include "game/online/BannerInfo.h"

// Cross-promotion banners shown while the game boots, and the boot screen's logo, loading bar
// and terms agreement. The banner list is fetched at most once per refresh period and cached in
// the document folder; the banner files go into a folder of their own inside it ("banners"),
// under names the game derives from their addresses (BannerFileNameOf).
class BannerManager : public SceneSingleton<BannerManager> {
public:
    virtual void LoadBanner(std::function<void(bool)> callback);
    void ShowFullBanner(std::function<void()> closeCallback);
    void ShowVideoBanner(bool enable);
    void ShowAgreement(std::function<void()> callback);
    void OnAgree();
    void OnViewAgreement01();
    void OnViewAgreement02();
    void ShowLogo(bool enable);
    void ShowLoadingBar(bool enable);
    void OnClose();
    // The close button's tap: closes only while a banner is on show (the handler is attached).
    void OnCloseButton();
    // A tap on the banner on screen: the promoted app's store page, a "clickBanner" event, close.
    void OnClickBanner();

    // The refresh period that now falls in (the day number with 24-hour periods).
    int CurrentPeriodIndex() const;
    static std::string DocumentFolder();
    // Where the banner files are stored: "banners" in the document folder.
    static std::string BannerFolder();
    // The most banner files fetched at the same time.
    static constexpr size_t kMaxDownloadsAtOnce = 4;
    // Loading progress shown by the bar, 0..1 (the boot flow feeds it while tables load).
    void SetLoadingProgress(float progress);

    void Start() override;
    void Update() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

    std::vector<BannerInfo> bannerList;
    std::vector<BannerInfo> bannerListCustom;
    std::string url_AND;
    std::string url_IOS;
    std::string termsUrl;
    std::string privacyUrl;
    std::string storeUrl;  // the store's base address; the "storeUrl" setting when the scene sets none
    int bannerRefreshTime = 24;
    // How long (unscaled seconds) a load from the network may keep the boot waiting for the list
    // and its files. What is still on its way then keeps downloading and shows on a later start.
    float bannerWaitSeconds = 3;
    bool ready = false;
    std::function<void(bool)> readyCB;
    std::function<void()> closeCB;
    std::function<void()> agreementCB;
    int currentSelectVidioCustomIndex = 0;
    bool videoFailed = false;
    float loadingProgress = 0;

    engine::Ref<engine::Node> logo, logoGame, bannerImageFull, bannerVideoFull, bannerVideoCustom,
        ButtonClose, AdsVideo, LoadingBar, Agreement;

    // The boot screen's widgets: the agreement panel's buttons, the close button, the tap on the
    // full-screen banner, and the loading bar's fill and percentage.
    engine::Ref<engine::ui::Button> agreeButton, termsButton, privacyButton, closeButton, bannerButton,
        videoButton, videoCustomButton;
    engine::Ref<engine::ui::Image> loadingFill;
    engine::Ref<engine::ui::Text> loadingText;
    // The full-screen picture: a quad under bannerImageFull, sized to fit this area (canvas units).
    engine::Ref<engine::Node> bannerPicture;
    engine::Vec2 bannerArea{1280, 720};

    // Where a shown banner's tap leads (the full-screen one or the small video).
    BannerInfo shownBanner;
    bool closeHandlerAttached = false;

protected:
    // Put a decoded picture or a video file on screen; false with ERROR when it cannot be shown.
    virtual bool DisplayPicture(const std::shared_ptr<engine::Texture2D>& texture, std::string& error);
    virtual bool DisplayVideo(engine::Node& view, const std::string& path, std::string& error);

private:
    // Calls the load's callback, once per load.
    void Report(bool result);
    bool LoadFromCache();
    engine::Routine LoadFromNetwork(std::string url, uint32_t load);
    // Fetches queued files one after another; kMaxDownloadsAtOnce of these run side by side.
    engine::Routine DownloadFiles(int period, uint32_t load);
    // Reports what is ready once the boot has waited bannerWaitSeconds.
    engine::Routine ReportWhenOverdue(uint32_t load);
    void FinishNetworkLoad(int period);
    // Fills the two lists from the entries being downloaded.
    void FileLoadingEntries();
    // Puts BANNER on screen when its file decodes; a file that does not is removed.
    bool ShowBanner(const BannerInfo& banner, std::string& error);
    static void DiscardBannerFile(const std::string& fileName);
    // Removes .part files that downloads cut off by an earlier exit left behind.
    static void RemoveLeftoverDownloads();
    void CancelDownloads();
    static void SetActive(const engine::Ref<engine::Node>& node, bool active);
    void OpenStorePage(const BannerInfo& banner);

    // Puts QUAD's texture on screen fitted into AREA (canvas units).
    static void ShowOnQuad(engine::Node& quad, const std::shared_ptr<engine::Texture2D>& texture,
                           engine::Vec2 area);

    // The video on show: its player, the texture it fills and the quad that shows it.
    engine::Ref<engine::VideoPlayer> videoPlayer;
    engine::Ref<engine::Node> videoQuad;
    engine::VideoTexture videoTexture;

    // Entries of the list being downloaded; filed into the two lists when every file is done,
    // or with what is there when the boot has waited long enough.
    std::vector<BannerInfo> loadingEntries;
    std::vector<bool> loadingFiled;
    // Entries whose files are to be fetched (one per distinct file), the next to start, the
    // running fetch routines and the transfers on their way.
    std::vector<size_t> downloadQueue;
    size_t nextDownload = 0;
    size_t downloadRoutines = 0;
    std::vector<std::shared_ptr<engine::HttpReply>> downloads;
    bool listArrived = false;
    bool reported = false;
    // Counts LoadBanner calls; the routines of an earlier load stop once a later one has begun.
    uint32_t loadNumber = 0;
};
