#pragma once

#include <QString>

// Shows folders and files in the desktop's file manager.
class FileManager {
public:
    virtual ~FileManager() = default;
    virtual void openFolder(const QString& path) = 0;
    // Shows the item selected in its parent folder.
    virtual void reveal(const QString& path) = 0;
};

// org.freedesktop.FileManager1.ShowItems over D-Bus, asynchronously, falling back to opening the
// parent folder when no file manager answers.
class DesktopFileManager final : public FileManager {
public:
    static constexpr int revealTimeoutMs = 2000;

    void openFolder(const QString& path) override;
    void reveal(const QString& path) override;
};
