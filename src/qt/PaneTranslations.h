#pragma once

#include <QTranslator>
#include <memory>
#include <string>
#include <vector>

namespace kivrel {

/// The texts shown to the user, looked up in the pane bundle's Qt Linguist catalogues
/// (Contents/Resources/translations/kivrel_<language>.qm), keyed by the English text.
/// A text without a translation answers empty: the caller shows the English.
class PaneTranslations {
public:
    /// Loads the catalogue of the first of the languages that has one ("de", "pt_BR"
    /// ...); by default the user's interface languages.
    explicit PaneTranslations(const std::string& paneBundle,
                              std::vector<std::string> languages = {});
    ~PaneTranslations();

    std::string translate(const std::string& english) const;
    /// The language whose catalogue was loaded; empty when none was.
    const std::string& language() const { return language_; }

private:
    std::unique_ptr<QTranslator> translator_;
    std::string language_;
};

}  // namespace kivrel
