/*
 * Drives the recent-notes overlay list with synthetic input and checks the rows, cards and store
 * it updates. Each test gets a fresh environment, note store, tag filter, model and shown view,
 * built in init and torn down in cleanup in reverse order. Notes are added through the store with
 * the fake clock moved a minute first, so every later note is newer. The view rebuilds its rows
 * after the store or model changes, which is why row lookups and many checks poll with QTRY_.
 * Gestures are mouse events sent straight to a row widget, and results are read back from the
 * store, from model signals caught by QSignalSpy, and from row and card accessors.
 */
#include "TestEnvironment.h"

#include "Features/Notes/ElidedTextLabel.h"
#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NoteViewerView.h"
#include "Features/Overlay/Notes/NoteDateText.h"
#include "Features/Overlay/Notes/RecentNoteCard.h"
#include "Features/Overlay/Notes/RecentNoteRow.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Features/Overlay/Notes/RecentNotesView.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Notes/TagPillView.h"
#include "Features/Overlay/Notes/TagPillsView.h"
#include "Platform/SettingsKeys.h"
#include "Views/Animation/LiftAnimator.h"
#include "Views/Animation/ScrollAnimator.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

class RecentNotesViewTest : public QObject {
    Q_OBJECT

private:
    // The model is given the filter pointer and a store reference, and the view the model pointer,
    // so cleanup resets them view first and environment last, each before what it was given.
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<NoteStore> m_store;
    std::unique_ptr<TagFilter> m_filter;
    std::unique_ptr<RecentNotesModel> m_model;
    std::unique_ptr<RecentNotesView> m_view;

    // Moving the clock 60 seconds before each save gives every note a strictly later time than the
    // one before, so the newest note sorts to the top; the saved note's id is read from the
    // dereferenced result of save.
    QUuid add(const QString& text) {
        m_env->clock().advanceSeconds(60);
        return *m_store->save(text);
    }

    RecentNoteRow* rowOf(const QUuid& id) {
        RecentNoteRow* row = nullptr;
        // QTRY_VERIFY returns from the function it is in, so it sits in an immediately called
        // lambda returning void; on a timeout the test is already marked failed and rowOf returns
        // nullptr.
        [&] { QTRY_VERIFY((row = m_view->row(id)) != nullptr); }();
        return row;
    }

