/*
 * Derives a list's content height from its row count and grid measures.
 */
#include "shell/slider_content_size.h"

#include "platform/core/reflect_json.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SliderContentSize);

void SliderContentSize::RefreshContentSize(int n) {
  if (!contentRect || !gridLayoutGroup) return;
  const eng::Vector2 cell = gridLayoutGroup->cellSize, gap = gridLayoutGroup->spacing;
  // Three rows of height 100 with gaps of 10 give 300 + 40 = 340.
  contentRect->sizeDelta = eng::Vector2(0, cell.y * float(n) + gap.y * float(n + 1));
}

}  // namespace offroad
