#pragma once
// The car's licence plates, lettered with the player's name.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

namespace offroad {

class PlateNumberController : public eng::Behaviour {
 public:
  static constexpr size_t kMaxLetters = 7;  // what fits on a plate

  std::vector<eng::Ref<eng::Text>> plateNumbers;

  void Start() override;
  void SetupPlates();

  template <class V>
  void Visit(V& v) {
    v.field("plateNumbers", plateNumbers);
    v.method("SetupPlates", &PlateNumberController::SetupPlates);
  }
};

}  // namespace offroad
