// The SDL2 window (and its invisible twin for screenshots) behind engine::Display.
#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/frame_loop.h"
#include "engine/gfx/camera.h"
#include "engine/gfx/display.h"
#include "engine/input/gamepad_sdl.h"
#include "engine/gfx/frame_pacer.h"
#include "engine/gfx/gl_driver_warmup.h"
#include "engine/gfx/glyph_cache.h"
#include "engine/gfx/image_library.h"
#include "engine/gfx/renderer_sdl.h"
#include "engine/gfx/screen.h"
#include "engine/input/input.h"
#include "engine/ui/event_system.h"

namespace engine {
namespace {

constexpr int kLogicalWidth = static_cast<int>(Camera::kFrameWidth);
constexpr int kLogicalHeight = static_cast<int>(Camera::kFrameHeight);

int FrameHeightPixels() { return static_cast<int>(Camera::FrameHeight()); }
constexpr Uint32 kVideoSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS;

std::string SdlError(const std::string& what) { return what + ": " + SDL_GetError(); }

// An SDL stream that appends to a byte vector, so a PNG is encoded whole before any file is touched.
SDL_RWops* OpenMemoryWriter(std::vector<unsigned char>& bytes) {
    SDL_RWops* stream = SDL_AllocRW();
    if (stream == nullptr) return nullptr;
    stream->type = SDL_RWOPS_UNKNOWN;
    stream->hidden.unknown.data1 = &bytes;
    stream->size = [](SDL_RWops* self) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
    };
    stream->seek = [](SDL_RWops* self, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1)->size());
    };
    stream->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    stream->write = [](SDL_RWops* self, const void* data, size_t size, size_t count) -> size_t {
        auto* out = static_cast<std::vector<unsigned char>*>(self->hidden.unknown.data1);
        const auto* first = static_cast<const unsigned char*>(data);
        out->insert(out->end(), first, first + size * count);
        return count;
    };
    stream->close = [](SDL_RWops* self) -> int {
        SDL_FreeRW(self);
        return 0;
    };
    return stream;
}

// Writes `bytes` to `file`, creating its folders; on failure removes what it made.
ScreenshotResult WriteWhole(const std::filesystem::path& file, const std::vector<unsigned char>& bytes) {
    // The folders that do not exist yet, outermost last, so a failure can take them away again.
    std::vector<std::filesystem::path> made;
    std::error_code error;
    for (std::filesystem::path folder = file.parent_path(); !folder.empty() && !std::filesystem::exists(folder, error);
         folder = folder.parent_path()) {
        made.push_back(folder);
        if (folder == folder.parent_path()) break;
    }
    const auto undoFolders = [&made] {
        std::error_code ignored;
        for (const auto& folder : made) std::filesystem::remove(folder, ignored);
    };
    if (!made.empty()) {
        std::filesystem::create_directories(file.parent_path(), error);
        if (error) {
            undoFolders();
            return {false, "cannot create the folder " + file.parent_path().string() + ": " + error.message()};
        }
    }
    const int descriptor = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        const int openError = errno;
        undoFolders();
        return {false, "cannot write " + file.string() + ": " + std::strerror(openError)};
    }
    std::size_t done = 0;
    int writeError = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            writeError = written < 0 ? errno : EIO;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    if (::close(descriptor) != 0 && writeError == 0) writeError = errno;
    if (writeError != 0) {
        // Half a picture is worse than none; a device such as /dev/full is not ours to remove.
        if (std::filesystem::is_regular_file(file, error)) std::filesystem::remove(file, error);
        undoFolders();
        return {false, "cannot write " + file.string() + ": " + std::strerror(writeError)};
    }
    return {true, {}};
}

/// SDL's logical coordinates (y down) as canvas points (y up).
Vec2 ToCanvas(int x, int y) {
    return {static_cast<float>(x), Camera::FrameHeight() - static_cast<float>(y)};
}

class SdlDisplay final : public Display {
public:
    /// Takes over a started video subsystem; the destructor stops it again.
    SdlDisplay(SdlPtr<SDL_Window> window, SdlPtr<SDL_Renderer> renderer, bool offscreen, FramePacer pacer)
        : offscreen_(offscreen), window_(std::move(window)), renderer_(std::move(renderer)), pacer_(pacer) {
        drawing_ = std::make_unique<RendererSdl>(renderer_.get());
        if (!offscreen_) FollowWindowSize();
    }

