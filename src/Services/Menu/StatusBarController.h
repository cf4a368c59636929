#pragma once

#include <array>

#include "Services/Menu/StatusMenuModel.h"
#include "Services/Menu/TraySymbol.h"

#include <QColor>
#include <QObject>
#include <QPointer>

#include <memory>

class NoteStore;
class NotificationCenter;
class OverlayPresenter;
class QMenu;
class QSystemTrayIcon;
class WindowSystem;

// Brimwell's tray icon and its menu. The menu is rebuilt whole whenever the note store announces
// a change (or, when the menu is open just then, as soon as it closes), so its recent notes are
// those of the last announcement. Left and right click both open it. Without a tray host Brimwell
// says so in the log and keeps working.
class StatusBarController : public QObject {
    Q_OBJECT
public:
    // How often the tray's background is looked at again (a panel's theme can change).
    // When the tray's background is read after the icon is shown, in ms.
    static constexpr std::array<int, 2> traySymbolChecksMs{500, 2000};

    StatusBarController(NoteStore& store, NotificationCenter& center, OverlayPresenter& presenter,
                        WindowSystem& windowSystem, QObject* parent = nullptr);
    ~StatusBarController() override;

    void setup();
    void buildMenu();

    // Null until setup().
    QSystemTrayIcon* trayIcon() const { return m_trayIcon.get(); }
    QMenu* menu() const { return m_menu.get(); }
    const QList<StatusMenuEntry>& entries() const { return m_entries; }

    void newNote();
    void openExplorer();
    void openNote(const StatusMenuEntry& entry);
    void quit();
    void notesUpdated();
    // Draws the tray symbol for the tray's background as the screen shows it around the icon, or
    // for the desktop's colours when that cannot be read.
    void updateTraySymbol();
    QColor traySymbolStroke() const { return m_stroke; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    NoteStore& m_store;
    NotificationCenter& m_center;
    OverlayPresenter& m_presenter;
    WindowSystem& m_windowSystem;
    bool m_traySymbolFollowed = false;
    QColor m_stroke;
    TraySymbol::Halo m_halo = TraySymbol::Halo::around;
    std::unique_ptr<QSystemTrayIcon> m_trayIcon;
    std::unique_ptr<QMenu> m_menu;
    QList<StatusMenuEntry> m_entries;
    bool m_observing = false;
    bool m_watchingPalette = false;
    bool m_rebuildWhenClosed = false;
};
