/*
 * Opens the single SDL window with its GL context, feeds its events to the game and presents
 * finished frames. Open must succeed before the other methods are used, since they work on the SDL
 * handles it creates. A frame loop calls PumpEvents, renders, then calls Present, which saves an
 * armed screenshot and paces the frame when vsync is missing. Size changes are copied to both the
 * GL device state and Screen so that the two agree.
 */
#include "engine/render/Window.h"

#include <SDL.h>

#include <algorithm>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/render/GLDevice.h"
#include "engine/render/Gfx.h"
#include "engine/render/Image.h"
#include "engine/render/RenderStats.h"
#include "engine/render/Screen.h"

#if defined(ARENA_HAVE_SDL_INPUT)
#include "engine/input/SdlInput.h"
#endif

namespace engine {
namespace {
// Does not own the window: Open sets it as its last step and the destructor clears it, which
// allows another window to be opened later.
Window* current = nullptr;
}

// lastPresent is in performance counter ticks. The two flags are kept apart because either one
// alone pauses the game.
struct Window::Impl {
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    Uint64 lastPresent = 0;
    bool unfocused = false;
    bool minimized = false;
};

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
    if (current) {
        error = "a window is already open";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot start SDL video: ") + SDL_GetError();
        return nullptr;
    }
    // The game never lets the screen blank while it runs.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    // These attributes must be set before the window is created, because SDL uses them to choose
    // its pixel format and context.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    if (options.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    int w = std::max(1, options.width), h = std::max(1, options.height);

    auto impl = std::make_unique<Impl>();
    // Smooth edges where the display offers multisampling; plain buffers otherwise.
    for (int samples : {4, 0}) {
        // The first pass asks for 4 samples and the second for none. Multisampling belongs to the
        // window's pixel format, so a failed context means creating a new window, not just another
        // context.
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, samples ? 1 : 0);
        SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, samples);
        impl->window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        w, h, flags);
        if (!impl->window) continue;
        impl->context = SDL_GL_CreateContext(impl->window);
        if (impl->context) break;
        SDL_DestroyWindow(impl->window);
        impl->window = nullptr;
    }
    if (!impl->window || !impl->context) {
        error = std::string("cannot open an OpenGL 3.3 window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    SDL_GL_MakeCurrent(impl->window, impl->context);
    SDL_DisableScreenSaver();

    // The constructor is private, so std::make_unique cannot be used here.
    std::unique_ptr<Window> win(new Window());
    // The swap interval applies to the current context, so this has to follow SDL_GL_MakeCurrent.
    // A non-zero result means vsync was refused and Present must limit the rate itself.
    win->hasVsync = SDL_GL_SetSwapInterval(1) == 0;
    win->impl = std::move(impl);
    if (!gl::Initialize(error)) {
        SDL_GL_DeleteContext(win->impl->context);
        SDL_DestroyWindow(win->impl->window);
        // Returning destroys win, so the handles are nulled to make its destructor skip
        // gl::Shutdown and a second delete. The destructor still restores the screen saver and
        // quits the SDL subsystems.
        win->impl->context = nullptr;
        win->impl->window = nullptr;
        return nullptr;
    }
    auto& d = gl::Get();
    // On high-DPI displays the drawable can have more pixels than the window size that was
    // requested, so it is queried instead of reusing w and h.
    d.drawableWidth = win->drawableWidth();
    d.drawableHeight = win->drawableHeight();
    Screen::SetSize(d.drawableWidth, d.drawableHeight);
    Screen::SetFullScreenFlag(options.fullscreen);
    Log::Info(std::string("render: ") + reinterpret_cast<const char*>(glGetString(GL_RENDERER)) +
              ", OpenGL " + reinterpret_cast<const char*>(glGetString(GL_VERSION)) +
              (win->hasVsync ? ", vsync" : ", 60 Hz limiter"));
    current = win.get();
    win->impl->lastPresent = SDL_GetPerformanceCounter();
    return win;
}

Window* Window::Current() {
    return current;
}

Window::~Window() {
    if (current == this) current = nullptr;
    if (!impl) return;
    if (impl->context) {
        // Runs while the context still exists, since GL calls need one.
        gl::Shutdown();
        SDL_GL_DeleteContext(impl->context);
    }
    if (impl->window) SDL_DestroyWindow(impl->window);
    SDL_EnableScreenSaver();
    // SDL counts subsystem starts, so this balances the one in Open.
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::drawableWidth() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl->window, &w, &h);
    return w;
}

int Window::drawableHeight() const {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(impl->window, &w, &h);
    return h;
}

