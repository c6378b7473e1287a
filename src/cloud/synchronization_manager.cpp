/*
 * Runs the cloud sync as numbered passes, one at a time. A pass notes the local played seconds,
 * opens the saved game, reads it through a SavedGameLoader and then restores it, uploads through a
 * SavedGameSaver, or stops. The service answers by callback, so each step checks that its pass
 * number is still current before it touches anything. Paths that finish a pass must call EndPass,
 * or later requests are only marked in needSync until the watchdog steps in. The status panel is
 * driven by a separate routine that watches upload_.
 */
#include "cloud/synchronization_manager.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <limits>

#include "ownership/ownership_rules.h"
#include "persistence/serialization.h"
#include "platform/core/reflect_json.h"
#include "platform/core/routine.h"
#include "platform/core/statics.h"
#include "platform/core/world.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/services/analytics.h"
#include "platform/store/player_prefs.h"
#include "platform/ui/graphic.h"
#include "services/ads_manager.h"
#include "shell/content_manager.h"
#include "shell/core/keys.h"
#include "shell/main_game_manager.h"
#include "shell/main_menu.h"
#include "shell/my_real_time_played.h"
#include "shell/core/persistent.h"
#include "cloud/sync_status_reference.h"

namespace offroad {

using namespace eng;

ENG_REGISTER_COMPONENT(SynchronizationManager);
ENG_STATIC_RESET([] {
 SynchronizationManager::obj = nullptr; 
});
namespace {

constexpr const char* kSavedText = "succes";  // as the saver has always reported it
// OnSaved compares with kSavedText alone, so this or any other text counts as a failed upload.
constexpr const char* kFailedText = "failed";

double RealNow() { return World::Get().clock().Now(); }

// The device's local date and time in the platform's usual text form.
std::string LocalDateTimeText() {
  const std::time_t t = std::chrono::system_clock::to_time_t(World::Get().clock().UtcNow());
  std::tm local{};
  localtime_r(&t, &local);
  char buf[64];
  std::strftime(buf, sizeof buf, "%m/%d/%Y %H:%M:%S", &local);
  return buf;
}

// Played seconds from the service, whole and within range.
int WholeSeconds(double seconds) {
  // NaN, infinity and negative values count as no played time. The upper bound is tested before
  // the cast because converting an out-of-range double to int is undefined: 12.9 gives 12, -3
  // gives 0 and 3e9 gives the largest int.
  if (!std::isfinite(seconds) || seconds <= 0) return 0;
  if (seconds >= double(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
  return int(seconds);
}

}  // namespace

// --- one read ----------------------------------------------------------------------

void SavedGameLoader::StartLoad(const SavedGameMetadata& game) {
  Log::Info("StartLoad");
  metadata = game;
  // The answer can arrive after this loader is gone. The token dies with the loader, so once it
  // has expired the callback must not touch this.
  std::weak_ptr<const int> alive = life_;
  IGamesService::Get().ReadBinaryData(game, [this, alive](SavedGameRequestStatus, std::vector<uint8_t> bytes) {
    if (alive.expired()) return;
    Log::Info("LoadGame");
    // Whatever the status: a failed read hands on no bytes, which decode as
    // no record.
    onLoadedReturnByte.Invoke(bytes, metadata);
  });
}

// --- one upload --------------------------------------------------------------------

void SavedGameSaver::CommitSaveGame(std::vector<uint8_t> bytes, float time, const SavedGameMetadata& game) {
  // Kept as a member because retries send the same bytes again. Setting count back to 0 gives each
  // upload its full number of retries.
  data = std::move(bytes);
  count = 0;
  totalTime = time;
  Commit(game);
}

void SavedGameSaver::TryAgain(const SavedGameMetadata& game) { Commit(game); }

void SavedGameSaver::Commit(const SavedGameMetadata& game) {
  metadata_ = game;
  SavedGameMetadataUpdate update;
  // The update is built anew for each attempt, so the description carries the time of the attempt
  // that succeeded.
  update.totalTimePlayed = double(totalTime);
  update.description = "Saved Game at " + LocalDateTimeText();
  std::weak_ptr<const int> alive = life_;
  IGamesService::Get().CommitUpdate(game, update, data,
                                    [this, alive](SavedGameRequestStatus status, const SavedGameMetadata& m) {
                                      if (!alive.expired()) SavedGameWritten(status, m);
                                    });
}

void SavedGameSaver::SavedGameWritten(SavedGameRequestStatus status, const SavedGameMetadata&) {
  if (status == SavedGameRequestStatus::Success) {
    onSaved.Invoke(kSavedText);
    return;
  }
  Log::Warning(std::string("Cloud save: commit failed (") + SavedGameRequestStatusName(status) + ")");
  // The first commit runs with count 0 and each failure up to the fifth raises it by one, so the
  // sixth failure reports "failed": six commits at most, with no delay between them.
  if (count < kRetries) {
    ++count;
    // The saved game stays open after a failed commit; retry on the same open.
    TryAgain(metadata_);
    return;
  }
  onSaved.Invoke(kFailedText);
}

// --- the manager -------------------------------------------------------------------

void SynchronizationManager::Awake() { claimed_ = ClaimPersistentInstance(this); }

void SynchronizationManager::Start() {
  // A duplicate that did not claim the instance must not sign in or start a sync of its own.
  if (!claimed_) return;
  // The start screen waits for the first sync; a service that never answers
  // must not hold it for ever.
  StartRoutine([](SynchronizationManager* self) -> Routine {
    co_await RealSeconds(kInitialSyncWait);
    if (!self->InitialCloudSyncFinished()) {
      Log::Warning("Cloud sync: no answer from the games service yet; the start screen goes on");
      self->CompleteInitialCloudSync();
    }
  }(this));
  // A player who cancelled the sign-in before is not asked at start. No pass will follow, so the
  // first sync counts as finished at once and the start screen need not wait.
  if (keys::RefusedAuthentication.Get() == 0)
    Authentication();
  else
    CompleteInitialCloudSync();
}

void SynchronizationManager::CompleteInitialCloudSync() {
  // Many paths end here, some more than once in a run; the flag makes the signal fire a single
  // time. It is set before Invoke, so a listener that asks InitialCloudSyncFinished already gets
  // true.
  if (initialCloudSyncFinished_) return;
  initialCloudSyncFinished_ = true;
  OnInitialCloudSyncFinished.Invoke();
}

void SynchronizationManager::Authentication() {
  // Tested when the answer arrives, so an answer that outlives the manager is ignored.
  Ref<SynchronizationManager> self = this;
  IGamesService::Get().Authenticate([self](SignInStatus s) {
    if (self) self->ProcessAuthentication(s, false);
  });
}

void SynchronizationManager::ManualAuthentication() {
  Ref<SynchronizationManager> self = this;
  IGamesService::Get().ManuallyAuthenticate([self](SignInStatus s) {
    if (self) self->ProcessAuthentication(s, true);
  });
}

void SynchronizationManager::ProcessAuthentication(SignInStatus status, bool) {
  if (status == SignInStatus::Success) {
    // Success by either route lifts an earlier refusal, so later starts sign in on their own
    // again. The first sync is not completed here; the pass does that once it knows the outcome.
    keys::RefusedAuthentication.Set(0);
    authenticated = true;
    StartSyncronize();
    return;
  }
  authenticated = false;
  CompleteInitialCloudSync();
  if (status == SignInStatus::Canceled) {
    keys::RefusedAuthentication.Set(1);  // no silent sign-in on later starts
    Log::Info("SignInStatus.Canceled");
    return;
  }
  Log::Info("SignInStatus.else");
  // One prompt per run on its own; an offline player is not asked again and
  // again. The settings screen's button can always try.
  if (automaticInteractiveSignInUsed_) return;
  // Set before the call because a failed prompt comes back through ProcessAuthentication, which
  // would otherwise prompt again without end.
  automaticInteractiveSignInUsed_ = true;
  ManualAuthentication();
}

void SynchronizationManager::Update() {
  // This counts calls, not seconds: the first Update leaves 1 and returns, the second reaches 2,
  // resets to 0 and goes on to look at needSync.
  needSyncTimer += 1;
  if (needSyncTimer <= 1) return;
  needSyncTimer = 0;
  if (!needSync) return;
  // A change made while a pass runs, or while a failed upload waits out its
  // delay, stays marked and gets its own pass afterwards.
  if (passRunning_ || RealNow() < retryNotBefore_) return;
  // Cleared before the pass starts, so a change made while it runs can raise the flag afresh.
  needSync = false;
  if (keys::TutorialPassed.IsSet()) StartSyncronize();
}

void SynchronizationManager::StartSyncronize() {
  if (!authenticated || stoppedForUpdate_) return;
  if (passRunning_) {
    needSync = true;
    return;
  }
  // The order matters: BeginPass issues the number that Synchronization captures for its callback,
  // and SaveLocalState fixes timePlayed before the cloud's total is compared with it.
  BeginPass();
  SaveLocalState();
  Synchronization();
}

// The number taken here decides which side wins and is also sent as the upload's total, so both
// rest on the same moment.
void SynchronizationManager::SaveLocalState() {
  if (MyRealTimePlayed::obj)
    timePlayed = MyRealTimePlayed::obj->GetTimePlayedAndUpdateStoredKeys();
  else
    timePlayed = keys::TotalTimePlayed.Get();
  PlayerPrefs::Save();
}

void SynchronizationManager::BeginPass() {
  passRunning_ = true;
  // A new number makes callbacks and watchdogs of earlier passes stale.
  ++pass_;
  upload_ = UploadResult::None;
  StartRoutine(PassWatchdog(pass_));
}

void SynchronizationManager::EndPass() { passRunning_ = false; }

Routine SynchronizationManager::PassWatchdog(uint64_t pass) {
  co_await RealSeconds(kPassTimeout);
  // Both tests are needed. If pass 3 ended and pass 4 is running when the watchdog of pass 3
  // wakes, passRunning_ alone would let it cut off pass 4.
  if (pass_ != pass || !passRunning_) co_return;
  Log::Warning("Cloud sync: the games service did not answer; the pass is given up");
  pass_++;  // a late answer of this pass is dropped
  if (upload_ == UploadResult::Pending) {
    // Leaving Pending also releases the status routine, which then shows the failure text.
    upload_ = UploadResult::Failed;
    needSync = true;  // the change is still not in the cloud
  }
  EndPass();
  CompleteInitialCloudSync();
}

void SynchronizationManager::Synchronization() {
  Ref<SynchronizationManager> self = this;
  const uint64_t pass = pass_;
  IGamesService::Get().OpenWithAutomaticConflictResolution(
      saveName, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
      [self, pass](SavedGameRequestStatus status, const SavedGameMetadata& game) {
        if (self && self->pass_ == pass) self->OnSavedGameOpened(status, game);
      });
}

void SynchronizationManager::OnSavedGameOpened(SavedGameRequestStatus status, const SavedGameMetadata& game) {
  if (status != SavedGameRequestStatus::Success) {
    Log::Warning(std::string("Cloud sync: cannot open the saved game (") + SavedGameRequestStatusName(status) + ")");
    CompleteInitialCloudSync();
    EndPass();
    return;
  }
  // Replacing the loader destroys the former one and its token, so a read still under way for it
  // is dropped. The manager owns the loader, which is why the subscription can capture plain this.
  load = std::make_unique<SavedGameLoader>();
  const uint64_t pass = pass_;
  loadSubscription_ = load->onLoadedReturnByte.Subscribe(
      [this, pass](const std::vector<uint8_t>& bytes, const SavedGameMetadata& m) {
        if (pass_ == pass) OnSavedGameRead(bytes, m);
      });
  load->StartLoad(game);
}

void SynchronizationManager::OnSavedGameRead(const std::vector<uint8_t>& bytes, const SavedGameMetadata& game) {
  if (load) load->onLoadedReturnByte.Unsubscribe(loadSubscription_);
  const GameSaveStruct record = Serialization::deserialization(bytes);
  // Copied at once, because dataIsNull is static and tells only of the latest decode.
  const bool decoded = !Serialization::dataIsNull;
  if (!decoded && !bytes.empty()) Log::Warning("Cloud sync: the saved game cannot be read: " + Serialization::error);

  // Checked before the played times, so a newer build's record is neither restored nor
  // overwritten, even when this device has played longer. With versionId 41, a record of 42 stops
  // the sync while 41 or 40 goes on.
  if (decoded && versionId < record.versionCode) {
    Log::Warning("Cloud sync: the saved game comes from a newer version of the game (" +
                 std::to_string(record.versionCode) + " > " + std::to_string(versionId) + "); sync stopped");
    stoppedForUpdate_ = true;  // nothing more goes up from this build
    CompleteInitialCloudSync();
    MainMenu::needUpdateGame = true;
    MainGameManager::gameWasStarted = false;
    EndPass();
    SceneManager::LoadScene("Game");
    return;
  }

  totalTimePlayedCloud = WholeSeconds(game.totalTimePlayed);
  FindStatusPanel();

  // The comparison is strict, so a tie uploads. With 500 s here and 900 s in the cloud, a readable
  // record is restored, an empty one ends the pass, and unreadable bytes fall through to the
  // upload below.
  if (timePlayed < totalTimePlayedCloud && !decoded && !bytes.empty()) {
    // Waiting for a record that can never be read would stop every backup
    // for good: this device's record goes up, and the games service keeps
    // the longer-played one it replaces aside.
    Log::Error("Cloud sync: the cloud is ahead but its record cannot be read (" + Serialization::error +
               "); it is kept aside and this device's record goes up");
  } else if (timePlayed < totalTimePlayedCloud) {
    if (!decoded) {
      Log::Warning("Cloud sync: the cloud is ahead but holds no record; nothing restored, nothing uploaded");
      CompleteInitialCloudSync();
      EndPass();
      return;
    }
    Log::Info("Cloud sync: the cloud is ahead (" + std::to_string(totalTimePlayedCloud) + " s > " +
              std::to_string(timePlayed) + " s); restoring it");
    ShowStatusTerm("sync_status_loading");
    CompleteInitialCloudSync();
    // A running counter must be set itself, since SaveLocalState takes the played time from it
    // whenever it exists; the stored key alone would not be enough.
    if (MyRealTimePlayed::obj)
      MyRealTimePlayed::obj->SetTimePlayed(totalTimePlayedCloud);
    else
      keys::TotalTimePlayed.Set(totalTimePlayedCloud);
    // The record is written and saved before scene 0 loads, so the reloaded scene starts from the
    // restored values.
    SetNewPrefs(record);
    SendInitialUserProperties();
    PlayerPrefs::Save();
    EndPass();
    SceneManager::LoadScene(0);
    // The manager survives the scene load, so its routine can report the result on the panel of
    // the new scene.
    StartStatusRoutine(StatusMode::Loaded);
    return;
  }

  CompleteInitialCloudSync();
  if (!keys::FirstOpen.IsSet()) {
    SendInitialUserProperties();
    keys::FirstOpen.Set();
  }
  if (!keys::TutorialPassed.IsSet()) {
    EndPass();  // nothing goes up before the tutorial is passed
    return;
  }
  GameSaveStruct local = GetCurrentDataNow();
  std::vector<std::string> waiting;
  // Fills gaps in local before it is serialized. When the cloud record could not be decoded it
  // passes null, so even one unreadable row then stops the upload.
  if (!TakeUnreadableFromCloud(local, decoded ? &record : nullptr, &waiting)) {
    std::string names;
    for (const std::string& k : waiting) names += (names.empty() ? "\"" : ", \"") + k + "\"";
    Log::Error("Cloud sync: the store cannot read " + names + " and the cloud holds no value to use; nothing uploaded");
    EndPass();
    return;
  }
  ShowStatusTerm("sync_status_saving");
  std::vector<uint8_t> out = Serialization::serialization(local);
  save = std::make_unique<SavedGameSaver>();
  const uint64_t pass = pass_;
  saveSubscription_ = save->onSaved.Subscribe([this, pass](const std::string& result) {
    if (pass_ == pass) OnSaved(result);
  });
  // Set before the commit, as is the subscription. An answer delivered during the call would
  // otherwise be overwritten with Pending and leave the status routine waiting.
  upload_ = UploadResult::Pending;
  save->CommitSaveGame(std::move(out), float(timePlayed), game);
  StartStatusRoutine(StatusMode::Saved);
}

void SynchronizationManager::OnSaved(const std::string& result) {
  if (save) save->onSaved.Unsubscribe(saveSubscription_);
  if (result == kSavedText) {
    upload_ = UploadResult::Succeeded;
    backoff_ = 0;
    retryNotBefore_ = 0;
    Log::Info("Cloud sync: saved");
  } else {
    // Still not in the cloud: keep it marked, and let the next attempt wait
    // longer each time rather than hammer a service that is down.
    upload_ = UploadResult::Failed;
    needSync = true;
    // Failures in a row wait 30, 60, 120, 240, 480 and then 600 s, as 960 is capped; one success
    // sets the delay back to 0. Only Update heeds this time, so a direct StartSyncronize does not
    // wait.
    backoff_ = backoff_ > 0 ? std::min(backoff_ * 2, kMaxUploadBackoff) : kFirstUploadBackoff;
    retryNotBefore_ = RealNow() + backoff_;
    Log::Warning("Cloud sync: the upload failed after every retry; trying again in " +
                 std::to_string(int(backoff_)) + " s");
  }
  EndPass();
}

// --- status panel ------------------------------------------------------------------

void SynchronizationManager::FindStatusPanel() {
  // When no marker is found, the reference held before is kept.
  if (auto* ref = FindObjectOfType<SyncStatusReference>(true)) synchronizationStatusBackground = ref->gameObject();
}

void SynchronizationManager::ShowStatusTerm(const char* term) {
  GameObject* panel = synchronizationStatusBackground.get();
  if (!panel) return;
  panel->SetActive(true);
  Transform* child = panel->transform()->Find("SynchronizationStatus");
  // Looked up on each call because a scene load can replace the panel. Without the child or its
  // Text the panel still appears, and HideStatus also copes with the null.
  synchronizationStatus = child ? child->gameObject()->GetComponent<Text>() : nullptr;
  if (synchronizationStatus) synchronizationStatus->text = Localization::GetTranslation(term);
}

void SynchronizationManager::HideStatus() {
  GameObject* panel = synchronizationStatusBackground.get();
  if (!panel) return;
  panel->SetActive(false);
  if (synchronizationStatus) synchronizationStatus->text.clear();
}

void SynchronizationManager::StartStatusRoutine(StatusMode mode) {
  // A routine still under way would otherwise reach its HideStatus and take the newer message away
  // early.
  if (statusRoutine_.state()) StopRoutine(statusRoutine_);
  statusRoutine_ = StartRoutine(ShowSyncStatusAndHide(mode));
}

Routine SynchronizationManager::ShowSyncStatusAndHide(StatusMode mode) {
  // Keeps the loading or saving text up for a while, even when the upload is answered at once.
  co_await Seconds(2);
  // "Saved" only once the service said so; a failure says so too.
  if (mode == StatusMode::Saved) co_await Until([this] { return upload_ != UploadResult::Pending; });
  FindStatusPanel();
  // If a newer pass has already set upload_ back to None, no branch matches and the text stays as
  // it was until HideStatus.
  if (mode == StatusMode::Loaded)
    ShowStatusTerm("sync_status_loaded");
  else if (upload_ == UploadResult::Succeeded)
    ShowStatusTerm("sync_status_saved");
  else if (upload_ == UploadResult::Failed)
    ShowStatusTerm("sync_status_failed");
  co_await Seconds(2);
  HideStatus();
}

// --- user properties ---------------------------------------------------------------

void SynchronizationManager::SendInitialUserProperties() {
  if (!AdsManager::IsAnalyticsInitialized) return;
  IAnalytics& a = IAnalytics::Get();
  auto truth = [](int v) { return v == 1 ? "true" : "false"; };
  auto availability = [](int v) { return v == 1 ? "available" : "unavailable"; };
  // The stored level counts from 0 and is sent from 1. Widening before the addition keeps the
  // largest int from overflowing.
  a.SetUserProperty("UserLevel", std::to_string(int64_t(keys::PlayerLevel.Get()) + 1));
  a.SetUserProperty("TutorialPassed", truth(keys::TutorialPassed.Value()));
  a.SetUserProperty("GasStationPassed", truth(keys::GasStationPassed.Value()));
  a.SetUserProperty("HarborStatus", availability(keys::HarborStatus.Get()));
  a.SetUserProperty("WaterDeliveryStatus", availability(keys::WaterDeliveryStatus.Get()));
  a.SetUserProperty("CarServiceStatus", availability(keys::CarServiceStatus.Get()));
  a.SetUserProperty("FarmerStatus", availability(keys::FarmerStatus.Get()));
  a.SetUserProperty("RacingStatus", availability(keys::RacingStatus.Get()));
  a.SetUserProperty("TreasuresCollected", std::to_string(keys::TotalTreasures.Get()));
  a.SetUserProperty("SelectedCarID", std::to_string(keys::SelectedCar.Get()));
  // Without a ContentManager the car list is unknown, so the count is asked for 0 cars.
  const int cars = ContentManager::obj ? int(ContentManager::obj->cars.size()) : 0;
  a.SetUserProperty("CarsBought", std::to_string(ownership::OwnedCarCount(cars)));
}

// --- developer tools ---------------------------------------------------------------

void SynchronizationManager::DeleteCloudData() {
  // The local store is emptied and saved before the service is asked, so this part stands even
  // when the saved game cannot be opened.
  PlayerPrefs::DeleteAll();
  PlayerPrefs::Save();
  IGamesService::Get().OpenWithAutomaticConflictResolution(
      saveName, DataSource::ReadCacheOrNetwork, ConflictResolutionStrategy::UseLongestPlaytime,
      [](SavedGameRequestStatus status, const SavedGameMetadata& game) {
        // Only an open that worked names the saved game to delete.
        if (status == SavedGameRequestStatus::Success)
          IGamesService::Get().Delete(game);
        else
          Log::Warning(std::string("Cloud data: cannot open the saved game (") + SavedGameRequestStatusName(status) +
                       "); nothing deleted in the cloud");
        // Reloads whether or not the cloud delete was sent, since the local store is empty in both
        // cases and the scene has to start again from it.
        SceneManager::LoadScene(SceneManager::GetActiveScene().name);
      });
}

void SynchronizationManager::ShowSelectUI() {
  SavedGamePickerRequest request;
  request.title = "Select saved game";
  request.maxDisplayedSavedGames = 5;
  request.showCreateSaveUI = false;
  request.showDeleteSaveUI = true;
  // The callback ignores the choice, so picking a saved game here loads nothing.
  IGamesService::Get().ShowSelectSavedGameUI(request, [](SelectUIStatus, const SavedGameMetadata&) {});
}

}  // namespace offroad
