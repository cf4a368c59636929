#pragma once

#include "Fakes.h"
#include "ManualClock.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/Defaults.h"
#include "Platform/LocalKeyMonitor.h"
#include "Platform/NotificationCenter.h"
#include "Views/Style/ColorScheme.h"

#include <QByteArray>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

// A private world for one test: HOME and the XDG folders point into a fresh temporary folder, with
// test instances of the settings, notification center, clock, folder picker and file manager for
// the objects under test to be built over. The variables are restored when it goes out of scope.
// Create one per test function (in init()) so no test sees another's files.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();

    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    QString home() const { return m_home.path(); }
    QString path(const QString& relative) const; // inside home

    Defaults& defaults() { return *m_defaults; }
    // The overlay's colour scheme over these settings and the desktop's palette (made on first use:
    // a test without a screen has no palette).
    ColorScheme& scheme() {
        if (!m_scheme)
            m_scheme = std::make_unique<ColorScheme>(*m_defaults);
        return *m_scheme;
    }
    NotificationCenter& center() { return m_center; }
    ManualClock& clock() { return m_clock; }
    // The application's one key filter, installed for this test.
    LocalKeyMonitor& keys() { return m_keys; }
    FakeFolderPicker& folderPicker() { return m_folderPicker; }
    FakeFileManager& fileManager() { return m_fileManager; }
    // What a note store needs, from this environment.
    NoteStoreDependencies noteStoreSeams() {
        return {*m_defaults, m_center, m_clock, m_folderPicker, m_fileManager};
    }

    // A fresh Defaults over the same settings file, as after a restart.
    std::unique_ptr<Defaults> reopenDefaults() const;

    // Every name posted on the test notification center since the last call.
    QStringList takePosted();

private:
    QTemporaryDir m_home;
    QList<std::pair<QByteArray, std::optional<QByteArray>>> m_savedVariables;
    std::unique_ptr<Defaults> m_defaults;
    std::unique_ptr<ColorScheme> m_scheme;
    NotificationCenter m_center;
    ManualClock m_clock;
    FakeFolderPicker m_folderPicker;
    FakeFileManager m_fileManager;
    LocalKeyMonitor m_keys;
    QStringList m_posted;
};

QByteArray readFile(const QString& path);
bool writeFile(const QString& path, const QByteArray& bytes);