    static void send(QWidget* widget, QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
        const QPointF global = widget->mapToGlobal(local);
        // Moves report no triggering button while press and release report the left one; `buttons`
        // is the set held during the event, so a release passes NoButton.
        QMouseEvent event(type, local, global, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }

    // Presses in the middle of the row, moves through the given points and releases at the last.
    static void drag(QWidget* row, const QList<QPointF>& translations) {
        const QPointF start(row->width() / 2.0, row->height() / 2.0);
        send(row, QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (const QPointF& translation : translations)
            send(row, QEvent::MouseMove, start + translation, Qt::LeftButton);
        // Releases where the last move ended, so the list must not be empty.
        send(row, QEvent::MouseButtonRelease, start + translations.last(), Qt::NoButton);
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_store = std::make_unique<NoteStore>(m_env->noteStoreSeams());
        m_filter = std::make_unique<TagFilter>();
        m_model = std::make_unique<RecentNotesModel>(
            m_filter.get(), RecentNotesModel::Dependencies{*m_store, m_env->defaults(), m_env->clock()});
        m_view = std::make_unique<RecentNotesView>(m_model.get(), true);
        m_view->resize(480, 200);
        m_view->show();
        // Waiting for exposure gives the view real geometry before any row or card is measured.
        QVERIFY(QTest::qWaitForWindowExposed(m_view.get()));
    }
    void cleanup() {
        m_view.reset();
        m_model.reset();
        m_filter.reset();
        m_store.reset();
        m_env.reset();
    }

    void swipeDistances_data() {
        QTest::addColumn<QList<QPointF>>("path");
        QTest::addColumn<bool>("binned");
        QTest::addColumn<bool>("pinned");
        // A horizontal travel past 48 px to the right bins the note, past 48 px to the left pins
        // it, and exactly 48 does neither; the last row shows that mostly vertical moves still bin
        // when the release ends 60 px to the right.
        QTest::newRow("49 right bins") << QList<QPointF>{{20, 0}, {49, 0}} << true << false;
        QTest::newRow("exactly 48 right springs back") << QList<QPointF>{{20, 0}, {48, 0}} << false << false;
        QTest::newRow("49 left pins") << QList<QPointF>{{-20, 0}, {-49, 0}} << false << true;
        QTest::newRow("48 left does nothing") << QList<QPointF>{{-48, 0}} << false << false;
        QTest::newRow("mostly vertical still bins at the end")
            << QList<QPointF>{{10, 30}, {40, 80}, {60, 100}} << true << false;
    }
    void swipeDistances() {
        QFETCH(QList<QPointF>, path);
        QFETCH(bool, binned);
        QFETCH(bool, pinned);
        const QUuid id = add(QStringLiteral("swipe me"));
        RecentNoteRow* row = rowOf(id);
        QSignalSpy deleted(m_model.get(), &RecentNotesModel::noteDeleted);
        QSignalSpy pinnedSpy(m_model.get(), &RecentNotesModel::notePinned);
        QSignalSpy opened(m_model.get(), &RecentNotesModel::openRequested);

        drag(row, path);
        // A soft delete sets deletedAt, and the note can still be read from the store.
        QCOMPARE(m_store->note(id)->deletedAt.has_value(), binned);
        QCOMPARE(m_store->note(id)->pinned, pinned);
        QCOMPARE(deleted.count(), binned ? 1 : 0);
        QCOMPARE(pinnedSpy.count(), pinned ? 1 : 0);
        QCOMPARE(opened.count(), 0);       // a drag is never a click
        QCoreApplication::processEvents(); // the list is rebuilt after a pin
        if (!binned) {
            // The row is looked up again because the list may have been rebuilt; a note that was
            // kept must spring back to offset 0.
            row = rowOf(id);
            QTRY_COMPARE(row->offset(), 0.0);
        }
    }

    void cardFollowsHorizontalDragsAndLabelsFadeIn() {
        const QUuid id = add(QStringLiteral("hold me"));
        RecentNoteRow* row = rowOf(id);
        const QPointF start(row->width() / 2.0, row->height() / 2.0);
        send(row, QEvent::MouseButtonPress, start, Qt::LeftButton);
        send(row, QEvent::MouseMove, start + QPointF(-24, 2), Qt::LeftButton);
        // The card follows the pointer one to one: a 24 px move left gives offset -24 and the
        // card's x moves the same distance from its rest x.
        QCOMPARE(row->offset(), -24.0);
        QCOMPARE(row->card()->x(), row->restCardRect().x() - 24);
        // At 24 px left the pin label is at half opacity and the delete label, on the other side,
        // stays at 0; past the 48 px threshold, at 70 px, the pin label is fully shown.
        QCOMPARE(row->pinLabelOpacity(), 0.5);
        QCOMPARE(row->deleteLabelOpacity(), 0.0);
        send(row, QEvent::MouseMove, start + QPointF(-70, 0), Qt::LeftButton);
        QCOMPARE(row->pinLabelOpacity(), 1.0);
        // A mostly vertical movement leaves the card where it was.
        send(row, QEvent::MouseMove, start + QPointF(-10, 60), Qt::LeftButton);
        QCOMPARE(row->offset(), -70.0);
        // The release lands only 10 px left of the start, so the note is not pinned even though
        // the card last sat at -70, and the card returns to rest.
        send(row, QEvent::MouseButtonRelease, start + QPointF(-10, 60), Qt::NoButton);
        QVERIFY(!m_store->note(id)->pinned);
        QTRY_COMPARE(row->offset(), 0.0);
    }

    void aClickOpensAndHighlights() {
        const QUuid first = add(QStringLiteral("first"));
        const QUuid second = add(QStringLiteral("second"));
        QSignalSpy opened(m_model.get(), &RecentNotesModel::openRequested);
        RecentNoteRow* row = rowOf(first);
        drag(row, {{1, 1}}); // under 3 px: a click
        QCOMPARE(opened.count(), 1);
        QCOMPARE(opened.at(0).at(0).value<QUuid>(), first);
        // Opening by click highlights the card but leaves the model's keyboard selection empty.
        QVERIFY(m_model->selectedNoteId().isNull());
        QVERIFY(row->card()->isHighlighted());
        QVERIFY(!rowOf(second)->card()->isHighlighted());
    }

    void looksFollowTheModel() {
        const QUuid id = add(QStringLiteral("edited"));
        add(QStringLiteral("other"));
        // Naming the note in settings by its id, upper case and without braces, makes its card
        // show as edited but not highlighted.
        m_env->defaults().setValue(SettingsKey::editingNoteId, id.toString(QUuid::WithoutBraces).toUpper());
        RecentNoteRow* row = rowOf(id);
        QVERIFY(row->card()->isEdited());
        QVERIFY(!row->card()->isHighlighted());
        // The note "other" is newer and on top, so two steps reach this second row.
        m_model->selectNextNote(1);
        m_model->selectNextNote(1);
        QVERIFY(row->card()->isHighlighted());
    }

    void emptyMessages() {
        // The store reads its file on a worker; no message is shown until the read ends.
        QTRY_COMPARE(m_view->emptyMessage(),
                 (QStringList{"Your recent notes appear here", "Press Ctrl+N for new note"}));
        add(QStringLiteral("plain"));
        // Once a row is shown the message is an empty list.
        QTRY_COMPARE(m_view->rows().size(), 1);
        QCOMPARE(m_view->emptyMessage(), QStringList());
        m_filter->setTag(QStringLiteral("nothing"));
        // A tag that no note carries gives the one-line filter message instead of the two-line
        // hint.
        QTRY_COMPARE(m_view->emptyMessage(), QStringList{"No recent notes match this tag"});
    }

    void showsFiveRowsAndATagPillFilters() {
        for (int i = 1; i <= 6; ++i)
            add(QStringLiteral("note %1 #t%2").arg(i).arg(i % 2));
        // Six notes, but the list shows five rows.
        QTRY_COMPARE(m_view->rows().size(), 5);
        RecentNoteRow* top = m_view->rows().first();
        auto* pill = top->card()->findChild<TagPillView*>();
        QVERIFY(pill);
        // The top row is note 6, the newest, tagged 6 % 2 = 0.
        QCOMPARE(pill->text(), QStringLiteral("#t0"));
        pill->click();
        // The pill shows "#t0" but sets the filter to the bare tag.
        QCOMPARE(m_filter->tag(), QStringLiteral("t0"));
        // Filtered to t0, notes 2, 4 and 6 remain.
        QTRY_COMPARE(m_view->rows().size(), 3);
    }

    void theCardShowsTheNoteThroughTheCompactViewer() {
        const QUuid id = add(QStringLiteral("Shopping\nmilk\neggs"));
        const QUuid edited = add(QStringLiteral("Edited one"));
        m_env->defaults().setValue(SettingsKey::editingNoteId,
                                   edited.toString(QUuid::WithoutBraces).toUpper());
        NoteViewerView* viewer = rowOf(id)->card()->viewer();
        QVERIFY(viewer->isCompact());
        QCOMPARE(viewer->baseFontSize(), 13.0);
        QCOMPARE(viewer->titleLabel()->text(), QStringLiteral("Shopping"));
        QCOMPARE(viewer->titleLabel()->font().pixelSize(), 15); // the viewer's title is 2 larger
        // The first line becomes the title and the remaining lines are joined by a space into the
        // preview.
        QCOMPARE(viewer->previewLabel()->text(), QStringLiteral("milk eggs"));
        // A card not being edited draws its text at about 77% alpha; the edited note's card
        // reaches full alpha, polled because that change may come later.
        QVERIFY(qAbs(viewer->textColor().alphaF() - 0.77) < 0.01);
        QTRY_VERIFY(qAbs(rowOf(edited)->card()->viewer()->textColor().alphaF() - 1.0) < 0.01);
    }

    void theDateFadesInWithTheHighlight() {
        const QUuid id = add(QStringLiteral("dated"));
        RecentNoteCard* card = rowOf(id)->card();
        QCOMPARE(card->dateLevel(), 0.0);
        QVERIFY(card->dateLabel()->width() > 0); // invisible, but keeping its place
        // Entering highlights the card at once, while the date level eases toward 1 instead of
        // jumping, and eases back to 0 on leaving.
        m_model->setPointerInside(id, true);
        QVERIFY(card->isHighlighted());
        QVERIFY(card->dateLevel() < 1.0);
        QTRY_COMPARE(card->dateLevel(), 1.0);
        m_model->setPointerInside(id, false);
        QTRY_COMPARE(card->dateLevel(), 0.0);
    }

    // While the date is hidden the title runs to the card's edge; the date, once shown, takes its
    // room from the title, which then ends before it.
    void theTitleUsesTheDatesRoomWhileItIsHidden() {
        const QUuid probe = add(QStringLiteral("probe"));
        RecentNoteCard* probeCard = rowOf(probe)->card();
        const int width = probeCard->viewer()->titleLabel()->width();
        // The room the date takes from the title is its width plus an 8 px gap.
        const int dateRoom = probeCard->dateLabel()->width() + 8;
        // The title line must be wide enough for a title that fits the whole line but not the part
        // left beside the date.
        QVERIFY(width > 2 * dateRoom);
        const QFontMetrics metrics(probeCard->viewer()->titleLabel()->font());
        // A title longer than the room beside the date, shorter than the whole line.
        QString title = QStringLiteral("Plan");
        // Appends " plan" while the longer text would still end 6 px inside the line, so the title
        // fits the whole line, and the check after it proves it overflows the room beside the
        // date.
        while (metrics.horizontalAdvance(title + QStringLiteral(" plan")) < width - 6)
            title += QStringLiteral(" plan");
        QVERIFY(metrics.horizontalAdvance(title) > width - dateRoom);

        const QUuid id = add(title + QStringLiteral("\nthe rest of the note"));
        RecentNoteCard* card = rowOf(id)->card();
        ElidedTextLabel* shown = card->viewer()->titleLabel();
        QCOMPARE(card->dateLevel(), 0.0);
        QCOMPARE(shown->visibleLines(), QStringList{title});

        m_model->setPointerInside(id, true);
        QTRY_COMPARE(card->dateLevel(), 1.0);
        const QString elided = shown->visibleLines().value(0);
        // With the date fully shown the title is cut and ends in U+2026, the horizontal ellipsis.
        QVERIFY2(elided.endsWith(QChar(0x2026)), qPrintable(elided));
        // Maps the end of the elided text from the label into card coordinates so it can be
        // compared with the date label's x.
        const int titleEnd = shown->mapTo(card, QPoint(metrics.horizontalAdvance(elided), 0)).x();
        QVERIFY2(
            titleEnd <= card->dateLabel()->x(),
            qPrintable(
                QStringLiteral("title ends at %1, date at %2").arg(titleEnd).arg(card->dateLabel()->x())));

        m_model->setPointerInside(id, false);
        QTRY_COMPARE(card->dateLevel(), 0.0);
        // Hiding the date again gives the title its whole line back.
        QCOMPARE(shown->visibleLines(), QStringList{title});
    }

    void theDateStaysOnOneLine_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates);
        QTest::newRow("German") << QLocale(QLocale::German, QLocale::Germany);
        QTest::newRow("Japanese") << QLocale(QLocale::Japanese, QLocale::Japan);
    }
    void theDateStaysOnOneLine() {
        QFETCH(QLocale, locale);
        // A default-built QLocale copies the current default, so it can be put back after the row
        // is made.
        const QLocale saved;
        QLocale::setDefault(locale);
        const QUuid id = add(QStringLiteral("dated"));
        QLabel* date = rowOf(id)->card()->dateLabel();
        // Restored right after the row exists, so the date label was formatted in the test locale.
        QLocale::setDefault(saved);
        QVERIFY(!noteDateFormat(locale).contains(u's')); // minutes, no seconds
        // Only the C locale has a fixed text to match: year-month-day and a 24-hour time to the
        // minute.
        if (locale.language() == QLocale::C)
            QVERIFY(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d$"))
                        .match(date->text())
                        .hasMatch());
        // The date label is at least 72 px wide and wide enough for its text, with no wrapping and
        // the height of one line.
        QVERIFY(date->width() >= 72);
        QVERIFY(date->width() >= date->fontMetrics().horizontalAdvance(date->text()));
        QVERIFY(!date->wordWrap());
        QCOMPARE(date->sizeHint().height(), date->fontMetrics().height());
    }

