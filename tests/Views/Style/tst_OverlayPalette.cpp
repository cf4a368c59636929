#include "Views/Style/OverlayPalette.h"

#include <QLabel>
#include <QtTest>

// A colour a style sheet takes from the palette is the colour the palette holds: the glass's
// scroll bars, dividers and the welcome window write theirs with css(), and a style sheet that
// read one a step fainter would draw them differently from the same colour painted directly.
class OverlayPaletteTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void styleSheetReadsEveryWholeOpacityBack_data() {
        QTest::addColumn<QColor>("base");
        QTest::newRow("grey") << QColor(128, 128, 128);
        QTest::newRow("accent") << OverlayPalette::mint(false);
        QTest::newRow("white") << QColor(Qt::white);
    }
    void styleSheetReadsEveryWholeOpacityBack() {
        QFETCH(QColor, base);
        for (int step = 0; step <= 255; ++step) {
            const QColor color = OverlayPalette::withAlpha255(base, step);
            QLabel label;
            label.setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(OverlayPalette::css(color)));
            label.ensurePolished();
            const QColor read = label.palette().color(QPalette::WindowText);
            QVERIFY2(
                read.rgba() == color.rgba(),
                qPrintable(
                    QStringLiteral("%1 read as alpha %2").arg(OverlayPalette::css(color)).arg(read.alpha())));
        }
    }
};

QTEST_MAIN(OverlayPaletteTest)
#include "tst_OverlayPalette.moc"
