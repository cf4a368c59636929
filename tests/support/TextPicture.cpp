/*
 * Paints known text into images for tests that read text back out of pictures. TextPicture lays
 * its lines out on a canvas either fitted to them or of a given size; page() fills a full-size
 * page with prose at an even line pitch; readerScreenshot() paints a 1920x1080 screen from several
 * TextBlocks. TextBlock::draw appends every word it draws to a caller's list, so a test can
 * compare what was painted with what was recognised. All prose is taken from the start of one
 * fixed story.
 */
#include "TextPicture.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QRegularExpression>

// The font and pen are set on the shared painter, so each block leaves them changed for whatever
// is drawn next.
void TextBlock::draw(QPainter& painter, QStringList& words) const {
    QFont font(monospace ? QStringLiteral("DejaVu Sans Mono") : QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(ink);
    const QFontMetrics metrics(font);
    // drawText positions text by its baseline, so the first line goes one ascent below the origin
    // to put its top near origin.y().
    int y = origin.y() + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(origin.x(), y, line);
        // Splitting on runs of whitespace and dropping empty pieces adds just the visible words,
        // e.g. four for the title; words is appended to and never cleared.
        words += line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
        // The gap is the line spacing plus half the pixel size, rounded down: at 17 px the extra
        // is 8.
        y += metrics.lineSpacing() + pixelSize / 2;
    }
}

