#include "Features/Overlay/Notes/RecentNotesView.h"

#include "Features/Overlay/Notes/RecentNoteRow.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Features/Overlay/Notes/TagFilter.h"
#include "Features/Overlay/Shared/ListStyle.h"
#include "Features/Overlay/Shared/RowActions.h"
#include "Views/Animation/LiftAnimator.h"
#include "Views/Animation/ScrollAnimator.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/ThinScrollBar.h"

#include <QApplication>
#include <QEvent>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int listPaddingX = 12;
constexpr int listPaddingTop = 2;
constexpr int rowSpacing = 4;
constexpr qreal cardRadius = 10;

QString colourStyle(QColor colour) {
    return QStringLiteral("color: %1").arg(colour.name(QColor::HexArgb));
}
} // namespace

RecentNotesView::RecentNotesView(RecentNotesModel* model, bool dark, QWidget* parent)
    : QWidget(parent), m_model(model), m_scrollArea(new QScrollArea(this)), m_content(new QWidget),
      m_rowsLayout(new QVBoxLayout(m_content)), m_empty(new QWidget(m_content)),
      m_emptyTitle(new QLabel(m_empty)), m_emptyHint(new QLabel(m_empty)),
      m_lift(new LiftAnimator(RecentNoteRow::liftMs, this)),
      m_scroller(new ScrollAnimator(m_scrollArea->verticalScrollBar(), this)), m_dark(dark) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The list is this high unless its page gives it less; it scrolls either way.
    setFixedHeight(listHeight);
    m_scrollArea->setWidgetResizable(true);
    m_scrollArea->setFrameShape(QFrame::NoFrame);
    m_scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::apply(m_scrollArea);
    m_scrollArea->setStyleSheet(
        QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    m_content->setAutoFillBackground(false);
    AccessibleRoles::markList(m_content);
    m_content->setAccessibleName(QStringLiteral("Recent notes"));
    // The rows keep some room around their cards for the lift; the cards stand where the list's
    // padding and spacing put them.
    m_rowsLayout->setContentsMargins(listPaddingX - RecentNoteRow::sideHeadroom,
                                     listPaddingTop - RecentNoteRow::topHeadroom,
                                     listPaddingX - RecentNoteRow::sideHeadroom, 0);
    m_rowsLayout->setSpacing(rowSpacing - RecentNoteRow::topHeadroom);
    m_content->installEventFilter(this);

    auto* emptyLayout = new QVBoxLayout(m_empty);
    emptyLayout->setContentsMargins(12 + RecentNoteRow::sideHeadroom, 20 + RecentNoteRow::topHeadroom,
                                    12 + RecentNoteRow::sideHeadroom, 20);
    emptyLayout->setSpacing(8);
    for (QLabel* label : {m_emptyTitle, m_emptyHint}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        emptyLayout->addWidget(label);
    }
    m_emptyTitle->setFont(ListStyle::font(13));
    m_emptyHint->setFont(ListStyle::font(11, QFont::Medium));
    QColor title = OverlayPalette::primaryText(dark);
    title.setAlphaF(0.6f);
    m_emptyTitle->setStyleSheet(colourStyle(title));
    m_emptyHint->setStyleSheet(colourStyle(OverlayPalette::dimmedText(dark, 0.6 * 0.7)));
    m_emptyHint->setText(QStringLiteral("Press Ctrl+N for new note"));
    m_rowsLayout->addWidget(m_empty);
    m_rowsLayout->addStretch(1);
    m_scrollArea->setWidget(m_content);
    layout->addWidget(m_scrollArea);

    connect(model, &RecentNotesModel::notesChanged, this, &RecentNotesView::scheduleSync);
    connect(model, &RecentNotesModel::selectedNoteIdChanged, this, [this](const QUuid& id) {
        refreshLooks();
        if (!id.isNull())
            scrollToRow(id, Placement::Centre, centreScrollMs, QEasingCurve::OutCubic);
        announceSelection();
    });
    // The note opened goes into the editor, which keeps the keyboard: a screen reader follows it
    // there once it shows the note.
    connect(model, &RecentNotesModel::openRequested, this, [this] {
        QTimer::singleShot(0, this, [] { AccessibleRoles::announceFocus(QApplication::focusWidget()); });
    });
    connect(model, &RecentNotesModel::hoverNoteIdChanged, this, [this](const QUuid& id) {
        refreshLooks();
        m_lift->setLiftedOnly(id.isNull() ? QList<QUuid>() : QList<QUuid>{id});
    });
    connect(model, &RecentNotesModel::editingNoteIdChanged, this, [this](const QUuid& id) {
        refreshLooks();
        // A stiff, barely bouncing spring: it settles like a quick ease-out.
        if (!id.isNull())
            scrollToRow(id, Placement::Top, topScrollMs, QEasingCurve::OutCubic);
    });
    connect(model, &RecentNotesModel::revealRequested, this, [this](const QUuid& id) {
        scrollToRow(id, Placement::Centre, revealScrollMs, QEasingCurve::InOutCubic);
    });
    // The keys asked for a note's swipes: a menu of them under its row.
    connect(model, &RecentNotesModel::actionsRequested, this, [this](const QUuid& id) {
        if (RecentNoteRow* shown = row(id))
            RowActions::open(shown, shown->rect(), m_model->noteActions(id));
    });
    connect(m_lift, &LiftAnimator::levelChanged, this, &RecentNotesView::liftChanged);
    sync();
}

void RecentNotesView::setKeysWidget(QWidget* keys) {
    AccessibleRoles::markList(m_content, keys);
}

RecentNoteRow* RecentNotesView::row(const QUuid& id) const {
    for (RecentNoteRow* row : m_rows) {
        if (row->noteId() == id)
            return row;
    }
    return nullptr;
}

