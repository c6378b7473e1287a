/*
 * Restores a stored save into the player's store on request. A loader registered during static
 * initialisation turns a resource path into a ByteSO holding the file's raw bytes and stem.
 * LoadByteSONow decodes those bytes and, only when that works, empties the store, writes the
 * record into it and loads scene 0.
 */
#include "cloud/load_byte_so.h"

#include <filesystem>

#include "cloud/synchronization_manager.h"
#include "persistence/serialization.h"
#include "platform/core/reflect_json.h"
#include "platform/core/world.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(LoadByteSO);

namespace {
struct ByteSOLoader {
  ByteSOLoader() {
    Resources::RegisterLoader(typeid(ByteSO), [](const std::string& path, std::string& error) -> std::shared_ptr<Resource> {
      const std::string file = Assets::Path("resources/" + path + ".save");
      // A missing file gives null with no error text; a file that exists but cannot be read also
      // fills in error.
      if (!std::filesystem::exists(file)) return nullptr;
      std::string bytes;
      if (!ReadFileBytes(file, bytes)) {
        error = "cannot read " + file;
        return nullptr;
      }
      auto so = std::make_shared<ByteSO>();
      so->saveData.assign(bytes.begin(), bytes.end());
      so->savename = std::filesystem::path(file).stem().string();
      return so;
    });
  }
} g_byteSOLoader;
}  // namespace

void LoadByteSO::LoadByteSONow() {
  if (!byteSO) {
    Log::Warning("LoadByteSO: no stored save is set; nothing restored");
    return;
  }
  const GameSaveStruct record = Serialization::deserialization(byteSO->saveData);
  if (Serialization::dataIsNull) {
    Log::Error("LoadByteSO: the stored save \"" + byteSO->savename + "\" cannot be read (" + Serialization::error +
               "); the store is left as it was");
    return;
  }
  // Read before DeleteAll, which would otherwise take the played seconds with it.
  const int played = keys::TotalTimePlayed.Get();
  PlayerPrefs::DeleteAll();
  keys::TotalTimePlayed.Set(played);
  keys::DebugMode.Set(1);
  SynchronizationManager::SetNewPrefs(record);
  PlayerPrefs::Save();
  Log::Info("LoadByteSO: restored \"" + byteSO->savename + "\"");
  SceneManager::LoadScene(0);
}

}  // namespace offroad