QImage TextPicture::render() const {
    QFont font(family);
    font.setPixelSize(pixelSize);
    const QFontMetrics metrics(font);
    // A zero or negative margin or line height means derive it from the font: the pixel size for
    // the margin, and for lines the same pitch TextBlock uses.
    const int margin = this->margin > 0 ? this->margin : pixelSize;
    const int lineHeight = this->lineHeight > 0 ? this->lineHeight : metrics.lineSpacing() + pixelSize / 2;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // A size with a zero or negative side counts as empty and fits the canvas to the text: e.g.
    // three lines at pitch 30 with margin 20 give height 3*30 + 2*20 = 130, and width the widest
    // line plus 40.
    const QSize canvasSize =
        size.isEmpty() ? QSize(width + 2 * margin, int(lines.size()) * lineHeight + 2 * margin) : size;

    QImage image(canvasSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setFont(font);
    painter.setPen(ink);
    // Same baseline offset as in TextBlock, here measured from the margin; lines are not wrapped,
    // so a fixed size narrower than a line cuts it off.
    int y = margin + metrics.ascent();
    for (const QString& line : lines) {
        painter.drawText(margin, y, line);
        y += lineHeight;
    }
    return image;
}

TextPicture TextPicture::page(int lineCount, int pixelSize, const QString& family, QSize size) {
    TextPicture page{proseLines(lineCount), Qt::black, Qt::white, pixelSize, size};
    page.family = family;
    // A third of an inch at 300 dpi: the page is filled as densely as a printed one.
    page.margin = size.height() / 30;
    // The height inside the margins is shared evenly; max(1, ...) keeps a zero line count from
    // dividing by zero. E.g. height 3300 with 40 lines: margin 110, pitch (3300 - 220) / 40 = 77.
    page.lineHeight = (size.height() - 2 * page.margin) / std::max(1, lineCount);
    return page;
}

QStringList TextPicture::proseLines(int count) {
    static const QStringList story = {
        QStringLiteral("It was late in the autumn when the letters finally arrived at the"),
        QStringLiteral("old house on the hill, bundled together with a faded blue ribbon."),
        QStringLiteral("Nobody in the village could remember who had sent them, or why the"),
        QStringLiteral("postman had waited so many years before bringing them to the door."),
        QStringLiteral("Margaret opened the first envelope with a kitchen knife and read"),
        QStringLiteral("the careful handwriting aloud while her brother listened quietly."),
        QStringLiteral("The writer described a journey along the coast, from one harbour"),
        QStringLiteral("to the next, in a small boat that leaked whenever the wind rose."),
        QStringLiteral("There were sketches of lighthouses, lists of supplies, and notes"),
        QStringLiteral("about the weather that seemed to change every single afternoon."),
        QStringLiteral("By the tenth letter the tone had changed: the writer was worried"),
        QStringLiteral("about money, about the boat, and about a debt owed to a merchant."),
        QStringLiteral("Margaret put the letters in order by date and made a small table"),
        QStringLiteral("of every place that was named, with the distance between them."),
        QStringLiteral("Her brother found an old map in the attic and marked each town"),
        QStringLiteral("with a pencil cross, joining them with a thin and wandering line."),
        QStringLiteral("The line ended at an island that did not appear on any modern"),
        QStringLiteral("chart, although the fishermen in the tavern knew its old name."),
        QStringLiteral("They said the island had been sold twice and abandoned once, and"),
        QStringLiteral("that the last family to live there had left in a terrible hurry."),
        QStringLiteral("On the following morning the two of them took the early ferry"),
        QStringLiteral("across the bay, carrying the letters in a waterproof satchel."),
        QStringLiteral("The crossing took three hours because of the fog, and the pilot"),
        QStringLiteral("sounded the horn every few minutes to warn the smaller boats."),
        QStringLiteral("When they landed, the harbour master asked for their names and"),
        QStringLiteral("wrote them in a ledger that was older than anyone could recall."),
        QStringLiteral("He pointed them toward the road that climbed past the chapel and"),
        QStringLiteral("warned them that the bridge beyond the farm was no longer safe."),
        QStringLiteral("They walked for an hour through wet grass and bramble, stopping"),
        QStringLiteral("to compare the hills around them with the drawings in the letters."),
        QStringLiteral("The house, when they found it, had lost most of its roof, yet the"),
        QStringLiteral("stone walls were sound and the doorway still held its iron hinges."),
        QStringLiteral("Inside, under a collapsed beam, Margaret noticed a wooden chest"),
        QStringLiteral("with a brass plate engraved with initials she did not recognise."),
        QStringLiteral("The chest was locked, but the wood had softened with the damp,"),
        QStringLiteral("and her brother opened it with a few careful blows of a stone."),
        QStringLiteral("It held more letters, a ledger of accounts, a compass, and a"),
        QStringLiteral("photograph of a young woman standing beside a small sailing boat."),
        QStringLiteral("On the back of the photograph someone had written a single date"),
        QStringLiteral("and the words: for the one who comes looking, with my apologies."),
        QStringLiteral("They sat on the floor of the ruined house and read until dark,"),
        QStringLiteral("using a torch when the light through the broken windows faded."),
        QStringLiteral("The ledger showed that the debt had been paid in full, in coins"),
        QStringLiteral("and in labour, over eleven years of fishing and mending of nets."),
        QStringLiteral("The final entry thanked the merchant for his patience and wished"),
        QStringLiteral("his children good fortune in whatever trade they chose to follow."),
        QStringLiteral("Margaret realised that the merchant was their own grandfather,"),
        QStringLiteral("and that the letters had been meant for him, not for strangers."),
        QStringLiteral("They spent the night in the chapel, which the harbour master had"),
        QStringLiteral("said was always open to travellers caught on the island at dusk."),
        QStringLiteral("In the morning they returned to the house and carried the chest"),
        QStringLiteral("down to the harbour, where the ferry was already waiting for them."),
        QStringLiteral("The pilot recognised the brass plate and told them a story his"),
        QStringLiteral("father had told him, about a woman who sailed alone every summer."),
        QStringLiteral("She had been kind to the children of the harbour, he said, and"),
        QStringLiteral("had taught several of them to read using the books she brought."),
        QStringLiteral("Back at home, Margaret wrote a long letter of her own, addressed"),
        QStringLiteral("to nobody in particular, and placed it in the chest with the rest."),
        QStringLiteral("Her brother framed the photograph and hung it in the hallway,"),
        QStringLiteral("where visitors sometimes asked about the woman and her small boat."),
        QStringLiteral("The map with its pencil crosses stayed pinned to the kitchen wall"),
        QStringLiteral("for many years, until the paper yellowed and the line had faded."),
    };
    // Always the leading lines, so calls with the same count agree and a longer request extends a
    // shorter one; a count past the end gives the whole story.
    return story.mid(0, count);
}

// Words arrive in drawing order: the three sidebar labels, the title, then the left column's lines
// and then the right column's.
QImage TextPicture::readerScreenshot(QStringList& words) {
    QImage picture(1920, 1080, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // A 300-px light grey strip down the left edge, behind the labels drawn at x = 40.
    painter.fillRect(QRect(0, 0, 300, 1080), QColor(0xee, 0xef, 0xf2));
    TextBlock{{40, 60}, {QStringLiteral("Inbox"), QStringLiteral("Drafts"), QStringLiteral("Archive")}, 18}
        .draw(painter, words);
    TextBlock{{380, 60}, {QStringLiteral("Letters from the Island")}, 30}.draw(painter, words);
    // Twenty-four lines split into two columns of twelve at x = 380 and x = 1160, both to the
    // right of the strip.
    const QStringList story = proseLines(24);
    TextBlock{{380, 140}, story.mid(0, 12), 17}.draw(painter, words);
    TextBlock{{1160, 140}, story.mid(12, 12), 17}.draw(painter, words);
    return picture;
}
