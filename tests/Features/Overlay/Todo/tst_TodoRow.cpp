#include "TestEnvironment.h"

#include "Features/Overlay/Todo/TodoRow.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

namespace {

TodoItem task(const QString& text, bool done = false, bool checked = false) {
    TodoItem item;
    item.id = QUuid::createUuid();
    item.text = text;
    item.isDone = done;
    item.isChecked = checked;
    item.createdAt = Timestamp(700000000.0);
    return item;
}

// The event's button is always Qt::LeftButton. Callers pass Qt::LeftButton as the held buttons for
// press and move, and Qt::NoButton for release, as a real left click reports them. The global
// position is mapped from the widget, so hit tests using either coordinate agree.
void send(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons) {
    const QPointF global = widget->mapToGlobal(QPointF(local));
    QMouseEvent event(type, QPointF(local), global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

// Presses at start, moves through the path (offsets from start) and releases at its end.
void drag(QWidget* widget, QPoint start, const QList<QPoint>& path) {
    send(widget, QEvent::MouseButtonPress, start, Qt::LeftButton);
    for (const QPoint& step : path)
        send(widget, QEvent::MouseMove, start + step, Qt::LeftButton);
    // With an empty path, value(-1) yields a default QPoint of (0, 0), so the release lands on
    // start and the drag becomes a plain click.
    send(widget, QEvent::MouseButtonRelease, start + path.value(path.size() - 1), Qt::NoButton);
}

// Relative luminance of an sRGB colour: each channel is linearised, then weighted, with green
// carrying most of the weight. White gives 1.0 and black gives 0.0.
double luminance(const QColor& color) {
    const auto channel = [](double c) {
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) +
           0.0722 * channel(color.blueF());
}

double contrast(const QColor& a, const QColor& b) {
    const double la = luminance(a);
    const double lb = luminance(b);
    // The ratio runs from 1 for equal colours up to 21. White against black gives (1 + 0.05) / (0
    // + 0.05) = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A translucent colour laid over an opaque one.
QColor over(const QColor& top, const QColor& bottom) {
    // Straight alpha blend per channel, with an opaque result. White at alpha 0.5 over black gives
    // red, green and blue of 0.5.
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

// What the overlay's glass looks like over a window of one colour.
QColor glassOver(const QColor& window, bool dark) {
    // Rendering onto an image filled with the window colour and sampling the centre of the 80 by
    // 80 result gives the glass as it appears over that window, away from its edges.
    GlassBackgroundView glass(16.0, 0.0, dark, nullptr);
    glass.resize(80, 80);
    QImage image(80, 80, QImage::Format_ARGB32_Premultiplied);
    image.fill(window);
    glass.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.pixelColor(40, 40);
}

// Averages HSL lightness over the area with both edges included. An empty area returns 0 instead
// of dividing by zero.
double meanLightness(const QImage& image, const QRect& area) {
    double sum = 0.0;
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int x = area.left(); x <= area.right(); ++x) {
            sum += image.pixelColor(x, y).lightnessF();
            ++count;
        }
    }
    return count ? sum / count : 0.0;
}

} // namespace

class TodoRowTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<TodoRow> m_row;

    // The height comes from heightForWidth, so the row gets exactly the room its text asks for at
    // 320 px. Waiting for exposure lets geometry and mouse mapping settle before any events are
    // sent.
    void makeRow(const TodoItem& item, bool inDoneTab) {
        m_row = std::make_unique<TodoRow>(item, inDoneTab, m_env->clock());
        m_row->resize(320, m_row->heightForWidth(320));
        m_row->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_row.get()));
    }

    QPoint textPoint() const { return m_row->textRect().center(); }