    ~SdlDisplay() override {
        // Textures before their renderer, the renderer before its window, all before SDL stops.
        screenshotTarget_.reset();
        drawing_.reset();
        renderer_.reset();
        window_.reset();
        SDL_QuitSubSystem(kVideoSubsystems);
    }

    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    bool PollEvents() override {
        SDL_Event event;
        while (SDL_PollEvent(&event) != 0) {
            // Headless runs take their input from scripts; the queue is only drained.
            if (offscreen_) continue;
            if (event.type == SDL_QUIT) return false;
            Handle(event);
        }
        return true;
    }

    void Render() override {
        if (offscreen_) return;
        drawing_->DrawFrame();
        SDL_RenderPresent(renderer_.get());
        if (!presented_) {
            presented_ = true;
            log::Info("display: first frame presented");
            // The pads come after the first frame, so the window does not wait for them; pads already
            // plugged in arrive as plugged-in events.
            GamepadSdl::Start();
        }
        // Without a vsync that holds it, a window would draw as fast as it can, on every core it can.
        const bool capping = pacer_.capping();
        const double wait = pacer_.Presented(Seconds());
        if (pacer_.capping() && !capping) {
            log::Info("display: vsync does not hold the frame rate; capped at " +
                      std::to_string(std::lround(1.0 / pacer_.refreshSeconds())) + " Hz");
        }
        if (wait > 0.0) SDL_Delay(static_cast<Uint32>(std::lround(wait * 1000.0)));
    }

    ScreenshotResult SaveScreenshot(const std::filesystem::path& file) override {
        const auto fail = [](std::string error) {
            log::Error("screenshot: " + error);
            return ScreenshotResult{false, std::move(error)};
        };
        // A target texture of the logical size holds the frame without the
        // window's letterbox bars or its screen scale.
        const int frameHeight = FrameHeightPixels();
        if (screenshotTarget_ != nullptr && screenshotHeight_ != frameHeight) screenshotTarget_.reset();
        if (screenshotTarget_ == nullptr) {
            screenshotHeight_ = frameHeight;
            screenshotTarget_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888,
                                                      SDL_TEXTUREACCESS_TARGET, kLogicalWidth, frameHeight));
            if (screenshotTarget_ == nullptr) return fail(SdlError("cannot create the frame texture"));
        }
        if (SDL_SetRenderTarget(renderer_.get(), screenshotTarget_.get()) != 0) {
            return fail(SdlError("cannot draw into the frame texture"));
        }
        drawing_->DrawFrame();
        SdlPtr<SDL_Surface> pixels(
            SDL_CreateRGBSurfaceWithFormat(0, kLogicalWidth, frameHeight, 32, SDL_PIXELFORMAT_ARGB8888));
        const bool read = pixels != nullptr && SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                                    pixels->pixels, pixels->pitch) == 0;
        const std::string readError = read ? std::string() : SdlError("cannot read the frame");
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        if (!read) return fail(readError);
        return WritePng(pixels.get(), file, fail);
    }

    ScreenshotResult SaveWorldPicture(const std::filesystem::path& file, const Rect& area) override {
        const auto fail = [](std::string error) {
            log::Error("picture: " + error);
            return ScreenshotResult{false, std::move(error)};
        };
        const Camera* camera = Camera::main();
        if (camera == nullptr || !(camera->orthographicSize > 0.0f)) return fail("the scene has no camera");
        const float pixelsPerUnit = Camera::FrameHeight() / (camera->orthographicSize * 2.0f);
        const int width = static_cast<int>(std::lround(area.width * pixelsPerUnit));
        const int height = static_cast<int>(std::lround(area.height * pixelsPerUnit));
        constexpr int kLargest = 16384;
        if (width < 1 || height < 1 || width > kLargest || height > kLargest) {
            return fail(std::to_string(width) + "x" + std::to_string(height) + " pixels is not a size to draw");
        }
        SdlPtr<SDL_Texture> target(
            SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, width, height));
        if (target == nullptr) return fail(SdlError("cannot create the picture texture"));
        // The draw list is in frame pixels around the camera; the picture's top-left corner is the area's.
        DrawList list;
        CollectWorldDrawList(list);
        const Vec2 center = camera->transform().position().xy();
        ShiftDrawList(list, {(center.x - area.x) * pixelsPerUnit - Camera::kFrameWidth * 0.5f,
                             (area.y + area.height - center.y) * pixelsPerUnit - Camera::FrameHeight() * 0.5f});
        // Drawn without the logical size, so one texture pixel is one picture pixel.
        int logicalWidth = 0;
        int logicalHeight = 0;
        SDL_RenderGetLogicalSize(renderer_.get(), &logicalWidth, &logicalHeight);
        SDL_RenderSetLogicalSize(renderer_.get(), 0, 0);
        SdlPtr<SDL_Surface> pixels(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888));
        bool read = false;
        if (SDL_SetRenderTarget(renderer_.get(), target.get()) == 0) {
            SDL_RenderSetViewport(renderer_.get(), nullptr);
            drawing_->Draw(list, camera->backgroundColor);
            read = pixels != nullptr && SDL_RenderReadPixels(renderer_.get(), nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                             pixels->pixels, pixels->pitch) == 0;
        }
        const std::string readError = read ? std::string() : SdlError("cannot draw or read the picture");
        SDL_SetRenderTarget(renderer_.get(), nullptr);
        SDL_RenderSetLogicalSize(renderer_.get(), logicalWidth, logicalHeight);
        if (!read) return fail(readError);
        return WritePng(pixels.get(), file, fail);
    }

    bool focused() const override { return focused_; }
    bool minimised() const override { return minimised_; }

