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
#include <set>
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

// The largest saved game the service holds.
inline constexpr size_t kMaxSavedGameBytes = size_t(3) << 20;

struct SavedGameMetadata {
  std::string filename;  // the saved game's name
  std::string description;
  double totalTimePlayed = 0;  // seconds
  std::chrono::system_clock::time_point lastModifiedTimestamp{};
  bool isOpen = false;  // reads and commits need an open saved game
  // Which stored version this describes; a commit made from an older one
  // meets a newer version another device committed meanwhile.
  uint64_t generation = 0;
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

// Saved games are files in the cloud folder (<data>/cloud unless
// SetCloudDir chose another, which two data folders may share, as two
// devices of one player share the service). Per saved game, with <stem> the
// name made safe for a file (FileStem):
//   <stem>.g<N>.<token>.bin    the bytes of generation N, exactly as committed
//   <stem>.g<N>.<token>.json   that generation's metadata: name, description,
//                              played seconds, UTC modification time in ms,
//                              the bytes' file, size and CRC-32
//   <stem>.meta.json           a copy of the current generation's metadata
// Commit rule: each file is written, flushed and synced under a temporary
// name of the commit's own and renamed into place, the bytes first and
// <stem>.meta.json last. That last rename is the commit: a reader trusts
// only the metadata, so a process killed at any moment leaves the previous
// version or the new one whole. The token is the writer's own, so two
// devices committing at once never write one file. A commit then prunes
// older generations and temporary files, but only those older than the
// prune age (a younger one may be another device's commit in progress), and
// keeps the generation it replaced; when that one was played longer (a
// version the game could not read), it is kept aside as
// <stem>.replaced.*.
// A damaged saved game (a metadata that is not whole, bytes missing, larger
// than kMaxSavedGameBytes or not matching it) is reported as an error, its
// files kept aside as <stem>.damaged.*, and the newest whole generation is
// read; a commit then numbers its generation above every one present.
// (A metadata file without a generation names <stem>.bin, the layout of
// earlier builds.)
//
// Without a data folder saved games live in memory. Names must be 1 to 100
// bytes; others answer BadInputError. Sign-in succeeds unless scripted;
// saved games and achievements answer AuthenticationError / false until it
// does. When two versions meet (StageConflict, or a commit over a version
// another device committed after this open), the one with the longest played
// time is kept.
class LocalGamesService : public IGamesService {
 public:
  enum class Op { Open, Read, Commit, SilentSignIn, InteractiveSignIn, Count };
  // How an operation answers when nothing is queued for it.
  enum class Answer { Normal, Fail, Never };
  // Where a commit can be cut short, as a process killed there would leave it.
  enum class CommitStep { BytesHalfWritten, BytesWritten, BytesRenamed, MetaHalfWritten, MetaWritten, MetaRenamed };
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
  // Sign-in answers, used once each in order; then the standing answer
  // (Success unless SetSignInAnswer changed it).
  void QueueSilentSignIn(SignInStatus status) { silentQueue_.push_back(status); }
  void QueueInteractiveSignIn(SignInStatus status) { interactiveQueue_.push_back(status); }
  void SetSignInAnswer(bool interactive, SignInStatus status) { (interactive ? interactiveAnswer_ : silentAnswer_) = status; }
  // The next call of that operation fails with `status`.
  void QueueFailure(Op op, SavedGameRequestStatus status) { failures_[int(op)].push_back(status); }
  // Every later call: answered as usual, failed (InternalError, or the
  // sign-in's standing error), or never answered.
  void SetAnswer(Op op, Answer answer) { answers_[int(op)] = answer; }
  // The next commit stops at `step` and never answers, as if the process died.
  void InterruptNextCommit(CommitStep step) { interrupt_ = step; }
  // The next open of `filename` finds these two versions in conflict.
  void StageConflict(const std::string& filename, SavedGameVersion original, SavedGameVersion unmerged);
  // Writes a saved game directly, as another device would have.
  bool PutSavedGame(const std::string& filename, const SavedGameVersion& version);
  std::optional<SavedGameVersion> GetSavedGame(const std::string& filename) const;
  // Seconds before every answer, and per operation (wins over the common one).
  void SetLatency(double seconds) { latency_ = seconds; }
  void SetLatency(Op op, double seconds) { opLatency_[int(op)] = seconds; }
  // How old an unpublished or replaced file must be before a commit prunes
  // it (another device may still be publishing a younger one).
  void SetPruneAge(double seconds) { pruneAge_ = std::chrono::duration<double>(seconds); }

