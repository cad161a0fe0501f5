// Fonts through fontconfig, and the languages offered by what it finds: with
// a configuration that knows only DejaVu, no font draws Hindi or Gujarati,
// the first-start chooser offers English alone and says why (in English),
// and the settings panel offers English alone; with the system's fonts all
// three are offered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "core/UserPrefs.h"
#include "engine/FontFiles.h"
#include "render/TextRenderer.h"
#include "scenes/SceneFixture.h"

namespace fs = std::filesystem;
using eng::FontFace;

namespace {

const fs::path kDejaVu = "/usr/share/fonts/truetype/dejavu";
const fs::path kNotoDevanagari = "/usr/share/fonts/truetype/noto/NotoSansDevanagari-Regular.ttf";

class FontChoiceScene : public scenetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        if (const char* v = std::getenv("FONTCONFIG_FILE")) saved_ = v;
    }
    void TearDown() override {
        measurer_.reset();
        if (saved_)
            ::setenv("FONTCONFIG_FILE", saved_->c_str(), 1);
        else
            ::unsetenv("FONTCONFIG_FILE");
        eng::FontFiles::reload();
        SceneFixture::TearDown();
    }
    // fontconfig with the DejaVu folder alone (its cache in the test's folder).
    void onlyDejaVu() {
        const fs::path conf = dir / "fonts.conf";
        std::ofstream(conf) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
                            << "<fontconfig><dir>" << kDejaVu.string() << "</dir><cachedir>" << (dir / "fc-cache").string()
                            << "</cachedir></fontconfig>\n";
        ::setenv("FONTCONFIG_FILE", conf.c_str(), 1);
        eng::FontFiles::reload();
    }
    void startMenu() {
        measurer_.emplace();  // installs the fonts' answer for the scenes
        eng::SceneManager::loadSceneNow("MainMenu");
        frames(3);
    }
    static bool shown(const char* name) {
        eng::GameObject* g = inMenu(name);
        return g && g->activeInHierarchy();
    }
    static bool built(const char* name) { return inMenu(name) != nullptr; }

private:
    std::optional<std::string> saved_;
    std::optional<render::TextMeasurer> measurer_;
};

TEST_F(FontChoiceScene, OnlyLanguagesWithAFontAreOfferedAndTheChooserSaysWhy) {
    if (!fs::exists(kDejaVu / "DejaVuSans.ttf")) GTEST_SKIP() << "fonts-dejavu-core is not installed";
    onlyDejaVu();
    EXPECT_TRUE(render::scriptHasFont(FontFace::Latin));
    EXPECT_FALSE(render::scriptHasFont(FontFace::Devanagari)) << "DejaVu has no Devanagari, and nothing else is known";
    EXPECT_FALSE(render::scriptHasFont(FontFace::Gujarati));
    const eng::FontFile latin = eng::FontFiles::find({"DejaVu Sans", "DejaVuSans.ttf", "en", 'A', false});
    EXPECT_EQ(fs::path(latin.path).parent_path(), kDejaVu);

    startMenu();
    ASSERT_TRUE(shown("LanguageSelection")) << "no language is saved yet";
    EXPECT_TRUE(shown("ChooseEnglish"));
    EXPECT_FALSE(built("ChooseHindi"));
    EXPECT_FALSE(built("ChooseGujarati"));
    const std::string why = label(inMenu("MissingFonts"));
    EXPECT_NE(why.find("Hindi and Gujarati are not offered"), std::string::npos) << why;
    EXPECT_NE(why.find("fonts-noto-core"), std::string::npos) << why;
    EXPECT_TRUE(built("LangEnglish"));
    EXPECT_FALSE(built("Langहिन्दी"));
    EXPECT_FALSE(built("Langગુજરાતી"));

    // English chosen: the menu in English, the settings still English alone.
    tap(inMenu("ChooseEnglish"));
    ASSERT_TRUE(eng::Engine::runUntil([] { return loaded("MainMenu"); }, 10));
    EXPECT_EQ(UserPrefs::Language(), "English");
    EXPECT_FALSE(built("Langहिन्दी"));
}

TEST_F(FontChoiceScene, WithTheSystemsFontsEveryLanguageIsOffered) {
    if (!fs::exists(kNotoDevanagari)) GTEST_SKIP() << "fonts-noto-core is not installed";
    eng::FontFiles::reload();
    EXPECT_TRUE(render::scriptHasFont(FontFace::Devanagari));
    EXPECT_TRUE(render::scriptHasFont(FontFace::Gujarati));
    startMenu();
    EXPECT_TRUE(shown("ChooseEnglish"));
    EXPECT_TRUE(shown("ChooseHindi"));
    EXPECT_TRUE(shown("ChooseGujarati"));
    EXPECT_FALSE(built("MissingFonts"));
    EXPECT_TRUE(built("Langहिन्दी"));
}

}  // namespace
