/*
 * Gives the first detail level the second level's renderers at start, when the stored shadow
 * quality is 2 with the low flag set, or 1 with the mid flag set.
 */
#include "shell/lod_depend_from_settings.h"

#include "platform/core/gameobject.h"
#include "platform/core/reflect_json.h"
#include "platform/render/renderer.h"
#include "shell/core/keys.h"

namespace offroad {
using namespace eng;

ENG_REGISTER_COMPONENT(LodDependFromSettings);

void LodDependFromSettings::Start() {
  LODGroup* group = gameObject()->GetComponent<LODGroup>();
  if (!group) return;
  const int q = keys::ShadowsQuality.Get();
  if (!((setLod1toLod0onLowGraphicsLevel && q == 2) || (setLod1toLod0onMidGraphicsLevel && q == 1))) return;
  std::vector<LOD> lods = group->GetLODs();
  if (lods.size() < 2) return;
  // Level 0's own renderers are disabled before its list is overwritten, because afterwards the
  // list no longer leads to them.
  for (auto& r : lods[0].renderers)
    if (Renderer* renderer = r.get()) renderer->SetEnabled(false);
  lods[0].renderers = lods[1].renderers;
  group->SetLODs(std::move(lods));
}

}  // namespace offroad
