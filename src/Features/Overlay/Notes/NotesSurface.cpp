/*
 * Builds the notes page as one vertical column: a header strip, the toolbar, a stacked main area,
 * a divider and the footer. The main area holds the editor page (editor card, optional tag bar,
 * recent notes) and a host for the explorer. Toolbar signals go to the OverlayController. The
 * controller's showExplorerChanged and explorerReloadIdChanged drive showExplorer() and
 * rebuildExplorer(), which swap or renew pages through the shared WidgetTransition and hand each
 * explorer's keys to the controller. fitEditorPage() works out the recent-notes and card heights
 * again whenever the surface resizes, a list slot is filled or the tag bar shows or hides.
 */
#include "Features/Overlay/Notes/NotesSurface.h"

#include "Features/Overlay/Chrome/FooterView.h"
#include "Features/Overlay/Chrome/ToolbarView.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NoteListKeyTarget.h"
#include "Features/Overlay/OverlayContext.h"
#include "Features/Overlay/OverlayController.h"
#include "Features/Overlay/Shortcuts/ShortcutsOverlayView.h"
#include "Views/Animation/WidgetTransition.h"
#include "Views/Editor/RichTextEditor.h"
#include "Views/Style/OverlayPalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Positions in the page's column.
constexpr int headerIndex = 0;
// Column order is header 0, toolbar 1, main area 2, divider 3, footer 4, which is why the footer
// sits at 4.
constexpr int toolbarIndex = 1;
constexpr int footerIndex = 4;
// Positions in the editor page's column.
constexpr int tagBarIndex = 1;
constexpr int recentIndex = 2;
// The explorer comes from and goes to the left edge, the editor page the right one.
const WidgetTransition::Look explorerLook{0.0, 1.0, QPointF(-1.0, 0.0)};
const WidgetTransition::Look editorPageLook{0.0, 1.0, QPointF(1.0, 0.0)};
} // namespace

NotesSurface::NotesSurface(OverlayController& controller, const OverlayContext& context, bool darkScheme,
                           QWidget* parent)
    : QWidget(parent), m_controller(controller), m_dark(darkScheme) {
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 8);
    m_layout->setSpacing(8);

    auto* header = new QWidget(this);
    header->setFixedHeight(18);
    m_header = header;
    m_layout->addWidget(header);

    auto* toolbar = new ToolbarView(context.defaults, context.clock, darkScheme, this);
    toolbar->setContentsMargins(12, 0, 12, 0);
    connect(toolbar, &ToolbarView::openNotesRequested, &controller, &OverlayController::toggleExplorer);
    connect(toolbar, &ToolbarView::searchRequested, &controller, &OverlayController::openExplorer);
    connect(toolbar, &ToolbarView::newNoteRequested, &controller, &OverlayController::startNewNote);
    connect(toolbar, &ToolbarView::settingsRequested, &controller,
            [&controller] { controller.switchTo(OverlayMode::settings); });
    m_toolbar = toolbar;
    m_layout->addWidget(m_toolbar);

    m_mainArea = new QStackedWidget(this);
    m_editorPage = new QWidget(m_mainArea);
    m_editorPageLayout = new QVBoxLayout(m_editorPage);
    m_editorPageLayout->setContentsMargins(0, 0, 0, 0);
    m_editorPageLayout->setSpacing(12);
    // The host is added to the card's layout below, which reparents it into the card;
    // fitEditorPage() finds the card as m_editorHost->parentWidget().
    m_editorHost = new DraftEditorHost(controller.draft(), context.center, darkScheme, m_editorPage);
    m_editorHost->editor()->setPasteboard(context.pasteboard);
    auto* card = new QWidget(m_editorPage);
    auto* cardLayout = new QHBoxLayout(card);
    cardLayout->setContentsMargins(12, 0, 12, 0);
    cardLayout->addWidget(m_editorHost);
    // Stretch 1 gives the card all of the page's spare height; the recent notes get a fixed
    // height.
    m_editorPageLayout->addWidget(card, 1);
    m_mainArea->addWidget(m_editorPage);
    m_explorerHost = new QWidget(m_mainArea);
    auto* explorerLayout = new QVBoxLayout(m_explorerHost);
    explorerLayout->setContentsMargins(0, 0, 0, 0);
    m_mainArea->addWidget(m_explorerHost);
    // The main area is the column's only stretching part; the other rows keep their own heights.
    m_layout->addWidget(m_mainArea, 1);
    m_transition = new WidgetTransition(this);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(
        QStringLiteral("color: %1;").arg(OverlayPalette::css(OverlayPalette::footerDivider())));
    m_layout->addWidget(divider);

    auto* footer = new FooterView(darkScheme, this);
    // The hints start where the toolbar's buttons do, not at the glass's edge.
    footer->setInset(footerInset);
    // Without shortcuts the footer gets a null store.
    footer->setShortcuts(context.shortcuts ? &context.shortcuts->store : nullptr);
    m_footer = footer;
    m_layout->addWidget(m_footer);

    connect(m_editorHost, &DraftEditorHost::copied, &controller, &OverlayController::showCopiedByButton);
    connect(&controller, &OverlayController::showExplorerChanged, this, &NotesSurface::showExplorer);
    connect(&controller, &OverlayController::explorerReloadIdChanged, this, &NotesSurface::rebuildExplorer);
    // The stack starts on the editor page, the first widget added, so an explorer that starts
    // hidden runs no transition. If no factory is set yet, an explorer that starts shown stays
    // empty until setExplorerFactory() builds it.
    showExplorer(controller.showExplorer());
}

