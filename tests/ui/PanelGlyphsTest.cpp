// Window titles in the scripts people's windows carry, drawn in the panel as the agent
// draws it (its faces, fontconfig's fallback, offscreen): no character comes out as the
// box that stands for a missing glyph.
#include <gtest/gtest.h>

#include <QTextBoundaryFinder>
#include <QTextLayout>

#include "../common/PanelLayout.h"
#include "agent/overlay/OverlayDisplay.h"
#include "agent/overlay/TBXTransparentWindow.h"
#include "sim/MemoryPreferences.h"
#include "sim/SimProcesses.h"
#include "ui/HUDFonts.h"
#include "ui/OverlayWidget.h"
#include "ui/QtTextMeasurer.h"

namespace kivrel {
namespace {

/// A character no font draws: a code point of a private use plane.
const char32_t kUndrawable = 0x10FFFD;

struct NoDisplay : OverlayDisplay {
    void update(const TBXTransparentWindow&) override {}
    float backingScaleFactor(const Rect&) override { return 1; }
};

struct PanelGlyphs : ::testing::Test {
    static constexpr float kWidth = 800;
    static constexpr float kHeight = 120;
    static constexpr float kInset = 10;

    SimDesktop desktop;
    MemoryPreferences settings;
    TBXWindowArray windows{{desktop, desktop, settings}};
    SimProcesses processes{desktop};
    QtTextMeasurer text;
    NoDisplay display;
    std::shared_ptr<TBXOverlayView> view = std::make_shared<TBXOverlayView>();
    TBXTransparentWindow window{display, view};
    OverlayWidget widget;

    /// The overlay drawn with the panel of a window titled `title`; `line` is where the
    /// title's line lies in the image.
    QImage drawPanel(const QString& title, QRect& line) {
        auto panel = std::make_shared<TBXHUDView>(
            test::panelForWindow(desktop, windows, text, processes, "Kivrel", title.toStdString()));
        panel->setFrameOrigin({kInset, kInset});
        for (const auto& sub : std::vector(view->subviews())) sub->removeFromSuperview();
        view->addSubview(panel);
        window.setFrame({0, 0, kWidth, kHeight}, false);
        widget.resize(static_cast<int>(kWidth), static_cast<int>(kHeight));
        widget.present(window, true);
        const Rect& at = panel->windowFrame();
        line = QRectF(kInset + at.x, kHeight - (kInset + at.y) - at.height, at.width, at.height)
                   .toAlignedRect();
        return widget.grab().toImage();
    }

    /// What the title's line shows within `area`.
    QImage titleIn(const QString& title, const QRect& area) {
        QRect line;
        return drawPanel(title, line).copy(area);
    }
};

/// Each character as a title of its own (a grapheme: a letter with its marks).
std::vector<QString> graphemesOf(const QString& text) {
    std::vector<QString> out;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0, end; (end = finder.toNextBoundary()) != -1; start = end)
        if (!text.mid(start, end - start).trimmed().isEmpty())
            out.push_back(text.mid(start, end - start));
    return out;
}

TEST_F(PanelGlyphs, TheBoxIsWhatAMissingCharacterDraws) {
    // The reference is the missing glyph itself: the title's one glyph is glyph 0.
    QTextLayout layout(QString::fromUcs4(&kUndrawable, 1), HUDFonts::font(14));
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    ASSERT_EQ(runs.size(), 1);
    ASSERT_EQ(runs[0].glyphIndexes(), QList<quint32>{0});
    QRect line;
    const QImage box = drawPanel(QString::fromUcs4(&kUndrawable, 1), line);
    EXPECT_NE(box.copy(line), titleIn(" ", line)) << "the box draws nothing";
}

struct Title {
    const char* script;
    const char* text;
};

void PrintTo(const Title& title, std::ostream* out) {
    *out << title.script;
}

struct PanelGlyphsOfScripts : PanelGlyphs, ::testing::WithParamInterface<Title> {};

TEST_P(PanelGlyphsOfScripts, EveryCharacterOfTheTitleIsDrawnWithAGlyph) {
    QRect line;
    drawPanel(QString::fromUcs4(&kUndrawable, 1), line);
    const QImage box = titleIn(QString::fromUcs4(&kUndrawable, 1), line);
    const QImage blank = titleIn(" ", line);
    const std::vector<QString> graphemes = graphemesOf(QString::fromUtf8(GetParam().text));
    ASSERT_FALSE(graphemes.empty());
    for (const QString& grapheme : graphemes) {
        const QImage drawn = titleIn(grapheme, line);
        EXPECT_NE(drawn, box) << GetParam().script << ": \"" << grapheme.toStdString()
                              << "\" is drawn as the missing glyph";
        EXPECT_NE(drawn, blank) << GetParam().script << ": \"" << grapheme.toStdString()
                                << "\" is not drawn";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scripts, PanelGlyphsOfScripts,
    ::testing::Values(Title{"Chinese", "文件管理器 – 下载"}, Title{"Arabic", "مدير الملفات"},
                      Title{"Hindi", "फ़ाइल प्रबंधक"}, Title{"Japanese", "ファイル 日本語"},
                      Title{"Korean", "파일 관리자"}, Title{"Cyrillic", "Файлы — Загрузки"},
                      Title{"Thai", "ตัวจัดการไฟล์"}, Title{"Emoji", "🎉 🦊 🚀 ❤️"}),
    [](const ::testing::TestParamInfo<Title>& title) { return std::string(title.param.script); });

}  // namespace
}  // namespace kivrel