    void aKeyboardDeletionKeepsTheNewSelectionInView() {
        for (int i = 0; i < 6; ++i)
            add(QStringLiteral("note %1\nwith a second line").arg(i));
        QTRY_COMPARE(m_view->rows().size(), 5);
        QScrollBar* bar = m_view->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        // Four steps move the selection far enough down that the list has scrolled, as checked
        // once the scroller stops.
        for (int i = 0; i < 4; ++i)
            m_model->selectNextNote(1);
        QTRY_VERIFY(!m_view->scroller()->isRunning());
        const QUuid deleted = m_model->selectedNoteId();
        QVERIFY(bar->value() > 0);

        m_model->deleteSelectedNote();
        // Polled until the selection has moved to some other note than the deleted one.
        QTRY_VERIFY(m_model->hasSelection() && m_model->selectedNoteId() != deleted);
        QTRY_VERIFY(!m_view->scroller()->isRunning());
        RecentNoteRow* selected = rowOf(m_model->selectedNoteId());
        // The selected card's rest rectangle, moved into viewport coordinates, must overlap the
        // viewport's visible rectangle.
        const QRect card =
            selected->restCardRect().translated(selected->mapTo(m_view->scrollArea()->viewport(), QPoint()));
        QVERIFY2(m_view->scrollArea()->viewport()->rect().intersects(card),
                 "the new selection is out of view");
        // The list keeps its scroll instead of jumping back to the top.
        QVERIFY(bar->value() > 0);
    }