bool Window::fullscreen() const {
    return (SDL_GetWindowFlags(impl->window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_FULLSCREEN_DESKTOP)) != 0;
}

void Window::SetFullscreen(bool value) {
    // Makes repeated requests harmless and avoids a needless mode switch.
    if (value == fullscreen()) return;
    if (SDL_SetWindowFullscreen(impl->window, value ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        Log::Error(std::string("render: cannot switch fullscreen: ") + SDL_GetError());
        return;
    }
    // Set only after SDL accepts the switch. The new drawable size arrives separately, as a size
    // event in PumpEvents.
    Screen::SetFullScreenFlag(value);
}

bool Window::PumpEvents() {
#if defined(ARENA_HAVE_SDL_INPUT)
    BeginInputFrame();
#endif
    // A quit event only clears this flag, so the rest of the queue is still drained before
    // returning.
    bool open = true;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                open = false;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                    auto& d = gl::Get();
                    d.drawableWidth = drawableWidth();
                    d.drawableHeight = drawableHeight();
                    Screen::SetSize(d.drawableWidth, d.drawableHeight);
                } else if (e.window.event == SDL_WINDOWEVENT_MINIMIZED) {
                    // A window that is restored but still lacks focus stays paused, because both
                    // flags must be false to resume.
                    impl->minimized = true;
                } else if (e.window.event == SDL_WINDOWEVENT_RESTORED) {
                    impl->minimized = false;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    impl->unfocused = true;
                } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                    impl->unfocused = false;
                }
                // A minimised window or one without focus is the game sent to the background.
                Application::SetPaused(impl->minimized || impl->unfocused);
                break;
            case SDL_KEYDOWN:
                // Key repeats are ignored, otherwise holding the key would flip the mode back and
                // forth.
                if (!e.key.repeat && (e.key.keysym.sym == SDLK_F11 ||
                                      (e.key.keysym.sym == SDLK_RETURN && (e.key.keysym.mod & KMOD_ALT)))) {
                    SetFullscreen(!fullscreen());
                    // Continues the polling loop and so skips HandleSdlEvent; a break would only
                    // leave the switch.
                    continue;  // the toggle is the window's, not the game's
                }
                break;
            default:
                break;
        }
#if defined(ARENA_HAVE_SDL_INPUT)
        HandleSdlEvent(e);
#endif
    }
    return open;
}

void Window::ArmScreenshot(const std::string& path) {
    screenshotPath = path;
}

bool Window::Present() {
    bool ok = true;
    // The pixels are read before the swap, because the back buffer's contents are undefined after
    // it.
    if (!screenshotPath.empty()) {
        int w = drawableWidth(), h = drawableHeight();
        std::vector<uint8_t> flipped;
        Gfx::ReadPixels({0, 0, w, h}, flipped);
        // Every fourth byte is alpha. Forcing it opaque keeps alpha left by blending from making
        // the PNG see-through.
        for (size_t i = 3; i < flipped.size(); i += 4) flipped[i] = 255;
        std::string error;
        if (WritePng(screenshotPath, w, h, flipped.data(), error)) {
            const RenderStats& stats = RenderStats::Frame();
            Log::Info("screenshot " + screenshotPath + " (" + std::to_string(w) + "x" + std::to_string(h) +
                      ", " + std::to_string(stats.drawCalls) + " draw calls)");
        } else {
            Log::Error("screenshot " + error);
            ok = false;
        }
        // Cleared after a failure too, so one request makes one attempt rather than one per frame.
        screenshotPath.clear();
    }
    SDL_GL_SwapWindow(impl->window);

    // Without vsync (virtual displays, some drivers) hold the frame rate at the target.
    int target = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
    if (!hasVsync) {
        Uint64 freq = SDL_GetPerformanceFrequency();
        // With a 10,000,000 Hz counter and a target of 60, a frame lasts 166,666 ticks. If 100,000
        // have passed, 66,666 remain and the delay below is 6 ms, rounded down.
        Uint64 frameTicks = freq / static_cast<Uint64>(target);
        Uint64 now = SDL_GetPerformanceCounter();
        Uint64 due = impl->lastPresent + frameTicks;
        if (now < due) {
            Uint32 ms = static_cast<Uint32>((due - now) * 1000 / freq);
            if (ms > 0) SDL_Delay(ms);
            now = SDL_GetPerformanceCounter();
        }
        // Takes the actual time rather than the due time, so a slow frame is not followed by a
        // burst of short ones.
        impl->lastPresent = now;
    } else {
        impl->lastPresent = SDL_GetPerformanceCounter();
    }
    return ok;
}

}  // namespace engine
