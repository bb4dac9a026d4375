/*
 * Turns raw pointer, wheel and keyboard input into calls on the widgets' handler interfaces.
 * PollInput runs as a World input hook while at least one user retains it, and feeds the frame's
 * events to the pointer and key methods. Those lay out the canvases, raycast for the top-most
 * widget, look up its parents for a component with the right interface and call it. What must last
 * between events, such as the press, the drag, the hover path and the focus, sits in one shared
 * State, with a record per pointer id.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <map>

#include "engine/core/Application.h"
#include "engine/core/Node.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

float EventSystem::dragThreshold = 10;

namespace {

struct PointerRecord {
    PointerEventData data;
    bool down = false;
    bool eligibleForClick = false;
    std::vector<Ref<Node>> hovered;  // from the top-most target up to its root
};

// Shared by all the static methods and made on first use. The map keeps references to a record
// valid while other ids come and go; only erasing that id, or a Reset, ends them.
struct State {
    std::map<int, PointerRecord> pointers;
    Ref<Component> focus;
    int hookId = 0;
    int hookUsers = 0;
    Vec2 lastMouse{-1, -1};
    std::string lastComposition;
};
State& S() {
    static State s;
    return s;
}

bool Live(Component* c) {
    return c && c->IsAlive() && c->isActiveAndEnabled();
}

// The top-most raycast target in NODE's subtree at WORLD, children (last sibling first) before
// the node itself, since they draw over it.
Node* HitInSubtree(Node& node, const Vec3& world) {
    if (!node.IsAlive() || !node.activeInHierarchy()) return nullptr;
    // A group that lets pointers through hides its whole subtree from the search, so the caller
    // goes on to the widgets behind it.
    for (auto* g : node.GetComponents<CanvasGroup>())
        if (g->enabled() && !g->blocksRaycasts) return nullptr;
    // Children that stick out of a mask are clipped when drawn, so they must not be hit outside it
    // either.
    if (node.GetComponent<RectMask>())
        if (auto* rt = node.GetComponent<RectTransform>(); rt && !rt->ContainsWorldPoint(world))
            return nullptr;
    for (int i = node.childCount() - 1; i >= 0; --i)
        if (Node* hit = HitInSubtree(*node.child(i), world)) return hit;
    for (auto* g : node.GetComponents<Graphic>()) {
        if (!Live(g) || !g->raycastTarget) continue;
        auto* rt = node.GetComponent<RectTransform>();
        if (rt && rt->ContainsWorldPoint(world)) return &node;
    }
    return nullptr;
}

// Prunes and orders like HitInSubtree but collects every hit, top-most first. The break lists a
// node once even when several of its graphics are targets.
void HitsInSubtree(Node& node, const Vec3& world, std::vector<Node*>& out) {
    if (!node.IsAlive() || !node.activeInHierarchy()) return;
    for (auto* g : node.GetComponents<CanvasGroup>())
        if (g->enabled() && !g->blocksRaycasts) return;
    if (node.GetComponent<RectMask>())
        if (auto* rt = node.GetComponent<RectTransform>(); rt && !rt->ContainsWorldPoint(world)) return;
    for (int i = node.childCount() - 1; i >= 0; --i) HitsInSubtree(*node.child(i), world, out);
    for (auto* g : node.GetComponents<Graphic>()) {
        if (!Live(g) || !g->raycastTarget) continue;
        auto* rt = node.GetComponent<RectTransform>();
        if (rt && rt->ContainsWorldPoint(world)) {
            out.push_back(&node);
            break;
        }
    }
}

// The nearest node from start upwards with a live component that implements I, so a hit on a label
// inside a button finds the button. A null start gives null.
template <class I>
Node* HandlerNode(Node* start) {
    for (Node* n = start; n; n = n->parent())
        for (int i = 0; i < n->componentCount(); ++i)
            if (Component* c = n->component(i); Live(c) && dynamic_cast<I*>(c)) return n;
    return nullptr;
}

// Runs F on every live component of NODE that implements I.
template <class I, class F>
void Execute(const Ref<Node>& target, F&& f) {
    Node* n = target.get();
    if (!n) return;
    // The components are gathered before the first call, because a handler may add, remove or
    // destroy some; each is checked again just before its turn.
    std::vector<Ref<Component>> comps;
    for (int i = 0; i < n->componentCount(); ++i) comps.emplace_back(n->component(i));
    for (auto& ref : comps)
        if (Component* c = ref.get(); Live(c))
            if (auto* h = dynamic_cast<I*>(c)) f(*h);
}

// Uses the top-most canvas for the conversion; with no canvas on, the pixels pass through
// unchanged.
Vec3 ToWorld(Vec2 screen) {
    auto canvases = Canvas::ActiveCanvases();
    if (canvases.empty()) return Vec3(screen, 0);
    return canvases.front()->ScreenToWorld(screen);
}

// The threshold is held in canvas units, so a drag takes the same travel on the canvas at any
// resolution: 10 at a scale factor of 1.5 is 15 pixels.
float ThresholdPixels() {
    auto canvases = Canvas::ActiveCanvases();
    float scale = canvases.empty() ? 1.0f : canvases.front()->scaleFactor();
    return EventSystem::dragThreshold * scale;
}

void UpdateHover(PointerRecord& rec, Node* hit) {
    std::vector<Ref<Node>> now;
    for (Node* n = hit; n; n = n->parent()) now.emplace_back(n);
    auto contains = [](const std::vector<Ref<Node>>& list, const Node* n) {
        return std::any_of(list.begin(), list.end(), [&](const Ref<Node>& r) { return r.get() == n; });
    };
    // The record gets the new path before any handler runs, so exit handlers already see the new
    // pointerEnter. Nodes on both paths hear nothing: going from root, panel, A to root, panel, B
    // exits A and enters B.
    auto old = rec.hovered;
    rec.hovered = now;
    rec.data.pointerEnter = hit;
    for (auto& r : old)
        if (r && !contains(now, r.get()))
            Execute<IPointerExitHandler>(r, [&](auto& h) { h.OnPointerExit(rec.data); });
    // Enter from the outermost widget inwards.
    for (auto it = now.rbegin(); it != now.rend(); ++it)
        if (*it && !contains(old, it->get()))
            Execute<IPointerEnterHandler>(*it, [&](auto& h) { h.OnPointerEnter(rec.data); });
}

void LayoutAll() {
    // Runs every frame: the list's storage is borrowed and handed back, so a nested call (none is
    // expected) would only cost an allocation.
    static std::vector<Canvas*> scratch;
    std::vector<Canvas*> canvases = std::move(scratch);
    Canvas::ActiveCanvases(canvases);
    for (Canvas* c : canvases) c->Layout();
    scratch = std::move(canvases);
}

}  // namespace

Node* EventSystem::Raycast(Vec2 screen) {
    // Canvases come top-most first, so the first hit wins. Each converts the point itself, since
    // its scale factor can differ.
    for (Canvas* c : Canvas::ActiveCanvases())
        if (Node* hit = HitInSubtree(c->node(), c->ScreenToWorld(screen))) return hit;
    return nullptr;
}

std::vector<Node*> EventSystem::RaycastAll(Vec2 screen) {
    std::vector<Node*> out;
    for (Canvas* c : Canvas::ActiveCanvases()) HitsInSubtree(c->node(), c->ScreenToWorld(screen), out);
    return out;
}

void EventSystem::PointerDown(int id, Vec2 screen) {
    LayoutAll();
    PointerRecord& rec = S().pointers[id];
    if (rec.down) PointerUp(id, screen);  // a lost up: finish the old press first
    // Looked up again because PointerUp erases a finger's record, which would leave rec dangling.
    PointerRecord& r = S().pointers[id];
    r.data.pointerId = id;
    r.data.delta = {0, 0};
    r.data.position = r.data.pressPosition = screen;
    r.data.worldPosition = ToWorld(screen);
    r.data.dragging = false;
    r.data.isDown = false;
    r.data.useDragThreshold = true;
    Node* hit = Raycast(screen);
    UpdateHover(r, hit);

    // Focus is dropped before the press handlers run, so a field that takes focus in its handler
    // keeps it. A press on the focused node or below it leaves the focus alone.
    if (Component* f = S().focus.get()) {
        if (!hit || (hit != &f->node() && !hit->IsChildOf(f->node()))) SetFocus(nullptr);
    }
    Ref<Node> pressNode = HandlerNode<IPointerDownHandler>(hit);
    r.data.pointerPress = pressNode;
    Execute<IPointerDownHandler>(pressNode, [&](auto& h) { h.OnPointerDown(r.data); });
    // A widget that handles clicks but not presses is still remembered, or the release could not
    // match it.
    if (!pressNode) r.data.pointerPress = HandlerNode<IPointerClickHandler>(hit);
    r.eligibleForClick = true;
    // Searched for separately from the press, so a button inside a draggable parent can hold the
    // press while the parent waits for the drag.
    r.data.pointerDrag = HandlerNode<IDragHandler>(hit);
    Execute<IInitializePotentialDragHandler>(r.data.pointerDrag,
                                             [&](auto& h) { h.OnInitializePotentialDrag(r.data); });
    // Set after the handlers, which therefore still see isDown as false.
    r.down = true;
    r.data.isDown = true;
}

void EventSystem::PointerMove(int id, Vec2 screen) {
    auto it = S().pointers.find(id);
    if (it == S().pointers.end()) {
        // The mouse can hover without a press, so its record is made here; starting at the current
        // position gives a first delta of zero.
        if (id != Input::kMousePointerId) return;  // a finger that never went down
        it = S().pointers.emplace(id, PointerRecord{}).first;
        it->second.data.pointerId = id;
        it->second.data.position = screen;
    }
    LayoutAll();
    PointerRecord& r = it->second;
    r.data.delta = screen - r.data.position;
    r.data.position = screen;
    r.data.worldPosition = ToWorld(screen);
    UpdateHover(r, Raycast(screen));
    if (!r.down || !r.data.pointerDrag) return;
    // Distance is measured from the press, not from the last move, so slow travel adds up: with a
    // limit of 15 pixels, three moves of 5 in one direction start the drag.
    if (!r.data.dragging &&
        (!r.data.useDragThreshold || glm::length(screen - r.data.pressPosition) >= ThresholdPixels())) {
        // Set once and kept until the release, so moving back inside the threshold does not end
        // the drag. When the same node holds both press and drag, the press stays and a click can
        // still follow.
        r.data.dragging = true;
        Execute<IBeginDragHandler>(r.data.pointerDrag, [&](auto& h) { h.OnBeginDrag(r.data); });
        // The drag takes over: the pressed widget is released without a click.
        if (r.data.pointerPress && r.data.pointerPress.get() != r.data.pointerDrag.get()) {
            Execute<IPointerUpHandler>(r.data.pointerPress, [&](auto& h) { h.OnPointerUp(r.data); });
            r.data.pointerPress = nullptr;
            r.eligibleForClick = false;
        }
    }
    // The move that begins the drag also delivers its first OnDrag.
    if (r.data.dragging) Execute<IDragHandler>(r.data.pointerDrag, [&](auto& h) { h.OnDrag(r.data); });
}

void EventSystem::PointerUp(int id, Vec2 screen) {
    auto it = S().pointers.find(id);
    if (it == S().pointers.end() || !it->second.down) return;
    LayoutAll();
    PointerRecord& r = it->second;
    r.data.delta = screen - r.data.position;
    r.data.position = screen;
    r.data.worldPosition = ToWorld(screen);
    Node* hit = Raycast(screen);
    // Handlers run in the order up, click, end drag, and the press and drag nodes are cleared only
    // after that, so each handler can still read them.
    Ref<Node> press = r.data.pointerPress;
    Execute<IPointerUpHandler>(press, [&](auto& h) { h.OnPointerUp(r.data); });
    // Compares the click handler's node rather than the raw hit, so pressing a button's label and
    // releasing on its background is still a click.
    if (press && r.eligibleForClick && HandlerNode<IPointerClickHandler>(hit) == press.get())
        Execute<IPointerClickHandler>(press, [&](auto& h) { h.OnPointerClick(r.data); });
    if (r.data.dragging) Execute<IEndDragHandler>(r.data.pointerDrag, [&](auto& h) { h.OnEndDrag(r.data); });
    r.data.pointerPress = nullptr;
    r.data.pointerDrag = nullptr;
    r.data.dragging = false;
    r.down = false;
    r.data.isDown = false;
    if (id == Input::kMousePointerId) {
        UpdateHover(r, hit);
    } else {
        UpdateHover(r, nullptr);  // a lifted finger hovers nothing
        S().pointers.erase(id);
    }
}

void EventSystem::Scroll(int id, Vec2 screen, Vec2 delta) {
    LayoutAll();
    // A fresh event is used, so scrolling does not disturb the delta or press of the pointer's own
    // record.
    PointerEventData data;
    data.pointerId = id;
    data.position = screen;
    data.worldPosition = ToWorld(screen);
    data.scrollDelta = delta;
    Node* hit = Raycast(screen);
    Execute<IScrollHandler>(HandlerNode<IScrollHandler>(hit), [&](auto& h) { h.OnScroll(data); });
}

void EventSystem::SetFocus(Component* c) {
    Component* old = S().focus.get();
    if (old == c) return;
    // Stored before the callbacks, so a handler that asks for the focus sees the new one and
    // setting it again returns early.
    S().focus = c;
    if (auto* f = dynamic_cast<IFocusable*>(old); f && old->IsAlive()) f->OnBlur();
    if (auto* f = dynamic_cast<IFocusable*>(c)) f->OnFocus();
    // Reads the stored focus rather than c, since OnBlur or OnFocus may have moved it.
    Input::SetTextInputActive(S().focus.get() != nullptr);
}

// A focused component that is switched off counts as none but stays stored, so it gets keys again
// once it is back on.
Component* EventSystem::focused() {
    Component* c = S().focus.get();
    return Live(c) ? c : nullptr;
}

void EventSystem::Key(const std::string& keyName) {
    if (auto* f = dynamic_cast<IFocusable*>(focused())) f->OnKey(keyName);
}

void EventSystem::TextInput(const std::string& utf8) {
    if (auto* f = dynamic_cast<IFocusable*>(focused())) f->OnTextInput(DecodeUtf8(utf8));
}

void EventSystem::TextEditing(const std::string& composition) {
    if (auto* f = dynamic_cast<IFocusable*>(focused())) f->OnTextEditing(composition);
}

std::vector<int> EventSystem::pressedPointers() {
    std::vector<int> out;
    for (auto& [id, rec] : S().pointers)
        if (rec.down) out.push_back(id);
    return out;
}

bool EventSystem::IsPointerDown(int id) {
    auto it = S().pointers.find(id);
    return it != S().pointers.end() && it->second.down;
}

void EventSystem::PollInput() {
    // Pointer events go before the keyboard, so a tap that moves the focus also directs the text
    // typed in the same frame.
    LayoutAll();
    for (const PointerEvent& e : Input::pointerEvents()) {
        switch (e.type) {
            case PointerEvent::Type::Down:
                PointerDown(e.pointerId, e.position);
                break;
            case PointerEvent::Type::Move:
                PointerMove(e.pointerId, e.position);
                break;
            case PointerEvent::Type::Up:
                PointerUp(e.pointerId, e.position);
                break;
        }
    }
    // Hovering with the mouse (no button held) moves the mouse pointer too.
    Vec2 mouse = Input::mousePosition();
    if (mouse != S().lastMouse) {
        S().lastMouse = mouse;
        // While the button is held, moves come from the event loop above; sending one here as well
        // would repeat the drag.
        if (!IsPointerDown(Input::kMousePointerId)) PointerMove(Input::kMousePointerId, mouse);
    }
    if (Vec2 wheel = Input::mouseScrollDelta(); wheel != Vec2(0, 0))
        Scroll(Input::kMousePointerId, mouse, wheel);
    if (!focused()) return;
    if (!Input::inputString().empty()) TextInput(Input::inputString());
    // The input method's unfinished syllable shows in the focused field until it is committed.
    if (Input::compositionString() != S().lastComposition) {
        // An emptied composition counts as a change too, which tells the field that the unfinished
        // text is gone.
        S().lastComposition = Input::compositionString();
        TextEditing(S().lastComposition);
    }
    static const KeyCode editKeys[] = {
        KeyCode::Backspace, KeyCode::Delete, KeyCode::LeftArrow,   KeyCode::RightArrow, KeyCode::Home,
        KeyCode::End,       KeyCode::Return, KeyCode::KeypadEnter, KeyCode::Escape,     KeyCode::Tab};
    for (KeyCode k : editKeys)
        if (Input::GetKeyDown(k)) Key(KeyName(k));
}

void EventSystem::RetainInputHook() {
    // Only the first user adds the hook, so several canvases still poll the input once a frame.
    if (S().hookUsers++ == 0) S().hookId = World::Get().AddHook(World::Phase::Input, [] { PollInput(); });
}

void EventSystem::ReleaseInputHook() {
    // The check for zero keeps an extra release from driving the count negative. The last user
    // takes the hook and the pointer state with it.
    if (S().hookUsers > 0 && --S().hookUsers == 0) {
        World::Get().RemoveHook(S().hookId);
        S().hookId = 0;
        Reset();
    }
}

// Drops the state silently: no up, exit or blur handler is called.
void EventSystem::Reset() {
    S().pointers.clear();
    S().focus = nullptr;
    S().lastMouse = {-1, -1};
}

}  // namespace engine::ui
