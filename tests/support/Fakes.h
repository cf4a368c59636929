#pragma once

#include "Platform/FileManager.h"
#include "Platform/FocusedTextField.h"
#include "Platform/Notifier.h"
#include "Platform/FolderPicker.h"
#include "Platform/SoundPlayer.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

#include <optional>

// Answers folder requests from a queue of prepared answers (std::nullopt = cancel). Answers
// arrive on the next turn of the event loop, as a real dialog's would.
class FakeFolderPicker final : public FolderPicker {
public:
    void pickFolder(const Request& request, Completion completion) override;

    QList<std::optional<QString>> answers;
    QList<Request> requests;
};

class FakeFileManager final : public FileManager {
public:
    void openFolder(const QString& path) override { opened.append(path); }
    void reveal(const QString& path) override { revealed.append(path); }

    QStringList opened;
    QStringList revealed;
};

// Knows no sound and plays nothing.
class SilentSoundPlayer final : public SoundPlayer {
public:
    bool hasSound(const QString&) const override { return false; }
    void play(const QString&, double) override {}
};

// Takes text when told it is editable, and keeps what it took.
class FakeFocusedTextField final : public FocusedTextField {
public:
    bool insert(const QString& text) override {
        if (!editable)
            return false;
        inserted += text;
        return true;
    }
    bool editable = false;
    QString inserted;
};

// Keeps the desktop notices instead of showing them.
class FakeNotifier final : public Notifier {
public:
    void notify(const QString& title, const QString& body) override { notices.append({title, body}); }
    QList<std::pair<QString, QString>> notices;
};
