/*
 * Builds the keyboard shortcuts page: a drag strip, header and divider over a scroll area that
 * holds every section. The page model owns the data; on each sectionsChanged, buildSections
 * discards the scrolled content and builds it again. Before it does, it notes which recorder or
 * clear button had the keyboard and how far the page was scrolled, and afterwards restores both.
 * Closing goes through the model: the header's close request reaches the model, whose
 * closeRequested calls the onClose callback.
 */
#include "Features/Overlay/Shortcuts/ShortcutsOverlayView.h"

#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/Shortcuts/KeyBadge.h"
#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"
#include "Features/Overlay/Shortcuts/ShortcutRecorderRow.h"
#include "Features/Overlay/Shortcuts/ShortcutSectionView.h"
#include "Views/Controls/FocusRegions.h"
#include "Views/Controls/PageCloseButton.h"
#include "Views/Controls/PageFrame.h"
#include "Views/Controls/PageHeader.h"
#include "Views/Style/ColorScheme.h"
#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLoggingCategory>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Defined here; the recorder row file declares it and logs under the same category.
Q_LOGGING_CATEGORY(lcShortcutsPage, "brimwell.shortcuts.page")

namespace {
constexpr int kSideMargin = PageHeader::sideMargin;
constexpr int kSectionSpacing = 32;
} // namespace

