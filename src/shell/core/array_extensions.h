#pragma once
#include <vector>

namespace offroad {

struct ArrayExtensions {
  // Every element back to its type's default value; the length stays.
  template <class T>
  static void ResetArray(std::vector<T>& array) {
    for (auto& e : array) e = T{};
  }
};

}  // namespace offroad
