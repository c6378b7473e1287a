#pragma once
// The games service: sign-in, saved games and achievements. Every answer
// arrives on the main thread on a later frame.
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/services.h"

namespace eng {

enum class SignInStatus { Success, Canceled, InternalError, NetworkError, DeveloperError };
enum class SavedGameRequestStatus { Success, TimeoutError, InternalError, AuthenticationError, BadInputError };
enum class SelectUIStatus { SavedGameSelected, UserClosedUI, InternalError, TimeoutError, AuthenticationError, BadInputError };
enum class DataSource { ReadCacheOrNetwork, ReadNetworkOnly };
enum class ConflictResolutionStrategy { UseLongestPlaytime };
const char* SignInStatusName(SignInStatus status);
const char* SavedGameRequestStatusName(SavedGameRequestStatus status);

struct SavedGameMetadata {
  std::string filename;  // the saved game's name
  std::string description;
  double totalTimePlayed = 0;  // seconds
  std::chrono::system_clock::time_point lastModifiedTimestamp{};
  bool isOpen = false;  // reads and commits need an open saved game
};

// Fields left empty keep their value.
struct SavedGameMetadataUpdate {
  std::optional<double> totalTimePlayed;  // seconds
  std::optional<std::string> description;
};

struct SavedGamePickerRequest {
  std::string title;
  int maxDisplayedSavedGames = 5;
  bool showCreateSaveUI = false;
  bool showDeleteSaveUI = true;
};

class IGamesService {
 public:
  virtual ~IGamesService() = default;

  // Silent sign-in, as at start-up.
  virtual void Authenticate(std::function<void(SignInStatus)> done) = 0;
  // Interactive sign-in (the player pressed a button).
  virtual void ManuallyAuthenticate(std::function<void(SignInStatus)> done) = 0;
  virtual bool IsAuthenticated() const = 0;

  // Opens (creating when new) the saved game `filename`. On success the
  // metadata is open and carries the played time. When the device and the
  // service disagree, the strategy picks the version that is kept.
  virtual void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                                   ConflictResolutionStrategy strategy,
                                                   std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) = 0;
  virtual void ReadBinaryData(const SavedGameMetadata& game,
                              std::function<void(SavedGameRequestStatus, std::vector<uint8_t>)> done) = 0;
  // Writes new bytes and metadata; on success this open of the saved game
  // is closed and the answer carries its new metadata. A failed commit
  // leaves it open for a retry.
  virtual void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update,
                            std::vector<uint8_t> data,
                            std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) = 0;
  virtual void Delete(const SavedGameMetadata& game) = 0;
  virtual void ShowSelectSavedGameUI(const SavedGamePickerRequest& request,
                                     std::function<void(SelectUIStatus, const SavedGameMetadata&)> done) = 0;

  virtual void IncrementAchievement(const std::string& achievementId, int steps, std::function<void(bool success)> done) = 0;

  static IGamesService& Get();
  static void Set(std::shared_ptr<IGamesService> instance);
};

// Saved games are files in the cloud folder: <data>/cloud/<stem>.bin (the
// bytes) and <stem>.meta.json (name, description, played seconds, UTC
// modification time in ms), where <stem> is the name made safe for a file
// (FileStem). Without a data folder they live in memory. Names must be 1 to
// 100 bytes; others answer BadInputError. Sign-in succeeds unless scripted;
// saved games and achievements answer AuthenticationError / false until it
// does.
class LocalGamesService : public IGamesService {
 public:
  enum class Op { Open, Read, Commit };
  struct SavedGameVersion {
    std::vector<uint8_t> data;
    double totalTimePlayed = 0;
    std::string description;
    std::chrono::system_clock::time_point modified{};
  };
  struct OpenRecord {
    std::string filename;
    DataSource source;
  };

