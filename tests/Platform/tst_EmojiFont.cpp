/*
 * Checks that emoji sequences are shaped into a single glyph of the colour emoji font that
 * EmojiFont finds. This is checked in the editor font and in the two note-row fonts, and plain
 * text must keep the application font. shape lays text out on one line and flattens the glyph runs
 * into family and glyph-index pairs, which each test inspects. initTestCase skips every test when
 * no colour font is found; otherwise it applies the font app-wide before any text is shaped.
 */
#include "Features/Overlay/Shared/ListStyle.h"
#include "Platform/EmojiFont.h"
#include "Views/Editor/RichTextEditor.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QRawFont>
#include <QTest>
#include <QTextEdit>
#include <QTextLayout>

// Emoji sequences in the note editor and the note rows are drawn as the colour emoji font means
// them: one glyph for a thumb with its skin tone or a family joined with ZWJ, not the pieces from
// whichever fonts fontconfig lists first (here a monochrome symbol font is installed beside the
// colour one, as on many desktops).
class EmojiFontTest : public QObject {
    Q_OBJECT

private:
    struct Glyph {
        QString family;
        quint32 index;
    };
    // A single line without a width means nothing wraps between the parts of a sequence. Each run
    // carries the raw font that really drew its glyphs, so the family name shows which font was
    // used.
    static QList<Glyph> shape(const QString& text, const QFont& font) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        layout.createLine();
        layout.endLayout();
        QList<Glyph> glyphs;
        for (const QGlyphRun& run : layout.glyphRuns()) {
            for (quint32 index : run.glyphIndexes())
                glyphs.append({run.rawFont().familyName(), index});
        }
        return glyphs;
    }

private Q_SLOTS:
    void initTestCase() {
        if (EmojiFont::family().isEmpty())
            QSKIP("no colour emoji font is installed");
        EmojiFont::applyToApplication();
    }

    void aSequenceIsOneGlyphOfTheEmojiFont_data() {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QString>("text");
        const QList<std::pair<const char*, QString>> sequences = {
            {"thumb with a skin tone", QStringLiteral("\U0001F44D\U0001F3FD")},
            {"family joined with ZWJ", QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467")},
            {"flag", QStringLiteral("\U0001F1E9\U0001F1EA")},
            {"person and laptop joined with ZWJ", QStringLiteral("\U0001F9D1\u200D\U0001F4BB")},
        };
        // Three places times four sequences give twelve rows, named "place: sequence".
        for (const char* where : {"editor", "row title", "row preview"}) {
            for (const auto& [name, text] : sequences)
                QTest::addRow("%s: %s", where, name) << QString::fromLatin1(where) << text;
        }
    }
    void aSequenceIsOneGlyphOfTheEmojiFont() {
        QFETCH(QString, where);
        QFETCH(QString, text);
        QFont font;
        if (where == u"editor") {
            RichTextEditor editor;
            font = editor.textView()->font();
        } else {
            // The row title uses 15 points demibold and the preview 12.5 points normal, as the
            // note rows do.
            font = ListStyle::font(where == u"row title" ? 15 : 12.5,
                                   where == u"row title" ? QFont::DemiBold : QFont::Normal);
        }
        const QList<Glyph> glyphs = shape(text, font);
        QStringList seen;
        for (const Glyph& glyph : glyphs)
            seen.append(QStringLiteral("%1 #%2").arg(glyph.family).arg(glyph.index));
        QVERIFY2(glyphs.size() == 1 && glyphs.first().family == EmojiFont::family(),
                 qPrintable(seen.join(QStringLiteral(", "))));
    }

    void textAroundEmojiKeepsTheTextFont() {
        QFont font = QApplication::font();
        font.setWeight(QFont::Medium);
        // QFontInfo gives the family actually matched for the font, which may differ from the
        // requested name.
        const QString textFamily = QFontInfo(font).family();
        for (const Glyph& glyph : shape(QStringLiteral("Meet at noon"), font))
            QCOMPARE(glyph.family, textFamily);
    }
};

QTEST_MAIN(EmojiFontTest)
#include "tst_EmojiFont.moc"
