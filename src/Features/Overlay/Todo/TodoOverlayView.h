#pragma once

#include "Features/Overlay/Todo/TodoPageModel.h"

#include <QColor>
#include <QWidget>

#include <functional>

class Clock;
class EmptyState;
class ColorScheme;
class OverlayPanel;
class PageHeader;
class QLabel;
class TodoStore;
class QLineEdit;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;
class ScrollAnimator;
class TodoInputBox;
class TodoRowList;
class TodoTabBar;

// The overlay's to-do page: "To-Dos" with the input field and the reorderable open tasks, "Done"
// with the finished tasks by day. Closing it (close button, Escape) calls onClose, which hides the
// overlay; the page never hides the window itself. Everything it decides lives in TodoPageModel;
// this widget only shows the model and forwards input to it. A change of tab fades the tabs and
// the new content in (0.15 s); the input box eases into its focused look (0.15 s); the Done list
// glides to the task the keys focus (0.2 s). Tab goes from the tabs to the input field and on to
// the tasks, which the page's keys then walk: the page holds the keyboard, and a screen reader
// hears the focused task.
class TodoOverlayView : public QWidget {
    Q_OBJECT

public:
    static constexpr int tabFadeMs = 150;
    static constexpr int doneScrollMs = 200;

    // The page's seams: the to-do store and clock its model works with, the panel it asks for
    // the keyboard, and the overlay's colour scheme.
    struct Dependencies {
        TodoStore& store;
        Clock& clock;
        OverlayPanel& panel;
        const ColorScheme& scheme;
    };

    TodoOverlayView(const Dependencies& dependencies, std::function<void()> onClose,
                    QWidget* parent = nullptr);
    ~TodoOverlayView() override;

    TodoPageModel& model() { return *m_model; }
    QLineEdit* inputField() const { return m_input; }
    TodoInputBox* inputBox() const { return m_inputBox; }
    TodoTabBar* tabBar() const { return m_tabBar; }
    PageHeader* header() const { return m_header; }
    QStackedWidget* tabContent() const { return m_stack; }
    ScrollAnimator* doneScroller() const { return m_doneScroller; }
    TodoRowList* openList() const { return m_openList; }
    TodoRowList* doneList() const { return m_doneList; }
    QLabel* hintLabel() const { return m_hint; }
    // What each tab shows while it has no task.
    EmptyState* openEmptyState() const { return m_openEmpty; }
    EmptyState* doneEmptyState() const { return m_doneEmpty; }
    bool isDark() const { return m_dark; }

protected:
    void showEvent(QShowEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildUi();
    QWidget* buildHeader();
    QWidget* buildTodosContent();
    QWidget* buildDoneContent();
    void connectList(TodoRowList* list);
    void refreshLists();
    void refreshTab();
    void syncInputFocus();
    TodoRowList* shownList() const;
    void announceFocusedItem();
    void scrollToItem(const QUuid& id);
    void showFocusedItem();
    void fadeInContent();
    void applyAppearance();
    void restyle();

    std::function<void()> m_onClose;
    OverlayPanel& m_panel;
    const ColorScheme& m_scheme;
    Clock& m_clock;
    TodoPageModel* m_model = nullptr;
    bool m_dark = true;
    QColor m_primaryText;
    QColor m_accent;

    PageHeader* m_header = nullptr;
    TodoTabBar* m_tabBar = nullptr;
    QWidget* m_divider = nullptr;
    QStackedWidget* m_stack = nullptr;
    QVariantAnimation* m_contentFade = nullptr;
    TodoInputBox* m_inputBox = nullptr;
    QLineEdit* m_input = nullptr;
    QScrollArea* m_openScroll = nullptr;
    QScrollArea* m_doneScroll = nullptr;
    TodoRowList* m_openList = nullptr;
    TodoRowList* m_doneList = nullptr;
    QLabel* m_hint = nullptr;
    EmptyState* m_openEmpty = nullptr;
    EmptyState* m_doneEmpty = nullptr;
    ScrollAnimator* m_doneScroller = nullptr;
};
