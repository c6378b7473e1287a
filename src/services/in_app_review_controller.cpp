#include "services/in_app_review_controller.h"

#include "platform/core/reflect_json.h"
#include "platform/core/statics.h"
#include "platform/log/log.h"
#include "shell/persistent.h"

namespace offroad {

ENG_REGISTER_COMPONENT(InAppReviewController);
ENG_STATIC_RESET([] { InAppReviewController::obj = nullptr; });

void InAppReviewController::Awake() { ClaimPersistentInstance(this); }

// The cooldown and the store flow arrive with the services.
void InAppReviewController::RequestReview() { eng::Log::Info("InAppReviewController: review requested"); }

}  // namespace offroad
