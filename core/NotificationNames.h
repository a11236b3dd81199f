// NotificationNames: the name of every notification the game's code posts or
// observes, in one place so a misspelt name fails to compile instead of
// silently never arriving. Scene and template files still name them as text
// (a touch dispatcher posts whatever name its object carries); kAll lets a
// check hold that text against the names the code knows.
#pragma once

#include <array>
#include <string_view>

namespace NotificationNames {

// The level map: its nodes and its background.
inline constexpr const char* kOnUnitTap = "OnUnitTap";
inline constexpr const char* kOnBaseTap = "OnBaseTap";
// The characters of the tap and review games.
inline constexpr const char* kOnCharacterTap = "OnCharacterTap";
inline constexpr const char* kOnCharacterAnimEnd = "OnCharacterAnimEnd";
// The drag-and-drop game: the scale, the dragged card and its drop slot.
inline constexpr const char* kOnWeightAnimEnd = "OnWeightAnimEnd";
inline constexpr const char* kOnCardStartDrag = "OnCardStartDrag";
inline constexpr const char* kOnCardStopDrag = "OnCardStopDrag";
inline constexpr const char* kOnCardDrop = "OnCardDrop";
// A game's own screen: tutorial, bonus button, speaker, timers, score meter.
inline constexpr const char* kOnTutorialTap = "OnTutorialTap";
inline constexpr const char* kOnBonusTap = "OnBonusTap";
inline constexpr const char* kOnSpeakerTap = "OnSpeakerTap";
inline constexpr const char* kOnTimerUp = "OnTimerUp";
inline constexpr const char* kOnRoundTimerUp = "OnRoundTimerUp";
inline constexpr const char* kOnScoreAchieved = "OnScoreAchieved";
// The end, pause and settings popups.
inline constexpr const char* kOnPopupTap = "OnPopupTap";
inline constexpr const char* kOnBackToMap = "OnBackToMap";
inline constexpr const char* kOnNextGame = "OnNextGame";
inline constexpr const char* kOnReplayGame = "OnReplayGame";
inline constexpr const char* kOnResumeGame = "OnResumeGame";

inline constexpr std::array<std::string_view, 19> kAll = {
    kOnUnitTap,       kOnBaseTap,      kOnCharacterTap, kOnCharacterAnimEnd, kOnWeightAnimEnd,
    kOnCardStartDrag, kOnCardStopDrag, kOnCardDrop,     kOnTutorialTap,      kOnBonusTap,
    kOnSpeakerTap,    kOnTimerUp,      kOnRoundTimerUp, kOnScoreAchieved,    kOnPopupTap,
    kOnBackToMap,     kOnNextGame,     kOnReplayGame,   kOnResumeGame};

}  // namespace NotificationNames
