#include "Platform/AppResources.h"
#include "Views/Style/Symbols.h"

#include <QImage>
#include <QtTest>

// Buttons ask for their symbol at every paint; it is read and drawn once per colour and size.
class SymbolsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { AppResources::load(); }

    void aSymbolIsDrawnOncePerColourAndSize() {
        const QPixmap first = Symbols::pixmap(QStringLiteral("arrow.left"), Qt::red, 16);
        QVERIFY(!first.isNull());
        QCOMPARE(Symbols::pixmap(QStringLiteral("arrow.left"), Qt::red, 16).cacheKey(), first.cacheKey());

        const QPixmap blue = Symbols::pixmap(QStringLiteral("arrow.left"), Qt::blue, 16);
        QVERIFY(blue.cacheKey() != first.cacheKey());
        QVERIFY(blue.toImage() != first.toImage()); // drawn in its own colour
        const QPixmap sharp = Symbols::pixmap(QStringLiteral("arrow.left"), Qt::red, 16, 2.0);
        QCOMPARE(sharp.size(), QSize(32, 32));
        QCOMPARE(sharp.devicePixelRatio(), 2.0);
        QCOMPARE(Symbols::pixmap(QStringLiteral("arrow.left"), Qt::red, 24).size(), QSize(24, 24));
    }

    void anUnknownSymbolIsNull() {
        QVERIFY(Symbols::pixmap(QStringLiteral("no.such.symbol"), Qt::red, 16).isNull());
    }
};

QTEST_MAIN(SymbolsTest)
#include "tst_Symbols.moc"
