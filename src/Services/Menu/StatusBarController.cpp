#include "Services/Menu/StatusBarController.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/AppResources.h"
#include "Platform/NotificationCenter.h"
#include "Platform/TerminationSignals.h"
#include "Platform/WindowSystem.h"
#include "Services/Menu/TraySymbol.h"
#include "Services/Overlay/OverlayPresenter.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QFile>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QMenu>
#include <QSystemTrayIcon>
#include <QTimer>

#include <utility>

Q_LOGGING_CATEGORY(lcStatusBar, "com.brimwell.app.StatusBar")

namespace {

// Menu texts treat "&" as a mnemonic marker and a tab as the start of the shortcut column.
QString menuText(QString title) {
    return title.replace(QLatin1Char('&'), QStringLiteral("&&")).replace(QLatin1Char('\t'), QLatin1Char(' '));
}

} // namespace

// The tray icon is made in setup(): making one asks the session bus for a tray host, which is
// start-up work that need not come before the first window.
StatusBarController::StatusBarController(NoteStore& store, NotificationCenter& center,
                                         OverlayPresenter& presenter, WindowSystem& windowSystem,
                                         QObject* parent)
    : QObject(parent), m_store(store), m_center(center), m_presenter(presenter),
      m_windowSystem(windowSystem) {}

StatusBarController::~StatusBarController() = default;

void StatusBarController::setup() {
    if (!m_trayIcon)
        m_trayIcon = std::make_unique<QSystemTrayIcon>();
    updateTraySymbol();
    if (!m_watchingPalette && QCoreApplication::instance()) {
        m_watchingPalette = true;
        QCoreApplication::instance()->installEventFilter(this);
    }
    m_trayIcon->setToolTip(QStringLiteral("Brimwell"));
    connect(m_trayIcon.get(), &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                updateTraySymbol();
                if (reason == QSystemTrayIcon::Trigger && m_menu)
                    m_menu->popup(QCursor::pos());
            });
    buildMenu();
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        qCInfo(lcStatusBar)
            << "No system tray is running; Brimwell keeps working through its shortcuts and a "
               "second launch, and its icon appears when a tray starts";
    m_trayIcon->show();
    // The tray embeds the icon a moment after it is shown, and may paint behind it a little later:
    // its background is read a few times then, and afterwards only when the desktop's colours
    // change or the icon is clicked. Nothing ticks while Brimwell sits idle.
    if (!m_traySymbolFollowed) {
        m_traySymbolFollowed = true;
        for (const int ms : traySymbolChecksMs)
            QTimer::singleShot(ms, this, &StatusBarController::updateTraySymbol);
    }

    if (!m_observing) {
        m_observing = true;
        m_center.observe(NotificationName::notesUpdated, this, [this] { notesUpdated(); });
    }
}

void StatusBarController::updateTraySymbol() {
    if (!m_trayIcon)
        return;
    std::optional<QColor> tray;
    if (const QRect icon = m_trayIcon->geometry(); m_trayIcon->isVisible() && icon.isValid())
        tray = m_windowSystem.colourAround(icon);
    const QColor stroke = TraySymbol::strokeFor(tray, QGuiApplication::palette());
    const TraySymbol::Halo halo = tray ? TraySymbol::Halo::none : TraySymbol::Halo::around;
    if (stroke == m_stroke && halo == m_halo && !m_trayIcon->icon().isNull())
        return;
    m_stroke = stroke;
    m_halo = halo;
    m_trayIcon->setIcon(TraySymbol::icon(stroke, halo));
}

bool StatusBarController::eventFilter(QObject* watched, QEvent* event) {
    // The desktop's colours changed (a new theme): the symbol follows them.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange)
        updateTraySymbol();
    return QObject::eventFilter(watched, event);
}

void StatusBarController::buildMenu() {
    // Until the notes are read, the menu has none; the read announces itself and the menu follows.
    // The store keeps its newest notes as the list changes: the menu, rebuilt at every change, never
    // orders a long list itself.
    static_assert(StatusMenuModel::recentLimit <= NoteStore::recentCount);
    QList<Note> newest;
    if (m_store.isLoaded()) {
        for (const qsizetype index : m_store.newestCreated())
            newest.append(m_store.notes().at(index));
    }
    m_entries = StatusMenuModel::build(newest);
    auto menu = std::make_unique<QMenu>();
    menu->setObjectName(QStringLiteral("statusMenu"));
    for (const StatusMenuEntry& entry : std::as_const(m_entries)) {
        switch (entry.kind) {
        case StatusMenuEntry::Kind::separator:
            menu->addSeparator();
            break;
        case StatusMenuEntry::Kind::header: {
            QAction* header = menu->addAction(menuText(entry.title));
            header->setEnabled(false);
            break;
        }
        case StatusMenuEntry::Kind::action: {
            QAction* action = menu->addAction(menuText(entry.title));
            action->setShortcut(entry.shortcut);
            if (!entry.iconName.isEmpty()) {
                const QIcon icon = AppResources::symbol(entry.iconName);
                if (!icon.isNull())
                    action->setIcon(icon);
            }
            connect(action, &QAction::triggered, this, [this, entry] {
                switch (entry.action) {
                case StatusMenuEntry::Action::newNote:
                    newNote();
                    break;
                case StatusMenuEntry::Action::openExplorer:
                    openExplorer();
                    break;
                case StatusMenuEntry::Action::openNote:
                    openNote(entry);
                    break;
                case StatusMenuEntry::Action::quit:
                    quit();
                    break;
                case StatusMenuEntry::Action::none:
                    break;
                }
            });
            break;
        }
        }
    }
    connect(menu.get(), &QMenu::aboutToHide, this, [this] {
        // After the chosen item has run, which may belong to this very menu.
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (std::exchange(m_rebuildWhenClosed, false))
                    buildMenu();
            },
            Qt::QueuedConnection);
    });
    if (m_trayIcon)
        m_trayIcon->setContextMenu(menu.get());
    // The old menu may be the one whose item is being handled right now.
    if (m_menu)
        m_menu.release()->deleteLater();
    m_menu = std::move(menu);
}

void StatusBarController::newNote() {
    m_presenter.showNewNote();
}

void StatusBarController::openExplorer() {
    m_presenter.show({OverlayMode::notes, OverlayMode::notes, true});
}

void StatusBarController::openNote(const StatusMenuEntry& entry) {
    if (!entry.note)
        return;
    m_presenter.showNote(*entry.note);
}

void StatusBarController::quit() {
    // Bounded like every quit, whatever is still running.
    TerminationSignals::quitting();
    // exit(), not quit(): no window's close handling may cancel a Quit.
    QCoreApplication::exit(0);
}

void StatusBarController::notesUpdated() {
    // Replacing the menu while it is open would close it under the user's pointer (a draft commits
    // by itself moments after typing): it is rebuilt once it closes.
    if (m_menu && m_menu->isVisible()) {
        m_rebuildWhenClosed = true;
        return;
    }
    buildMenu();
}
