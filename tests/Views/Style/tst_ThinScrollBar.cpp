#include "OverlayViewFixture.h"

#include "Views/Style/ThinScrollBar.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QtTest>

Q_DECLARE_METATYPE(OverlayStart)

// Every scroll indicator the overlay can show is the thin one: the desktop style's boxed scroll
// bar looks broken on the translucent panel.
class ThinScrollBarTest : public QObject, protected OverlayViewFixture {
    Q_OBJECT

private Q_SLOTS:
    void init() { setUpOverlay(); }
    void cleanup() { tearDownOverlay(); }

    void everyPageScrollsWithTheThinBar_data() {
        QTest::addColumn<OverlayStart>("start");
        QTest::addColumn<int>("scrollAreas");
        QTest::newRow("notes: editor and recent list") << OverlayStart{} << 2;
        QTest::newRow("notes explorer") << OverlayStart{OverlayMode::notes, OverlayMode::notes, true} << 1;
        QTest::newRow("to-do list") << OverlayStart{OverlayMode::todo, OverlayMode::notes, false} << 1;
    }
    void everyPageScrollsWithTheThinBar() {
        QFETCH(OverlayStart, start);
        QFETCH(int, scrollAreas);
        // Lists with something in them: an empty to-do tab shows its empty state, not a list.
        for (int i = 0; i < 30; ++i) {
            m_store->save(QStringLiteral("note %1").arg(i));
            m_todos->add(QStringLiteral("task %1").arg(i));
        }
        makeView(start);
        QCoreApplication::processEvents();
        int scrolling = 0;
        for (QAbstractScrollArea* area : m_view->currentPage()->findChildren<QAbstractScrollArea*>()) {
            if (!area->isVisible() || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
                continue;
            ++scrolling;
            QCOMPARE(area->verticalScrollBar()->sizeHint().width(), ThinScrollBar::width);
        }
        QVERIFY2(scrolling >= scrollAreas, qPrintable(QString::number(scrolling)));
    }
};


QTEST_MAIN(ThinScrollBarTest)
#include "tst_ThinScrollBar.moc"
