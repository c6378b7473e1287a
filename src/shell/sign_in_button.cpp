/*
 * Forwards the sign-in button to the synchronization manager's manual authentication, doing
 * nothing while no manager is registered.
 */
#include "shell/sign_in_button.h"

#include "platform/core/reflect_json.h"
#include "cloud/synchronization_manager.h"

namespace offroad {

ENG_REGISTER_COMPONENT(SignInButton);

void SignInButton::LogIn() {
  if (SynchronizationManager* s = SynchronizationManager::obj.get()) s->ManualAuthentication();
}

}  // namespace offroad
