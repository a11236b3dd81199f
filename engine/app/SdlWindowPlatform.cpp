#include "engine/app/SdlWindowPlatform.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_opengl.h>

#include <stdexcept>

#include "engine/input/Input.h"
#include "engine/render/SdlRenderDevice.h"

namespace engine {

namespace {

Key ToKey(SDL_Keycode code) {
  switch (code) {
    case SDLK_ESCAPE:
    case SDLK_AC_BACK: return Key::Escape;  // the device's back key
    case SDLK_F11: return Key::F11;
    case SDLK_SPACE: return Key::Space;
    case SDLK_RETURN: return Key::Enter;
    default: return Key::Other;
  }
}

// True when the renderer's GL is a software rasteriser.
bool DrawsOnTheCpu(SDL_Renderer* renderer) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !info.name ||
      SDL_strncmp(info.name, "opengl", 6) != 0)
    return false;
  // The renderer's context is current once it is made.
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const auto* name = getString ? reinterpret_cast<const char*>(getString(GL_RENDERER)) : nullptr;
  if (!name) return false;
  for (const char* software : {"llvmpipe", "softpipe", "Software Rasterizer", "SWR"})
    if (SDL_strstr(name, software)) return true;
  return false;
}

}  // namespace

SdlWindowPlatform::SdlWindowPlatform(const WindowOptions& options, std::string& error) {
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
  // Touches arrive as touches; we do not want a second, synthetic mouse.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  // A child's first tap on a window that is just getting focus must count.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("cannot start the video system: ") + SDL_GetError();
    return;
  }
  videoStarted_ = true;
  if (const Uint32 type = SDL_RegisterEvents(1); type != static_cast<Uint32>(-1)) wakeEvent_ = type;
  // Without a display SDL falls back to drivers that show nothing; a player
  // would see no window at all, so say so unless that driver was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (driver && (SDL_strcmp(driver, "offscreen") == 0 || SDL_strcmp(driver, "dummy") == 0) &&
      !(asked && SDL_strcmp(asked, driver) == 0)) {
    error = std::string("there is no display to open the window on (only the \"") + driver +
            "\" video driver)";
    return;
  }
  windowedWidth_ = options.width;
  windowedHeight_ = options.height;
  kiosk_ = options.kiosk;
  Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
  int width = options.width, height = options.height;
  SDL_Rect display{};
  if ((options.fullscreen || kiosk_) && SDL_GetDisplayBounds(0, &display) == 0) {
    // Opened already covering the screen: without a window manager (a kiosk
    // tablet, bare X) nobody grants the fullscreen request itself.
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS;
    x = display.x;
    y = display.y;
    width = display.w;
    height = display.h;
  }
  window_ = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
  if (!window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return;
  }
  fullscreen_ = (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
  if (!options.iconFile.empty()) {
    if (SDL_Surface* icon = IMG_Load(options.iconFile.c_str())) {
      SDL_SetWindowIcon(window_, icon);
      SDL_FreeSurface(icon);
    }
  }
  renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  // A GL that rasterises on the CPU (Mesa's llvmpipe: a tablet without a GPU
  // driver) spends several times SDL's own software renderer on each picture,
  // and that one draws the headless screenshots' very pixels. A renderer the
  // player asked for by name is kept.
  if (renderer_ && DrawsOnTheCpu(renderer_) && !SDL_GetHint(SDL_HINT_RENDER_DRIVER)) {
    SDL_DestroyRenderer(renderer_);
    renderer_ = nullptr;
  }
  if (!renderer_) {
    // Straight into the window's own pixels, not through a GL texture again.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
  }
  if (!renderer_) {
    error = std::string("cannot draw in the window: ") + SDL_GetError();
    return;
  }
  SDL_RendererInfo info{};
  const bool software = SDL_GetRendererInfo(renderer_, &info) == 0 && info.name &&
                        SDL_strcmp(info.name, "software") == 0;
  // The game's one device: pictures live in the renderer once drawn.
  device_ = std::make_unique<SdlRenderDevice>(
      renderer_, SdlRenderDevice::AfterUpload::Release,
      software ? SdlRenderDevice::ScaledCopies::Kept : SdlRenderDevice::ScaledCopies::EachDraw,
      software ? window_ : nullptr);
}

