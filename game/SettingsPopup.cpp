/*
 * Opens the licence and credits pages and the grown-ups' corner, each behind a question for a
 * grown-up. A page goes from AskThenOpen through the gate to Open, where PageFor picks the setting
 * for the book and PageUrl makes it an address for the platform to open. A setting with a scheme
 * is passed on as it is; one without is a path in the resources folder and becomes a file URL.
 * Failures are logged.
 */
#include "game/SettingsPopup.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <system_error>

#include "core/GameManager.h"
#include "core/GrownUpGate.h"
#include "engine/app/Application.h"
#include "engine/app/Platform.h"
#include "engine/assets/Resources.h"
#include "engine/base/Log.h"
#include "grownups/GrownUpsCorner.h"
#include "progress/UserDataManager.h"
#include "runtime/GameRuntime.h"

// Arrays rather than pointers, so each is its own object even when two
// settings hold the same page.
const char SettingsPopup::kEULA_RV_URL[] = WW_EULA_RV_URL;
const char SettingsPopup::kCredit_RV_URL[] = WW_CREDITS_RV_URL;
const char SettingsPopup::kEULA_KX_URL[] = WW_EULA_KX_URL;
const char SettingsPopup::kCredit_KX_URL[] = WW_CREDITS_KX_URL;

namespace {

// "https:", "file:", "mailto:": letters first, then letters, digits, + - .
bool HasScheme(std::string_view address) {
  const std::size_t colon = address.find(':');
  // A colon must follow at least one character, which also makes address[0] valid below. A slash
  // before the colon fails the later test, so a path such as pages/a:b counts as having no scheme.
  if (colon == std::string_view::npos || colon == 0) return false;
  if (!std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  return std::all_of(address.begin(), address.begin() + static_cast<std::ptrdiff_t>(colon),
                     [](char c) {
                       const auto u = static_cast<unsigned char>(c);
                       return std::isalnum(u) || c == '+' || c == '-' || c == '.';
                     });
}

// A path as a URL path: unreserved characters and '/' stay, the rest is %XX.
std::string PercentEncoded(const std::string& path) {
  std::string out;
  for (const char c : path) {
    const auto u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += c;
    } else {
      // Room for the percent sign, two digits and the closing null. Encoding goes byte by byte: a
      // space becomes %20, and a two-byte UTF-8 letter becomes two such groups.
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", u);
      out += hex;
    }
  }
  return out;
}

}  // namespace

const char* SettingsPopup::PageSetting(std::string_view bookId, Page page) {
  std::string lower(bookId);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  // Found anywhere in the id and in either case, so Book-KX2 matches; an id without it, or an
  // empty one, gets the other pair of pages.
  const bool firstLine = lower.find("kx") != std::string::npos;
  if (page == Page::eula) return firstLine ? kEULA_KX_URL : kEULA_RV_URL;
  return firstLine ? kCredit_KX_URL : kCredit_RV_URL;
}

std::string SettingsPopup::PageFor(const DataParser::Settings& settings, std::string_view bookId,
                                   Page page, std::string& error) {
  error.clear();
  const std::string_view key =
      page == Page::eula ? GameManager::LICENCE_PAGE : GameManager::CREDITS_PAGE;
  const auto it = settings.find(key);
  // Only an absent key falls back to the page for the book's id; a key that is there but yields no
  // text is an error.
  if (it == settings.end()) return PageSetting(bookId, page);
  const std::string value(it->second.AsText().value_or(""));
  if (value.empty()) {
    error = "the book's \"" + std::string(key) + "\" is empty";
    return {};
  }
  if (value == "kx") return page == Page::eula ? kEULA_KX_URL : kCredit_KX_URL;
  if (value == "rv") return page == Page::eula ? kEULA_RV_URL : kCredit_RV_URL;
  // A book comes from outside the build: it may open a web page or one of
  // the built-in pages, never a file or a program by another scheme.
  if (HasScheme(value) && !value.starts_with("https://") && !value.starts_with("http://")) {
    // The prefixes are compared in lower case only, so an address starting with HTTPS ends up here
    // too, as does C:/page, whose drive letter reads as a scheme.
    error = "the book's \"" + std::string(key) + "\" is \"" + value +
            "\": a book's page is \"kx\", \"rv\", a page of the built-in resources or an "
            "http(s) address";
    return {};
  }
  return value;
}

std::string SettingsPopup::PageUrl(std::string_view setting, const std::filesystem::path& resources,
                                   std::string& error) {
  error.clear();
  if (HasScheme(setting)) return std::string(setting);
  if (!engine::Resources::IsAllowed(setting)) {
    error = "the page \"" + std::string(setting) + "\" is not a path inside the resources folder";
    return {};
  }
  std::error_code ec;
  std::filesystem::path folder = std::filesystem::absolute(resources, ec);
  // The error_code form reports failure without throwing; if the absolute path cannot be had, the
  // folder is used as given.
  if (ec) folder = resources;
  const std::filesystem::path page = (folder / std::string(setting)).lexically_normal();
  return "file://" + PercentEncoded(page.generic_string());
}

// The pages open the browser, which leads out of the child's world: a grown-up answers first.
void SettingsPopup::ReadEula() { AskThenOpen(Page::eula); }
void SettingsPopup::ReadCredits() { AskThenOpen(Page::credits); }

void SettingsPopup::OpenGrownUps() {
  if (!TakesTaps()) return;
  GrownUpGate::Ask(*GetWorld(), "corner", [world = GetWorld()] { GrownUpsCorner::Show(*world); });
}

void SettingsPopup::AskThenOpen(Page page) {
  if (!TakesTaps()) return;
  // The answer may come after the popup is gone, so the callback holds a handle rather than this,
  // and does nothing when the handle is empty.
  const engine::Handle<SettingsPopup> self(this);
  GrownUpGate::Ask(*GetWorld(), page == Page::eula ? "licence" : "credits", [self, page] {
    if (SettingsPopup* popup = self.Get()) popup->Open(page);
  });
}

void SettingsPopup::Open(Page page) {
  // Asked again because popups may have stopped taking taps while the question was up.
  if (!TakesTaps()) return;
  const UserData* user = FetchUser();
  const std::string bookId = user && user->bookId ? *user->bookId : std::string();
  const GameManager* game = GameManager::Instance();
  std::string error;
  const std::string setting =
      PageFor(game ? game->settings : DataParser::Settings(), bookId, page, error);
  if (setting.empty()) {
    GetLog().Error("SettingsPopup: " + error);
    return;
  }

  engine::Application* app = GameRuntime::Application();
  engine::Platform* platform = app ? app->GetPlatform() : nullptr;
  if (!platform) {
    GetLog().Warning("SettingsPopup: no platform to open \"" + setting + "\" with");
    return;
  }
  const std::string url = PageUrl(setting, app->ResourcesFolder(), error);
  if (url.empty()) {
    GetLog().Error("SettingsPopup: " + error);
    return;
  }
  // Only a resource path can be looked up on disk. A lookup that fails reports through ec, returns
  // false and so counts as a missing page.
  if (!HasScheme(setting)) {
    const std::filesystem::path file = std::filesystem::path(app->ResourcesFolder()) / setting;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
      GetLog().Error("SettingsPopup: the page " + file.string() + " is missing");
      return;
    }
  }
  if (!platform->OpenUrl(url)) GetLog().Error("SettingsPopup: the browser did not open " + url);
}
