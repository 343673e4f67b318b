// The texts' catalogues in the pane bundle, found by language.
#include <gtest/gtest.h>

#include <filesystem>

#include "qt/PaneTranslations.h"

namespace kivrel {
namespace {

namespace fs = std::filesystem;

// Each test gets a throwaway pane bundle holding a single German catalogue, and PaneTranslations
// picks from it by the user's ordered list of languages. SetUp copies the catalogue into the
// bundle's translations folder, so a lookup rests on pane_ alone, and TearDown deletes it again.
class TranslationsTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kivrel-pane-XXXXXX";
        pane_ = fs::path(::mkdtemp(pattern)) / "Kivrel.prefPane";
        fs::create_directories(pane_ / "Contents/Resources/translations");
        fs::copy_file(KIVREL_TRANSLATIONS_DIR "/kivrel_de.qm",
                      pane_ / "Contents/Resources/translations/kivrel_de.qm");
    }
    // The parent is the folder mkdtemp made; removing pane_ alone would leave that folder behind
    // in /tmp.
    void TearDown() override { fs::remove_all(pane_.parent_path()); }
    fs::path pane_;
};

TEST_F(TranslationsTest, TheUsersLanguageFindsItsCatalogueAndEnglishIsTheFallback) {
    const struct {
        std::vector<std::string> languages;
        std::string loaded;
        std::string unknownURL;
    } cases[] = {
        {{"de"}, "de", "Unbekannte Adresse"},
        {{"de_AT"}, "de", "Unbekannte Adresse"},        // a region falls back to its language
        {{"fr", "de_DE"}, "de", "Unbekannte Adresse"},  // the first language with a catalogue
        {{"fr"}, "", ""},                               // none: the caller shows the English
    };
    // In the third row "fr" has no catalogue, so the search moves on to "de_DE", which ends at
    // kivrel_de.qm.
    for (const auto& c : cases) {
        PaneTranslations t(pane_.string(), c.languages);
        EXPECT_EQ(t.language(), c.loaded) << c.languages.front();
        EXPECT_EQ(t.translate("Unknown URL"), c.unknownURL) << c.languages.front();
    }
    PaneTranslations german(pane_.string(), {"de"});
    EXPECT_EQ(german.translate("The %@ setting has been turned %@"),
              "Die Einstellung %@ ist jetzt %@");
    // Empty means "not translated", even with a catalogue loaded.
    EXPECT_EQ(german.translate("a text nobody translated"), "");
}

}  // namespace
}  // namespace kivrel