QStringList RecentNotesView::emptyMessage() const {
    if (m_empty->isHidden())
        return {};
    QStringList lines{m_emptyTitle->text()};
    if (!m_emptyHint->isHidden())
        lines.append(m_emptyHint->text());
    return lines;
}

void RecentNotesView::scheduleSync() {
    // Rows report swipes from their own mouse handlers; the list changes after those return.
    if (m_syncScheduled)
        return;
    m_syncScheduled = true;
    QTimer::singleShot(0, this, &RecentNotesView::sync);
}

void RecentNotesView::sync() {
    m_syncScheduled = false;
    if (!m_model)
        return;
    const QList<Note> notes = m_model->visibleNotes();
    // No "no notes" message for a list that is still being read.
    showEmptyMessage(notes.isEmpty() && !m_model->isWaitingForNotes());

    QHash<QUuid, RecentNoteRow*> previous;
    for (RecentNoteRow* row : std::as_const(m_rows))
        previous.insert(row->noteId(), row);
    QList<RecentNoteRow*> rows;
    rows.reserve(notes.size());
    bool added = false;
    for (const Note& note : notes) {
        if (RecentNoteRow* row = previous.take(note.id)) {
            row->setNote(note);
            rows.append(row);
            continue;
        }
        auto* row = new RecentNoteRow(note, m_model, m_model->clock(), m_dark, m_content);
        row->setLift(m_lift->level(note.id));
        rows.append(row);
        added = true;
    }
    const bool reshaped = added || !previous.isEmpty() || rows != m_rows;
    if (!reshaped)
        return; // the rows stay; any of them that changed lays itself out again
    const int kept = m_scroller->targetValue();
    for (RecentNoteRow* gone : std::as_const(previous)) {
        m_rowsLayout->removeWidget(gone);
        gone->hide();
        gone->deleteLater();
    }
    // Rows out of place are taken out and put back where they now go.
    const int first = m_rowsLayout->indexOf(m_empty) + 1;
    for (int i = 0; i < rows.size(); ++i) {
        RecentNoteRow* row = rows.at(i);
        if (m_rowsLayout->indexOf(row) == first + i)
            continue;
        m_rowsLayout->removeWidget(row);
        m_rowsLayout->insertWidget(first + i, row);
        row->show(); // now, not on the layout's next turn, so the list's height is known at once
    }
    m_rows = rows;
    refreshLooks();
    // The list keeps its place: the scroll area takes the new rows' height now (setting the mode
    // again lays the content out at once) rather than after showing the top.
    m_rowsLayout->activate();
    m_scrollArea->setWidgetResizable(true);
    if (!m_scroller->isRunning())
        m_scrollArea->verticalScrollBar()->setValue(kept);
}

void RecentNotesView::showEmptyMessage(bool empty) {
    const bool filtered = m_model->tagFilter() && m_model->tagFilter()->isActive();
    m_empty->setVisible(empty);
    m_emptyTitle->setText(filtered ? QStringLiteral("No recent notes match this tag")
                                   : QStringLiteral("Your recent notes appear here"));
    m_emptyHint->setVisible(!filtered);
}

void RecentNotesView::refreshLooks() {
    if (!m_model)
        return;
    const QUuid edited = m_model->editingNoteId();
    const QUuid selected = m_model->selectedNoteId();
    const QUuid hovered = m_model->hoverNoteId();
    for (RecentNoteRow* row : std::as_const(m_rows)) {
        const QUuid id = row->noteId();
        row->setLook(id == edited, id == selected, id == hovered);
    }
}

void RecentNotesView::announceSelection() {
    // The keys that move the selection leave the keyboard in the editor; a screen reader hears the
    // selected row as the one they act on, and the editor again once nothing is selected.
    if (RecentNoteRow* selected = row(m_model->selectedNoteId()))
        AccessibleRoles::announceFocus(selected);
    else
        AccessibleRoles::announceFocus(QApplication::focusWidget());
}

void RecentNotesView::scrollToRow(const QUuid& id, Placement placement, int durationMs,
                                  QEasingCurve::Type easing) {
    RecentNoteRow* target = row(id);
    if (!target)
        return;
    m_content->layout()->activate();
    const QRect card = target->restCardRect().translated(target->pos());
    const int viewport = m_scrollArea->viewport()->height();
    const int value = placement == Placement::Top ? card.top() : card.center().y() - viewport / 2;
    m_scroller->scrollTo(value, durationMs, easing);
}

void RecentNotesView::liftChanged(const QUuid& id, double level) {
    RecentNoteRow* target = row(id);
    if (!target)
        return;
    const QRect before = target->cardRect().translated(target->pos()).toAlignedRect();
    target->setLift(level);
    const QRect after = target->cardRect().translated(target->pos()).toAlignedRect();
    const int reach = int(ListStyle::liftShadowBlur + ListStyle::liftShadowOffset.y()) + 2;
    m_content->update(before.united(after).adjusted(-reach, -reach, reach, reach));
}

bool RecentNotesView::eventFilter(QObject* watched, QEvent* event) {
    // The shadows go on the list itself, under the rows, so they can fall outside a row's bounds.
    if (watched == m_content && event->type() == QEvent::Paint)
        paintShadows();
    return QWidget::eventFilter(watched, event);
}

void RecentNotesView::paintShadows() {
    QPainter painter(m_content);
    for (RecentNoteRow* row : std::as_const(m_rows)) {
        const double level = row->lift();
        if (level <= 0.0 || row->isHidden())
            continue;
        ListStyle::paintShadow(&painter, row->cardRect().translated(row->pos()), cardRadius,
                               ListStyle::liftShadowBlur * level, ListStyle::liftShadowOpacity * level,
                               ListStyle::liftShadowOffset);
    }
}
