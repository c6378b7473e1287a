#pragma once
#include "persistence/save_record.h"
#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/signal.h"
#include "platform/services/games_service.h"

namespace offroad {

// Marks the status panel; its child "SynchronizationStatus" holds the text.
class SyncStatusReference : public eng::Behaviour {
 public:
  template <class V>
  void Visit(V&) {}
};

}  // namespace offroad
