// Pace: how the timed parts of the games run for the child playing. Book is the
// book's own timing, unchanged; adaptive lengthens the stage and the review's
// round to fit this child (never below the book's); untimed never runs out.
// The pace in force for the run is GameRuntime::CurrentPace().
#pragma once

#include <optional>
#include <string_view>

enum class Pace { Book, Adaptive, Untimed };

// A new player's pace: most children playing are young, and since the book's
// time is the floor of the adaptive pace a fast child still sees the book's timing.
inline constexpr Pace kNewPlayerPace = Pace::Adaptive;

// "book", "adaptive", "untimed": the names of player.conf and --pace.
const char* PaceName(Pace pace);
// The pace of that name, in any case; none for any other text.
std::optional<Pace> PaceFromName(std::string_view name);
// The bar can run out and end a stage or a word (book and adaptive).
bool PaceRunsOut(Pace pace);