private:
    template <typename Fail>
    static ScreenshotResult WritePng(SDL_Surface* pixels, const std::filesystem::path& file, const Fail& fail) {
        // Encoded whole in memory first: the file is only touched once there is a picture to put in it.
        std::string loadError;
        const ImageLibrary* image = ImageLibrary::Get(loadError);
        if (image == nullptr) return fail("cannot encode the picture: " + loadError);
        std::vector<unsigned char> png;
        SDL_RWops* stream = OpenMemoryWriter(png);
        if (stream == nullptr || image->SavePNG_RW(pixels, stream, 1) != 0 || png.empty()) {
            return fail(std::string("cannot encode the picture: ") + IMG_GetError());
        }
        ScreenshotResult result = WriteWhole(file, png);
        if (!result) return fail(result.error);
        return result;
    }

    void Handle(const SDL_Event& event) {
        switch (event.type) {
            // Touches are taken through SDL's mouse emulation (mouse events with
            // which == SDL_TOUCH_MOUSEID are kept) and SDL_FINGER* events are
            // ignored, so a touch presses exactly once.
            case SDL_MOUSEBUTTONDOWN:
                if (event.button.button == SDL_BUTTON_RIGHT && event.button.which != SDL_TOUCH_MOUSEID) {
                    EventSystem::QueueSecondaryClick(ToCanvas(event.button.x, event.button.y));
                    break;
                }
                if (event.button.button != SDL_BUTTON_LEFT) break;
                PointerAt(event.button.x, event.button.y);
                lastPointer_ = ToCanvas(event.button.x, event.button.y);
                Input::SetPointerHeld(true);
                EventSystem::QueuePointerDown(ToCanvas(event.button.x, event.button.y));
                break;
            case SDL_MOUSEMOTION:
                PointerAt(event.motion.x, event.motion.y);
                lastPointer_ = ToCanvas(event.motion.x, event.motion.y);
                EventSystem::QueuePointerMove(lastPointer_);
                break;
            case SDL_MOUSEWHEEL: {
                float notches = event.wheel.preciseY;
                if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
                if (notches != 0.0f) EventSystem::QueueWheel(lastPointer_, notches);
                break;
            }
            case SDL_MOUSEBUTTONUP:
                if (event.button.button != SDL_BUTTON_LEFT) break;
                PointerAt(event.button.x, event.button.y);
                Input::SetPointerHeld(false);
                EventSystem::QueuePointerUp(ToCanvas(event.button.x, event.button.y));
                break;
            case SDL_KEYDOWN: {
                const std::optional<Key> key = KeyFor(event.key.keysym.sym);
                // A held arrow keeps turning the aim; every other key acts once per press.
                if (event.key.repeat != 0 && key != Key::Left && key != Key::Right) break;
                if (key) Input::PressKey(*key);
                if (event.key.keysym.sym == SDLK_AC_BACK) Input::PressBack();
                if (key == Key::F11) ToggleFullscreen();
                break;
            }
            case SDL_WINDOWEVENT:
                if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) FollowWindowSize();
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) SetFocus(true);
                if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) SetFocus(false);
                // A minimised or hidden window is the app going to the background; showing it again brings it back.
                if (event.window.event == SDL_WINDOWEVENT_MINIMIZED || event.window.event == SDL_WINDOWEVENT_HIDDEN) {
                    SetMinimised(true);
                }
                if (event.window.event == SDL_WINDOWEVENT_RESTORED || event.window.event == SDL_WINDOWEVENT_MAXIMIZED ||
                    event.window.event == SDL_WINDOWEVENT_SHOWN) {
                    SetMinimised(false);
                }
                break;
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
            case SDL_CONTROLLERAXISMOTION:
                GamepadSdl::Handle(event);
                break;
            case SDL_RENDER_DEVICE_RESET:
                screenshotTarget_.reset();
                drawing_->RecreateTextures();
                break;
            case SDL_RENDER_TARGETS_RESET:
                drawing_->RecreateTextures();
                break;
            default:
                break;
        }
    }

    static std::optional<Key> KeyFor(SDL_Keycode code) {
        switch (code) {
            case SDLK_LEFT: return Key::Left;
            case SDLK_RIGHT: return Key::Right;
            case SDLK_SPACE: return Key::Space;
            case SDLK_RETURN:
            case SDLK_KP_ENTER: return Key::Return;
            case SDLK_r: return Key::R;
            case SDLK_f: return Key::F;
            case SDLK_ESCAPE: return Key::Escape;
            case SDLK_F11: return Key::F11;
            default: return std::nullopt;
        }
    }

    // Input clamps to the frame; the event system gets the raw point, so a
    // press on a letterbox bar does not land on a button at the frame's edge.
    static void PointerAt(int x, int y) { Input::SetPointerPosition(ToCanvas(x, y)); }

    void SetFocus(bool focused) {
        if (focused == focused_) return;
        focused_ = focused;
        FrameLoop::SendApplicationFocus(focused);
    }

    // A window taller than 9:16 gets a taller logical frame instead of bars above and below.
    void FollowWindowSize() {
        int width = 0;
        int height = 0;
        if (SDL_GetRendererOutputSize(renderer_.get(), &width, &height) != 0 || width <= 0 || height <= 0) return;
        Screen::SetSize(width, height);
        SDL_RenderSetLogicalSize(renderer_.get(), kLogicalWidth, FrameHeightPixels());
    }

    void SetMinimised(bool minimised) {
        if (minimised == minimised_) return;
        minimised_ = minimised;
        FrameLoop::SendApplicationPause(minimised);
    }

    // Without a window manager (or with one that forgets) leaving full screen neither gives the window its
    // size back nor tells the renderer, which goes on drawing for the whole screen; so the window's own size
    // and place are kept on the way in and put back on the way out, and the frame follows at once either way.
    void ToggleFullscreen() {
        const bool fullscreen = (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN) != 0;
        if (!fullscreen) {
            SDL_GetWindowSize(window_.get(), &windowed_.w, &windowed_.h);
            SDL_GetWindowPosition(window_.get(), &windowed_.x, &windowed_.y);
        }
        if (SDL_SetWindowFullscreen(window_.get(), fullscreen ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            log::Warn(SdlError("display: cannot switch full screen"));
            return;
        }
        if (fullscreen && windowed_.w > 0 && windowed_.h > 0) {
            SDL_SetWindowSize(window_.get(), windowed_.w, windowed_.h);
            SDL_SetWindowPosition(window_.get(), windowed_.x, windowed_.y);
        }
        FollowWindowSize();
    }

    static double Seconds() {
        return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
    }

    bool offscreen_;
    bool presented_ = false;
    // A new window is about to get focus; counting it as focused keeps menus
    // from throttling before the window manager's first focus event.
    bool focused_ = true;
    bool minimised_ = false;
    // The window's size and place before it went full screen.
    SDL_Rect windowed_{0, 0, 0, 0};
    Vec2 lastPointer_{};
    SdlPtr<SDL_Window> window_;
    SdlPtr<SDL_Renderer> renderer_;
    std::unique_ptr<RendererSdl> drawing_;
    SdlPtr<SDL_Texture> screenshotTarget_;
    int screenshotHeight_ = 0;
    FramePacer pacer_;
};