void NotesSurface::setRecentNotes(QWidget* list, NoteListKeyTarget* keys) {
    if (m_recentNotes)
        m_recentNotes->deleteLater();
    m_recentNotes = list;
    // Appended last, the list sits below the card and any tag bar.
    list->setParent(m_editorPage);
    m_editorPageLayout->addWidget(list);
    fitEditorPage();
    // keys may be null; the controller then has no recent-notes key target.
    m_controller.setRecentNotes(keys);
    // Typing or clicking in the editor takes Return and Ctrl+Backspace back from the list's
    // selection.
    if (keys) {
        const auto backToTyping = [keys] {
            if (keys->hasSelection())
                keys->clearSelection();
        };
        // The list is the connection context, so these connections end when the list is deleted by
        // a later call.
        connect(m_editorHost, &DraftEditorHost::edited, list, backToTyping);
        connect(m_editorHost, &DraftEditorHost::clicked, list, backToTyping);
    }
}

void NotesSurface::setTagFilterBar(QWidget* bar) {
    if (m_tagFilterBar)
        m_tagFilterBar->deleteLater();
    m_tagFilterBar = bar;
    m_editorPageLayout->insertWidget(tagBarIndex, bar);
    // The bar comes and goes with the tags; the column is fitted again around it.
    bar->installEventFilter(this);
    fitEditorPage();
}

// If the explorer is hidden, the factory is only stored; showExplorer(true) builds from it.
void NotesSurface::setExplorerFactory(ExplorerFactory factory) {
    m_explorerFactory = std::move(factory);
    if (m_controller.showExplorer())
        rebuildExplorer();
}

void NotesSurface::setHeader(QWidget* header) {
    replaceSlot(m_header, header, m_layout, headerIndex);
}

void NotesSurface::setToolbar(QWidget* toolbar) {
    replaceSlot(m_toolbar, toolbar, m_layout, toolbarIndex);
}

void NotesSurface::setFooter(QWidget* footer) {
    replaceSlot(m_footer, footer, m_layout, footerIndex);
}

void NotesSurface::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitEditorPage();
}

// ShowToParent and HideToParent fire when the bar's own visibility changes, which adds or removes
// its height and a spacing from the column.
bool NotesSurface::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_tagFilterBar &&
        (event->type() == QEvent::ShowToParent || event->type() == QEvent::HideToParent))
        fitEditorPage();
    return QWidget::eventFilter(watched, event);
}

