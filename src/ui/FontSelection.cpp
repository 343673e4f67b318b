#include "ui/FontSelection.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <memory>

namespace kivrel {

namespace {

struct ConfigRelease {
    void operator()(FcConfig* config) const { FcConfigDestroy(config); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

struct CharSetRelease {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};
using CharSet = std::unique_ptr<FcCharSet, CharSetRelease>;

constexpr bool isKeptStyle(double weight, double slant, double width) {
    return (weight == FC_WEIGHT_REGULAR || weight == FC_WEIGHT_BOLD) && slant == FC_SLANT_ROMAN &&
           width == FC_WIDTH_NORMAL;
}

enum class Axis { kWeight, kSlant, kWidth };

constexpr const char* propertyOf(Axis axis) {
    return axis == Axis::kWeight ? FC_WEIGHT : axis == Axis::kSlant ? FC_SLANT : FC_WIDTH;
}

/// Whether a face that is regular, upright and of normal width but for `value` on `axis`
/// has a kept style.
constexpr bool keptWith(Axis axis, double value) {
    return isKeptStyle(axis == Axis::kWeight ? value : FC_WEIGHT_REGULAR,
                       axis == Axis::kSlant ? value : FC_SLANT_ROMAN,
                       axis == Axis::kWidth ? value : FC_WIDTH_NORMAL);
}

/// A value fontconfig leaves out: a face with any of them is not listed unless it is
/// accepted by its file.
struct LeftOut {
    Axis axis;
    int value;
};

/// Every weight, slant and width fontconfig names, but regular, bold, roman and normal.
constexpr std::array kLeftOut = {
    LeftOut{Axis::kWeight, FC_WEIGHT_THIN},         LeftOut{Axis::kWeight, FC_WEIGHT_EXTRALIGHT},
    LeftOut{Axis::kWeight, FC_WEIGHT_LIGHT},        LeftOut{Axis::kWeight, FC_WEIGHT_DEMILIGHT},
    LeftOut{Axis::kWeight, FC_WEIGHT_BOOK},         LeftOut{Axis::kWeight, FC_WEIGHT_MEDIUM},
    LeftOut{Axis::kWeight, FC_WEIGHT_DEMIBOLD},     LeftOut{Axis::kWeight, FC_WEIGHT_EXTRABOLD},
    LeftOut{Axis::kWeight, FC_WEIGHT_BLACK},        LeftOut{Axis::kWeight, FC_WEIGHT_EXTRABLACK},
    LeftOut{Axis::kSlant, FC_SLANT_ITALIC},         LeftOut{Axis::kSlant, FC_SLANT_OBLIQUE},
    LeftOut{Axis::kWidth, FC_WIDTH_ULTRACONDENSED}, LeftOut{Axis::kWidth, FC_WIDTH_EXTRACONDENSED},
    LeftOut{Axis::kWidth, FC_WIDTH_CONDENSED},      LeftOut{Axis::kWidth, FC_WIDTH_SEMICONDENSED},
    LeftOut{Axis::kWidth, FC_WIDTH_SEMIEXPANDED},   LeftOut{Axis::kWidth, FC_WIDTH_EXPANDED},
    LeftOut{Axis::kWidth, FC_WIDTH_EXTRAEXPANDED},  LeftOut{Axis::kWidth, FC_WIDTH_ULTRAEXPANDED},
};

// A face fontconfig leaves out is one this code counts as not kept, so the faces kept for
// their characters are looked for among all that may go.
static_assert(std::none_of(kLeftOut.begin(), kLeftOut.end(),
                           [](LeftOut l) { return keptWith(l.axis, l.value); }));

/// Every value of the face on the axis is kept; a face without one passes, as fontconfig's
/// patterns pass it, and a range (a variable face) fails.
bool keptOn(FcPattern* face, Axis axis) {
    FcValue value;
    for (int i = 0; FcPatternGet(face, propertyOf(axis), i, &value) == FcResultMatch; ++i) {
        if (value.type == FcTypeInteger && keptWith(axis, value.u.i)) continue;
        if (value.type == FcTypeDouble && keptWith(axis, value.u.d)) continue;
        return false;
    }
    return true;
}

bool keptFace(FcPattern* face) {
    return keptOn(face, Axis::kWeight) && keptOn(face, Axis::kSlant) && keptOn(face, Axis::kWidth);
}

FcFontSet* facesOf(FcConfig* config) {
    return FcConfigGetFonts(config, FcSetSystem);
}

FcCharSet* charactersOf(FcPattern* face) {
    FcCharSet* characters = nullptr;
    FcPatternGetCharSet(face, FC_CHARSET, 0, &characters);
    return characters;
}

CharSet allCharacters(FcConfig* config) {
    CharSet all(FcCharSetCreate());
    FcFontSet* faces = facesOf(config);
    for (int i = 0; faces && i < faces->nfont; ++i)
        if (FcCharSet* characters = charactersOf(faces->fonts[i]))
            FcCharSetMerge(all.get(), characters, nullptr);
    return all;
}

std::string escaped(const char* text) {
    std::string out;
    for (const char* c = text; *c; ++c) {
        switch (*c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += *c;
        }
    }
    return out;
}

std::string element(const char* property, const std::string& type, const std::string& value) {
    return std::string("<patelt name=\"") + property + "\"><" + type + ">" + value + "</" + type +
           "></patelt>";
}

/// The face by its file and index: a pattern for acceptfont.
std::string faceByName(FcPattern* face) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(face, FC_FILE, 0, &file) != FcResultMatch) return {};
    FcPatternGetInteger(face, FC_INDEX, 0, &index);
    return "<pattern>" + element(FC_FILE, "string", escaped(reinterpret_cast<char*>(file))) +
           element(FC_INDEX, "int", std::to_string(index)) + "</pattern>";
}

/// The faces of other styles that draw characters no kept face draws, as acceptfont
/// patterns; `count` is how many.
std::string facesKeptForCharacters(FcConfig* system, int& count) {
    FcFontSet* faces = facesOf(system);
    CharSet kept(FcCharSetCreate());
    for (int i = 0; faces && i < faces->nfont; ++i)
        if (FcCharSet* characters = charactersOf(faces->fonts[i]);
            characters && keptFace(faces->fonts[i]))
            FcCharSetMerge(kept.get(), characters, nullptr);
    std::string accepted;
    for (int i = 0; faces && i < faces->nfont; ++i) {
        FcCharSet* characters = charactersOf(faces->fonts[i]);
        if (!characters || keptFace(faces->fonts[i]) || FcCharSetIsSubset(characters, kept.get()))
            continue;
        const std::string pattern = faceByName(faces->fonts[i]);
        if (pattern.empty()) continue;
        accepted += pattern;
        FcCharSetMerge(kept.get(), characters, nullptr);
        ++count;
    }
    return accepted;
}

std::string selectionDocument(const std::string& accepted) {
    std::string rejected;
    for (const LeftOut& l : kLeftOut)
        rejected += "<pattern>" + element(propertyOf(l.axis), "int", std::to_string(l.value)) +
                    "</pattern>";
    std::string document = "<fontconfig><selectfont><rejectfont>" + rejected + "</rejectfont>";
    if (!accepted.empty()) document += "<acceptfont>" + accepted + "</acceptfont>";
    return document + "</selectfont></fontconfig>";
}

/// The system's configuration (FONTCONFIG_FILE or fonts.conf, with the user's own), with
/// `extra` read after it, and its fonts.
Config load(const std::string& extra) {
    Config config(FcConfigCreate());
    if (!config || !FcConfigParseAndLoad(config.get(), nullptr, FcTrue)) return nullptr;
    if (!extra.empty() &&
        !FcConfigParseAndLoadFromMemory(config.get(),
                                        reinterpret_cast<const FcChar8*>(extra.c_str()), FcTrue))
        return nullptr;
    if (!FcConfigBuildFonts(config.get())) return nullptr;
    return config;
}

}  // namespace

FontSelection::Result FontSelection::apply() {
    Result result;
    const Config system = load({});
    if (!system || !facesOf(system.get())) {
        result.error = "fontconfig's configuration could not be read";
        return result;
    }
    result.systemFaces = facesOf(system.get())->nfont;
    const std::string document =
        selectionDocument(facesKeptForCharacters(system.get(), result.keptForCharacters));
    const Config selection = load(document);
    if (!selection || !facesOf(selection.get())) {
        result.error = "fontconfig did not take the selection of faces";
        return result;
    }
    // What is drawable stays drawable, whatever fontconfig made of the patterns.
    if (!FcCharSetIsSubset(allCharacters(system.get()).get(),
                           allCharacters(selection.get()).get())) {
        result.error = "the selected faces would not draw every character the system's draw";
        return result;
    }
    result.keptFaces = facesOf(selection.get())->nfont;
    if (!FcConfigSetCurrent(selection.get())) {
        result.error = "fontconfig did not take the selection as its configuration";
        return result;
    }
    return result;
}

}  // namespace kivrel
