/*
 * Picks the wording by the variant's index, so the cases must follow the order of the alternatives
 * in FieldValue::value.
 */
#include "engine/object/FieldValue.h"

namespace engine {

std::string FieldValue::Describe() const {
  switch (value.index()) {
    case 0: return "nothing";
    case 1: return "true or false";
    case 2:
    case 3: return "a number";
    case 4: return "text";
    case 5: return "an object reference";
    case 6: return "an asset reference";
    case 7: return "a list";
  }
  return "a value";
}

}  // namespace engine