    void theRowUnderThePointerLifts() {
        const QUuid id = add(QStringLiteral("lift me"));
        const QUuid other = add(QStringLiteral("stay down"));
        RecentNoteRow* row = rowOf(id);
        const QRectF rest = row->cardRect();
        // At rest the drawn card rectangle equals the layout's rest rectangle.
        QCOMPARE(rest, QRectF(row->restCardRect()));

        m_model->setPointerInside(id, true);
        QVERIFY(m_view->lift()->isLifted(id));
        QVERIFY(row->lift() < 1.0); // eased, not at once
        QTRY_COMPARE(row->lift(), 1.0);
        // Measured against the row as it is now: the list may have laid out again meanwhile.
        const QRectF lifted = row->cardRect();
        const QRectF restNow = row->restCardRect();
        QCOMPARE(lifted.top(), restNow.top() - 2);                      // 2 px up
        QVERIFY(qFuzzyCompare(lifted.width(), restNow.width() * 1.01)); // a hundredth wider
        QCOMPARE(lifted.center().x(), restNow.center().x());
        QCOMPARE(rowOf(other)->lift(), 0.0);

        // A row that moves keeps its look; so does one made anew for the note.
        m_store->togglePin(other);
        // Pinning the other note moves it to the top while the lifted row keeps its widget and its
        // full lift.
        QTRY_COMPARE(m_view->rows().first()->noteId(), other);
        QCOMPARE(m_view->row(id), row);
        QCOMPARE(row->lift(), 1.0);
        // Filtering the note out removes its row; after clearing, the new row is at full lift at
        // once, since the lift is asked of the view's lift object by note id.
        m_filter->setTag(QStringLiteral("elsewhere"));
        QTRY_VERIFY(!m_view->row(id));
        m_filter->clear();
        QTRY_VERIFY(m_view->row(id));
        QCOMPARE(m_view->row(id)->lift(), 1.0);

        m_model->setPointerInside(id, false);
        // Leaving eases the lift back to 0, and the card rectangle returns to its rest rectangle.
        QTRY_COMPARE(m_view->row(id)->lift(), 0.0);
        QCOMPARE(m_view->row(id)->cardRect(), QRectF(m_view->row(id)->restCardRect()));
    }