bool StartVideo() {
    if (SDL_InitSubSystem(kVideoSubsystems) != 0) {
        log::Error(SdlError("display: cannot start SDL video"));
        return false;
    }
    return true;
}

// Whether the process runs no thread but this one. Linux says so in /proc; elsewhere the answer is no.
bool OnlyThread() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("Threads:", 0) == 0) return std::strtol(line.c_str() + 8, nullptr, 10) == 1;
    }
    return false;
}

// The engine takes no typed text (it reads keys, never SDL's text events), yet SDL's start on X11 opens
// an input method, and for it libX11 parses the locale's whole table of compose sequences: half a
// megabyte read a character at a time, about 20 ms of a window's start. While SDL starts, an empty table
// stands in for it. The environment is only changed while no other thread can be reading it, and it is
// put back before the game starts any thread or child process: a browser opened for a link keeps the
// player's compose sequences. A player's own XCOMPOSEFILE is left as it is.
class EmptyComposeTable {
public:
    EmptyComposeTable() : set_(std::getenv(kVariable) == nullptr && OnlyThread()) {
        if (set_) setenv(kVariable, "/dev/null", 1);
    }
    ~EmptyComposeTable() { Restore(); }
    EmptyComposeTable(const EmptyComposeTable&) = delete;
    EmptyComposeTable& operator=(const EmptyComposeTable&) = delete;