private Q_SLOTS:
    void init() { m_env = std::make_unique<TestEnvironment>(); }
    // The row is released before the environment whose clock it was given.
    void cleanup() {
        m_row.reset();
        m_env.reset();
    }

    // Each row gives the release point relative to the press, the rounded offset expected while
    // the button is still held, and how many swipedRight and swipedLeft signals the release should
    // emit. The data expect: 29 px leaves the row unmoved; 40 to 50 px tracks the pointer but
    // emits nothing; 51 px emits a right swipe; a 20 px vertical drift is tolerated; 35 px of
    // drift cancels the slide.
    void swipeDistances_data() {
        QTest::addColumn<QPoint>("release");
        QTest::addColumn<int>("offsetWhileHeld");
        QTest::addColumn<int>("right");
        QTest::addColumn<int>("left");
        QTest::newRow("29,0 is no drag") << QPoint(29, 0) << 0 << 0 << 0;
        QTest::newRow("40,0 slides back") << QPoint(40, 0) << 40 << 0 << 0;
        QTest::newRow("50,0") << QPoint(50, 0) << 50 << 0 << 0;
        QTest::newRow("51,0") << QPoint(51, 0) << 51 << 1 << 0;
        QTest::newRow("60,20") << QPoint(60, 20) << 60 << 1 << 0;
        QTest::newRow("60,35") << QPoint(60, 35) << 0 << 0 << 0;
        QTest::newRow("-60,0") << QPoint(-60, 0) << -60 << 0 << 1;
    }
    void swipeDistances() {
        QFETCH(QPoint, release);
        QFETCH(int, offsetWhileHeld);
        QFETCH(int, right);
        QFETCH(int, left);
        makeRow(task(QStringLiteral("walk the dog")), false);
        QSignalSpy rights(m_row.get(), &TodoRow::swipedRight);
        QSignalSpy lefts(m_row.get(), &TodoRow::swipedLeft);
        QSignalSpy taps(m_row.get(), &TodoRow::tapped);

        const QPoint start = textPoint();
        send(m_row.get(), QEvent::MouseButtonPress, start, Qt::LeftButton);
        // The halfway move comes first, so the gesture is decided on partial movement before the
        // full move arrives.
        send(m_row.get(), QEvent::MouseMove, start + release / 2, Qt::LeftButton);
        send(m_row.get(), QEvent::MouseMove, start + release, Qt::LeftButton);
        QCOMPARE(qRound(m_row->offset()), offsetWhileHeld);
        QVERIFY(m_row->isGestureRunning());
        send(m_row.get(), QEvent::MouseButtonRelease, start + release, Qt::NoButton);

        QCOMPARE(rights.size(), right);
        QCOMPARE(lefts.size(), left);
        QCOMPARE(taps.size(), 0);
        QVERIFY(!m_row->isEditing());
        // Whatever the outcome, the row should animate back to zero offset and end its gesture.
        // QTRY lets that animation run.
        QTRY_COMPARE(m_row->offset(), 0.0);
        QTRY_VERIFY(!m_row->isGestureRunning());
    }

    void mostlyVerticalDragReorders() {
        makeRow(task(QStringLiteral("a")), false);
        m_row->setReorderable(true);
        QSignalSpy started(m_row.get(), &TodoRow::reorderStarted);
        QSignalSpy finished(m_row.get(), &TodoRow::reorderFinished);
        QSignalSpy rights(m_row.get(), &TodoRow::swipedRight);
        // The first step, (2, 12), is mostly vertical, so the reorder gesture is taken. The later
        // wide horizontal moves must then neither slide the row nor emit a swipe.
        drag(m_row.get(), textPoint(), {{2, 12}, {10, 40}, {60, 45}});
        QCOMPARE(started.size(), 1);
        QCOMPARE(finished.size(), 1);
        QCOMPARE(rights.size(), 0);
        QCOMPARE(m_row->offset(), 0.0);
    }

    void tappingTheTextOpensTheEditorThatKeepsWhatWasTyped() {
        makeRow(task(QStringLiteral("buy")), false);
        QStringList edits;
        // Wired like the page: the store trims and the row is shown the stored task again.
        connect(m_row.get(), &TodoRow::textEdited, this, [&](const QString& text) {
            edits.append(text);
            TodoItem stored = m_row->item();
            stored.text = text.trimmed();
            m_row->setItem(stored);
        });
        // An empty path makes this a click on the text.
        drag(m_row.get(), textPoint(), {});
        QVERIFY(m_row->isEditing());
        QCOMPARE(m_row->editor()->text(), QStringLiteral("buy"));

        // end(false) moves the cursor to the end without selecting, so the typed characters append
        // to "buy" instead of replacing it.
        m_row->editor()->end(false);
        QTest::keyClicks(m_row->editor(), QStringLiteral(" milk"));
        QCOMPARE(m_row->editor()->text(), QStringLiteral("buy milk"));
        // Every keystroke emits the raw text, including the trailing space in "buy ". The stored
        // item receives only the trimmed version.
        QCOMPARE(edits, (QStringList{"buy ", "buy m", "buy mi", "buy mil", "buy milk"}));
        QCOMPARE(m_row->item().text, QStringLiteral("buy milk"));

        // After setItem hands back trimmed text, the editor must keep the space just typed. "buy
        // milk " stays in the field while the item stays "buy milk".
        QTest::keyClick(m_row->editor(), Qt::Key_Space);
        QCOMPARE(m_row->editor()->text(), QStringLiteral("buy milk "));
        QCOMPARE(m_row->item().text, QStringLiteral("buy milk"));

        // Return closes the editor, and the label then shows the stored, trimmed text.
        QTest::keyClick(m_row->editor(), Qt::Key_Return);
        QVERIFY(!m_row->isEditing());
        QCOMPARE(m_row->findChild<QLabel*>()->text(), QStringLiteral("buy milk"));
    }

    void onlyAClickOnTheTextOpensTheEditor_data() {
        QTest::addColumn<bool>("inDoneTab");
        QTest::addColumn<bool>("onText");
        QTest::addColumn<bool>("edits");
        QTest::newRow("open task, on its text") << false << true << true;
        QTest::newRow("open task, right of its text") << false << false << false;
        QTest::newRow("done task, on its text") << true << true << false;
    }
    void onlyAClickOnTheTextOpensTheEditor() {
        QFETCH(bool, inDoneTab);
        QFETCH(bool, onText);
        QFETCH(bool, edits);
        makeRow(task(QStringLiteral("short"), inDoneTab, inDoneTab), inDoneTab);
        QSignalSpy taps(m_row.get(), &TodoRow::tapped);
        const QRect text = m_row->textRect();
        // The off-text click at width - 30 lands past the end of the text only if the text ends
        // before the row's middle.
        QVERIFY(text.right() < m_row->width() / 2); // the text, not the room the label stretches over
        const QPoint at = onText ? text.center() : QPoint(m_row->width() - 30, text.center().y());
        drag(m_row.get(), at, {});
        QCOMPARE(m_row->isEditing(), edits);
        QCOMPARE(taps.size(), edits ? 0 : 1); // elsewhere the click focuses the task on the page
    }

    void theEditorIsABorderlessFieldInThePageColours_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("dark") << true;
        QTest::newRow("light") << false;
    }
    void theEditorIsABorderlessFieldInThePageColours() {
        QFETCH(bool, dark);
        makeRow(task(QStringLiteral("buy milk and bread")), false);
        const QColor page = dark ? QColor(40, 40, 44) : QColor(236, 236, 238);
        const QColor text = dark ? QColor(Qt::white) : QColor(Qt::black);
        m_row->setColors(text, OverlayPalette::mint(dark));
        m_row->startEditing();
        QVERIFY(m_row->isEditing());
        QImage image(m_row->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(page);
        m_row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        // The field shows the page through it, and the text stands out from it.
        const QRect field = m_row->textRect();
        // A 16 px strip ending 4 px inside the field's right edge and 1 px inside its top and
        // bottom, where the test expects only the field's background.
        const QRect beyondText(field.right() - 20, field.top() + 1, 16, field.height() - 2);
        // A lightness within 0.05 of the page means the field paints no opaque fill or border of
        // its own there.
        QVERIFY(qAbs(meanLightness(image, beyondText) - page.lightnessF()) < 0.05);
        double strongest = 0.0;
        // Scans the middle line of the first 60 px; some glyph pixel there must exceed a contrast
        // of 3 against the page.
        for (int x = field.left(); x < field.left() + 60; ++x)
            strongest = std::max(strongest, contrast(image.pixelColor(x, field.center().y()), page));
        QVERIFY2(strongest > 3.0, qPrintable(QString::number(strongest)));
    }

    void doneTextReadsAtThreeToOneOverTheGlass_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QColor>("window");
        QTest::newRow("dark glass over a white window") << true << QColor(Qt::white);
        QTest::newRow("dark glass over a black window") << true << QColor(Qt::black);
        QTest::newRow("light glass over a white window") << false << QColor(Qt::white);
        QTest::newRow("light glass over a black window") << false << QColor(Qt::black);
    }
    void doneTextReadsAtThreeToOneOverTheGlass() {
        QFETCH(bool, dark);
        QFETCH(QColor, window);
        makeRow(task(QStringLiteral("done"), true, true), true);
        m_row->setColors(dark ? QColor(Qt::white) : QColor(Qt::black), OverlayPalette::mint(dark));
        const QLabel* label = m_row->findChild<QLabel*>();
        // The label's palette holds the dimmed colour, whose alpha is below the opacity used for
        // open tasks.
        const QColor textColor = label->palette().color(QPalette::WindowText);
        QVERIFY(textColor.alphaF() < TodoRow::textOpacity(false)); // still dimmed
        QVERIFY(label->font().strikeOut());
        const QColor glass = glassOver(window, dark);
        // The translucent text colour is blended over the rendered glass before measuring, so the
        // ratio reflects what is seen rather than the nominal colour.
        const double ratio = contrast(over(textColor, glass), glass);
        QVERIFY2(ratio >= 3.0, qPrintable(QString::number(ratio)));
    }

    void theFocusedTaskIsMarked() {
        makeRow(task(QStringLiteral("pick me")), false);
        m_row->setColors(Qt::white, OverlayPalette::mint(true));
        // Each render starts from the same dark fill, so the plain and marked images differ only
        // by what the focus mark paints.
        const auto rendered = [this] {
            QImage image(m_row->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(30, 30, 34));
            m_row->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
            return image;
        };
        const QImage plain = rendered();
        m_row->setFocusMarked(true);
        QVERIFY(m_row->isFocusMarked());
        const QImage marked = rendered();
        // A lighter card with an accent border, as the note lists draw their selection.
        const QRect beside(m_row->width() - 40, 8, 20, m_row->height() - 16);
        QVERIFY(meanLightness(marked, beside) > meanLightness(plain, beside) + 0.03);
        // The centre of the top pixel row lies on the border line.
        const QColor edge = marked.pixelColor(m_row->width() / 2, 0);
        QVERIFY(edge.green() > edge.red() + 20); // mint
    }

    void doneRowsAreNotEdited() {
        makeRow(task(QStringLiteral("done thing"), true, true), true);
        QSignalSpy taps(m_row.get(), &TodoRow::tapped);
        drag(m_row.get(), textPoint(), {});
        QVERIFY(!m_row->isEditing());
        QCOMPARE(taps.size(), 1);
        QVERIFY(m_row->findChild<QLabel*>()->font().strikeOut());
        QVERIFY(m_row->isTicked());
    }

    void tickPopsOnlyWhenTicked() {
        makeRow(task(QStringLiteral("t")), false);
        // Flips isChecked and hands the item back, as the page does, because the row's tick state
        // follows its item.
        connect(m_row.get(), &TodoRow::toggled, this, [&] {
            TodoItem item = m_row->item();
            item.isChecked = !item.isChecked;
            m_row->setItem(item);
        });
        QSignalSpy toggles(m_row.get(), &TodoRow::toggled);
        drag(m_row.get(), m_row->tickRect().center(), {});
        QCOMPARE(toggles.size(), 1);
        QVERIFY(m_row->isTicked());
        // The pop overshoots past 1.1 right after ticking. Advancing the test clock by 0.3 s lets
        // it settle back at 1.0.
        QTRY_VERIFY(m_row->tickScale() > 1.1);
        m_env->clock().advanceSeconds(0.3);
        QTRY_COMPARE(m_row->tickScale(), 1.0);

        // Unticking: whatever the row animates, and the end of the pop's time, leave the tick as it is.
        double largest = m_row->tickScale();
        // The connections use watching as their context, so they are dropped when it goes out of
        // scope and cannot fire into this lambda afterwards.
        QObject watching;
        const QList<QVariantAnimation*> animations = m_row->findChildren<QVariantAnimation*>();
        for (QVariantAnimation* animation : animations)
            connect(animation, &QVariantAnimation::valueChanged, &watching,
                    [&] { largest = std::max(largest, m_row->tickScale()); });
        drag(m_row.get(), m_row->tickRect().center(), {});
        QCOMPARE(toggles.size(), 2);
        QVERIFY(!m_row->isTicked());
        m_env->clock().advanceSeconds(0.3);
        // Waits for every animation to stop, so that any late step growing the tick is recorded in
        // largest before the check.
        for (QVariantAnimation* animation : animations)
            QTRY_COMPARE(animation->state(), QAbstractAnimation::Stopped);
        QCOMPARE(largest, 1.0);
        QCOMPARE(m_row->tickScale(), 1.0);
    }

    void hoverEasesInTheHighlightAndTheGrowth() {
        makeRow(task(QStringLiteral("hover me")), false);
        // The label's parent is the widget that hover moves and scales, distinct from the row
        // itself.
        const QWidget* content = m_row->findChild<QLabel*>()->parentWidget(); // what moves and grows
        QVERIFY(content && content != m_row.get());
        const int restWidth = content->width();

        m_row->setHovered(true);
        QVERIFY(m_row->isHovered());
        // Right after setHovered the level is still below 1, which shows that it animates.
        QVERIFY(m_row->hoverLevel() < 1.0); // it eases in, not at once
        QTRY_COMPARE(m_row->hoverLevel(), 1.0);
        QVERIFY(qFuzzyCompare(m_row->hoverScale(), 1.01));
        // 1 % wider, about the row's centre.
        QVERIFY(qAbs(content->width() - restWidth * 1.01) <= 1.0);
        // A centre within 1 px of the row's centre means the growth is split evenly: a 300 px
        // content grows to about 303, 1.5 px per side.
        QVERIFY(qAbs(content->geometry().center().x() - m_row->rect().center().x()) <= 1);

        m_row->setHovered(false);
        QTRY_COMPARE(m_row->hoverLevel(), 0.0);
        QCOMPARE(m_row->hoverScale(), 1.0);
        QCOMPARE(content->width(), restWidth);
    }
};

// QTEST_MAIN creates a QApplication, which rows that are shown and rendered need. The moc include
// supplies the metaobject for the class declared here.
QTEST_MAIN(TodoRowTest)
#include "tst_TodoRow.moc"
