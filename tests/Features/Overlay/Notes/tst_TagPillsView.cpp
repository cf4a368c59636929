/*
 * Checks the tag pill row, the tag filter bar and the colours they draw in. A TagPillsView is
 * built with a pill limit and a dark-scheme flag, given tags, and inspected through its child
 * pills and its "overflowCount" label, while its static layout function is checked against the
 * same limit. A TagFilterBar follows a TagFilter: setting a tag shows the bar and clicking Clear
 * empties the filter and hides it. Colours are read either from a label's palette or by rendering
 * a widget off-screen and taking its most opaque pixel.
 */
#include "TestEnvironment.h"

#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Notes/TagFilterBar.h"
#include "Features/Overlay/Notes/TagPillView.h"
#include "Features/Overlay/Notes/TagPillsView.h"
#include "Views/Style/OverlayPalette.h"

#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
// The colour a widget draws its strongest ink in, painted over nothing.
QColor inkColour(QWidget* widget) {
    // Polishing applies the style and palette, and sizing to the hint gives render an area to
    // paint.
    widget->ensurePolished();
    widget->resize(widget->sizeHint());
    QImage image(widget->size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    // Starting from transparent, any painted pixel wins, and the loop keeps the first pixel of
    // highest alpha in row order; a widget that paints nothing gives transparent.
    QColor strongest(Qt::transparent);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            if (colour.alpha() > strongest.alpha())
                strongest = colour;
        }
    }
    return strongest;
}

// Near enough for the rounding of a pixel drawn not quite opaque.
bool near(const QColor& a, const QColor& b) {
    // Compares only red, green and blue, each within 8 of 255; alpha is checked by the caller.
    return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
}
} // namespace

class TagPillsViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    void cleanup() { m_env.reset(); }

    void showsAtMostThreePillsAndACount_data() {
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<QStringList>("pills");
        QTest::addColumn<QString>("count");
        QTest::addColumn<bool>("shown");
        // With a limit of 3, up to three pills show '#' plus the tag and a "+N" count stands for
        // the rest, so five tags give three pills and "+2"; with no tags the row is hidden.
        QTest::newRow("no tags") << QStringList{} << QStringList{} << "" << false;
        QTest::newRow("three tags") << QStringList{"a", "b", "c"} << QStringList{"#a", "#b", "#c"} << ""
                                    << true;
        QTest::newRow("five tags") << QStringList{"a", "b", "c", "d", "e"} << QStringList{"#a", "#b", "#c"}
                                   << "+2" << true;
    }
    void showsAtMostThreePillsAndACount() {
        QFETCH(QStringList, tags);
        QFETCH(QStringList, pills);
        QFETCH(QString, count);
        QFETCH(bool, shown);
        QWidget window;
        auto* row = new TagPillsView(3, true, &window);
        row->setTags(tags);
        window.show();

        QStringList texts;
        for (TagPillView* pill : row->findChildren<TagPillView*>())
            texts.append(pill->text());
        QCOMPARE(texts, pills);
        // Found by its object name; with no overflow the label may be missing, which counts as an
        // empty text.
        auto* countLabel = row->findChild<QLabel*>(QStringLiteral("overflowCount"));
        QCOMPARE(countLabel ? countLabel->text() : QString(), count);
        QCOMPARE(!row->isHidden(), shown);
        if (!shown)
            QCOMPARE(row->sizeHint().isValid() && row->isVisible() ? row->height() : 0, 0);

        // The painted form lays out the same items.
        const QList<TagPillsView::Item> items = TagPillsView::layout(tags, 3, {});
        // One item per pill plus one for the count when there is one.
        QCOMPARE(items.size(), pills.size() + (count.isEmpty() ? 0 : 1));
        for (qsizetype i = 1; i < items.size(); ++i)
            QCOMPARE(items[i].rect.left(), items[i - 1].rect.right() + TagPillsView::spacing);
    }

    void clickingAPillReportsItsTag() {
        QWidget window;
        auto* row = new TagPillsView(3, true, &window);
        row->setTags({"home", "work"});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QSignalSpy tapped(row, &TagPillsView::tagTapped);
        const QList<TagPillView*> pills = row->findChildren<TagPillView*>();
        // The pills are found in tag order here, so the second pill is "work".
        QTest::mouseClick(pills.at(1), Qt::LeftButton);
        QCOMPARE(tapped.count(), 1);
        QCOMPARE(tapped.at(0).at(0).toString(), QStringLiteral("work"));
        QCOMPARE(pills.at(0)->cursor().shape(), Qt::PointingHandCursor);
    }

    void filterBarShowsTheActiveTagAndClears() {
        TagFilter filter;
        QWidget window;
        auto* bar = new TagFilterBar(&filter, true, &window);
        window.show();
        // With no active tag the bar stays hidden.
        QVERIFY(bar->isHidden());
        filter.setTag(QStringLiteral("Work"));
        QVERIFY(!bar->isHidden());
        // The pill shows '#' and the tag as given, keeping its case.
        QCOMPARE(bar->pill()->text(), QStringLiteral("#Work"));
        QCOMPARE(bar->findChild<QLabel*>()->text(), QStringLiteral("Filtering by tag:"));
        QCOMPARE(bar->clearButton()->cursor().shape(), Qt::PointingHandCursor);
        bar->clearButton()->click();
        QVERIFY(!filter.isActive());
        QVERIFY(bar->isHidden());
    }

    // The scheme is the one the overlay hands down for this showing, whatever was drawn before:
    // a light bar after a dark one draws its count and its "Clear" in the light colours.
    void drawInTheSchemeTheyAreGiven() {
        // Each pass builds new widgets in dark, light, dark order, so a light pass after a dark
        // one shows colours do not carry over.
        for (bool dark : {true, false, true}) {
            QWidget window;
            // A limit of 1 with two tags forces the overflow count to appear.
            auto* row = new TagPillsView(1, dark, &window);
            row->setTags({"a", "b"});
            auto* count = row->findChild<QLabel*>(QStringLiteral("overflowCount"));
            QVERIFY(count);
            QCOMPARE(count->palette().color(QPalette::WindowText), OverlayPalette::secondaryText(dark));

            TagFilter filter;
            filter.setTag(QStringLiteral("Work"));
            auto* bar = new TagFilterBar(&filter, dark, &window);
            // The Clear button's strongest pixel must be nearly opaque and within 8 per channel of
            // the scheme's mint text colour.
            const QColor clear = inkColour(bar->clearButton());
            QVERIFY2(clear.alpha() > 200 && near(clear, OverlayPalette::mintText(dark)),
                     qPrintable(QStringLiteral("\"Clear\" is drawn in %1").arg(clear.name(QColor::HexArgb))));
        }
    }
};

QTEST_MAIN(TagPillsViewTest)
#include "tst_TagPillsView.moc"
