/*
 * Checks how Localization chooses a text, reports bad tables and remembers the chosen language.
 * The fixture writes small JSON tables, one file per language, to a temporary folder; tests load
 * them with LoadFolder, pick one with SetLanguage and read it with GetTranslation. The language,
 * its listeners and the preference store are static state, so ResetAllStatics runs around each
 * test. Restart uses the same reset but carries the store across, which imitates a new run of the
 * program.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/core/statics.h"
#include "platform/localization/localization.h"
#include "platform/log/log.h"
#include "platform/store/player_prefs.h"
#include "platform/store/pref_store.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// SetUp only writes the tables; a test that needs them calls LoadFolder itself. One folder name
// per process is enough because GoogleTest runs the tests of a process one after another.
class LocalizationTest : public testing::Test {
 protected:
  void SetUp() override {
    ResetAllStatics();
    dir_ = fs::temp_directory_path() / ("offroad_loc_" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    Write("English.json", R"({"buy": "Buy", "purchased": "Purchased", "minutes": "minutes"})");
    // German has two kinds of gap on purpose: "purchased" is absent and "minutes" is empty. Both
    // must fall back to English.
    Write("German.json", R"({"buy": "Kaufen", "minutes": ""})");
    Write("Bulgariaa.json", R"({"buy": "Купи"})");
  }
  void TearDown() override {
    fs::remove_all(dir_);
    ResetAllStatics();
  }
  // The temporary stream closes at the end of the statement, so the text is on disk when Write
  // returns. Writing a name again replaces the file.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  fs::path dir_;
};

TEST_F(LocalizationTest, FallsBackToEnglishThenToTheTerm) {
  ASSERT_TRUE(Localization::LoadFolder(dir_.string()));
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_EQ(Localization::GetTranslation("buy"), "Buy");
  Localization::SetLanguage("German");
  struct Case {
    const char* term;
    const char* want;
  } cases[] = {
      {"buy", "Kaufen"},
      {"purchased", "Purchased"},  // not in German
      {"minutes", "minutes"},      // empty in German counts as missing
      {"no_such_term", "no_such_term"},
  };
  for (const auto& c : cases) EXPECT_EQ(Localization::GetTranslation(c.term), c.want) << c.term;
  // A known language without a file reads English.
  Localization::SetLanguage("Hindi");
  // The chosen language is kept as chosen even when its texts come from English.
  EXPECT_EQ(Localization::CurrentLanguage(), "Hindi");
  EXPECT_EQ(Localization::GetTranslation("buy"), "Buy");
  // The game's own spelling is a language.
  Localization::SetLanguage("Bulgariaa");
  EXPECT_EQ(Localization::GetTranslation("buy"), "Купи");
}

TEST_F(LocalizationTest, UnknownLanguageSelectsEnglishWithAWarning) {
  Localization::LoadFolder(dir_.string());
  Localization::SetLanguage("German");
  Log::Capture log;
  Localization::SetLanguage("german");  // names are case-sensitive
  // A bad name does not leave German in place; it selects English.
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_TRUE(log.Contains("german", LogLevel::Warning));
  EXPECT_EQ(Localization::Languages().size(), 18u);
  // Positions in the list are pinned as well as its size, so a new language cannot be slipped in
  // before these.
  EXPECT_EQ(Localization::Languages()[11], "Bulgariaa");
  EXPECT_EQ(Localization::Languages()[17], "Chinese");
}

TEST_F(LocalizationTest, ListenersHearChangesUntilUnsubscribed) {
  int a = 0, b = 0;
  int ida = Localization::OnLanguageChanged.Subscribe([&] { ++a; });
  Localization::OnLanguageChanged.Subscribe([&] { ++b; });
  Localization::SetLanguage("Russian");
  Localization::SetLanguage("Russian");  // no change, no call
  EXPECT_EQ(a, 1);
  Localization::OnLanguageChanged.Unsubscribe(ida);
  Localization::SetLanguage("English");
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  // So far b has counted Russian and English, while the repeated Russian added nothing. Loading a
  // folder notifies too, though the language stays the same.
  Localization::LoadFolder(dir_.string());  // texts changed: listeners refresh
  EXPECT_EQ(b, 3);
  // The reset drops the listener that was never unsubscribed, so the next change leaves b at 3.
  ResetAllStatics();
  Localization::SetLanguage("Russian");
  EXPECT_EQ(b, 3);
}

// A "restart" keeps only the store's contents.
void Restart() {
  // The contents must be taken out before the reset, which empties the store.
  std::string kept = PrefsToJson(PlayerPrefs::Backend());
  ResetAllStatics();
  std::string err;
  ASSERT_TRUE(PrefsMergeJson(PlayerPrefs::Backend(), kept, &err)) << err;
}

TEST_F(LocalizationTest, TheChoiceIsStoredAndAWipeForgetsIt) {
  Localization::SetLanguage("Turkish");
  EXPECT_EQ(PlayerPrefs::GetString(Localization::kStoreKey), "Turkish");
  Restart();
  // The stored choice is not applied by itself; it takes effect when LoadStoredLanguage is called.
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  Localization::LoadStoredLanguage();
  EXPECT_EQ(Localization::CurrentLanguage(), "Turkish");

  PlayerPrefs::DeleteAll();
  Restart();
  Localization::LoadStoredLanguage();
  EXPECT_EQ(Localization::CurrentLanguage(), "English");

  // A stored name that is not a language is checked like any other.
  PlayerPrefs::SetString(Localization::kStoreKey, "Klingon");
  // SetLanguage stores its choice and so overwrites "Klingon", which is why the name is written
  // again below. Starting from German also makes the fall to English visible.
  Localization::SetLanguage("German");
  Log::Capture log;
  PlayerPrefs::SetString(Localization::kStoreKey, "Klingon");
  Localization::LoadStoredLanguage();
  EXPECT_EQ(Localization::CurrentLanguage(), "English");
  EXPECT_TRUE(log.Contains("Klingon", LogLevel::Warning));
}

TEST_F(LocalizationTest, BadFilesAndEntriesAreReportedAndTheRestLoads) {
  Write("French.json", R"({"buy": "Acheter", "count": 3})");
  Write("Italian.json", R"({"buy": )");
  Write("Klingon.json", R"({"buy": "Qagh"})");
  Log::Capture log;
  // False means that something was wrong, not that nothing was loaded: the good French entry can
  // be read below.
  EXPECT_FALSE(Localization::LoadFolder(dir_.string()));
  EXPECT_TRUE(log.Contains("'count'"));
  EXPECT_TRUE(log.Contains("Italian.json"));
  EXPECT_TRUE(log.Contains("Klingon"));
  Localization::SetLanguage("French");
  EXPECT_EQ(Localization::GetTranslation("buy"), "Acheter");
  Localization::SetLanguage("Italian");
  EXPECT_EQ(Localization::GetTranslation("buy"), "Buy");
  // A missing folder keeps what is loaded.
  EXPECT_FALSE(Localization::LoadFolder((dir_ / "nope").string()));
  Localization::SetLanguage("French");
  EXPECT_EQ(Localization::GetTranslation("buy"), "Acheter");
}

TEST(LocalizationAssets, EveryShippedTableLoadsCleanly) {
  // This test has no fixture, so it resets the statics itself at both ends.
  ResetAllStatics();
  Log::Capture log;
  EXPECT_TRUE(Localization::LoadFolder(std::string(OFFROAD_SOURCE_DIR) + "/assets/localization"));
  EXPECT_EQ(log.Count(LogLevel::Warning), 0);
  // A missing term comes back as itself, so any other result proves that a text was found.
  EXPECT_NE(Localization::GetTranslation("buy"), "buy");  // English is there
  ResetAllStatics();
}

}  // namespace
}  // namespace eng
