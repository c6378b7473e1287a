#pragma once
// Binary codecs of the save record and the missions sub-record: MS-NRBF, the
// layout a .NET binary formatter writes for these types, so saves already in
// the cloud keep loading.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "persistence/save_record.h"

namespace offroad {

// The code library named in every stream. Never change it: it is part of
// every save already written.
inline constexpr std::string_view kGameLibraryName = "OffroadGame";

class Serialization {
 public:
  static std::vector<uint8_t> serialization(const GameSaveStruct& data);
  // Never fails outright: on bad bytes it returns a default record and sets
  // dataIsNull and error.
  static GameSaveStruct deserialization(std::span<const uint8_t> bytes);

  static inline bool dataIsNull = false;  // the last decode failed
  static inline std::string error;        // why it failed
};

class MissionsSerialization {
 public:
  static std::vector<uint8_t> Serialization(const MissionsData& data);
  static MissionsData Deserialization(std::span<const uint8_t> bytes);

  static inline bool dataIsNull = false;
  static inline std::string error;
};

}  // namespace offroad
