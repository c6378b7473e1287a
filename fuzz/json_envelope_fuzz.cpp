// Key-value cloud text into the JSON envelope decoder: no crash, and an
// accepted record writes out and reads back.
#include <cstdlib>

#include "persistence/ios_cloud_save_serializer.h"
#include "persistence/persistence_log.h"

using namespace offroad;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (SetPersistenceLogSink([](std::string_view) {}), true);
  (void)quiet;
  std::optional<GameSaveStruct> out;
  bool ok = IosCloudSaveSerializer::TryDeserializeJson({reinterpret_cast<const char*>(data), size}, out);
  if (ok != out.has_value()) std::abort();
  if (!ok) return 0;
  std::optional<GameSaveStruct> again;
  if (!IosCloudSaveSerializer::TryDeserializeJson(IosCloudSaveSerializer::SerializeToJson(*out), again))
    std::abort();
  return 0;
}
