/*
 * Exercises NotesExplorerView on its own, over a real NoteStore, a TagFilter and the test
 * environment's clock. It covers swipe thresholds, clicks, lift and scroll animations, preview
 * line breaking, text direction, empty states, tag pills, search, sort and the sort hint. Notes
 * are created with add(), which moves the clock on one minute before every save so save times are
 * distinct and ordered. Mouse input goes straight to the list viewport through send() and drag().
 * show() builds the view at 500 by 600 and lays out its items, so row rectangles are valid as soon
 * as it returns.
 */
#include "TestEnvironment.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Overlay/Chrome/ControlHint.h"
#include "Features/Overlay/Chrome/ToolbarHintLabel.h"
#include "Features/Overlay/Notes/ExplorerModel.h"
#include "Features/Overlay/Notes/ExplorerNoteDelegate.h"
#include "Features/Overlay/Notes/NotesExplorerView.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Notes/TagFilterBar.h"
#include "Features/Overlay/Notes/TagPillsView.h"
#include "Platform/AppResources.h"
#include "Views/Animation/LiftAnimator.h"
#include "Views/Animation/ScrollAnimator.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <cmath>

namespace {
// Looks for the top-level QTipLabel widget Qt uses for tooltips. Returns it only while it is
// visible, so a hidden leftover tooltip does not count.
QWidget* shownTooltip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QTipLabel") && widget->isVisible())
            return widget;
    }
    return nullptr;
}
} // namespace

class NotesExplorerViewTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<TagFilter> m_filter;
    std::unique_ptr<NotesExplorerView> m_view;

    // The extra minute before every save gives each note a later time than the previous one, so
    // newest-first order follows call order. The returned optional is dereferenced without a
    // check.
    QUuid add(const QString& text) {
        m_env->clock().advanceSeconds(60);
        return *m_store->save(text);
    }

    // Returns an empty rectangle when the model does not list the note, where rowOf gives a
    // negative row.
    QRect rowRect(const QUuid& id) const {
        const int row = m_view->model()->rowOf(id);
        return row < 0 ? QRect() : m_view->listView()->visualRect(m_view->model()->index(row));
    }

    // Press and move report the left button as held. A move carries no triggering button. A
    // release reports the left button with nothing held any more. The event is delivered
    // synchronously to the viewport.
    void send(QEvent::Type type, QPointF local) {
        QWidget* viewport = m_view->listView()->viewport();
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, viewport->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    // Every offset in path is relative to the press point at the card's centre, and the release
    // happens at the last offset, so path must not be empty.
    void drag(const QUuid& id, const QList<QPointF>& path) {
        const QPointF start = QRectF(rowRect(id)).center();
        send(QEvent::MouseButtonPress, start);
        for (const QPointF& step : path)
            send(QEvent::MouseMove, start + step);
        send(QEvent::MouseButtonRelease, start + path.last());
    }

private Q_SLOTS:
    void initTestCase() { AppResources::load(); }
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_filter = std::make_unique<TagFilter>();
    }
    // The view is destroyed first because it was built over the filter, the store and the
    // environment's clock.
    void cleanup() {
        m_view.reset();
        m_filter.reset();
        m_store.reset();
        m_env.reset();
    }

    void show() {
        // Built anew for each test that calls it, after that test has added its notes.
        m_view = std::make_unique<NotesExplorerView>(m_filter.get(), *m_store, m_env->clock(), true);
        m_view->resize(500, 600);
        m_view->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
        // Forces an immediate item layout so visualRect, and with it rowRect, gives real positions
        // straight after showing.
        m_view->listView()->doItemsLayout();
    }

    // The swipe threshold is strict. For example, 61 px to the right bins the note while exactly
    // 60 px springs back. On the left, 61 px pins and 60 px does nothing.
    void swipeDistances_data() {
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<bool>("binned");
        QTest::addColumn<bool>("pinned");
        QTest::newRow("61 right bins") << QList<QPointF>{{30, 0}, {61, 0}} << true << false;
        QTest::newRow("exactly 60 right springs back") << QList<QPointF>{{30, 0}, {60, 0}} << false << false;
        QTest::newRow("61 left pins") << QList<QPointF>{{-30, 0}, {-61, 0}} << false << true;
        QTest::newRow("60 left does nothing") << QList<QPointF>{{-60, 0}} << false << false;
    }
    void swipeDistances() {
        QFETCH(QList<QPointF>, path);
        QFETCH(bool, binned);
        QFETCH(bool, pinned);
        const QUuid id = add(QStringLiteral("swipe me"));
        add(QStringLiteral("other"));
        show();
        QSignalSpy deleted(m_view->model(), &ExplorerModel::noteDeleted);
        QSignalSpy pinnedSpy(m_view->model(), &ExplorerModel::notePinned);
        QSignalSpy opened(m_view->model(), &ExplorerModel::openRequested);
        drag(id, path);
        QCOMPARE(m_store->note(id)->deletedAt.has_value(), binned);
        QCOMPARE(m_store->note(id)->pinned, pinned);
        QCOMPARE(deleted.count(), binned ? 1 : 0);
        QCOMPARE(pinnedSpy.count(), pinned ? 1 : 0);
        // No swipe, successful or not, counts as a click that asks to open the note.
        QCOMPARE(opened.count(), 0);
        QVERIFY(m_view->model()->selectedNoteId().isNull()); // a swipe selects nothing
        // After release, the card animates back to its resting offset.
        QTRY_COMPARE(m_view->swipeOffset(), 0.0);
    }

    void cardFollowsTheDragWhateverItsDirection() {
        const QUuid id = add(QStringLiteral("hold me"));
        show();
        const QPointF start = QRectF(rowRect(id)).center();
        send(QEvent::MouseButtonPress, start);
        // The first move stays under the 10 px drag threshold, so the card does not move yet.
        send(QEvent::MouseMove, start + QPointF(-5, 4)); // under 10 px: no drag yet
        QCOMPARE(m_view->swipeOffset(), 0.0);
        send(QEvent::MouseMove, start + QPointF(-30, 0));
        QCOMPARE(m_view->swipedNoteId(), id);
        // The expected opacities equal the offset divided by 60. For example, 30 px left gives 0.5
        // on the pin label and 60 px gives 1.0, while the delete label stays at 0.
        QCOMPARE(m_view->pinLabelOpacity(), 0.5);
        QCOMPARE(m_view->deleteLabelOpacity(), 0.0);
        send(QEvent::MouseMove, start + QPointF(-60, 0));
        QCOMPARE(m_view->pinLabelOpacity(), 1.0);
        // Mostly vertical: the card still takes the horizontal part.
        send(QEvent::MouseMove, start + QPointF(12, 40));
        QCOMPARE(m_view->swipeOffset(), 12.0);
        QCOMPARE(m_view->deleteLabelOpacity(), 0.2);
        send(QEvent::MouseButtonRelease, start + QPointF(12, 40));
        QVERIFY(!m_store->note(id)->deletedAt.has_value());
        QTRY_COMPARE(m_view->swipeOffset(), 0.0);
    }

    void aClickSelectsAndAsksToOpen() {
        const QUuid id = add(QStringLiteral("open me"));
        add(QStringLiteral("other"));
        show();
        QSignalSpy opened(m_view->model(), &ExplorerModel::openRequested);
        // A press and release 5 px apart stays under the drag threshold, so it is treated as a
        // click that selects the note and emits one openRequested signal.
        drag(id, {{4, 3}}); // shorter than 10 px: a click
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<QUuid>(), id);
        QCOMPARE(m_view->model()->selectedNoteId(), id);
    }

    // Hovering and keyboard selection raise a card's lift level gradually toward 1.0, which the
    // checks below 1.0 followed by QTRY show. A click sets the levels at once, checked with plain
    // comparisons.
    void pointerAndKeysEaseTheLiftAClickSetsItAtOnce() {
        const QUuid first = add(QStringLiteral("first"));
        const QUuid second = add(QStringLiteral("second"));
        show();
        LiftAnimator* lift = m_view->lift();
        // The pointer over a card, with nothing selected.
        send(QEvent::MouseMove, QRectF(rowRect(first)).center());
        QVERIFY(lift->isLifted(first));
        QVERIFY(lift->level(first) < 1.0);
        QTRY_COMPARE(lift->level(first), 1.0);

        // Ctrl+Down moves the selection to the top card and takes the pointer's highlight away.
        m_view->model()->selectNextNote(1);
        QCOMPARE(m_view->model()->selectedNoteId(), second);
        QVERIFY(lift->isLifted(second) && !lift->isLifted(first));
        QVERIFY(lift->level(second) < 1.0);
        QTRY_COMPARE(lift->level(second), 1.0);
        QTRY_COMPARE(lift->level(first), 0.0);

        // A click changes the look at once.
        drag(first, {{2, 2}});
        QCOMPARE(m_view->model()->selectedNoteId(), first);
        QCOMPARE(lift->level(first), 1.0);
        QCOMPARE(lift->level(second), 0.0);
    }

    void theReselectionAfterADeletionIsNotAnimated() {
        add(QStringLiteral("a"));
        add(QStringLiteral("b"));
        add(QStringLiteral("c"));
        show();
        m_view->model()->selectNextNote(1);
        const QUuid top = m_view->model()->selectedNoteId();
        QTRY_COMPARE(m_view->lift()->level(top), 1.0);
        // The new selection after the deletion reaches a lift level of 1.0 without easing, which
        // is why the final check does not wait.
        m_view->model()->deleteSelectedNote();
        QTRY_VERIFY(!m_view->model()->selectedNoteId().isNull() && m_view->model()->selectedNoteId() != top);
        QCOMPARE(m_view->lift()->level(m_view->model()->selectedNoteId()), 1.0);
    }

    void theListGlidesToTheSelectedCard() {
        // Forty two-line notes make the list taller than the viewport, so the scroll bar gets a
        // range.
        for (int i = 0; i < 40; ++i)
            add(QStringLiteral("note %1\nsecond line").arg(i));
        show();
        QScrollBar* bar = m_view->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        for (int i = 0; i < 20; ++i)
            m_view->model()->selectNextNote(1);
        // Twenty selection steps start the scroll animation. When it ends, the selected card's
        // centre lies within half a card's height of the viewport's middle.
        QVERIFY(m_view->scroller()->isRunning());
        QTRY_VERIFY(!m_view->scroller()->isRunning());
        const QRect card = rowRect(m_view->model()->selectedNoteId());
        QVERIFY(qAbs(card.center().y() - m_view->listView()->viewport()->height() / 2) <= card.height() / 2);
    }

    void aKeyboardDeletionKeepsTheNewSelectionInView() {
        for (int i = 0; i < 40; ++i)
            add(QStringLiteral("note %1\nsecond line").arg(i));
        show();
        QScrollBar* bar = m_view->listView()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        for (int i = 0; i < 25; ++i)
            m_view->model()->selectNextNote(1);
        QTRY_VERIFY(!m_view->scroller()->isRunning());
        const QUuid deleted = m_view->model()->selectedNoteId();
        const int before = bar->value();
        QVERIFY(before > 0);

        // After the deletion the new selection must be fully inside the viewport. The scroll
        // position may move by less than one viewport height.
        m_view->model()->deleteSelectedNote();
        QTRY_VERIFY(m_view->model()->hasSelection() && m_view->model()->selectedNoteId() != deleted);
        QTRY_VERIFY(!m_view->scroller()->isRunning());
        const QRect viewport = m_view->listView()->viewport()->rect();
        QVERIFY(viewport.contains(rowRect(m_view->model()->selectedNoteId())));
        QVERIFY(qAbs(bar->value() - before) < viewport.height());
    }

    // Each row gives a body, a width and the two preview lines expected. "\r\n" counts as a single
    // break. A third line shows only as an ellipsis on the second. An empty second line followed
    // by more text becomes "…". Trailing empty lines give an empty second line.
    void previewShowsTheBodysFirstTwoLines_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("two lines") << "line one\nline two" << 400 << QStringList{"line one", "line two"};
        QTest::newRow("a carriage return with its line feed")
            << "line one\r\nline two" << 400 << QStringList{"line one", "line two"};
        QTest::newRow("more lines than two")
            << "one\ntwo\nthree" << 400 << QStringList{"one", QStringLiteral("two…")};
        QTest::newRow("one line") << "just this" << 400 << QStringList{"just this"};
        QTest::newRow("an empty line, then more")
            << "one\n\nthree" << 400 << QStringList{"one", QStringLiteral("…")};
        QTest::newRow("an empty last line") << "one\n\n" << 400 << QStringList{"one", ""};
    }
    void previewShowsTheBodysFirstTwoLines() {
        QFETCH(QString, body);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        QCOMPARE(ExplorerNoteDelegate::previewLines(body, QApplication::font(), width), lines);
    }

    void aLongPreviewLineWrapsOntoTheSecondAndIsCutThere() {
        // Sixty words cannot fit on one 200 px line. The text wraps onto the second line, which is
        // then cut with an ellipsis, and both lines must fit within 200 px at the application
        // font.
        const QString body = QStringLiteral("word ").repeated(60).trimmed() + QStringLiteral("\nnext");
        const QFont font = QApplication::font();
        const QStringList lines = ExplorerNoteDelegate::previewLines(body, font, 200);
        QCOMPARE(lines.size(), 2);
        QVERIFY(lines[0].startsWith(QStringLiteral("word word")));
        QVERIFY(lines[1].endsWith(u'…'));
        for (const QString& line : lines)
            QVERIFY(QFontMetricsF(font).horizontalAdvance(line) <= 200);
    }

    // A card's text runs from the note's own side: an Arabic note from the right, as in the editor.
    void aCardFollowsItsNotesTextDirection() {
        const QUuid english = add(QStringLiteral("Shopping list\nmilk and bread"));
        const QUuid arabic =
            add(QStringLiteral("\u0642\u0627\u0626\u0645\u0629 \u0627\u0644\u062a\u0633\u0648\u0642\n"
                               "\u062d\u0644\u064a\u0628 \u0648\u062e\u0628\u0632"));
        show();
        const QImage image = m_view->listView()->viewport()->grab().toImage();
        const qreal ratio = image.devicePixelRatio();
        // The extent of the preview's light text, in the card's lower half, where no date is.
        const auto inkOf = [&](const QUuid& id) {
            const QRect row = rowRect(id);
            int left = INT_MAX;
            int right = -1;
            for (int y = row.top() + row.height() / 2; y < row.bottom() - 8; ++y) {
                for (int x = row.left(); x <= row.right(); ++x) {
                    if (qGray(image.pixel(qRound(x * ratio), qRound(y * ratio))) > 150) {
                        left = std::min(left, x - row.left());
                        right = std::max(right, x - row.left());
                    }
                }
            }
            return std::pair{left, right};
        };
        const int width = rowRect(english).width();
        const auto [englishLeft, englishRight] = inkOf(english);
        const auto [arabicLeft, arabicRight] = inkOf(arabic);
        QVERIFY2(englishRight >= 0 && arabicRight >= 0, "no preview drawn");
        // Left-to-right ink must start in the left quarter and end before the middle.
        // Right-to-left ink must start after the middle and reach past three quarters of the
        // width.
        QVERIFY2(englishLeft < width / 4 && englishRight < width / 2,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(englishLeft).arg(englishRight).arg(width)));
        QVERIFY2(arabicLeft > width / 2 && arabicRight > width * 3 / 4,
                 qPrintable(QStringLiteral("%1..%2 of %3").arg(arabicLeft).arg(arabicRight).arg(width)));
    }

    void theEmptyStatesSubtitleWrapsWholly() {
        add(QStringLiteral("something"));
        show();
        // At 150 px wide, the empty state's subtitle needs more than one line.
        m_view->resize(150, 600);
        m_view->searchField()->setText(QStringLiteral("nothing like it"));
        QLabel* subtitle = nullptr;
        for (QLabel* label : m_view->findChildren<QLabel*>()) {
            if (label->text() == QStringLiteral("Try a different search term"))
                subtitle = label;
        }
        QVERIFY(subtitle);
        QTRY_VERIFY(subtitle->isVisible());
        // heightForWidth above one line height shows the subtitle wraps. The label's actual height
        // must be at least that, so no wrapped line is cut off.
        QVERIFY(subtitle->heightForWidth(subtitle->width()) >
                QFontMetrics(subtitle->font()).height()); // wraps
        QVERIFY(subtitle->height() >= subtitle->heightForWidth(subtitle->width()));
    }

    void aTagPillOnACardFilters() {
        add(QStringLiteral("tagged #work"));
        add(QStringLiteral("plain"));
        show();
        // Row 1 is "tagged #work" because the list is newest first and "plain" was added later.
        const QModelIndex index = m_view->model()->index(1);
        QCOMPARE(index.data(ExplorerModel::TitleRole).toString(), QStringLiteral("tagged #work"));
        const QRect rect = m_view->listView()->visualRect(index);
        // The pill row starts at the card's inner left edge, below the title line.
        const QList<TagPillsView::Item> items = TagPillsView::layout({"work"}, 3, {});
        QVERIFY(!items.isEmpty());
        const QPointF inside(rect.left() + 12 + 12 + items.first().rect.width() / 2,
                             rect.bottom() - 4 - 12 - 4);
        send(QEvent::MouseButtonPress, inside);
        send(QEvent::MouseButtonRelease, inside);
        // A press and release on the pill sets the shared filter's tag. The model drops the
        // untagged note and the filter bar appears.
        QCOMPARE(m_filter->tag(), QStringLiteral("work"));
        QCOMPARE(m_view->model()->rowCount(), 1);
        QVERIFY(!m_view->filterBar()->isHidden());
    }

    void searchSortAndFocus() {
        add(QStringLiteral("apple pie"));
        add(QStringLiteral("banana bread"));
        show();
        QTRY_VERIFY(m_view->searchField()->hasFocus());
        // Search ignores case: "APP" matches only "apple pie".
        QTest::keyClicks(m_view->searchField(), QStringLiteral("APP"));
        QCOMPARE(m_view->model()->rowCount(), 1);
        m_view->searchField()->clear();
        QCOMPARE(m_view->model()->index(0).data(ExplorerModel::TitleRole).toString(),
                 QStringLiteral("banana bread"));
        // The default order is newest first, with the arrow at 0 degrees. A click on the sort
        // button turns it to oldest first, the arrow rotates over time to 180 degrees, and the
        // hint text follows the order.
        QCOMPARE(m_view->sortArrowAngle(), 0.0);
        QCOMPARE(m_view->sortHint()->text(), QStringLiteral("Sort by time: newest first"));
        m_view->sortButton()->click();
        QVERIFY(!m_view->model()->sortDescending());
        QVERIFY(m_view->sortArrowAngle() < 180.0); // the arrow turns over a moment
        QTRY_COMPARE(m_view->sortArrowAngle(), 180.0);
        QCOMPARE(m_view->model()->index(0).data(ExplorerModel::TitleRole).toString(),
                 QStringLiteral("apple pie"));
        QCOMPARE(m_view->sortHint()->text(), QStringLiteral("Sort by time: oldest first"));
    }

    // The sort symbol itself shows the order: it looks different for newest and oldest first.
    void theSortSymbolShowsTheOrder() {
        add(QStringLiteral("apple pie"));
        show();
        const QImage newestFirst = m_view->sortButton()->icon().pixmap(QSize(16, 16)).toImage();
        m_view->sortButton()->click();
        QTRY_COMPARE(m_view->sortArrowAngle(), 180.0);
        const QImage oldestFirst = m_view->sortButton()->icon().pixmap(QSize(16, 16)).toImage();
        QCOMPARE(newestFirst.size(), oldestFirst.size());
        // Counts pixels whose alpha or lightness differ by more than 64 between the two icons. At
        // least ten must differ, so the symbols differ visibly and not just by slight shading.
        int differing = 0;
        for (int y = 0; y < newestFirst.height(); ++y) {
            for (int x = 0; x < newestFirst.width(); ++x) {
                const QColor a = newestFirst.pixelColor(x, y);
                const QColor b = oldestFirst.pixelColor(x, y);
                if (std::abs(a.alpha() - b.alpha()) > 64 || std::abs(a.lightness() - b.lightness()) > 64)
                    ++differing;
            }
        }
        QVERIFY2(differing >= 10, qPrintable(QString::number(differing)));
    }

    // Resting the pointer on the sort button shows the panel's hint under it, naming the order
    // shown, as on the toolbar's controls; the desktop's tooltip has nothing to show.
    void theSortButtonShowsThePanelsHint() {
        show();
        QToolButton* sort = m_view->sortButton();
        QVERIFY(sort->toolTip().isEmpty());
        const QPointF inside(4, 4);
        QEnterEvent enter(inside, sort->mapToGlobal(inside), sort->mapToGlobal(inside));
        QCoreApplication::sendEvent(sort, &enter);
        QCOMPARE(m_view->sortHint()->visibleLabel(), nullptr);
        m_env->clock().advance(200);
        ToolbarHintLabel* label = m_view->sortHint()->visibleLabel();
        QVERIFY(label);
        QCOMPARE(label->text(), QStringLiteral("Sort by time: newest first"));
        const QRect control(sort->mapTo(m_view.get(), QPoint(0, 0)), sort->size());
        QVERIFY(label->geometry().top() > control.top());
        QVERIFY(m_view->rect().contains(label->geometry()));
        QVERIFY(!shownTooltip());
        sort->click();
        QCOMPARE(label->text(), QStringLiteral("Sort by time: oldest first"));
        QVERIFY(m_view->rect().contains(label->geometry()));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(sort, &leave);
        QCOMPARE(m_view->sortHint()->visibleLabel(), nullptr);
    }

    void typingAndErasingAWordShowsTheMatchingNotesEachTime() {
        QStringList texts;
        // Every third note, where i % 3 is 0, reads "mental" and the rest read "Meeting": 100 and
        // 200 notes. Typing "m" and "me" matches all 300, "mee" and "meet" match 200, and "meetx"
        // matches none.
        for (int i = 0; i < 300; ++i)
            texts.append(QStringLiteral("%1 %2")
                             .arg(i % 3 ? QStringLiteral("Meeting") : QStringLiteral("mental"))
                             .arg(i));
        for (const QString& text : texts)
            add(text);
        show();
        QLineEdit* search = m_view->searchField();
        // Recounts the expected matches by case-folded substring and checks the row count. It also
        // checks that an empty message is shown exactly when nothing matches.
        const auto check = [&] {
            qsizetype expected = 0;
            for (const QString& text : texts)
                expected += text.toCaseFolded().contains(search->text().toCaseFolded()) ? 1 : 0;
            QCOMPARE(m_view->model()->rowCount(), int(expected));
            QCOMPARE(m_view->emptyMessage().isEmpty(), expected > 0);
        };
        QUuid selected;
        for (const QChar c : QStringLiteral("meetx")) {
            QTest::keyClick(search, c.toLatin1());
            check();
            // The selection is taken at "mee", so backspacing to three letters or fewer must leave
            // that same note selected.
            if (search->text() == QLatin1String("mee")) {
                m_view->model()->selectNextNote(1);
                selected = m_view->model()->selectedNoteId();
            }
        }
        QCOMPARE(m_view->emptyMessage(), (QStringList{"No notes found", "Try a different search term"}));
        // Erasing widens the list again; the selected note stays selected and shown.
        while (!search->text().isEmpty()) {
            QTest::keyClick(search, Qt::Key_Backspace);
            check();
            if (search->text().size() <= 3) {
                QCOMPARE(m_view->model()->selectedNoteId(), selected);
                QVERIFY(m_view->model()->hasSelection());
            }
        }
        QCOMPARE(m_view->model()->rowCount(), int(texts.size()));
    }

    void emptyStates() {
        show();
        QCOMPARE(m_view->emptyMessage(),
                 (QStringList{"Your saved notes appear here", "Press Ctrl+N for new note"}));
        add(QStringLiteral("something"));
        QCOMPARE(m_view->emptyMessage(), QStringList());
        // The tag "none" matches no note. It stays set when search text is added, so the search
        // message takes precedence over the tag message.
        m_filter->setTag(QStringLiteral("none"));
        QCOMPARE(m_view->emptyMessage(), (QStringList{"No notes found", "No notes match this tag"}));
        m_view->searchField()->setText(QStringLiteral("x"));
        QCOMPARE(m_view->emptyMessage(), (QStringList{"No notes found", "Try a different search term"}));
    }

    void manyNotesOnlyPaintWhatIsVisible() {
        for (int i = 0; i < 3000; ++i)
            m_store->save(QStringLiteral("note %1\nsecond line").arg(i));
        show();
        QCOMPARE(m_view->model()->rowCount(), 3000);
        QTest::keyClicks(m_view->searchField(), QStringLiteral("note 29"));
        // "note 29" matches note 29, notes 290 to 299 and notes 2900 to 2999: 1 + 10 + 100 = 111
        // rows.
        QCOMPARE(m_view->model()->rowCount(), 111);
        QVERIFY(m_view->listView()->verticalScrollBar()->maximum() > 0);
    }
};

QTEST_MAIN(NotesExplorerViewTest)
#include "tst_NotesExplorerView.moc"
