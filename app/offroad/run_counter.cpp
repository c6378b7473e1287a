// Counts the runs of its scene in a stored key: the runner's smoke scene.
#include "platform/core/reflect_json.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"

namespace offroad {

class RunCounter : public eng::Behaviour {
 public:
  std::string key = "RunCount";
  void Awake() override {
    const int runs = eng::PlayerPrefs::GetInt(key, 0) + 1;
    eng::PlayerPrefs::SetInt(key, runs);
    eng::Log::Info("run " + std::to_string(runs));
  }
  template <class V>
  void Visit(V& v) {
    v.field("key", key);
  }
};
ENG_REGISTER_COMPONENT(RunCounter);

}  // namespace offroad
