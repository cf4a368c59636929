#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QObject;
class WindowSystem;

// Asks the user for one folder (folders only, new folders allowed). The answer arrives later,
// on the main thread; std::nullopt means the user cancelled.
class FolderPicker {
public:
    struct Request {
        QString prompt;  // the accept button's title
        QString message; // the line above the folder list
        QString startDirectory;
        QString title; // the window's title; empty: the message is the title
        bool canCreateFolders = true;
    };
    using Completion = std::function<void(std::optional<QString> folder)>;

    virtual ~FolderPicker() = default;
    virtual void pickFolder(const Request& request, Completion completion) = 0;
};

// The Qt file dialog, non-native so it behaves the same on every desktop, opened with open() so
// the event loop keeps running, and kept above the overlay panel: it is transient for the given
// parent, or else for the window active when it is asked for. However the dialog ends, that window
// gets the keyboard back, on the widget that had it: the window manager would otherwise hand it
// to whatever lies behind.
class DialogFolderPicker final : public FolderPicker {
public:
    // Without a window system, the window is given back through Qt alone.
    DialogFolderPicker() = default;
    explicit DialogFolderPicker(WindowSystem& windowSystem) : m_windowSystem(&windowSystem) {}

    void pickFolder(const Request& request, Completion completion) override;
    void setTransientParent(QWidget* parent) { m_parent = parent; }

private:
    WindowSystem* m_windowSystem = nullptr;
    QPointer<QWidget> m_parent;
};
