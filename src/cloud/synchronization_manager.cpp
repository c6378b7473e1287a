#include "cloud/synchronization_manager.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "shell/persistent.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SynchronizationManager);
ENG_STATIC_RESET([] { SynchronizationManager::obj = nullptr; });

void SynchronizationManager::Awake() { claimed_ = ClaimPersistentInstance(this); }

void SynchronizationManager::Start() {
  if (claimed_) CompleteInitialCloudSync();
}

void SynchronizationManager::CompleteInitialCloudSync() {
  if (initialCloudSyncFinished_) return;
  initialCloudSyncFinished_ = true;
  OnInitialCloudSyncFinished.Invoke();
}

}  // namespace offroad