    // A change of one note touches its row alone: the other rows stay the same widgets, in their
    // order, and keep the selection's look.
    void anEditedNoteIsShownInItsOwnRow_data() {
        QTest::addColumn<int>("edited"); // the row whose note is edited, from the top
        QTest::addColumn<bool>("later"); // edited at a later moment, so it moves to the top
        QTest::newRow("the top note") << 0 << true;
        QTest::newRow("a note further down") << 3 << true;
        // The same moment sets the clock to the note's current last-edited time, so the edit does
        // not reorder the list.
        QTest::newRow("at the same moment, in place") << 3 << false;
    }
    void anEditedNoteIsShownInItsOwnRow() {
        QFETCH(int, edited);
        QFETCH(bool, later);
        for (int i = 0; i < 6; ++i)
            add(QStringLiteral("note %1").arg(i));
        QTRY_COMPARE(m_view->rows().size(), 5);
        // Two steps select the second row, whose highlight is checked after the edit.
        m_model->selectNextNote(1);
        m_model->selectNextNote(1);
        const QList<RecentNoteRow*> before = m_view->rows();
        // A QPointer turns null when its card is destroyed, so comparing them after the edit
        // proves each card survived.
        const QList<QPointer<RecentNoteCard>> cards = [&] {
            QList<QPointer<RecentNoteCard>> cards;
            for (RecentNoteRow* row : before)
                cards.append(row->card());
            return cards;
        }();
        const QUuid selected = m_model->selectedNoteId();
        const QUuid id = before.at(edited)->noteId();

        if (later)
            m_env->clock().advanceSeconds(60);
        else
            m_env->clock().setNow(m_store->note(id)->lastEdited());
        // The new text has a title, a second line and the tag "shop", which the pills show without
        // '#'.
        QVERIFY(m_store->update(id, QStringLiteral("Groceries\nmilk and bread #shop")));
        RecentNoteCard* card = m_view->row(id)->card();
        QTRY_COMPARE(card->viewer()->titleLabel()->text(), QStringLiteral("Groceries"));
        QList<RecentNoteRow*> expected = before;
        if (later)
            expected.move(edited, 0);
        QCOMPARE(m_view->rows(), expected);
        for (int i = 0; i < before.size(); ++i)
            QCOMPARE(before.at(i)->card(), cards.at(i).data()); // no card was made anew

        QCOMPARE(card->viewer()->previewLabel()->text(), QStringLiteral("milk and bread #shop"));
        QCOMPARE(card->tagPills()->tags(), QStringList{"shop"});
        QCOMPARE(card->dateLabel()->text(), noteDateText(*m_store->note(id)));
        // The row grows for the second line and the pills: the card gets all the height it needs.
        QTRY_VERIFY(card->height() >= card->heightForWidth(card->width()));
        // The pills get exactly their hinted height.
        QCOMPARE(card->tagPills()->height(), card->tagPills()->sizeHint().height());
        QCOMPARE(m_model->selectedNoteId(), selected);
        QVERIFY(m_view->row(selected)->card()->isHighlighted());
        for (RecentNoteRow* row : m_view->rows())
            QCOMPARE(row->card()->isHighlighted(), row->noteId() == selected);
    }