// Worked case: with a need of 600 and a height of 520, shortBy is 80. The list gets max(60, 64) =
// 64, which uses 76 of it, and the card gives up the remaining 4, never going below 120.
void NotesSurface::fitEditorPage() {
    // What the column needs with the recent notes and the editor card at their usual heights,
    // added up from the parts that never shrink, so that it does not depend on the last fit.
    const auto needed = [](QLayoutItem* item) {
        // Hidden widgets report empty items; -1 keeps them out of both the height and the count of
        // spacings.
        if (item->isEmpty())
            return -1;
        QWidget* widget = item->widget();
        return std::max(item->minimumSize().height(), widget ? widget->minimumSizeHint().height() : 0);
    };
    int need = m_layout->contentsMargins().top() + m_layout->contentsMargins().bottom();
    int parts = 0;
    for (int i = 0; i < m_layout->count(); ++i) {
        QLayoutItem* item = m_layout->itemAt(i);
        // The main area counts for one spacing, but its height is summed item by item from the
        // editor page below.
        if (item->widget() == m_mainArea) {
            ++parts;
            continue;
        }
        if (const int height = needed(item); height >= 0) {
            need += height;
            ++parts;
        }
    }
    int pageParts = 0;
    for (int i = 0; i < m_editorPageLayout->count(); ++i) {
        QLayoutItem* item = m_editorPageLayout->itemAt(i);
        if (item->isEmpty())
            continue;
        ++pageParts;
        QWidget* widget = item->widget();
        if (widget == m_recentNotes)
            need += recentNotesHeight;
        else if (widget == m_editorHost->parentWidget())
            need += DraftEditorHost::minimumCardHeight;
        else
            need += needed(item);
    }
    need += m_layout->spacing() * std::max(parts - 1, 0) +
            m_editorPageLayout->spacing() * std::max(pageParts - 1, 0);

    // Only a surface below its usual need, which only a short screen makes, gives way.
    int shortBy = testAttribute(Qt::WA_Resized) ? std::max(need - height(), 0) : 0;
    const int listHeight = std::max(recentNotesHeight - shortBy, shortestRecentNotesHeight);
    shortBy -= recentNotesHeight - listHeight;
    const int cardHeight = std::max(DraftEditorHost::minimumCardHeight - shortBy, shortestEditorCardHeight);
    // Heights are written only when they differ, so a fit that changes nothing leaves the widgets
    // alone.
    if (m_recentNotes &&
        (m_recentNotes->minimumHeight() != listHeight || m_recentNotes->maximumHeight() != listHeight))
        m_recentNotes->setFixedHeight(listHeight);
    if (m_editorHost->minimumHeight() != cardHeight)
        m_editorHost->setMinimumHeight(cardHeight);
}

// Removing the old widget first keeps the index counting only the remaining items, so the new one
// lands in the same position; a QPointer already cleared by deletion just gets the insert.
void NotesSurface::replaceSlot(QPointer<QWidget>& slot, QWidget* widget, QVBoxLayout* layout, int index) {
    if (slot) {
        layout->removeWidget(slot);
        slot->deleteLater();
    }
    slot = widget;
    layout->insertWidget(index, widget);
}

void NotesSurface::showExplorer(bool shown) {
    // The explorer is built only when it is first shown, and it is dropped again on hide.
    if (shown && !m_explorer)
        rebuildExplorer();
    QWidget* incoming = shown ? m_explorerHost : m_editorPage;
    QWidget* outgoing = shown ? m_editorPage : m_explorerHost;
    const bool changing = m_mainArea->currentWidget() != incoming;
    // The switch itself is immediate; only its painting eases.
    if (changing)
        m_transition->leave(outgoing, shown ? editorPageLook : explorerLook, explorerSlideMs,
                            QEasingCurve::InOutQuad);
    m_mainArea->setCurrentWidget(incoming);
    if (changing)
        m_transition->enter(incoming, shown ? explorerLook : editorPageLook, explorerSlideMs,
                            QEasingCurve::InOutQuad);
    if (!shown && m_explorer) {
        // The controller's keys are cleared before the widget is scheduled for deletion, so it
        // never holds keys of a dead explorer.
        m_controller.setExplorer(nullptr);
        m_explorer->deleteLater();
        m_explorer = nullptr;
    }
}

void NotesSurface::rebuildExplorer() {
    if (!m_controller.showExplorer())
        return;
    // A renewed explorer takes the old one's place with the same slide; while the explorer as a
    // whole is sliding in, the new one simply goes in its place.
    const bool renewing = m_explorer != nullptr;
    if (m_explorer) {
        m_transition->leave(m_explorer, explorerLook, explorerSlideMs, QEasingCurve::InOutQuad);
        m_controller.setExplorer(nullptr);
        // Hidden at once so the old explorer stops showing and taking input while deleteLater
        // waits for the event loop.
        m_explorer->hide();
        m_explorer->deleteLater();
    }
    if (!m_explorerFactory)
        return;
    const Explorer explorer = m_explorerFactory(m_explorerHost);
    m_explorer = explorer.widget;
    // The factory may return no keys; the controller is handed null then.
    m_controller.setExplorer(explorer.keys);
    if (explorer.widget) {
        m_explorerHost->layout()->addWidget(explorer.widget);
        explorer.widget->show();
        if (renewing)
            m_transition->enter(explorer.widget, explorerLook, explorerSlideMs, QEasingCurve::InOutQuad);
    }
}
