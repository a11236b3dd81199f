// Course: a book's level list read once, when the book loads — one LevelLine
// per map node, in map order — with every line that would leave the child
// stuck named once. The map, practice, the trophy room, the games' decks, the
// level lookups, the bot and wwbundle's book check all read this; none of
// them splits a line again.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/LevelLine.h"

struct MapLayout;

class Course {
 public:
  // A line the course cannot be played through. `fileLine` counts from 1 at
  // the header, as an editor shows the file; the node is its unit id.
  struct Problem {
    std::size_t fileLine = 0;
    std::string message;
    // "line 3 (node 2): <message>"
    std::string Text() const;
  };

  Course() = default;
  // The nodes of `lines`, the level list one entry per line without its line
  // end; entry 0 is the header, which no part of the game reads.
  static Course Read(const std::vector<std::string>& lines);

  std::size_t NodeCount() const { return nodes_.size(); }
  std::size_t UnitCount() const { return units_; }
  std::size_t ReviewCount() const { return nodes_.size() - units_; }
  // The line of unit id `unitId` (1 to NodeCount()); none for any other id.
  const LevelLine* Node(std::int64_t unitId) const;
  const std::vector<LevelLine>& Nodes() const { return nodes_; }
  // Whether every field of the node's line could be read; the fields that
  // could are in its LevelLine all the same, the others are 0 or empty.
  bool Readable(std::int64_t unitId) const;
  // The trophy slots (1 to 3, 4 the final review) the course's reviews fill.
  std::vector<int> ReviewNumbers() const;

  // Each line that makes a dead end: unreadable, empty, a game type no game
  // plays, an index that names another node, or no card keys to deal.
  const std::vector<Problem>& Problems() const { return problems_; }
  // Why the course does not fit `layout`, naming both sizes; none when it does.
  std::optional<std::string> MisfitFor(const MapLayout& layout) const;

 private:
  std::vector<LevelLine> nodes_;
  std::vector<bool> readable_;
  std::size_t units_ = 0;
  std::vector<Problem> problems_;
};
