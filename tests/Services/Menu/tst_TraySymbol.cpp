#include "Platform/AppResources.h"
#include "Services/Menu/TraySymbol.h"

#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QTest>

#include <cmath>

namespace {

double luminance(const QColor& color) {
    auto channel = [](double value) {
        return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QPalette desktop(const QColor& window, const QColor& text) {
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

} // namespace

class TraySymbolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppResources::load(); }

    // Whatever the desktop's theme and whatever the tray host paints behind it, the symbol's
    // strokes stand out: its strongest pixels reach at least 3:1 against the tray.
    void theSymbolReadsOnLightAndDarkTrays_data() {
        QTest::addColumn<QPalette>("theme");
        QTest::addColumn<QColor>("tray");
        const QPalette light = desktop(QColor(239, 239, 239), Qt::black);
        const QPalette dark = desktop(QColor(42, 42, 46), QColor(230, 230, 230));
        for (const auto& [name, theme] : {std::pair{"light theme", light}, std::pair{"dark theme", dark}}) {
            for (const auto& [trayName, tray] :
                 {std::pair{"white tray", QColor(Qt::white)},
                  std::pair{"light grey tray", QColor(220, 220, 220)},
                  std::pair{"dark tray", QColor(40, 40, 40)}, std::pair{"black tray", QColor(Qt::black)}})
                QTest::addRow("%s, %s", name, trayName) << theme << tray;
        }
    }
    void theSymbolReadsOnLightAndDarkTrays() {
        QFETCH(QPalette, theme);
        QFETCH(QColor, tray);
        const QColor stroke = TraySymbol::strokeFor(theme);
        QCOMPARE(stroke.lightness() < 128, theme.color(QPalette::Window).lightness() >= 128);
        const QIcon icon = TraySymbol::icon(stroke);
        QVERIFY(!icon.isNull());

        QImage image(22, 22, QImage::Format_ARGB32_Premultiplied);
        image.fill(tray);
        QPainter painter(&image);
        icon.paint(&painter, image.rect());
        painter.end();
        double strongest = 1.0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                strongest = std::max(strongest, contrast(image.pixelColor(x, y), tray));
        }
        QVERIFY2(strongest >= 3.0, qPrintable(QString::number(strongest)));
    }

    void theHaloTakesTheOppositeLightness() {
        QCOMPARE(TraySymbol::haloFor(Qt::black).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(TraySymbol::haloFor(QColor(230, 230, 230)).rgb(), QColor(Qt::black).rgb());
        QVERIFY(TraySymbol::haloFor(Qt::black).alphaF() < 1.0);
    }
};

QTEST_MAIN(TraySymbolTest)
#include "tst_TraySymbol.moc"
