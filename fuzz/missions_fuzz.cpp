// Stored text into Base64 and the missions decoder: no crash, and accepted
// records survive another round.
#include <cstdlib>

#include "persistence/base64.h"
#include "persistence/serialization.h"

using namespace offroad;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Raw bytes, and the same bytes taken as the stored Base64 text.
  auto text = Base64::Decode({reinterpret_cast<const char*>(data), size});
  for (std::span<const uint8_t> bytes : {std::span<const uint8_t>(data, size),
                                         text ? std::span<const uint8_t>(*text) : std::span<const uint8_t>()}) {
    MissionsData d = MissionsSerialization::Deserialization(bytes);
    if (MissionsSerialization::dataIsNull) {
      if (!(d == MissionsData{})) std::abort();
      continue;
    }
    MissionsData again = MissionsSerialization::Deserialization(MissionsSerialization::Serialization(d));
    if (MissionsSerialization::dataIsNull || !(again == d)) std::abort();
  }
  return 0;
}
