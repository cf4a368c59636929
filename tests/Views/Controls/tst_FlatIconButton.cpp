#include "Views/Controls/FlatIconButton.h"

#include <QImage>
#include <QPixmap>
#include <QTest>

namespace {

QImage rendered(FlatIconButton& button) {
    QImage image(button.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    button.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class FlatIconButtonTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Under the pointer the button shows the rounded tint and its symbol stays on top of it, as on
    // the toolbar; at rest nothing but the symbol is drawn.
    void theHoverIsATintBehindTheSymbol_data() {
        QTest::addColumn<int>("state");
        QTest::addColumn<double>("tint");
        QTest::newRow("at rest") << 0 << 0.0;
        QTest::newRow("under the pointer") << 1 << FlatIconButton::hoverTintOpacity;
        QTest::newRow("pressed") << 2 << FlatIconButton::pressedTintOpacity;
    }
    void theHoverIsATintBehindTheSymbol() {
        QFETCH(int, state);
        QFETCH(double, tint);
        FlatIconButton button;
        QPixmap symbol(10, 10);
        symbol.fill(Qt::red);
        button.setIcon(QIcon(symbol));
        button.setIconSize(QSize(10, 10));
        button.setTintColor(Qt::white);
        button.resize(30, 30);
        button.setAttribute(Qt::WA_UnderMouse, state >= 1);
        button.setDown(state == 2);
        QCOMPARE(button.tintOpacity(), tint);

        const QImage image = rendered(button);
        QCOMPARE(image.pixelColor(15, 15), QColor(Qt::red));
        // Beside the symbol: the tint over the black behind, never an opaque box.
        const QColor beside = image.pixelColor(4, 15);
        QVERIFY2(qAbs(beside.red() - qRound(255 * tint)) <= 2, qPrintable(beside.name()));
        // The corners are rounded off.
        QCOMPARE(image.pixelColor(0, 0), QColor(Qt::black));
    }

    void aButtonWithoutIconShowsItsText() {
        FlatIconButton button;
        button.setText(QStringLiteral("✕"));
        QPalette palette = button.palette();
        palette.setColor(QPalette::ButtonText, Qt::green);
        button.setPalette(palette);
        button.resize(30, 30);
        const QImage image = rendered(button);
        bool drawn = false;
        for (int y = 0; y < image.height() && !drawn; ++y)
            for (int x = 0; x < image.width() && !drawn; ++x)
                drawn = image.pixelColor(x, y).green() > 100;
        QVERIFY(drawn);
    }
};

QTEST_MAIN(FlatIconButtonTest)
#include "tst_FlatIconButton.moc"