    void aNewNoteComesOnTopAndTheOldestRowLeaves() {
        for (int i = 0; i < 5; ++i)
            add(QStringLiteral("note %1").arg(i));
        QTRY_COMPARE(m_view->rows().size(), 5);
        const QList<RecentNoteRow*> before = m_view->rows();
        // The QPointer turns null once the oldest row's widget is destroyed.
        const QPointer<RecentNoteRow> oldest = before.last();

        const QUuid id = add(QStringLiteral("just typed"));
        QTRY_COMPARE(m_view->rows().first()->noteId(), id);
        // The old rows shift down one place, and the first four are the same widgets.
        QCOMPARE(m_view->rows().mid(1), before.mid(0, 4));
        QCOMPARE(m_view->rows().first()->card()->viewer()->titleLabel()->text(),
                 QStringLiteral("just typed"));
        QTRY_VERIFY(!oldest); // gone, not just hidden
        // Laid out top to bottom in the list's order.
        for (int i = 1; i < m_view->rows().size(); ++i)
            QVERIFY(m_view->rows().at(i)->y() > m_view->rows().at(i - 1)->y());
    }

    void aBinnedNoteLeavesAndTheNextComesIntoView() {
        QList<QUuid> ids;
        for (int i = 0; i < 6; ++i)
            ids.prepend(add(QStringLiteral("note %1").arg(i))); // newest first
        QTRY_COMPARE(m_view->rows().size(), 5);
        const QList<RecentNoteRow*> before = m_view->rows();
        // The five rows show ids[0] to ids[4]; ids[5], the oldest, is not shown.
        const QPointer<RecentNoteRow> binned = before.at(1);

        m_store->softDelete(ids[1]);
        QTRY_VERIFY(!m_view->row(ids[1]));
        QCOMPARE(m_view->rows().mid(0, 4),
                 (QList<RecentNoteRow*>{before[0], before[2], before[3], before[4]}));
        // The oldest note, ids[5], fills the freed fifth place.
        QCOMPARE(m_view->rows().last()->noteId(), ids[5]);
        QTRY_VERIFY(!binned);
        for (int i = 1; i < m_view->rows().size(); ++i)
            QVERIFY(m_view->rows().at(i)->y() > m_view->rows().at(i - 1)->y());

        m_store->restore(ids[1]); // restoring renews the date: back on top, in a row of its own
        QTRY_COMPARE(m_view->rows().first()->noteId(), ids[1]);
        // Only five rows fit, so ids[5] leaves again.
        QCOMPARE(m_view->rows().mid(1), (QList<RecentNoteRow*>{before[0], before[2], before[3], before[4]}));
    }

    void keysGlideTheListToTheSelection() {
        for (int i = 0; i < 5; ++i)
            add(QStringLiteral("note %1\nwith a second line").arg(i));
        QTRY_COMPARE(m_view->rows().size(), 5);
        QScrollBar* bar = m_view->scrollArea()->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0);
        for (int i = 0; i < 5; ++i)
            m_model->selectNextNote(1);
        // The scroller is animating right after the last step, and the value is read only once it
        // stops.
        QVERIFY(m_view->scroller()->isRunning());
        QTRY_VERIFY(!m_view->scroller()->isRunning());
        QCOMPARE(bar->value(), bar->maximum()); // the last row, centred as far as the list goes
    }
};

// QTEST_MAIN makes the application and runs each test slot between init and cleanup.
QTEST_MAIN(RecentNotesViewTest)
#include "tst_RecentNotesView.moc"
