/*
 * Checks how GlassAppearance::resolve turns the dark flag, the user's opacity and reduced
 * transparency into a tint, a material, an overlay colour and an overlay opacity, with emphasis
 * matching the dark flag. It also checks the AppearanceModes helpers, which list the modes,
 * convert them to and from raw strings, and say which modes force dark or light.
 */
#include "Views/Glass/GlassAppearance.h"
#include "Views/Style/AppearanceMode.h"

#include <QTest>

using Material = GlassAppearance::Material;

class GlassAppearanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The material is carried as an int, so the column needs no metatype for Material.
    void layers_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<double>("opacity");
        QTest::addColumn<bool>("reduceTransparency");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<int>("material");
        QTest::addColumn<QColor>("overlay");
        QTest::addColumn<double>("overlayOpacity");

        const QColor white10 = QColor::fromRgbF(1, 1, 1, 0.10f);
        const QColor black8 = QColor::fromRgbF(0, 0, 0, 0.08f);
        // At zero opacity the dark glass keeps a faint black tint of 0.05, and its white overlay
        // stays at 0.18 rather than 0.
        QTest::newRow("dark, opacity 0") << true << 0.0 << false << QColor::fromRgbF(0, 0, 0, 0.05f)
                                         << int(Material::hudWindow) << white10 << 0.18;
        QTest::newRow("dark, opacity 1") << true << 1.0 << false << QColor::fromRgbF(0, 0, 0, 1.0f)
                                         << int(Material::hudWindow) << white10 << 1.0;
        // At 0.3 the light glass's tint alpha and overlay opacity both follow the user's opacity.
        QTest::newRow("light, 0.3") << false << 0.3 << false << QColor::fromRgbF(1, 1, 1, 0.3f)
                                    << int(Material::hudWindow) << black8 << 0.3;
        // Reduced transparency switches to the titlebar material and raises the tint: 0.3 becomes
        // 0.85, while 0.9 stays 0.9.
        QTest::newRow("light, 0.3, reduce transparency")
            << false << 0.3 << true << QColor::fromRgbF(1, 1, 1, 0.85f) << int(Material::titlebar) << black8
            << 0.3;
        QTest::newRow("light, 0.9, reduce transparency")
            << false << 0.9 << true << QColor::fromRgbF(1, 1, 1, 0.9f) << int(Material::titlebar) << black8
            << 0.9;
        // Light glass at 0.05 keeps that tint but lifts its overlay to 0.14.
        QTest::newRow("light, below the floor") << false << 0.05 << false << QColor::fromRgbF(1, 1, 1, 0.05f)
                                                << int(Material::hudWindow) << black8 << 0.14;
        // Opacity above 1 resolves as 1.
        QTest::newRow("above 1 gives 1") << true << 1.5 << false << QColor::fromRgbF(0, 0, 0, 1.0f)
                                         << int(Material::hudWindow) << white10 << 1.0;
    }
    void layers() {
        QFETCH(bool, dark);
        QFETCH(double, opacity);
        QFETCH(bool, reduceTransparency);
        QFETCH(QColor, tint);
        QFETCH(int, material);
        QFETCH(QColor, overlay);
        QFETCH(double, overlayOpacity);
        const GlassAppearance glass = GlassAppearance::resolve(dark, opacity, reduceTransparency);
        QCOMPARE(glass.tint, tint);
        QCOMPARE(int(glass.material), material);
        QCOMPARE(glass.overlayColor, overlay);
        QCOMPARE(glass.overlayOpacity, overlayOpacity);
        QCOMPARE(glass.emphasized, dark);
    }

    // The raw string round-trips for every mode. Other spellings are refused, including a capital
    // letter or a leading space. The system mode forces neither dark nor light.
    void appearanceModeRawValues() {
        QCOMPARE(
            AppearanceModes::allCases(),
            (QList<AppearanceMode>{AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark}));
        for (AppearanceMode mode : AppearanceModes::allCases())
            QCOMPARE(AppearanceModes::fromRawValue(AppearanceModes::rawValue(mode)), mode);
        QCOMPARE(AppearanceModes::fromRawValue(QStringLiteral("Dark")), std::nullopt);
        QCOMPARE(AppearanceModes::fromRawValue(QStringLiteral(" dark")), std::nullopt);
        QCOMPARE(AppearanceModes::forcedDarkMode(AppearanceMode::system), std::nullopt);
        QCOMPARE(AppearanceModes::forcedDarkMode(AppearanceMode::light), std::optional<bool>(false));
        QCOMPARE(AppearanceModes::forcedDarkMode(AppearanceMode::dark), std::optional<bool>(true));
    }
};

QTEST_GUILESS_MAIN(GlassAppearanceTest)
#include "tst_GlassAppearance.moc"