SdlWindowPlatform::~SdlWindowPlatform() {
  // Reverse order of creation: the device uses the renderer, and the renderer draws into the
  // window.
  device_.reset();
  if (renderer_) SDL_DestroyRenderer(renderer_);
  if (window_) SDL_DestroyWindow(window_);
  if (videoStarted_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

RenderDevice& SdlWindowPlatform::Device() {
  if (!device_) throw std::runtime_error("the window could not be opened");
  return *device_;
}

// Mouse positions come in window units, which differ from pixels on high-density displays: in a
// window 800 wide with 1600 pixels of output, x = 100 becomes 200. A window size of zero leaves
// the point as it is, avoiding a division by zero.
void SdlWindowPlatform::ToPixels(float& x, float& y) const {
  int ww = 0, wh = 0, pw = 0, ph = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  SDL_GetRendererOutputSize(renderer_, &pw, &ph);
  if (ww > 0 && wh > 0) {
    x *= static_cast<float>(pw) / ww;
    y *= static_cast<float>(ph) / wh;
  }
}

void SdlWindowPlatform::PumpEvents(Input& input, bool& quit) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      // A kiosk is left only through the grown-ups' way out, never by a close request.
      case SDL_QUIT: quit = quit || !kiosk_; break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
          float x = static_cast<float>(e.button.x), y = static_cast<float>(e.button.y);
          ToPixels(x, y);
          if (e.type == SDL_MOUSEBUTTONDOWN)
            input.PointerDown({x, y});
          else
            input.PointerUp({x, y});
        }
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) {
          float x = static_cast<float>(e.motion.x), y = static_cast<float>(e.motion.y);
          ToPixels(x, y);
          input.PointerMove({x, y});
        }
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        // Only the first finger is the pointer; others are ignored until it lifts.
        if (e.type == SDL_FINGERDOWN && activeFinger_ < 0) activeFinger_ = e.tfinger.fingerId;
        if (e.tfinger.fingerId != activeFinger_) break;
        int pw = 0, ph = 0;
        SDL_GetRendererOutputSize(renderer_, &pw, &ph);
        const Vector2 p{e.tfinger.x * pw, e.tfinger.y * ph};
        if (e.type == SDL_FINGERDOWN) {
          input.PointerDown(p);
        } else if (e.type == SDL_FINGERMOTION) {
          input.PointerMove(p);
        } else {
          input.PointerUp(p);
          activeFinger_ = -1;
        }
        break;
      }
      case SDL_KEYDOWN:
        if (!e.key.repeat) input.KeyDown(KeyOf(e.key.keysym.sym));
        if (e.key.keysym.sym == SDLK_F11 && !e.key.repeat && !kiosk_) SetFullscreen(!fullscreen_);
        break;
      case SDL_KEYUP: input.KeyUp(KeyOf(e.key.keysym.sym)); break;
      // The renderer lost its pictures (a driver reset, a display switched): they
      // are uploaded again from their sources and the next frame is drawn whole.
      case SDL_RENDER_TARGETS_RESET:
        if (device_) device_->PicturesLost(RenderDevice::Loss::Targets);
        redrawRequested_ = true;
        break;
      case SDL_RENDER_DEVICE_RESET:
        if (device_) device_->PicturesLost(RenderDevice::Loss::Everything);
        redrawRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_EXPOSED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SIZE_CHANGED: redrawRequested_ = true; break;
          default: break;
        }
        break;
      default:
        if (wakeEvent_ != 0 && e.type == wakeEvent_) wakePosted_ = false;
        break;
    }
  }
}

Key SdlWindowPlatform::KeyOf(int code) const {
  const Key key = ToKey(code);
  // The scenes quit on the back key; a kiosk keeps it, and F11, from them.
  return kiosk_ && (key == Key::Escape || key == Key::F11) ? Key::Other : key;
}

void SdlWindowPlatform::SetFullscreen(bool fullscreen) {
  if (!window_ || fullscreen == fullscreen_ || (kiosk_ && !fullscreen)) return;
  if (fullscreen) {
    // The window itself covers its screen first, for when no window manager
    // acts on the request; with one, the request does the rest.
    SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    SDL_Rect display{};
    const int index = SDL_GetWindowDisplayIndex(window_);
    if (SDL_GetDisplayBounds(index < 0 ? 0 : index, &display) == 0) {
      SDL_SetWindowBordered(window_, SDL_FALSE);
      SDL_SetWindowPosition(window_, display.x, display.y);
      SDL_SetWindowSize(window_, display.w, display.h);
    }
    if (SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0) fullscreen_ = true;
    return;
  }
  if (SDL_SetWindowFullscreen(window_, 0) != 0) return;
  fullscreen_ = false;
  SDL_SetWindowBordered(window_, SDL_TRUE);
  SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
  SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

bool SdlWindowPlatform::OpenUrl(const std::string& url) { return SDL_OpenURL(url.c_str()) == 0; }

bool SdlWindowPlatform::TakeRedrawRequest() {
  const bool requested = redrawRequested_;
  redrawRequested_ = false;
  return requested;
}

void SdlWindowPlatform::WakeUp() {
  // SDL_PushEvent may be called from any thread; the flag keeps a burst of
  // finished loads from filling the queue with wake-ups.
  if (wakeEvent_ == 0 || wakePosted_.exchange(true)) return;
  SDL_Event e{};
  e.type = wakeEvent_;
  if (SDL_PushEvent(&e) != 1) wakePosted_ = false;
}

void SdlWindowPlatform::WaitForEvents(double timeout) {
  // Passing null leaves the event in the queue for the next PumpEvents. SDL takes whole
  // milliseconds: 0.25 becomes 250, and anything under 0.001 becomes 0, which does not wait.
  SDL_WaitEventTimeout(nullptr, static_cast<int>(timeout * 1000));
}

}  // namespace engine
