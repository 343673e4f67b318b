// The faces the agent gives Qt against those the system's configuration lists: fewer,
// the same default face, and every character still drawn by one of them.
#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "FontTestMain.h"

namespace kivrel {
namespace {

// The tests load the system's configuration afresh and compare it with fontconfig's current one,
// which the agent's selection has already replaced. These deleters give the loaded configurations
// and the character sets built here an owner; the current configuration is only borrowed and must
// never be wrapped in one.
struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
struct CharSetRelease {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
using CharSet = std::unique_ptr<FcCharSet, CharSetRelease>;

/// The system's configuration as fontconfig reads it for any other program.
std::unique_ptr<FcConfig, ConfigRelease> systemConfig() {
    return std::unique_ptr<FcConfig, ConfigRelease>(FcInitLoadConfigAndFonts());
}

// The set belongs to the configuration: don't destroy it, and don't use it after the configuration
// is gone.
FcFontSet* facesOf(FcConfig* config) {
    return FcConfigGetFonts(config, FcSetSystem);
}

// The union of the faces' characters, in a set of its own that may outlive the configuration. A
// face that lists no characters adds nothing.
CharSet charactersOf(FcConfig* config) {
    CharSet all(FcCharSetCreate());
    FcFontSet* faces = facesOf(config);
    for (int i = 0; i < faces->nfont; ++i) {
        FcCharSet* characters = nullptr;
        if (FcPatternGetCharSet(faces->fonts[i], FC_CHARSET, 0, &characters) == FcResultMatch)
            FcCharSetMerge(all.get(), characters, nullptr);
    }
    return all;
}

// A property that is missing or is no single number makes the answer false, so a variable face
// whose weight is a range counts as another style.
bool isRegularUpright(FcPattern* face) {
    int weight = 0, slant = 0, width = 0;
    return FcPatternGetInteger(face, FC_WEIGHT, 0, &weight) == FcResultMatch &&
           FcPatternGetInteger(face, FC_SLANT, 0, &slant) == FcResultMatch &&
           FcPatternGetInteger(face, FC_WIDTH, 0, &width) == FcResultMatch &&
           weight == FC_WEIGHT_REGULAR && slant == FC_SLANT_ROMAN && width == FC_WIDTH_NORMAL;
}

// Resolves "sans-serif" as a program would: the configuration's rules first, then fontconfig's
// defaults for what is still unset, and only then the match. Empty when nothing matches.
std::string defaultFaceFile(FcConfig* config) {
    FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    // The string belongs to `match`, so it is copied into `answer` before the match is destroyed.
    FcChar8* file = nullptr;
    std::string answer;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        answer = reinterpret_cast<const char*>(file);
    if (match) FcPatternDestroy(match);
    return answer;
}

TEST(FontSelection, QtSeesFewerFacesWhereOtherStylesAreInstalled) {
    ASSERT_TRUE(test::agentFonts.ok()) << test::agentFonts.error;
    const auto system = systemConfig();
    FcFontSet* faces = facesOf(system.get());
    int otherStyles = 0;
    for (int i = 0; i < faces->nfont; ++i) otherStyles += !isRegularUpright(faces->fonts[i]);
    // With regular upright faces alone there might be nothing to drop, and the strict comparison
    // at the end would prove nothing.
    ASSERT_GT(otherStyles, 0) << "every installed face is a regular upright one";
    EXPECT_EQ(test::agentFonts.systemFaces, faces->nfont);
    EXPECT_EQ(facesOf(FcConfigGetCurrent())->nfont, test::agentFonts.keptFaces);
    EXPECT_LT(test::agentFonts.keptFaces, faces->nfont);
}

TEST(FontSelection, EveryCharacterAnInstalledFaceDrawsStaysDrawable) {
    const auto system = systemConfig();
    const CharSet installed = charactersOf(system.get());
    const CharSet kept = charactersOf(FcConfigGetCurrent());
    // An empty set is a subset of any other, so without this the next check would pass on a
    // machine with no fonts.
    EXPECT_GT(FcCharSetCount(installed.get()), 0u);
    EXPECT_TRUE(FcCharSetIsSubset(installed.get(), kept.get()))
        << FcCharSetCount(installed.get()) - FcCharSetCount(kept.get()) << " characters lost";
}

TEST(FontSelection, TheDefaultFaceStaysTheSystemsDefault) {
    const auto system = systemConfig();
    const std::string installed = defaultFaceFile(system.get());
    // Two failed lookups would both give an empty name and compare equal.
    ASSERT_FALSE(installed.empty());
    EXPECT_EQ(defaultFaceFile(FcConfigGetCurrent()), installed);
}

}  // namespace
}  // namespace kivrel
