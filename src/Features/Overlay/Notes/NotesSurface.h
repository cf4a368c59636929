#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

class DraftEditorHost;
class NoteListKeyTarget;
class OverlayController;
struct OverlayContext;
class QStackedWidget;
class QVBoxLayout;
class WidgetTransition;

// The notes page: the drag strip, the toolbar, then either the editor page (the editor card, the
// tag-filter bar and the recent notes) or the notes explorer, a divider and the footer. It only
// arranges and wires these; the draft, keys and page state live in the OverlayController.
class NotesSurface : public QWidget {
    Q_OBJECT
public:
    static constexpr int recentNotesHeight = 140;
    // On a screen shorter than the panel's minimum the recent notes give up room first, down to
    // about a row and a half (they scroll), then the editor card, down to a few lines.
    static constexpr int shortestRecentNotesHeight = 64;
    static constexpr int shortestEditorCardHeight = 120;
    // The explorer and the editor page take each other's place with an ease-in-out slide.
    static constexpr int explorerSlideMs = 220;
    // How far the footer's hints stand in from the glass's sides.
    static constexpr int footerInset = 14;

    // Builds a fresh explorer, each time the explorer is opened or renewed.
    struct Explorer {
        QWidget* widget = nullptr;
        NoteListKeyTarget* keys = nullptr;
    };
    using ExplorerFactory = std::function<Explorer(QWidget* parent)>;

    NotesSurface(OverlayController& controller, const OverlayContext& context, bool darkScheme,
                 QWidget* parent = nullptr);

    DraftEditorHost* editorHost() const { return m_editorHost; }
    // The editor page and the host of the explorer, one of which the main area shows.
    QWidget* editorPage() const { return m_editorPage; }
    QWidget* explorerHost() const { return m_explorerHost; }
    WidgetTransition* transition() const { return m_transition; }
    // Whether the page draws dark: resolved once by the overlay for this showing.
    bool isDark() const { return m_dark; }

    // The slots of the note lists; the surface takes ownership of the widgets.
    void setRecentNotes(QWidget* list, NoteListKeyTarget* keys);
    void setTagFilterBar(QWidget* bar);
    void setExplorerFactory(ExplorerFactory factory);
    // Replace the drag strip, toolbar and footer.
    void setHeader(QWidget* header);
    void setToolbar(QWidget* toolbar);
    void setFooter(QWidget* footer);
    QWidget* footer() const { return m_footer; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void fitEditorPage();
    void showExplorer(bool shown);
    void rebuildExplorer();
    void replaceSlot(QPointer<QWidget>& slot, QWidget* widget, QVBoxLayout* layout, int index);

    OverlayController& m_controller;
    bool m_dark;
    QVBoxLayout* m_layout = nullptr;
    QVBoxLayout* m_editorPageLayout = nullptr;
    QStackedWidget* m_mainArea = nullptr;
    QWidget* m_editorPage = nullptr;
    DraftEditorHost* m_editorHost = nullptr;
    QWidget* m_explorerHost = nullptr;
    WidgetTransition* m_transition = nullptr;
    QPointer<QWidget> m_header;
    QPointer<QWidget> m_toolbar;
    QPointer<QWidget> m_footer;
    QPointer<QWidget> m_recentNotes;
    QPointer<QWidget> m_tagFilterBar;
    QPointer<QWidget> m_explorer;
    ExplorerFactory m_explorerFactory;
};
