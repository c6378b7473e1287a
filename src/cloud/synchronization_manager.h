#pragma once
// The cloud saved-game mirror. This build has no games-service sign-in yet,
// so the first sync ends in the manager's first frame, as it does when the
// player refused sign-in; the sign-in and the passes come with cloud sync.
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/signal.h"

namespace offroad {

class SynchronizationManager : public eng::Behaviour {
 public:
  static inline eng::Ref<SynchronizationManager> obj;

  // Raised once, when the first synchronisation of the run has ended.
  eng::Signal<> OnInitialCloudSyncFinished;
  // Progress changed; the next poll uploads once the tutorial is passed.
  bool needSync = false;

  bool InitialCloudSyncFinished() const { return initialCloudSyncFinished_; }
  void CompleteInitialCloudSync();

  void Awake() override;
  void Start() override;

  template <class V>
  void Visit(V& v) {
    v.field("needSync", needSync);
    v.method("CompleteInitialCloudSync", &SynchronizationManager::CompleteInitialCloudSync);
  }

 private:
  bool initialCloudSyncFinished_ = false;
  bool claimed_ = false;
};

}  // namespace offroad
