// Cloud bytes into the save-record decoder: it must never crash, and what it
// accepts must encode and decode to the same record.
#include <cstdlib>

#include "persistence/persistence_log.h"
#include "persistence/serialization.h"

using namespace offroad;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetPersistenceLogSink([](std::string_view) {}), true);
  (void)quiet;
  GameSaveStruct s = Serialization::deserialization({data, size});
  if (Serialization::dataIsNull) {
    if (!(s == GameSaveStruct{}) || Serialization::error.empty()) std::abort();
    return 0;
  }
  GameSaveStruct again = Serialization::deserialization(Serialization::serialization(s));
  if (Serialization::dataIsNull || !(again == s)) std::abort();
  return 0;
}
