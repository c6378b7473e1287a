// Writes a starting corpus for each fuzz target into the given directory.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "persistence/base64.h"
#include "persistence/ios_cloud_save_serializer.h"
#include "persistence/serialization.h"

using namespace offroad;

namespace {

// Creates the missing folders above the file, then writes it in binary mode, so no newline
// translation alters the bytes. An existing file of that name is replaced, so the tool can be run
// again on the same directory.
void Put(const std::filesystem::path& p, const void* data, size_t n) {
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(static_cast<const char*>(data), static_cast<std::streamsize>(n));
}

// A record with most kinds of member filled: strings, dictionaries, arrays, and a car list holding
// a full car, an empty slot and a default car, so the seeds reach the decoder's branch for a hole.
GameSaveStruct Sample() {
  GameSaveStruct s;
  s.playerLevel = 5;
  s.characterName = "Driver";
  s.serializedMissionsData = "AAEAAAD/////AQAAAAAAAAA=";
  s.carPosX = 10.5f;
  s.cars = CarArray{Car{1, 1, 0, 0, 1, 0, 0, 1.1f}, std::nullopt, Car{}};
  s.lastCheckPointOnMission.Set(3, 2);
  s.treasureStatus.Set(1, 1);
  s.treasureStatus.Set(4, 1);
  s.rimsUpgrades = std::vector<int32_t>(112);
  s.steeringWheelUpgrades = std::vector<int32_t>(7);
  s.interiorToys = std::vector<int32_t>{1, 0};
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <corpus-dir>\n", argv[0]);
    return 2;
  }
  std::filesystem::path dir = argv[1];
  // Each record is written in both encodings, giving the binary and JSON targets the same two
  // starting points. The folder names match the fuzz targets' names.
  for (const auto& [name, record] : {std::pair{"fresh", GameSaveStruct{}}, std::pair{"sample", Sample()}}) {
    auto bytes = Serialization::serialization(record);
    Put(dir / "save_record_fuzz" / name, bytes.data(), bytes.size());
    auto text = IosCloudSaveSerializer::SerializeToJson(record);
    Put(dir / "json_envelope_fuzz" / name, text.data(), text.size());
  }
  MissionsData m;
  m.available = std::vector<bool>{true, false, true};
  m.activeMissions = std::make_shared<IntList>(IntList{1, 2});
  auto bytes = MissionsSerialization::Serialization(m);
  Put(dir / "missions_fuzz" / "bytes", bytes.data(), bytes.size());
  // The missions target tries its input both as raw bytes and as Base64 text, so it gets one seed
  // of each form.
  auto text = Base64::Encode(bytes);
  Put(dir / "missions_fuzz" / "text", text.data(), text.size());
  return 0;
}