    /// Call it with no other thread reading the environment.
    void Restore() {
        if (set_) unsetenv(kVariable);
        set_ = false;
    }

private:
    static constexpr const char* kVariable = "XCOMPOSEFILE";
    bool set_;
};

}  // namespace

std::unique_ptr<Display> Display::OpenWindow(const DisplayOptions& options) {
    // The window class (X11 WM_CLASS, Wayland app id) must match the desktop
    // file so launchers group the window; newer SDL takes it from the app name.
#ifdef SDL_HINT_VIDEO_X11_WMCLASS
    SDL_SetHint(SDL_HINT_VIDEO_X11_WMCLASS, options.windowClass.c_str());
#endif
#ifdef SDL_HINT_APP_NAME
    SDL_SetHint(SDL_HINT_APP_NAME, options.windowClass.c_str());
#endif
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    // The first click on an unfocused window should press the button under it.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // SDL's desktop-bus connection comes up with its first subsystem and may start a bus for the session
    // (a child process): before the compose table is emptied, and before the driver warms up, since its
    // library loads would otherwise wait for each other.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
        log::Error(SdlError("display: cannot start SDL events"));
        return nullptr;
    }
    EmptyComposeTable compose;
    // The GL driver loads on a worker while SDL connects to the screen. With no screen named in the
    // environment no window opens, and there is nothing to warm up for.
    std::optional<GlDriverWarmup> warmup;
    if (std::getenv("DISPLAY") != nullptr || std::getenv("WAYLAND_DISPLAY") != nullptr) warmup.emplace();
    const bool started = StartVideo();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);  // the video subsystem holds the events now
    if (!started) return nullptr;
    // Without a screen SDL falls back on drivers that draw nowhere: a window there
    // would run unseen, flat out. That is what `script` is for.
    const std::string driver = SDL_GetCurrentVideoDriver() != nullptr ? SDL_GetCurrentVideoDriver() : "";
    if (driver == "offscreen" || driver == "dummy") {
        log::Error("display: no screen to open a window on (SDL found none and chose its '" + driver + "' driver)");
        SDL_QuitSubSystem(kVideoSubsystems);
        return nullptr;
    }
    if (warmup) warmup->Finish();
    compose.Restore();
    // The glyph atlases take about as long to make as the window's GL and its renderer: both at once.
    GlyphCache::PrepareInBackground();

    // SDL's 2D drawing never reads a depth or stencil buffer: without them a software GL has less
    // to clear and keep every frame.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    // Made for GL from the start: SDL's GL renderer would otherwise destroy the window it was given and
    // open another, and a window that has just appeared would go again. Without GL, a plain window.
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    SdlPtr<SDL_Window> window(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                               options.width, options.height, flags | SDL_WINDOW_OPENGL));
    if (window == nullptr) {
        log::Warn(SdlError("display: no GL for the window"));
        window.reset(SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                      options.width, options.height, flags));
    }
    if (window == nullptr) {
        log::Error(SdlError("display: cannot open a window"));
        SDL_QuitSubSystem(kVideoSubsystems);
        return nullptr;
    }
    Uint32 accelerated = SDL_RENDERER_ACCELERATED;
    if (options.vsync) accelerated |= SDL_RENDERER_PRESENTVSYNC;
    SdlPtr<SDL_Renderer> renderer(SDL_CreateRenderer(window.get(), -1, accelerated));
    if (renderer == nullptr) {
        log::Warn(SdlError("display: no accelerated renderer, drawing in software"));
        renderer.reset(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    }
    if (renderer == nullptr) {
        log::Error(SdlError("display: cannot create a renderer"));
        window.reset();
        SDL_QuitSubSystem(kVideoSubsystems);
        return nullptr;
    }
    if (warmup) warmup->Release();
    // Letterboxed; SDL also maps mouse positions into these logical pixels.
    SDL_RenderSetLogicalSize(renderer.get(), kLogicalWidth, kLogicalHeight);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    SDL_SetWindowMinimumSize(window.get(), kLogicalWidth / 4, kLogicalHeight / 4);

    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer.get(), &info);
    const bool vsync = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_DisplayMode mode{};
    const int refresh = SDL_GetWindowDisplayMode(window.get(), &mode) == 0 && mode.refresh_rate > 0 ? mode.refresh_rate : 60;
    log::Info(std::string("display: window ") + std::to_string(options.width) + "x" + std::to_string(options.height) +
              ", renderer " + (info.name != nullptr ? info.name : "?") + (vsync ? ", vsync" : ", no vsync") + ", " +
              std::to_string(refresh) + " Hz");
    // A display told not to cap counts as one whose vsync holds.
    return std::make_unique<SdlDisplay>(std::move(window), std::move(renderer), false,
                                        FramePacer(1.0 / refresh, vsync || !options.capFrameRate,
                                                   options.capFrameRate));
}

