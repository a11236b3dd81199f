// SettingsPopup: the pause popup's switches on the level map, with two more
// buttons that open the book line's licence agreement and credits pages in
// the system's browser. The addresses are settings of the build, and a book's
// settings may name its own.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "core/DataParser.h"
#include "game/PausePopup.h"

class SettingsPopup : public PausePopup {
  ENGINE_COMPONENT(SettingsPopup)

 public:
  template <class R>
  static void RegisterFields(R& r) {
    PausePopup::RegisterFields(r);
    r.Operation("ReadEula", &SettingsPopup::ReadEula)
        .Operation("ReadCredits", &SettingsPopup::ReadCredits)
        .Operation("OpenGrownUps", &SettingsPopup::OpenGrownUps);
  }

  // The pages of the second book line and of the first (the "kx" books).
  static const char kEULA_RV_URL[];
  static const char kCredit_RV_URL[];
  static const char kEULA_KX_URL[];
  static const char kCredit_KX_URL[];

  enum class Page { eula, credits };

  void ReadEula();
  void ReadCredits();
  // The grown-ups' corner, through the gate.
  void OpenGrownUps();

  // Which of the four settings a book opens: the first line's when the book
  // id holds "kx" in any case, else the second's.
  static const char* PageSetting(std::string_view bookId, Page page);
  // The page a book opens: its settings' "licencePage" or "creditsPage" when
  // there is one — "kx" or "rv" for that line's page of the build, else a
  // page of the built-in resources or an http(s) address — else the book
  // id's line. Empty (with the reason) for a value the popup must not open.
  static std::string PageFor(const DataParser::Settings& settings, std::string_view bookId,
                             Page page, std::string& error);
  // The address a setting opens: one with a scheme as it is, a relative
  // path as the file:// URL of that page in `resources`. Empty (with the
  // reason) for a path that could leave the folder.
  static std::string PageUrl(std::string_view setting, const std::filesystem::path& resources,
                             std::string& error);

 private:
  void AskThenOpen(Page page);
  void Open(Page page);
};