  void Authenticate(std::function<void(SignInStatus)> done) override;
  void ManuallyAuthenticate(std::function<void(SignInStatus)> done) override;
  bool IsAuthenticated() const override { return authenticated_; }
  void OpenWithAutomaticConflictResolution(const std::string& filename, DataSource source,
                                           ConflictResolutionStrategy strategy,
                                           std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) override;
  void ReadBinaryData(const SavedGameMetadata& game,
                      std::function<void(SavedGameRequestStatus, std::vector<uint8_t>)> done) override;
  void CommitUpdate(const SavedGameMetadata& game, const SavedGameMetadataUpdate& update, std::vector<uint8_t> data,
                    std::function<void(SavedGameRequestStatus, const SavedGameMetadata&)> done) override;
  void Delete(const SavedGameMetadata& game) override;
  void ShowSelectSavedGameUI(const SavedGamePickerRequest& request,
                             std::function<void(SelectUIStatus, const SavedGameMetadata&)> done) override;
  void IncrementAchievement(const std::string& achievementId, int steps, std::function<void(bool)> done) override;

  // --- scripting ---
  // Sign-in answers, used once each in order; Success when none is queued.
  void QueueSilentSignIn(SignInStatus status) { silentQueue_.push_back(status); }
  void QueueInteractiveSignIn(SignInStatus status) { interactiveQueue_.push_back(status); }
  // The next call of that operation fails with `status`.
  void QueueFailure(Op op, SavedGameRequestStatus status) { failures_[int(op)].push_back(status); }
  // The next open of `filename` finds these two versions in conflict.
  void StageConflict(const std::string& filename, SavedGameVersion original, SavedGameVersion unmerged);
  // Writes a saved game directly, as another device would have.
  bool PutSavedGame(const std::string& filename, const SavedGameVersion& version);
  std::optional<SavedGameVersion> GetSavedGame(const std::string& filename) const;
  void SetLatency(double seconds) { latency_ = seconds; }

  // --- record ---
  int silentSignIns() const { return silentSignIns_; }
  int interactiveSignIns() const { return interactiveSignIns_; }
  const std::vector<OpenRecord>& opens() const { return opens_; }
  int commitCount() const { return commitCount_; }
  const std::vector<std::string>& deleted() const { return deleted_; }
  const std::vector<SavedGamePickerRequest>& pickerRequests() const { return pickerRequests_; }
  int conflictsResolved() const { return conflictsResolved_; }
  // Steps reported per achievement id.
  const std::map<std::string, int>& achievementSteps() const { return achievements_; }

  // The file stem for a saved-game name: letters, digits, '-' and '_' kept,
  // every other byte written as %XX, so distinct names never share a file
  // and no name reaches outside the folder. Empty for an invalid name.
  static std::string FileStem(std::string_view filename);
  // <data>/cloud, or empty without a data folder.
  static std::string CloudDir();

  static LocalGamesService* Current();

 private:
  void SignIn(std::deque<SignInStatus>& queue, std::function<void(SignInStatus)> done);
  std::optional<SavedGameRequestStatus> TakeFailure(Op op);
  bool IsOpen(const std::string& filename) const;
  bool Load(const std::string& filename, SavedGameVersion* out, bool* exists) const;
  bool Store(const std::string& filename, const SavedGameVersion& v);
  bool Remove(const std::string& filename);
  SavedGameMetadata MetadataOf(const std::string& filename, const SavedGameVersion& v, bool open) const;

  bool authenticated_ = false;
  double latency_ = 0;
  std::deque<SignInStatus> silentQueue_, interactiveQueue_;
  std::deque<SavedGameRequestStatus> failures_[3];
  std::map<std::string, std::pair<SavedGameVersion, SavedGameVersion>> conflicts_;
  std::map<std::string, SavedGameVersion> memory_;  // without a data folder
  std::map<std::string, int> open_;  // open handles per name
  int silentSignIns_ = 0, interactiveSignIns_ = 0, commitCount_ = 0, conflictsResolved_ = 0;
  std::vector<OpenRecord> opens_;
  std::vector<std::string> deleted_;
  std::vector<SavedGamePickerRequest> pickerRequests_;
  std::map<std::string, int> achievements_;
  detail::ServiceLife life_;
};

}  // namespace eng