std::unique_ptr<Display> Display::OpenOffscreen() {
    SDL_setenv("SDL_VIDEODRIVER", "offscreen", 1);
    SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Headless runs keep the default Ctrl+C behaviour instead of a quit event nobody reads.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // The hidden window's surface stays a plain framebuffer: no GL driver is loaded for a frame nobody sees.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (!StartVideo()) return nullptr;

    SdlPtr<SDL_Window> window(SDL_CreateWindow("", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, kLogicalWidth,
                                               kLogicalHeight, SDL_WINDOW_HIDDEN));
    if (window == nullptr) {
        log::Error(SdlError("display: cannot open an offscreen window"));
        SDL_QuitSubSystem(kVideoSubsystems);
        return nullptr;
    }
    SdlPtr<SDL_Renderer> renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_SOFTWARE));
    if (renderer == nullptr) {
        log::Error(SdlError("display: cannot create a software renderer"));
        window.reset();
        SDL_QuitSubSystem(kVideoSubsystems);
        return nullptr;
    }
    SDL_RenderSetLogicalSize(renderer.get(), kLogicalWidth, kLogicalHeight);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    return std::make_unique<SdlDisplay>(std::move(window), std::move(renderer), true, FramePacer(1.0 / 60.0, true, false));
}

}  // namespace engine
