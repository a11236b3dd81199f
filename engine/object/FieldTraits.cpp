/*
 * Turns loosely typed data-file values into checked numbers, objects and colours for the Assign
 * methods of FieldTraits. The checks return false and leave a reason in `error`, while NumberOf
 * leaves the wording to its caller. A colour goes through its own hex parser or through NumbersOf,
 * and the field is written only once all its parts have passed.
 */
#include "engine/object/FieldTraits.h"

#include <cstdio>

#include "engine/object/Component.h"
#include "engine/object/SceneObject.h"
#include "engine/object/Transform.h"

namespace engine {

namespace detail {

bool NumberOf(const FieldValue& v, double& out) {
  // A bool matches neither branch, so true is not taken as 1. Integers beyond 2^53 may be rounded
  // by the cast.
  if (auto* i = std::get_if<std::int64_t>(&v.value)) {
    out = static_cast<double>(*i);
    return true;
  }
  if (auto* d = std::get_if<double>(&v.value)) {
    out = *d;
    return true;
  }
  return false;
}

bool NumbersOf(const FieldValue& v, std::size_t minCount, std::size_t maxCount, float* out,
               std::size_t& count, std::string_view what, std::string& error) {
  auto* list = std::get_if<FieldValue::List>(&v.value);
  // The length is checked before anything is written, so `out` needs room for maxCount floats and
  // no more.
  if (!list || list->size() < minCount || list->size() > maxCount) {
    error = Expected(what, v);
    if (list) error += " of " + std::to_string(list->size());
    return false;
  }
  for (std::size_t i = 0; i < list->size(); ++i) {
    double d = 0;
    const std::string item = "item " + std::to_string(i) + ": ";
    if (!NumberOf((*list)[i], d) || !std::isfinite(d)) {
      error = item + Expected("a number", (*list)[i]);
      return false;
    }
    // Tested before the cast: 1e39 is finite as a double but does not fit a float.
    if (std::fabs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
      error = item + NumberMessage(d, "is out of range");
      return false;
    }
    // Earlier items are already in `out` when a later one fails, so callers pass a scratch array
    // and copy it only on success.
    out[i] = static_cast<float>(d);
  }
  count = list->size();
  return true;
}

std::string NumberMessage(double d, std::string_view what) {
  // Below 1e18 a whole number takes at most 18 digits and a sign, which fits; infinity and NaN
  // fail that test and go to %g.
  char shown[32];
  // Whole numbers as they were written; others short ("1e+39").
  if (d == std::floor(d) && std::fabs(d) < 1e18)
    std::snprintf(shown, sizeof shown, "%.0f", d);
  else
    std::snprintf(shown, sizeof shown, "%g", d);
  return "the number " + std::string(shown) + " " + std::string(what);
}

std::string Expected(std::string_view what, const FieldValue& got) {
  return "expected " + std::string(what) + ", found " + got.Describe();
}

bool ResolveObject(const FieldValue& v, const AssignContext& ctx, SceneObject*& out,
                   std::string& error) {
  // Null succeeds with no object, so callers must test `out` before using it; a path that finds
  // nothing is an error.
  if (v.IsNull()) {
    out = nullptr;
    return true;
  }
  auto* ref = std::get_if<ObjectRef>(&v.value);
  if (!ref) {
    error = Expected("an object reference", v);
    return false;
  }
  out = ctx.FindObject(ref->path);
  if (!out) {
    error = "no object at \"" + ref->path + "\"";
    return false;
  }
  return true;
}

Component* FirstComponentOf(SceneObject& object, const std::type_info& type,
                            bool (*matches)(Component*)) {
  // A field that takes any component (a button's click target) names the
  // object's script: its transform, always first, has no operations to call.
  const bool anyComponent = type == typeid(Component);
  for (const auto& c : object.Components()) {
    // The cast also skips types derived from Transform. A field declared as Transform itself is
    // not affected and still finds it.
    if (anyComponent && dynamic_cast<const Transform*>(c.get())) continue;
    if (matches(c.get())) return c.get();
  }
  return nullptr;
}

}  // namespace detail

bool FieldTraits<Color>::Assign(Color& m, const FieldValue& v, const AssignContext&,
                                std::string& error) {
  if (auto* s = std::get_if<std::string>(&v.value)) {
    // "#RRGGBB" or "#RRGGBBAA"
    const std::string& t = *s;
    auto hex = [](char c) -> int {
      if (c >= '0' && c <= '9') return c - '0';
      if (c >= 'a' && c <= 'f') return c - 'a' + 10;
      if (c >= 'A' && c <= 'F') return c - 'A' + 10;
      return -1;
    };
    if ((t.size() == 7 || t.size() == 9) && t[0] == '#') {
      float parts[4] = {1, 1, 1, 1};
      bool ok = true;
      // Each step reads the two digits after position i: "#FF8000" gives 255, 128 and 0 at i = 0,
      // 2 and 4, so 1, about 0.5 and 0. With seven characters the loop stops there and alpha keeps
      // its preset 1.
      for (std::size_t i = 0; i + 1 < t.size(); i += 2) {
        const int hi = hex(t[i + 1]), lo = i + 2 < t.size() ? hex(t[i + 2]) : -1;
        if (hi < 0 || lo < 0) ok = false;
        if (ok) parts[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
      }
      if (ok) {
        m = {parts[0], parts[1], parts[2], parts[3]};
        return true;
      }
    }
    error = "\"" + t + "\" is not a colour (#RRGGBB or #RRGGBBAA)";
    return false;
  }
  float n[4] = {1, 1, 1, 1};
  std::size_t count = 0;
  if (!detail::NumbersOf(v, 3, 4, n, count, "a colour: 3 or 4 numbers from 0 to 1, or #RRGGBB",
                         error))
    return false;
  m = {n[0], n[1], n[2], count == 4 ? n[3] : 1.0f};
  return true;
}

}  // namespace engine