// m_model is parented to the view, so it is deleted together with the page.
ShortcutsOverlayView::ShortcutsOverlayView(const Dependencies& dependencies, std::function<void()> onClose,
                                           QWidget* parent)
    : QWidget(parent), m_store(dependencies.services.store), m_pause(dependencies.services.pause),
      m_panel(&dependencies.panel), m_style(dependencies.scheme.isDark()), m_onClose(std::move(onClose)),
      m_model(new ShortcutsPageModel(dependencies.services.store, dependencies.services.hotkeys, this)) {
    // The page holds the keyboard when it opens, and Tab goes on to the recorders and their clear
    // buttons; the arrows scroll the page.
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Keyboard Shortcuts"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageFrame::addDragStrip(layout, this);

    layout->addWidget(buildHeader());

    QWidget* divider = PageFrame::addDivider(layout, this, kSideMargin);
    divider->setStyleSheet(QStringLiteral("background: %1;").arg(OverlayPalette::css(m_style.divider)));

    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    // The scroll area never takes the keyboard, so Tab goes from the page to the recorders; both
    // scroll bars are hidden and keyPressEvent scrolls by keys instead.
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    layout->addWidget(m_scroll, 1);

    connect(m_model, &ShortcutsPageModel::sectionsChanged, this, &ShortcutsOverlayView::buildSections);
    connect(m_model, &ShortcutsPageModel::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    // The first build; after this only sectionsChanged rebuilds.
    buildSections();
}

ShortcutsOverlayView::~ShortcutsOverlayView() = default;

QWidget* ShortcutsOverlayView::buildHeader() {
    auto* header = new PageHeader(QStringLiteral("Keyboard Shortcuts"), this);
    QLabel* subtitle = header->addLine(
        QStringLiteral("Click a shortcut and press your new keys to customize. Changes apply immediately."),
        13, QFont::Medium);
    header->setColors(m_style.primaryText, m_style.accent);
    PageHeader::setLineColor(subtitle, m_style.subtitle);
    m_closeButton = header->closeButton();
    // The close button goes to the model, not to m_onClose, so every close ends in the model's
    // closeRequested.
    connect(header, &PageHeader::closeRequested, m_model, &ShortcutsPageModel::close);
    return header;
}

void ShortcutsOverlayView::buildSections() {
    // Every section and row is built anew, so each recorder and badge reads the current keys. The
    // keyboard stays on the control it was on: the same recorder, or its clear button, anew.
    const KeyboardPlace place = keyboardPlace();
    // Both the keyboard place and the scroll value are read while the old content is still in
    // place.
    const int scrolled = m_scroll->verticalScrollBar()->value();
    // deleteLater waits for the event loop, so an old widget still inside its own call stack is
    // not destroyed under it.
    if (QWidget* old = m_scroll->takeWidget())
        old->deleteLater();

    m_sections = new QWidget;
    auto* column = new QVBoxLayout(m_sections);
    column->setContentsMargins(kSideMargin, kSideMargin, kSideMargin, kSideMargin);
    column->setSpacing(kSectionSpacing);

    auto* customizable =
        new ShortcutSectionView(QStringLiteral("Customizable Shortcuts"), m_style, m_sections);
    // F6 takes the keyboard to the first recorder.
    FocusRegions::mark(customizable);
    // The order of the model's recorder list is the order of the rows on the page.
    for (const ShortcutsPageModel::RecorderRow& row : ShortcutsPageModel::recorderRows())
        customizable->addRow(new ShortcutRecorderRow(row, *m_model, m_store, m_pause, m_style));
    column->addWidget(customizable);

    const QList<ShortcutReferenceSection> reference = m_model->referenceSections();
    QStringList badgeTexts;
    for (const ShortcutReferenceSection& section : reference) {
        for (const ShortcutBadgeRow& row : section.rows)
            badgeTexts.append(row.keys);
    }
    // One width is taken from the texts of every reference row together, so badges in all sections
    // share it and their labels align down the page.
    const int badgeWidth = KeyBadge::widthFor(badgeTexts);
    for (const ShortcutReferenceSection& section : reference) {
        auto* view = new ShortcutSectionView(section.title, m_style, m_sections);
        for (const ShortcutBadgeRow& row : section.rows)
            view->addBadgeRow(row, badgeWidth);
        column->addWidget(view);
    }
    column->addStretch(1);

    m_scroll->setWidget(m_sections);
    // The scroll area fills what it is given; the glass behind must show.
    m_sections->setAutoFillBackground(false);
    // Set now and again on the next event-loop turn: right after setWidget the new content may not
    // be laid out yet, so the bar's range can be too small and clamp the value; the QPointer skips
    // the deferred call if the scroll area is gone.
    m_scroll->verticalScrollBar()->setValue(scrolled);
    QTimer::singleShot(0, this, [scroll = QPointer<QScrollArea>(m_scroll), scrolled] {
        if (scroll)
            scroll->verticalScrollBar()->setValue(scrolled);
    });
    // The place was captured from the old widgets, but restoring looks rows up by name among the
    // new ones.
    restoreKeyboard(place);
    QTimer::singleShot(0, this, &ShortcutsOverlayView::logRecorders);
}

ShortcutsOverlayView::KeyboardPlace ShortcutsOverlayView::keyboardPlace() const {
    QWidget* focus = QApplication::focusWidget();
    // An empty place: no recorder row had the keyboard.
    if (!m_sections || !focus || !m_sections->isAncestorOf(focus))
        return {};
    // Walks up from the focused widget, so focus on the recorder, its inner line edit or its clear
    // button all find the row; clearButton is true only when the clear button itself has focus.
    for (QWidget* widget = focus; widget && widget != m_sections; widget = widget->parentWidget()) {
        if (auto* row = qobject_cast<ShortcutRecorderRow*>(widget))
            return {row->name(), focus == row->recorder()->clearButton()};
    }
    return {};
}

void ShortcutsOverlayView::restoreKeyboard(const KeyboardPlace& place) {
    // A hidden page is left alone; showEvent gives it the keyboard when it appears.
    if (!isVisible())
        return;
    ShortcutRecorderRow* row = place.recorder.isEmpty() ? nullptr : recorderRow(place.recorder);
    if (!row) {
        // Nothing of the rows had it: the page keeps it, so Escape still closes it.
        if (!qobject_cast<ShortcutRecorder*>(QApplication::focusWidget()))
            setFocus(Qt::OtherFocusReason);
        return;
    }
    QWidget* control = row->recorder();
    // Falls back to the recorder when the new row has no clear button.
    if (place.clearButton && row->recorder()->clearButton())
        control = row->recorder()->clearButton();
    control->setFocus(Qt::OtherFocusReason);
}

void ShortcutsOverlayView::keyPressEvent(QKeyEvent* event) {
    // Keys that do not scroll go to the base class, which passes them on to the parent.
    if (PageFrame::scrollByKey(m_scroll->verticalScrollBar(), event))
        return;
    QWidget::keyPressEvent(event);
}

void ShortcutsOverlayView::logRecorders() const {
    // Does nothing unless debug output for this category is on and the page is visible; it is run
    // deferred, so the rows are laid out and mapToGlobal gives their final screen positions.
    if (!lcShortcutsPage().isDebugEnabled() || !isVisible())
        return;
    for (const ShortcutsPageModel::RecorderRow& row : ShortcutsPageModel::recorderRows()) {
        const ShortcutRecorder* recorder = recorderRow(row.name)->recorder();
        const QPoint centre = recorder->mapToGlobal(recorder->rect().center());
        qCDebug(lcShortcutsPage).noquote() << row.name << "recorder at" << centre.x() << centre.y();
        qCDebug(lcShortcutsPage).noquote()
            << row.name << "recorder shows" << recorder->keySequence().toString(QKeySequence::NativeText);
    }
}

ShortcutRecorderRow* ShortcutsOverlayView::recorderRow(const QString& name) const {
    if (!m_sections)
        return nullptr;
    // findChildren searches recursively, so rows nested inside section views are found; the first
    // row with the name wins.
    for (ShortcutRecorderRow* row : m_sections->findChildren<ShortcutRecorderRow*>()) {
        if (row->name() == name)
            return row;
    }
    return nullptr;
}

QList<ShortcutSectionView*> ShortcutsOverlayView::sections() const {
    // Direct children only: the section views sit right under m_sections, in the order they were
    // created.
    return m_sections ? m_sections->findChildren<ShortcutSectionView*>(Qt::FindDirectChildrenOnly)
                      : QList<ShortcutSectionView*>{};
}

void ShortcutsOverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A spontaneous show comes from the window system; only a show made by the application moves
    // the keyboard here.
    if (event->spontaneous())
        return;
    if (m_panel)
        m_panel->requestFocus();
    // The page takes the keyboard itself so Escape and the scrolling keys reach it before any
    // recorder is chosen.
    setFocus(Qt::OtherFocusReason);
    qCDebug(lcShortcutsPage) << "shortcuts page shown";
    QTimer::singleShot(0, this, &ShortcutsOverlayView::logRecorders);
}
