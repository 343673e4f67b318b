// What Kivrel's KWin script reports, mapped onto the window list's records, and the
// conversation's signatures the agent serves against the interface file.
#include <gtest/gtest.h>

#include <QFile>
#include <QXmlStreamReader>
#include <map>

#include "kwin/KWinRecords.h"
#include "kwin/KWinScriptHost.h"

namespace kivrel {
namespace {

/// Each method's in-signature in the interface file.
std::map<std::string, std::string> signaturesInInterfaceFile() {
    QFile file(KIVREL_KWIN_INTERFACE);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << KIVREL_KWIN_INTERFACE;
    QXmlStreamReader xml(&file);
    std::map<std::string, std::string> signatures;
    std::string member;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        const auto a = xml.attributes();
        if (xml.name() == u"method") {
            member = a.value("name").toString().toStdString();
            signatures[member];
        } else if (xml.name() == u"arg") {
            signatures[member] += (a.value("direction") == u"in" ? "" : "->") +
                                  a.value("type").toString().toStdString();
        }
    }
    return signatures;
}

TEST(KWinRecords, TheAgentServesWhatTheInterfaceFileDeclares) {
    const std::map<std::string, std::string> declared = signaturesInInterfaceFile();
    const std::string out = "->";
    const std::map<std::string, std::string> served{
        {"Hello", KWinScriptHost::kHelloSignature + out + "i"},
        {"Poll", KWinScriptHost::kPollSignature + out + KWinScriptHost::kCommandsSignature},
        {"Answer", KWinScriptHost::kAnswerSignature},
        {"ChordPressed", KWinScriptHost::kChordPressedSignature},
        {"WindowsChanged", KWinScriptHost::kChangedSignature},
        {"ScreensChanged", KWinScriptHost::kChangedSignature},
    };
    EXPECT_EQ(declared, served);
}

}  // namespace
}  // namespace kivrel