  // Reads the services file's "gamesService" section (the section's JSON
  // text). False with `error` naming the bad entry; nothing is changed then.
  // The services file (--services) hands its section here.
  //   "silentSignIn", "interactiveSignIn": "success" | "canceled" | "error" | "never"
  //   "open", "read", "commit": "success" | "error" | "never"
  //   "failFirst": {"open"|"read"|"commit": n}   the first n calls fail
  //   "delay": seconds for every answer; "delays": {"<operation>": seconds}
  bool Configure(std::string_view sectionJson, std::string* error);

  // --- record ---
  int silentSignIns() const { return silentSignIns_; }
  int interactiveSignIns() const { return interactiveSignIns_; }
  const std::vector<OpenRecord>& opens() const { return opens_; }
  int commitCount() const { return commitCount_; }
  // Saved games whose last commit failed: the cloud does not hold what the
  // game last sent. A run that ends so fails.
  const std::set<std::string>& uncommitted() const { return uncommitted_; }
  const std::vector<std::string>& deleted() const { return deleted_; }
  const std::vector<SavedGamePickerRequest>& pickerRequests() const { return pickerRequests_; }
  int conflictsResolved() const { return conflictsResolved_; }
  // Steps reported per achievement id.
  const std::map<std::string, int>& achievementSteps() const { return achievements_; }

  // The file stem for a saved-game name: letters, digits, '-' and '_' kept,
  // every other byte written as %XX, so distinct names never share a file
  // and no name reaches outside the folder. Empty for an invalid name.
  static std::string FileStem(std::string_view filename);
  // The cloud folder: the one set, else <data>/cloud, else empty (memory).
  static std::string CloudDir();
  static void SetCloudDir(std::string dir);

  static LocalGamesService* Current();

 private:
  struct Stored {
    SavedGameVersion version;
    uint64_t generation = 0;
    uint64_t next = 1;  // the generation a commit made now takes
  };
  void SignIn(Op op, std::deque<SignInStatus>& queue, SignInStatus standing, std::function<void(SignInStatus)> done);
  std::optional<SavedGameRequestStatus> TakeFailure(Op op);
  double LatencyOf(Op op) const;
  bool IsOpen(const std::string& filename) const;
  bool Load(const std::string& filename, Stored* out, bool* exists) const;
  bool Store(const std::string& filename, const SavedGameVersion& v, uint64_t generation, const Stored* replaced = nullptr);
  bool Remove(const std::string& filename);
  SavedGameMetadata MetadataOf(const std::string& filename, const SavedGameVersion& v, bool open) const;

  bool authenticated_ = false;
  double latency_ = 0;
  std::optional<double> opLatency_[int(Op::Count)];
  Answer answers_[int(Op::Count)] = {};
  SignInStatus silentAnswer_ = SignInStatus::Success, interactiveAnswer_ = SignInStatus::Success;
  std::optional<CommitStep> interrupt_;
  std::chrono::duration<double> pruneAge_{120.0};
  std::deque<SignInStatus> silentQueue_, interactiveQueue_;
  std::deque<SavedGameRequestStatus> failures_[int(Op::Count)];
  std::map<std::string, std::pair<SavedGameVersion, SavedGameVersion>> conflicts_;
  std::map<std::string, Stored> memory_;  // without a data folder
  std::map<std::string, int> open_;  // open handles per name
  int silentSignIns_ = 0, interactiveSignIns_ = 0, commitCount_ = 0, conflictsResolved_ = 0;
  std::vector<OpenRecord> opens_;
  std::vector<std::string> deleted_;
  std::set<std::string> uncommitted_;
  std::vector<SavedGamePickerRequest> pickerRequests_;
  std::map<std::string, int> achievements_;
  detail::ServiceLife life_;
};

}  // namespace eng
