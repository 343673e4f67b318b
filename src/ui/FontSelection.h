#pragma once

#include <string>

namespace kivrel {

/// The fonts a long-running Kivrel process gives Qt: the system's fontconfig configuration
/// less the faces that are neither regular nor bold upright ones of normal width (light,
/// medium, black, italic, condensed ...), unless such a face draws a character that no
/// kept face draws. Qt's font database registers every face fontconfig lists and keeps it
/// for the life of the process (about 0.7 kB of heap a face: 1.8 MB on a desktop with
/// 2,500 faces, most of them the styles of a few families), while the panel draws in one
/// regular face and finds every other script through fontconfig's fallback, which the
/// kept faces still serve: every character some installed font draws stays drawable.
class FontSelection {
public:
    struct Result {
        int systemFaces = 0;        ///< the faces the system's configuration lists
        int keptFaces = 0;          ///< the faces Qt will see
        int keptForCharacters = 0;  ///< faces of another style kept for what only they draw
        std::string error;          ///< why the system's configuration stays as it is
        bool ok() const { return error.empty(); }
    };

    /// Makes the selection fontconfig's current configuration. Call it before Qt reads a
    /// font (before the application object); on an error fontconfig is left alone.
    static Result apply();
};

}  // namespace kivrel
