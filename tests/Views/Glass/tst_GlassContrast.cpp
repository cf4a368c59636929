#include "TestEnvironment.h"

#include "Platform/SettingsKeys.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Glass/OverlayAppearance.h"
#include "Views/Style/OverlayPalette.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <cmath>

namespace {

double channel(double value) {
    return value <= 0.04045 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& color) {
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

// The contrast ratio of two opaque colours, from 1:1 to 21:1.
double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

enum class Role {
    primary,
    secondary,
    placeholder,
    faintest,
    secondaryLabel,
    mintText,
    taskPlaceholder,
    listHint,
    dateInList,
    clipboardPreview,
    focusRing,
};

QColor roleColor(Role role, bool dark) {
    switch (role) {
    case Role::primary:
        return OverlayPalette::primaryText(dark);
    case Role::secondary:
        return OverlayPalette::secondaryText(dark);
    case Role::placeholder:
        return OverlayPalette::placeholderText(dark);
    case Role::faintest:
        // The faintest text any page may ask for.
        return OverlayPalette::dimmedText(dark, 0.0);
    case Role::secondaryLabel:
        return OverlayPalette::secondaryLabel(dark);
    case Role::mintText:
        // The chosen to-do tab, the filter bar's "Clear".
        return OverlayPalette::mintText(dark);
    case Role::taskPlaceholder:
        // "Add a task…": the text colour at 0.4, brought up to the floor.
        return OverlayPalette::legibleText(
            OverlayPalette::scaledAlpha(OverlayPalette::primaryText(dark), 0.4));
    case Role::listHint:
        // The to-do swipe hint and the empty lists' hints and subtitles.
        return OverlayPalette::dimmedText(dark, 0.6 * 0.7);
    case Role::dateInList:
        // A recent note's date, a copied item's time.
        return OverlayPalette::dimmedText(dark, 0.6 * 0.85);
    case Role::clipboardPreview:
        // The preview under a copied item's first line.
        return OverlayPalette::legibleText(
            OverlayPalette::scaledAlpha(OverlayPalette::primaryText(dark), 0.77 * 0.7));
    case Role::focusRing:
        // Around the control that has the keyboard, and the row the keys act on: a non-text
        // contrast of 3:1.
        return OverlayPalette::focusRing(dark);
    }
    return {};
}

} // namespace

// The panel's glass painted over a plain white and a plain black window, with the colours of its
// texts painted on it, as a user sees them on a compositor with or without blur behind.
class GlassContrastTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_appearance = std::make_unique<OverlayAppearance>(m_env->defaults(), m_env->scheme());
    }
    void cleanup() {
        m_appearance.reset();
        m_env.reset();
    }

    void textsStandOutFromTheGlass_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<bool>("blurred");
        QTest::addColumn<QColor>("behind");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<double>("minimum");

        const struct {
            Role role;
            const char* name;
            double minimum;
        } roles[] = {
            {Role::primary, "primary", 4.5},
            {Role::secondary, "secondary", 3.0},
            {Role::placeholder, "placeholder", 3.0},
            {Role::faintest, "faintest", 3.0},
            {Role::secondaryLabel, "secondary label", 3.0},
            {Role::mintText, "mint text", 3.0},
            {Role::taskPlaceholder, "task placeholder", 3.0},
            {Role::listHint, "list hint", 3.0},
            {Role::dateInList, "date in a list", 3.0},
            {Role::clipboardPreview, "clipboard preview", 3.0},
            {Role::focusRing, "focus ring", 3.0},
        };
        for (bool dark : {true, false}) {
            for (bool blurred : {false, true}) {
                for (const QColor& behind : {QColor(Qt::white), QColor(Qt::black)}) {
                    for (const auto& role : roles) {
                        QTest::addRow("%s, %s, over %s, %s", dark ? "dark" : "light",
                                      blurred ? "blurred" : "not blurred",
                                      behind == Qt::white ? "white" : "black", role.name)
                            << dark << blurred << behind << roleColor(role.role, dark) << role.minimum;
                    }
                }
            }
        }
    }
    void textsStandOutFromTheGlass() {
        QFETCH(bool, dark);
        QFETCH(bool, blurred);
        QFETCH(QColor, behind);
        QFETCH(QColor, text);
        QFETCH(double, minimum);

        const QImage image = glassOver(dark, blurred, behind, text);
        QVERIFY(!image.isNull());
        const QColor glass = image.pixelColor(40, 60);
        const QColor written = image.pixelColor(150, 60);
        const double ratio = contrast(glass, written);
        qInfo("%.2f:1", ratio);
        QVERIFY2(ratio >= minimum, qPrintable(QStringLiteral("%1:1 between the glass %2 and the text %3")
                                                  .arg(ratio, 0, 'f', 2)
                                                  .arg(glass.name(), written.name())));
    }

    // Without blur the window behind shows through only faintly: the dark glass over a white
    // window is no lighter than 30 % grey, the light glass over a black one no darker than 70 %.
    void theWindowBehindNoLongerCompetes_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark over white") << true;
        QTest::newRow("light over black") << false;
    }
    void theWindowBehindNoLongerCompetes() {
        QFETCH(bool, dark);
        const QColor behind = dark ? Qt::white : Qt::black;
        const QColor glass = glassOver(dark, false, behind, Qt::transparent).pixelColor(100, 60);
        const double grey = (glass.redF() + glass.greenF() + glass.blueF()) / 3;
        qInfo("%.0f %% grey", grey * 100);
        if (dark)
            QVERIFY2(grey <= 0.30, qPrintable(glass.name()));
        else
            QVERIFY2(grey >= 0.70, qPrintable(glass.name()));
    }

    // The user's glass opacity adds its layer on top and only deepens the glass's own colour.
    void theUsersOpacityOnlyAddsToTheGlass() {
        for (bool dark : {true, false}) {
            const QColor behind = dark ? Qt::white : Qt::black;
            const QColor text = OverlayPalette::placeholderText(dark);
            double previous = 0;
            for (double opacity : {0.0, 0.5, 1.0}) {
                const QImage image = glassOver(dark, false, behind, text, opacity);
                const double ratio = contrast(image.pixelColor(40, 60), image.pixelColor(150, 60));
                QVERIFY(ratio >= previous);
                previous = ratio;
            }
        }
    }

private:
    // The glass painted over a window of colour behind, with a patch of the text colour on its
    // right half.
    QImage glassOver(bool dark, bool blurred, const QColor& behind, const QColor& text,
                     double opacity = 0.0) {
        m_env->defaults().setValue(SettingsKey::appearanceMode,
                                   dark ? QStringLiteral("dark") : QStringLiteral("light"));
        m_appearance->updateUserOpacity(opacity);
        m_appearance->setBlurredBehind(blurred);
        GlassBackgroundView glass(16, opacity, dark, m_appearance.get());
        if (glass.isBlurredBehind() != blurred)
            return {}; // the appearance did not hand the blur on
        glass.resize(200, 120);
        QImage image(glass.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(behind);
        glass.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        QPainter painter(&image);
        painter.fillRect(QRect(110, 20, 80, 80), text);
        return image;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<OverlayAppearance> m_appearance;
};

QTEST_MAIN(GlassContrastTest)
#include "tst_GlassContrast.moc"
