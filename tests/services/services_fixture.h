#pragma once
// The ads manager on local services that answer quickly, with ads that stay
// open until a test closes them, on a lockstep clock of 0.02 s frames.
#include <gtest/gtest.h>

#include <functional>

#include "platform/audio/audio.h"
#include "platform/core/gameobject.h"
#include "platform/core/time.h"
#include "platform/services/ads.h"
#include "platform/services/analytics.h"
#include "platform/services/consent.h"
#include "platform/services/remote_config.h"
#include "platform/services/terms_dialog.h"
#include "platform/store/player_prefs.h"
#include "platform/testing/scoped_world.h"
#include "services/ads_manager.h"
#include "shell/core/keys.h"
// Make<T>, the shell tests' way to add a component before it wakes.
#include "../shell/shell_fixture.h"

namespace offroad::testing {

struct AdsWorld {
  eng::testing::ScopedWorld w;
  AdsManager* ads = nullptr;

  AdsWorld() {
    eng::AdsDeviceProfile p;
    p.loadLatency = 0.1;
    p.initLatency = 0.1;
    p.closeAfter = -1;  // until CloseAd()
    p.rewardAfter = -1;
    eng::LocalAds::Current()->SetProfile(p);
    eng::LocalTermsDialog::Current()->SetAutoAccept(true, 0);
  }
  eng::LocalAds& localAds() { return *eng::LocalAds::Current(); }
  // A shown full-screen ad pays after `rewardAfter` seconds and closes after
  // `closeAfter` (-1: never by itself).
  void SetAdTimes(double rewardAfter, double closeAfter) {
    eng::AdsDeviceProfile p = localAds().profile();
    p.rewardAfter = rewardAfter;
    p.closeAfter = closeAfter;
    localAds().SetProfile(p);
  }
  eng::LocalAnalytics& analytics() { return *eng::LocalAnalytics::Current(); }

  // A returning player (terms accepted before) unless `firstStart`.
  AdsManager* Start(bool firstStart = false) {
    if (!firstStart) keys::FirstStart.Set(1);
    ads = Make<AdsManager>("AdsManager");
    return ads;
  }
  void Seconds(double s) { w.Frames(int(s / 0.02 + 0.5)); }
  // Frames until pred holds, up to `max` seconds; false when it never does.
  bool Until(const std::function<bool()>& pred, double max = 60) {
    for (int i = 0; i < int(max / 0.02); ++i) {
      if (pred()) return true;
      w.Frames(1);
    }
    return pred();
  }
  // Started and with both full-screen ads loaded.
  void StartReady() {
    Start();
    ASSERT_TRUE(Until([&] { return ads->mobileAdsInitFinished && ads->interstitial && ads->rewardedAd; }));
  }
  int Loads(eng::AdFormat f) const {
    int n = 0;
    for (const auto& r : eng::LocalAds::Current()->loadRequests()) n += r.format == f;
    return n;
  }
  void CloseAd() {
    ASSERT_TRUE(localAds().CloseShowingAd());
    w.Frames(1);
  }
};

}  // namespace offroad::testing
