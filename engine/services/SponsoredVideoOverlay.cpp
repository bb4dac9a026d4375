/*
 * Builds the sponsored video overlay from UI nodes and keeps it up to date. Show builds the nodes
 * when there are none, stores the close callback and activates the root; Update then rewrites the
 * texts and the bar, and Hide deactivates the root but keeps the nodes for the next video. The
 * nodes and the callback are shared through one static Widgets. A press on the close button runs
 * the stored callback, which leads back through SponsoredVideo::Close to Hide.
 */
#include "engine/services/SponsoredVideoOverlay.h"

#include <cmath>
#include <utility>

#include "engine/core/Layers.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {
// The parts that change after Build. They are set together there, so a set root is the sign that
// the others can be used.
struct Widgets {
    Ref<Node> root;
    Ref<ui::Text> title, countDown, closeLabel;
    Ref<ui::Image> progress;
    Ref<ui::Button> close;
    std::function<void()> onClose;
};
Widgets& W() {
    // Never destroyed: the world's nodes may go after static objects at exit.
    static Widgets* w = new Widgets;
    return *w;
}

// The pivot is in the middle, so position gives the widget's centre relative to its anchors.
// Anchors of {0, 0} and {1, 1} with zero size make it fill its parent.
Node* Widget(const char* name, Node* parent, Vec2 anchorMin, Vec2 anchorMax, Vec2 size, Vec2 position) {
    Node* n = Node::Create(name, parent);
    auto* rt = n->AddComponent<ui::RectTransform>();
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(position);
    return n;
}

ui::Text* Label(Node* n, const std::string& text, float size, Color color) {
    auto* t = n->AddComponent<ui::Text>();
    t->text = text;
    t->fontSize = size;
    t->color = color;
    t->alignment = ui::TextAnchor::MiddleCenter;
    t->wrap = false;
    // Text takes no pointer, so a press on the close button's label goes to the button beneath it.
    t->raycastTarget = false;
    return t;
}

// The overlay rides on the top-most canvas there is, drawn after everything on it, so it shares
// that canvas's camera and scaling; with no canvas at all it brings its own.
Node* Host() {
    auto canvases = ui::Canvas::ActiveCanvases();
    return canvases.empty() ? nullptr : &canvases.front()->node();
}

