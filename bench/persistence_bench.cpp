// Encode and decode of a full save record: what one cloud sync pass pays.
#include <benchmark/benchmark.h>

#include "platform/testing/alloc_counter.h"
#include "persistence/ios_cloud_save_serializer.h"
#include "persistence/serialization.h"

using namespace offroad;

namespace {

// Builds one fixed, well-filled save record and times it through two codecs, the binary serializer
// and the JSON one, each way. Encoders reuse one record; decoders encode it once before the loop,
// so only decoding is timed. The binary cases also report bytes processed and the allocations of a
// single call, and the binary decode is checked against a newly built record.
GameSaveStruct FullRecord() {
  GameSaveStruct s;
  s.playerLevel = 17;
  s.characterName = "Driver";
  s.serializedMissionsData = std::string(120, 'A');
  s.carPosX = 1234.5f;
  s.fuelLevel = 37.75f;
  s.cars = CarArray(24, Car{1, 1, 1, 0, 1, 0, 0, 1.15f});
  // Sixty distinct ids with values cycling through 0 to 3: id 7 stores 3, id 8 stores 0.
  for (int id = 0; id < 60; ++id) s.lastCheckPointOnMission.Set(id, id % 4);
  for (int i = 0; i < 40; ++i) s.treasureStatus.Set(i, 1);
  s.rimsUpgrades = std::vector<int32_t>(112, 1);
  s.steeringWheelUpgrades = std::vector<int32_t>(7, 1);
  s.interiorToys = std::vector<int32_t>(20, 1);
  s.versionCode = 58;
  return s;
}

// Heap allocations of one call, counted outside the timed loop.
template <class F>
double AllocationsOf(F&& f) {
  alloc_counter::Scope scope;
  f();
  return static_cast<double>(scope.Stop());
}

void BM_EncodeFullRecord(benchmark::State& state) {
  GameSaveStruct s = FullRecord();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto out = Serialization::serialization(s);
    bytes = out.size();
    benchmark::DoNotOptimize(out.data());
  }
  state.counters["allocs"] = AllocationsOf([&] { benchmark::DoNotOptimize(Serialization::serialization(s)); });
  state.counters["bytes"] = static_cast<double>(bytes);
  // The size left by the last iteration stands for all of them, since every pass encodes the same
  // unchanged record.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_EncodeFullRecord);

void BM_DecodeFullRecord(benchmark::State& state) {
  auto bytes = Serialization::serialization(FullRecord());
  for (auto _ : state) {
    // The record is built and destroyed inside the loop, so its construction and the freeing of
    // its containers count towards the time.
    GameSaveStruct s = Serialization::deserialization(bytes);
    benchmark::DoNotOptimize(s.playerLevel);
  }
  // The flag is read first, while it still describes the last decode before this check; the
  // comparison then decodes once more. A failure replaces the timing with an error.
  if (Serialization::dataIsNull || !(Serialization::deserialization(bytes) == FullRecord()))
    state.SkipWithError(("the record did not decode: " + Serialization::error).c_str());
  state.counters["allocs"] = AllocationsOf([&] { benchmark::DoNotOptimize(Serialization::deserialization(bytes)); });
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}
BENCHMARK(BM_DecodeFullRecord);

void BM_JsonEncodeFullRecord(benchmark::State& state) {
  GameSaveStruct s = FullRecord();
  for (auto _ : state) benchmark::DoNotOptimize(IosCloudSaveSerializer::SerializeToJson(s));
}
BENCHMARK(BM_JsonEncodeFullRecord);

void BM_JsonDecodeFullRecord(benchmark::State& state) {
  std::string text = IosCloudSaveSerializer::SerializeToJson(FullRecord());
  for (auto _ : state) {
    // A new empty optional each pass, so no decode can reuse storage left by the one before.
    std::optional<GameSaveStruct> s;
    benchmark::DoNotOptimize(IosCloudSaveSerializer::TryDeserializeJson(text, s));
  }
}
BENCHMARK(BM_JsonDecodeFullRecord);

}  // namespace

BENCHMARK_MAIN();
