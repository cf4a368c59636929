#include "Features/Overlay/Shared/ListStyle.h"
#include "Features/Overlay/Shared/SwipeLabels.h"
#include "Platform/AppResources.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// The rectangle of every pixel painted into a transparent image.
QRect paintedArea(const QImage& image) {
    QRect area;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (image.pixelColor(x, y).alpha() > 0)
                area |= QRect(x, y, 1, 1);
        }
    }
    return area;
}

int strongestAlpha(const QImage& image) {
    int strongest = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            strongest = std::max(strongest, image.pixelColor(x, y).alpha());
    }
    return strongest;
}

} // namespace

// The label a sideways swipe shows stands beside the moving card, in the strip it uncovers: never
// under it (where a translucent card lets it show through) and never over its text.
class SwipeLabelsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppResources::load(); }

    void theLabelStandsBesideTheMovingCard_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<qreal>("offset");
        for (const qreal offset : {24.0, 48.0, 60.0, 120.0}) {
            QTest::addRow("Delete, card %d px right", int(offset))
                << QStringLiteral("Delete") << QStringLiteral("trash.fill") << offset;
            QTest::addRow("Save, card %d px right", int(offset))
                << QStringLiteral("Save") << QStringLiteral("square.and.arrow.down.fill") << offset;
            QTest::addRow("Pin, card %d px left", int(offset))
                << QStringLiteral("Pin") << QStringLiteral("pin.fill") << -offset;
        }
    }
    void theLabelStandsBesideTheMovingCard() {
        QFETCH(QString, text);
        QFETCH(QString, symbol);
        QFETCH(qreal, offset);
        const QRectF row(12, 4, 376, 52);
        const QFont font = ListStyle::font(12, QFont::DemiBold);
        QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SwipeLabels::paintLabel(&painter, row, offset, 1.0, {symbol, Qt::red, text}, font, Qt::white);
        painter.end();

        const QRect painted = paintedArea(image);
        QVERIFY(!painted.isEmpty());
        const QRectF card = row.translated(offset, 0);
        QVERIFY2(!QRectF(painted).intersects(card.adjusted(0.5, 0, -0.5, 0)),
                 qPrintable(QStringLiteral("label over x %1 to %2, card from %3 to %4")
                                .arg(painted.left())
                                .arg(painted.right())
                                .arg(card.left())
                                .arg(card.right())));
        // On the side the card has left, next to it.
        if (offset > 0)
            QVERIFY(painted.right() < card.left() && painted.left() >= row.left() - 1);
        else
            QVERIFY(painted.left() > card.right() && painted.right() <= row.right() + 1);
        // Never beyond the row's outer edge, which the list's edge would cut ("elete"): once the
        // strip is as wide as the word, the word shows whole.
        const QRectF whole = SwipeLabels::labelRect(row, offset, text, font);
        QVERIFY2(whole.left() >= row.left() && whole.right() <= row.right(),
                 qPrintable(QStringLiteral("label from %1 to %2").arg(whole.left()).arg(whole.right())));
        const qreal word = QFontMetricsF(font).horizontalAdvance(text);
        if (offset >= word)
            QVERIFY(whole.left() + word <= row.left() + offset);
        else if (-offset >= word)
            QVERIFY(whole.right() - word >= row.right() + offset);
        // Once the card has gone far enough, the label shows whole.
        if (std::abs(offset) >= whole.width() + 8)
            QVERIFY2(painted.width() >= whole.width() - 3,
                     qPrintable(QStringLiteral("%1 of %2").arg(painted.width()).arg(whole.width())));
    }

    // A kind of row's two labels: only the one on the side the card goes to shows, in proportion
    // to the offset and whole from the threshold on; nothing at rest.
    void theSideTheCardGoesToShows_data() {
        QTest::addColumn<qreal>("offset");
        QTest::addColumn<QString>("side"); // where the paint lies: "left", "right" or "none"
        QTest::addColumn<double>("opacity");
        QTest::newRow("at rest") << 0.0 << "none" << 0.0;
        QTest::newRow("24 left of a 48 threshold") << -24.0 << "right" << 0.5;
        QTest::newRow("48 left") << -48.0 << "right" << 1.0;
        QTest::newRow("36 right") << 36.0 << "left" << 0.75;
        QTest::newRow("120 right") << 120.0 << "left" << 1.0;
    }
    void theSideTheCardGoesToShows() {
        QFETCH(qreal, offset);
        QFETCH(QString, side);
        QFETCH(double, opacity);
        const QRectF row(12, 4, 376, 52);
        const SwipeLabels::Labels labels{{QStringLiteral("pin.fill"), Qt::white, QStringLiteral("Pin")},
                                         {QStringLiteral("trash.fill"), Qt::white, QStringLiteral("Delete")},
                                         ListStyle::font(11, QFont::DemiBold),
                                         Qt::white};
        QImage image(400, 60, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        SwipeLabels::paint(&painter, row, offset, 48, labels);
        painter.end();

        const QRect painted = paintedArea(image);
        if (side == u"none") {
            QVERIFY(painted.isEmpty());
            return;
        }
        QVERIFY(!painted.isEmpty());
        if (side == u"left")
            QVERIFY(painted.right() < row.center().x());
        else
            QVERIFY(painted.left() > row.center().x());
        QVERIFY2(std::abs(strongestAlpha(image) - 255 * opacity) <= 2,
                 qPrintable(QStringLiteral("alpha %1").arg(strongestAlpha(image))));
    }
};

QTEST_MAIN(SwipeLabelsTest)
#include "tst_SwipeLabels.moc"
