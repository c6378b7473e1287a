#pragma once
// Played seconds, counted in unscaled time in whole steps. The cloud sync
// picks its winner by them and the timed additives end by them.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace offroad {

class MyRealTimePlayed : public eng::Behaviour {
 public:
  static inline eng::Ref<MyRealTimePlayed> obj;
  static inline int myRealtimeStatic = 0;

  int myRealtime = 0;
  int secondsForUpdateTime = 5;
  int secondsForSave = 20;
  float timeElapsed = 0;

  void Awake() override;
  void Update() override;
  void OnApplicationQuit() override;
  void OnDestroy() override;

  // Stores the count, writes the store to disk and returns the count.
  int GetTimePlayedAndUpdateStoredKeys();
  // Adopts a count (after a cloud restore), stores it and writes to disk.
  void SetTimePlayed(int time);
  void SaveTimePlayed();

  template <class V>
  void Visit(V& v) {
    v.field("myRealtime", myRealtime);
    v.field("secondsForUpdateTime", secondsForUpdateTime);
    v.field("secondsForSave", secondsForSave);
    v.method("SaveTimePlayed", &MyRealTimePlayed::SaveTimePlayed);
  }

 private:
  bool claimed_ = false;
  uint64_t wipeListener_ = 0;
};

}  // namespace offroad
