/*
 * Counts play time in memory and copies it to the store at intervals, on quitting and on request.
 * Awake loads the stored total, Update advances it, and SaveTimePlayed is the shared path to disk.
 * A static copy lets other code read the count without the instance.
 */
#include "shell/my_real_time_played.h"

#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "platform/core/time.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"
#include "shell/core/keys.h"
#include "shell/core/persistent.h"
#include "shell/core/saturating.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(MyRealTimePlayed);
ENG_STATIC_RESET([] {
  MyRealTimePlayed::obj = nullptr;
  MyRealTimePlayed::myRealtimeStatic = 0;
});

void MyRealTimePlayed::Awake() {
  if (!ClaimPersistentInstance(this)) return;
  // An instance that failed the claim keeps this false, so it doesn't save its own count on
  // quitting.
  claimed_ = true;
  myRealtime = keys::TotalTimePlayed.Get();
  myRealtimeStatic = myRealtime;
  // A wipe of the store (a new player's restart) would otherwise drop the
  // stored total until the next periodic write.
  wipeListener_ = PlayerPrefs::OnDeleteAll().Subscribe([this] { keys::TotalTimePlayed.Set(myRealtime); });
  if (secondsForSave > 0) {
    InvokeRepeating([this] { SaveTimePlayed(); }, float(secondsForSave), float(secondsForSave));
  } else {
    Log::Warning("MyRealTimePlayed: secondsForSave must be positive; the periodic save is off");
  }
}

void MyRealTimePlayed::Update() {
  timeElapsed += Time::unscaledDeltaTime;
  // One step per frame at most, and the remainder is dropped.
  if (secondsForUpdateTime > 0 && timeElapsed >= float(secondsForUpdateTime)) {
    // With a step of 5 and 5.3 seconds gathered, 5 are counted and 0.3 is lost.
    timeElapsed = 0;
    myRealtime = SaturatingAdd(myRealtime, secondsForUpdateTime);
  }
  myRealtimeStatic = myRealtime;
}

void MyRealTimePlayed::OnDestroy() {
  if (wipeListener_) PlayerPrefs::OnDeleteAll().Unsubscribe(wipeListener_);
}

void MyRealTimePlayed::OnApplicationQuit() {
  if (claimed_) SaveTimePlayed();
}

int MyRealTimePlayed::GetTimePlayedAndUpdateStoredKeys() {
  SaveTimePlayed();
  return myRealtime;
}

void MyRealTimePlayed::SetTimePlayed(int time) {
  myRealtime = time;
  // Updated here too, so static readers needn't wait for the next Update.
  myRealtimeStatic = time;
  SaveTimePlayed();
}

void MyRealTimePlayed::SaveTimePlayed() {
  keys::TotalTimePlayed.Set(myRealtime);
  PlayerPrefs::Save();
}

}  // namespace offroad
