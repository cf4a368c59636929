#pragma once

#include "Features/Overlay/Shortcuts/ShortcutsPageModel.h"
#include "Features/Overlay/Shortcuts/ShortcutsPageStyle.h"

#include <QWidget>

#include <functional>

class ColorScheme;
class HotkeyManager;
class HotkeyPause;
class OverlayPanel;
class PageCloseButton;
class QScrollArea;
class ShortcutRecorderRow;
class ShortcutSectionView;
class ShortcutStore;

// What the shortcuts page records with.
struct ShortcutsPageServices {
    ShortcutStore& store;
    HotkeyManager& hotkeys;
    HotkeyPause& pause;
};

// The overlay's keyboard-shortcuts page: "Keyboard Shortcuts" over the five global shortcuts,
// re-recorded in place, and the reference of every overlay key. Closing it (close button, Escape
// through the overlay's key path) calls onClose, which goes back to the notes page. Tab and F6 reach
// the recorders and their clear buttons; the arrows scroll. What it decides lives in
// ShortcutsPageModel; this widget shows the model and rebuilds its sections whenever the model
// says so, keeping the keyboard on the control that had it.
class ShortcutsOverlayView : public QWidget {
    Q_OBJECT
public:
    // The long-lived objects the page works with, owned by the application.
    using Services = ShortcutsPageServices;

    struct Dependencies {
        const Services& services;
        OverlayPanel& panel; // asked for the keyboard when the page appears
        const ColorScheme& scheme;
    };

    ShortcutsOverlayView(const Dependencies& dependencies, std::function<void()> onClose,
                         QWidget* parent = nullptr);
    ~ShortcutsOverlayView() override;

    ShortcutsPageModel& model() { return *m_model; }
    PageCloseButton* closeButton() const { return m_closeButton; }
    QScrollArea* scrollArea() const { return m_scroll; }
    ShortcutRecorderRow* recorderRow(const QString& name) const;
    // The sections as shown now: the recorder section first, then the reference sections.
    QList<ShortcutSectionView*> sections() const;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Which control of the recorder rows has the keyboard: a recorder, or its clear button.
    struct KeyboardPlace {
        QString recorder;
        bool clearButton = false;
    };

    QWidget* buildHeader();
    void buildSections();
    KeyboardPlace keyboardPlace() const;
    void restoreKeyboard(const KeyboardPlace& place);
    // Where each recorder is and what it shows, for those who follow the page in the log.
    void logRecorders() const;

    ShortcutStore& m_store;
    HotkeyPause& m_pause;
    OverlayPanel* m_panel;
    ShortcutsPageStyle m_style;
    std::function<void()> m_onClose;
    ShortcutsPageModel* m_model = nullptr;
    PageCloseButton* m_closeButton = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_sections = nullptr;
};
