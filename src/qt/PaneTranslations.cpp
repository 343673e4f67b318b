/*
 * Loads one translation catalogue at construction and answers lookups from it; language_ doubles
 * as the mark that loading succeeded.
 */
#include "qt/PaneTranslations.h"

#include <QFileInfo>
#include <QLocale>

namespace kivrel {

namespace {

constexpr char kContext[] = "Kivrel";

}  // namespace

PaneTranslations::PaneTranslations(const std::string& paneBundle,
                                   std::vector<std::string> languages)
    : translator_(std::make_unique<QTranslator>()) {
    if (languages.empty())
        for (const QString& l : QLocale::system().uiLanguages())
            languages.push_back(QString(l).replace('-', '_').toStdString());
    const QString folder = QString::fromStdString(paneBundle + "/Contents/Resources/translations");
    for (const std::string& language : languages) {
        // "kivrel_de_AT" falls back to the file "kivrel_de.qm".
        if (!translator_->load("kivrel_" + QString::fromStdString(language), folder)) continue;
        // Taken from the file found, not the language asked for: "kivrel_de.qm" gives "kivrel_de",
        // and dropping the 7 characters of "kivrel_" leaves "de".
        language_ = QFileInfo(translator_->filePath()).completeBaseName().mid(7).toStdString();
        return;
    }
}

PaneTranslations::~PaneTranslations() = default;

std::string PaneTranslations::translate(const std::string& english) const {
    if (language_.empty()) return {};
    return translator_->translate(kContext, english.c_str()).toStdString();
}

}  // namespace kivrel