void Build() {
    Widgets& w = W();
    Node* host = Host();
    Node* root = Node::Create("SponsoredVideo", host);
    auto* rootRect = root->AddComponent<ui::RectTransform>();
    // On a host canvas the root stretches over it and goes away with it. Without one, the root has
    // to survive scene loads by itself and carries a canvas with a high sorting order to be drawn
    // above others.
    if (host) {
        rootRect->SetAnchors({0, 0}, {1, 1});
        rootRect->SetSizeDelta({0, 0});
        rootRect->SetAnchoredPosition({0, 0});
    } else {
        DontDestroyOnLoad(root);
        auto* canvas = root->AddComponent<ui::Canvas>();
        canvas->sortingOrder = SponsoredVideoOverlay::kSortingOrder;
    }

    const Vec2 centre{0.5f, 0.5f};
    Node* cover = Widget("Cover", root, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    auto* shade = cover->AddComponent<ui::Image>();
    shade->color = Color::FromBytes(12, 14, 22, 240);
    shade->raycastTarget = true;  // the game underneath takes no pointer while the video runs

    Node* screen = Widget("Screen", cover, centre, centre, {760, 400}, {0, 30});
    auto* screenImage = screen->AddComponent<ui::Image>();
    screenImage->color = Color::FromBytes(40, 52, 80);
    screenImage->raycastTarget = false;
    w.title = Label(Widget("Title", screen, centre, centre, {700, 60}, {0, 60}), "", 40, {1, 1, 1, 1});
    w.countDown = Label(Widget("CountDown", screen, centre, centre, {700, 50}, {0, -20}), "", 30,
                        Color::FromBytes(255, 214, 90));

    Node* bar = Widget("Progress", screen, centre, centre, {600, 18}, {0, -110});
    auto* back = bar->AddComponent<ui::Image>();
    back->color = Color::FromBytes(20, 24, 36);
    back->raycastTarget = false;
    Node* fillNode = Widget("Fill", bar, {0, 0}, {1, 1}, {0, 0}, {0, 0});
    w.progress = fillNode->AddComponent<ui::Image>();
    w.progress->color = Color::FromBytes(255, 214, 90);
    w.progress->type = ui::ImageType::Filled;
    w.progress->fillMethod = ui::FillMethod::Horizontal;
    w.progress->raycastTarget = false;

    // Anchored to the top right corner. With a size of 180 by 70, a centre at -110, -55 leaves a
    // margin of 20 on both sides: 110 - 90 and 55 - 35.
    Node* close = Widget("Close", cover, {1, 1}, {1, 1}, {180, 70}, {-110, -55});
    auto* closeImage = close->AddComponent<ui::Image>();
    closeImage->color = Color::FromBytes(242, 85, 85);
    w.close = close->AddComponent<ui::Button>();
    w.close->AddListener([] {
        // A copy, because closing ends in Hide, which clears onClose while this call is still
        // running.
        if (auto cb = W().onClose) cb();
    });
    w.closeLabel = Label(Widget("Label", close, {0, 0}, {1, 1}, {0, 0}, {0, 0}), "Close", 30, {1, 1, 1, 1});

    int uiLayer = Layers::NameToLayer("UI");
    // Done after all children exist, since the layer is applied to the nodes below the root at
    // this moment. A negative number means there is no such layer, and the nodes keep theirs.
    if (uiLayer >= 0) root->SetLayerRecursively(uiLayer);
    w.root = root;
}
}  // namespace

void SponsoredVideoOverlay::Show(const std::string& network, bool rewarded, float seconds,
                                 std::function<void()> onClose) {
    Widgets& w = W();
    // Rebuilt when its host went, or when a canvas has come up since it was built on its own.
    if (w.root && !w.root->parent() && Host()) {
        Destroy(w.root.get());
        w.root.Reset();
    }
    if (!w.root) Build();
    // The nodes are reused between videos, and the canvas may have gained children since; being
    // last keeps the overlay drawn over them.
    w.root->SetAsLastSibling();
    w.onClose = std::move(onClose);
    w.title->text = "Sponsored video  (" + network + ")";
    w.root->SetActive(true);
    Update(seconds, seconds, false, rewarded);
}

void SponsoredVideoOverlay::Update(float secondsLeft, float seconds, bool rewardEarned, bool rewarded) {
    Widgets& w = W();
    if (!w.root) return;
    // Rounded up so the count reaches 0 only when the time is really over: 4.2 seconds left shows
    // 5, and 0.1 still shows 1.
    int left = static_cast<int>(std::ceil(secondsLeft));
    if (rewarded)
        w.countDown->text =
            rewardEarned ? "Reward earned: close the video" : "Reward in " + std::to_string(left);
    else
        w.countDown->text = left > 0 ? "Ends in " + std::to_string(left) : "Close the video to go on";
    // The bar fills as time runs out: with 2 of 5 seconds left it stands at 0.6. A video of zero
    // length counts as full, which avoids dividing by zero.
    w.progress->SetFillAmount(seconds > 0 ? 1 - secondsLeft / seconds : 1);
    // Closing a rewarded video before its reward gives the reward up, hence "Skip"; an
    // interstitial has nothing to lose and says "Close" throughout.
    w.closeLabel->text = rewarded && !rewardEarned ? "Skip" : "Close";
}

// May be called at any time, even before anything was built. Dropping the callback keeps a
// finished video's handler from being run later.
void SponsoredVideoOverlay::Hide() {
    Widgets& w = W();
    w.onClose = nullptr;
    if (w.root) w.root->SetActive(false);
}

bool SponsoredVideoOverlay::IsShown() {
    return W().root && W().root->activeSelf();
}

}  // namespace engine
