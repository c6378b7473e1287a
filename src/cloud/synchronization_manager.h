#pragma once
// Mirrors the player's progress into one saved game of the games service.
// At start it signs in, reads the saved game and lets the side with more
// played seconds win: the cloud's record is written into the store and the
// first scene reloads, or the local record is uploaded. Later, every change
// of progress raises needSync and the poll runs one more pass. A record from
// a newer build stops the sync and sends the start screen to its update
// message. Long-lived: the first instance is kept across scene loads.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "persistence/save_record.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/core/signal.h"
#include "platform/services/games_service.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace offroad {

// One read of the saved game.
class SavedGameLoader {
 public:
  eng::Signal<const std::vector<uint8_t>&, const eng::SavedGameMetadata&> onLoadedReturnByte;
  eng::SavedGameMetadata metadata;
  void StartLoad(const eng::SavedGameMetadata& game);

 private:
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

// One upload: the first commit and up to kRetries more of the same bytes.
class SavedGameSaver {
 public:
  static constexpr int kRetries = 5;
  std::vector<uint8_t> data;
  float totalTime = 40;  // played seconds; always replaced
  eng::Signal<const std::string&> onSaved;  // "succes" or "failed"
  int count = 0;          // retries made

  void CommitSaveGame(std::vector<uint8_t> bytes, float time, const eng::SavedGameMetadata& game);
  void TryAgain(const eng::SavedGameMetadata& game);
  void SavedGameWritten(eng::SavedGameRequestStatus status, const eng::SavedGameMetadata& game);

 private:
  void Commit(const eng::SavedGameMetadata& game);
  eng::SavedGameMetadata metadata_;  // the open the retries commit to
  // Answers of a saver that was replaced or destroyed are dropped.
  std::shared_ptr<const int> life_ = std::make_shared<const int>(0);
};

class SynchronizationManager : public eng::Behaviour {
 public:
  static inline eng::Ref<SynchronizationManager> obj;

  // Scene values.
  std::string saveName;  // the one saved game
  int versionId = 0;     // this build's version, written into every record

  // Raised once, when the first synchronisation of the run has ended.
  eng::Signal<> OnInitialCloudSyncFinished;
  std::unique_ptr<SavedGameLoader> load;
  std::unique_ptr<SavedGameSaver> save;
  int timePlayed = 0;            // local played seconds at the start of the pass
  int totalTimePlayedCloud = 0;  // the saved game's played seconds
  eng::Ref<eng::GameObject> synchronizationStatusBackground;
  eng::Ref<eng::Text> synchronizationStatus;
  bool authenticated = false;
  // Progress changed; the poll runs a pass once the tutorial is passed.
  bool needSync = false;
  float needSyncTimer = 0;

  // The start screen stops waiting for the first sync after this much real
  // time, whatever the service does; a later answer is still handled.
  static constexpr float kInitialSyncWait = 10;
  // A pass whose answer has not come after this much real time is given up.
  static constexpr float kPassTimeout = 60;
  // After an upload that failed every retry, the next one waits this long,
  // doubling up to the cap.
  static constexpr float kFirstUploadBackoff = 30;
  static constexpr float kMaxUploadBackoff = 600;

  bool InitialCloudSyncFinished() const { return initialCloudSyncFinished_; }
  void CompleteInitialCloudSync();

  void Awake() override;
  void Start() override;
  void Update() override;

  // The settings screen's sign-in button.
  void ManualAuthentication();
  void StartSyncronize();
  void Synchronization();
  void OnSavedGameOpened(eng::SavedGameRequestStatus status, const eng::SavedGameMetadata& game);
  void OnSavedGameRead(const std::vector<uint8_t>& bytes, const eng::SavedGameMetadata& game);
  void OnSaved(const std::string& result);
  void SendInitialUserProperties();
  // Developer tools.
  void DeleteCloudData();
  void ShowSelectUI();

  // The save record built from the store, and written back into it.
  GameSaveStruct GetCurrentDataNow() const;
  // Members whose stored row cannot be read (the store keeps it untouched)
  // take the cloud record's value, so a default never replaces the cloud's;
  // without a cloud record, or for a per-car, per-mission or per-item key,
  // they are listed in `waiting` and the pass uploads nothing.
  static bool TakeUnreadableFromCloud(GameSaveStruct& local, const GameSaveStruct* cloud,
                                      std::vector<std::string>* waiting);
  static void SetNewPrefs(const GameSaveStruct& record);

  // A pass has started and not yet ended.
  bool PassRunning() const { return passRunning_; }
  // The last upload failed every retry; the next waits until then (real time).
  double UploadRetryNotBefore() const { return retryNotBefore_; }

  template <class V>
  void Visit(V& v) {
    v.field("saveName", saveName);
    v.field("versionId", versionId);
    v.field("synchronizationStatusBackground", synchronizationStatusBackground);
    v.field("synchronizationStatus", synchronizationStatus);
    v.method("ManualAuthentication", &SynchronizationManager::ManualAuthentication);
    v.method("DeleteCloudData", &SynchronizationManager::DeleteCloudData);
    v.method("ShowSelectUI", &SynchronizationManager::ShowSelectUI);
    v.method("CompleteInitialCloudSync", &SynchronizationManager::CompleteInitialCloudSync);
  }

 private:
  enum class StatusMode { Loaded, Saved };
  void Authentication();
  void ProcessAuthentication(eng::SignInStatus status, bool interactive);
  void SaveLocalState();
  void BeginPass();
  void EndPass();
  void FindStatusPanel();
  void ShowStatusTerm(const char* term);
  void HideStatus();
  void StartStatusRoutine(StatusMode mode);
  eng::Routine ShowSyncStatusAndHide(StatusMode mode);
  eng::Routine PassWatchdog(uint64_t pass);

  bool initialCloudSyncFinished_ = false;
  bool claimed_ = false;
  bool automaticInteractiveSignInUsed_ = false;
  bool passRunning_ = false;
  bool stoppedForUpdate_ = false;
  uint64_t pass_ = 0;  // answers of an earlier pass are dropped
  enum class UploadResult { None, Pending, Succeeded, Failed };
  UploadResult upload_ = UploadResult::None;
  double retryNotBefore_ = 0;
  float backoff_ = 0;
  eng::Signal<>::Id loadSubscription_ = 0, saveSubscription_ = 0;
  eng::RoutineHandle statusRoutine_;
};

}  // namespace offroad
