#include "Platform/AppResources.h"
#include "Platform/WindowSystem.h"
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

// A light and a dark desktop theme, each over every tray: the columns "theme" and "tray".
void themesOnTrays(const QList<std::pair<const char*, QColor>>& trays) {
    QTest::addColumn<QPalette>("theme");
    QTest::addColumn<QColor>("tray");
    const QPalette light = desktop(QColor(239, 239, 239), Qt::black);
    const QPalette dark = desktop(QColor(42, 42, 46), QColor(230, 230, 230));
    for (const auto& [name, theme] : {std::pair{"light theme", light}, std::pair{"dark theme", dark}}) {
        for (const auto& [trayName, tray] : trays)
            QTest::addRow("%s, %s", name, trayName) << theme << tray;
    }
}

} // namespace

class TraySymbolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppResources::load(); }

    // Whatever the desktop's theme and whatever the tray host paints behind it, the symbol's
    // strokes stand out: its strongest pixels reach at least 3:1 against the tray.
    void theSymbolReadsOnLightAndDarkTrays_data() {
        themesOnTrays({{"white tray", QColor(Qt::white)},
                       {"light grey tray", QColor(220, 220, 220)},
                       {"dark tray", QColor(40, 40, 40)},
                       {"black tray", QColor(Qt::black)}});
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

    // The symbol follows the tray it sits on, whatever the desktop's theme: its stroke itself
    // stands at least 3:1 against a dark tray, a mid grey one and a light one.
    void theStrokeFollowsTheTraysBackground_data() {
        themesOnTrays({{"black tray", QColor(Qt::black)},
                       {"dark panel", QColor(48, 48, 52)},
                       {"mid grey panel", QColor(120, 120, 120)},
                       {"light grey tray", QColor(220, 220, 220)},
                       {"white tray", QColor(Qt::white)}});
    }
    void theStrokeFollowsTheTraysBackground() {
        QFETCH(QPalette, theme);
        QFETCH(QColor, tray);
        const QColor stroke = TraySymbol::strokeFor(std::optional<QColor>(tray), theme);
        const QIcon icon = TraySymbol::icon(stroke, TraySymbol::Halo::none);
        for (const int size : {16, 22, 24}) {
            QImage alone(size, size, QImage::Format_ARGB32_Premultiplied);
            alone.fill(Qt::transparent);
            QPainter alonePainter(&alone);
            icon.paint(&alonePainter, alone.rect());
            alonePainter.end();
            QImage onTray(size, size, QImage::Format_ARGB32_Premultiplied);
            onTray.fill(tray);
            QPainter painter(&onTray);
            icon.paint(&painter, onTray.rect());
            painter.end();
            // The stroke's pixels: those the symbol (nearly) covers. Antialiased edges blend into
            // the halo; three in four of them, and the strongest, stand at least 3:1.
            int strokePixels = 0;
            int standing = 0;
            double strongest = 1.0;
            for (int y = 0; y < size; ++y) {
                for (int x = 0; x < size; ++x) {
                    if (alone.pixelColor(x, y).alpha() < 200)
                        continue;
                    ++strokePixels;
                    const double ratio = contrast(onTray.pixelColor(x, y), tray);
                    strongest = std::max(strongest, ratio);
                    if (ratio >= 3.0)
                        ++standing;
                }
            }
            QVERIFY2(strokePixels >= 4, qPrintable(QStringLiteral("%1 stroke pixels").arg(strokePixels)));
            QVERIFY2(
                standing * 4 >= strokePixels * 3 && strongest >= 4.5,
                qPrintable(QStringLiteral("at %1 px %2 of %3 stroke pixels stand 3:1, the strongest %4:1")
                               .arg(size)
                               .arg(standing)
                               .arg(strokePixels)
                               .arg(strongest)));
            QCOMPARE(TraySymbol::contrast(stroke, tray), contrast(stroke, tray));
        }
    }

    // Where the tray's colour cannot be read the desktop's colours decide, as before.
    void withoutTheTraysColourTheDesktopDecides() {
        const QPalette light = desktop(QColor(239, 239, 239), Qt::black);
        const QPalette dark = desktop(QColor(42, 42, 46), QColor(230, 230, 230));
        QCOMPARE(TraySymbol::strokeFor(std::nullopt, light), TraySymbol::strokeFor(light));
        QCOMPARE(TraySymbol::strokeFor(std::nullopt, dark), TraySymbol::strokeFor(dark));
    }

    // The tray's colour is read around the icon: what most of that ring shows, not the icon itself
    // nor a neighbouring icon.
    void theTraysColourIsWhatMostOfTheRingShows() {
        QImage screen(40, 30, QImage::Format_RGB32);
        screen.fill(QColor(30, 30, 34));
        QPainter painter(&screen);
        painter.fillRect(QRect(10, 4, 22, 22), Qt::white);        // our own icon
        painter.fillRect(QRect(0, 4, 9, 22), QColor(Qt::yellow)); // a neighbour, just left of it
        painter.end();
        const std::optional<QColor> colour = WindowSystem::ringColour(screen, QRect(10, 4, 22, 22), 3);
        QVERIFY(colour);
        QCOMPARE(colour->rgb(), QColor(30, 30, 34).rgb());
        QVERIFY(!WindowSystem::ringColour(screen, screen.rect(), 3));
    }

    void theHaloTakesTheOppositeLightness() {
        QCOMPARE(TraySymbol::haloFor(Qt::black).rgb(), QColor(Qt::white).rgb());
        QCOMPARE(TraySymbol::haloFor(QColor(230, 230, 230)).rgb(), QColor(Qt::black).rgb());
        QVERIFY(TraySymbol::haloFor(Qt::black).alphaF() < 1.0);
    }
};

QTEST_MAIN(TraySymbolTest)
#include "tst_TraySymbol.moc"
