#include "player_car/plate_number_controller.h"

#include "platform/core/reflect_json.h"
#include "shell/core/keys.h"

namespace offroad {

void PlateNumberController::Start() {
  if (!plateNumbers.empty()) SetupPlates();
}

void PlateNumberController::SetupPlates() {
  std::string name = keys::CharacterName.Get();
  // Cut on a character, not a byte, so a name in any script stays readable.
  size_t end = 0;
  for (size_t letters = 0; end < name.size() && letters < kMaxLetters; ++letters) {
    ++end;
    while (end < name.size() && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) ++end;
  }
  name.resize(end);
  for (auto& plate : plateNumbers)
    if (plate) plate->SetText(name);
}

ENG_REGISTER_COMPONENT(PlateNumberController);

}  // namespace offroad
