#include "TestEnvironment.h"
#include "WriteFaults.h"

#include "Features/Notes/NoteStore.h"
#include "Features/Notes/NotesWriter.h"
#include "Features/Todo/TodoStore.h"
#include "Platform/AppPaths.h"
#include "Platform/AtomicFileWrite.h"
#include "Platform/JsonFileWriter.h"
#include "Platform/StorageNotices.h"
#include "Services/Clipboard/ClipboardWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <future>

using Step = AtomicFileWrite::Step;
Q_DECLARE_METATYPE(AtomicFileWrite::Step)

namespace {

QString notesPath() {
    return QDir(AppPaths::brimwellSupportDirectory()).filePath(QStringLiteral("Notes/notes.json"));
}

QString mirrorPath() {
    return QDir(AppPaths::brimwellDocumentsDirectory()).filePath(QStringLiteral("notes.json"));
}

// Large enough that a write hands bytes to the disk before the commit, after some, and at the
// commit's flush: every step of the write happens.
QString bigText(int n) {
    return QStringLiteral("change %1 ").arg(n) + QString(300 * 1024, u'x');
}

// What a temporary file left behind in the folder would be: anything but the file itself.
QStringList othersBeside(const QString& path) {
    QStringList names =
        QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    names.removeAll(QFileInfo(path).fileName());
    return names;
}

QStringList textsIn(const QByteArray& bytes) {
    QStringList texts;
    for (const QJsonValue& value : QJsonDocument::fromJson(bytes).array())
        texts.append(value.toObject().value(QStringLiteral("text")).toString().section(u' ', 0, 1));
    return texts;
}

} // namespace

class FailedWritesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        StorageNotices::shared().takePending();
        m_purgedIds.clear();
    }
    void cleanup() {
        AtomicFileWrite::setFault({});
        m_env.reset();
    }

    // Whichever step of a write fails, the file keeps its last good bytes, no temporary file is
    // left, the user is told which file, the change stays in memory, and the next change writes it.
    void aFailedWriteLeavesTheGoodFile_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<Step>("step");
        const std::pair<const char*, Step> steps[] = {{"first bytes", Step::FirstWrite},
                                                      {"bytes in the middle", Step::LaterWrite},
                                                      {"flush at commit", Step::Flush},
                                                      {"fdatasync", Step::Sync}};
        for (const char* file : {"notes", "mirror", "todos", "clipboard", "settings"}) {
            for (const auto& [name, step] : steps)
                QTest::addRow("%s: %s", file, name) << QString::fromLatin1(file) << step;
        }
    }
    void aFailedWriteLeavesTheGoodFile() {
        QFETCH(QString, file);
        QFETCH(Step, step);

        // Each subject: the path it writes, a change numbered n, and the wait for its writer.
        std::unique_ptr<NoteStore> notes;
        std::unique_ptr<TodoStore> todos;
        std::unique_ptr<ClipboardWriter> clipboard;
        QList<ClipboardEntry> entries;
        QString path;
        std::function<void(int)> change;
        std::function<QStringList()> inMemory;
        std::function<QStringList(const QByteArray&)> onDisk = textsIn;
        std::function<void()> wait;
        if (file == u"notes" || file == u"mirror") {
            notes = std::make_unique<NoteStore>(m_env->noteStoreSeams());
            path = file == u"notes" ? notesPath() : mirrorPath();
            change = [&](int n) { notes->save(bigText(n)); };
            inMemory = [&] {
                QStringList texts;
                for (const Note& note : notes->notes())
                    texts.append(note.text.section(u' ', 0, 1));
                return texts;
            };
            wait = [&] { notes->waitUntilWritten(); };
        } else if (file == u"todos") {
            path = TodoStore::defaultFilePath();
            todos = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), path});
            // A task keeps at most TodoStore::longestText characters; these are written as six-byte
            // escapes, so each task still takes several chunks of the file.
            change = [&](int n) {
                todos->add(QStringLiteral("change %1 ").arg(n) + QString(30000, QChar(0x01)));
            };
            inMemory = [&] {
                QStringList texts;
                for (const TodoItem& item : todos->items())
                    texts.append(item.text.section(u' ', 0, 1));
                return texts;
            };
            wait = [&] { todos->waitUntilWritten(); };
        } else if (file == u"clipboard") {
            path = m_env->path(QStringLiteral(".local/share/Brimwell/clipboard.json"));
            clipboard = std::make_unique<ClipboardWriter>(path);
            change = [&](int n) {
                entries.append({QUuid::createUuid(), bigText(n), false, m_env->clock().now()});
                clipboard->write(entries, m_env->clock().now());
            };
            inMemory = [&] {
                QStringList texts;
                for (const ClipboardEntry& entry : entries)
                    texts.append(entry.text.section(u' ', 0, 1));
                return texts;
            };
            wait = [&] { clipboard->waitUntilWritten(); };
        } else {
            path = m_env->defaults().filePath();
            change = [&](int n) {
                m_env->defaults().setValue(QStringLiteral("test/key%1").arg(n), bigText(n));
            };
            inMemory = [&] {
                QStringList texts;
                for (int n = 1; n <= 3; ++n) {
                    if (m_env->defaults().containsStored(QStringLiteral("test/key%1").arg(n)))
                        texts.append(QStringLiteral("change %1").arg(n));
                }
                return texts;
            };
            onDisk = [&](const QByteArray& bytes) {
                if (bytes.isEmpty())
                    return QStringList();
                const QString copy = m_env->path(QStringLiteral("read-back.conf"));
                writeFile(copy, bytes);
                QSettings settings(copy, QSettings::IniFormat);
                QStringList texts;
                for (const QString& key : settings.allKeys())
                    texts.append(settings.value(key).toString().section(u' ', 0, 1));
                return texts;
            };
            wait = [&] { m_env->defaults().sync(); };
        }

        change(1);
        wait();
        const QByteArray good = readFile(path);
        QCOMPARE(onDisk(good), QStringList{QStringLiteral("change 1")});

        {
            FailingStep failing(step, path);
            change(2);
            wait();
            QVERIFY(failing.failures() > 0);
            QCOMPARE(readFile(path), good);
            QCOMPARE(othersBeside(path), QStringList());
            if (file == u"notes") {
                // The mirror holds the change the notes file could not take: the next start takes
                // it back from there.
                QCOMPARE(textsIn(readFile(mirrorPath())),
                         (QStringList{QStringLiteral("change 1"), QStringLiteral("change 2")}));
            }
            if (file == u"mirror") {
                QCOMPARE(textsIn(readFile(notesPath())),
                         (QStringList{QStringLiteral("change 1"), QStringLiteral("change 2")}));
            }
            QCOMPARE(inMemory(), (QStringList{QStringLiteral("change 1"), QStringLiteral("change 2")}));
            QStringList told;
            QTRY_VERIFY2((told += StorageNotices::shared().takePending()).join(u'|').contains(path),
                         qPrintable(told.join(u'|')));
        }

        // With room again, the next change writes what was kept.
        change(3);
        wait();
        QCOMPARE(onDisk(readFile(path)), (QStringList{QStringLiteral("change 1"), QStringLiteral("change 2"),
                                                      QStringLiteral("change 3")}));
        QCOMPARE(othersBeside(path), QStringList());

        // The disk fills again: that is news, and the user is told again.
        QCoreApplication::processEvents();
        StorageNotices::shared().takePending();
        {
            FailingStep failing(step, path);
            change(4);
            wait();
            QVERIFY(failing.failures() > 0);
            QStringList told;
            QTRY_VERIFY2((told += StorageNotices::shared().takePending()).join(u'|').contains(path),
                         qPrintable(told.join(u'|')));
        }
    }

    // Each save the user makes that fails is told, though the same failure was told for the save
    // before and the notice has been seen (taken by the panel); the writer's own retries between
    // them stay quiet (below).
    void eachFailedSaveIsTold_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("notes") << "notes";
        QTest::newRow("todos") << "todos";
    }
    void eachFailedSaveIsTold() {
        QFETCH(QString, file);
        std::unique_ptr<NoteStore> notes;
        std::unique_ptr<TodoStore> todos;
        QString path;
        std::function<void(const QString&)> save;
        if (file == u"notes") {
            notes = std::make_unique<NoteStore>(m_env->noteStoreSeams());
            path = notesPath();
            save = [&](const QString& text) {
                notes->save(text);
                notes->waitUntilWritten();
            };
        } else {
            path = TodoStore::defaultFilePath();
            todos = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), path});
            save = [&](const QString& text) {
                todos->add(text);
                todos->waitUntilWritten();
            };
        }
        save(QStringLiteral("written"));
        FailingStep failing(Step::Sync, path);
        for (const char* text : {"first failed save", "second failed save", "third failed save"}) {
            save(QString::fromLatin1(text));
            QStringList told;
            QTRY_VERIFY2(
                (told += StorageNotices::shared().takePending()).join(u'|').contains(path),
                qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(text), told.join(u'|'))));
        }
    }

    // Without another change, a failed write is tried again after a while, until it succeeds; a
    // mirror whose rename failed once too, though the notes file took the list.
    void aFailedWriteIsTriedAgain_data() {
        QTest::addColumn<QString>("writer");
        QTest::newRow("notes and mirror") << QStringLiteral("notes");
        QTest::newRow("the mirror's rename") << QStringLiteral("mirror");
        QTest::newRow("a JSON list") << QStringLiteral("json");
    }
    void aFailedWriteIsTriedAgain() {
        QFETCH(QString, writer);
        const QString path = m_env->path(QStringLiteral("Documents/Brimwell/retried.json"));
        if (writer == u"mirror") {
            const QString notes = m_env->path(QStringLiteral("Notes/notes.json"));
            Note note;
            note.id = QUuid::createUuid();
            note.text = QStringLiteral("kept while the mirror could not be renamed");
            note.createdAt = m_env->clock().now();
            NotesWriter notesWriter(std::chrono::milliseconds(50));
            {
                FailingStep failing(Step::Replace, path, EIO);
                notesWriter.write(notes, path, {note});
                notesWriter.waitUntilWritten();
                QVERIFY(failing.failures() > 0);
                QVERIFY(readFile(notes).contains("kept while the mirror"));
                QVERIFY(!QFileInfo::exists(path));
            }
            QTRY_VERIFY(readFile(path).contains("kept while the mirror"));
            QCOMPARE(readFile(path), readFile(notes));
            return;
        }
        const std::chrono::milliseconds retry{50};
        Note note;
        note.id = QUuid::createUuid();
        note.text = QStringLiteral("kept while the disk was full");
        note.createdAt = m_env->clock().now();
        std::unique_ptr<NotesWriter> notesWriter;
        std::unique_ptr<JsonFileWriter> jsonWriter;
        std::atomic<quint64> written{0};
        {
            FailingStep failing(Step::Sync, path);
            if (writer == u"notes") {
                notesWriter = std::make_unique<NotesWriter>(retry);
                notesWriter->setWrittenHandler([&written](quint64 sequence) { written = sequence; });
                QCOMPARE(notesWriter->write(path, QString(), {note}), quint64(1));
                notesWriter->waitUntilWritten();
                QCOMPARE(written.load(), quint64(0));
                QCOMPARE(notesWriter->writtenSequence(), quint64(0));
            } else {
                jsonWriter = std::make_unique<JsonFileWriter>(JsonFile(path), retry);
                jsonWriter->write([] { return QByteArray("[\"kept while the disk was full\"]"); },
                                  m_env->clock().now());
                QVERIFY(!jsonWriter->waitUntilWritten());
                QVERIFY(!jsonWriter->isWritten());
            }
            QVERIFY(!QFileInfo::exists(path));
            // It keeps trying while the disk stays full, and says so once.
            QTRY_VERIFY(failing.failures() >= 3);
            QCoreApplication::processEvents();
            const QStringList told = StorageNotices::shared().takePending().filter(path);
            QCOMPARE(told.size(), 1);
        }
        QTRY_VERIFY(readFile(path).contains("kept while the disk was full"));
        if (notesWriter) {
            QTRY_COMPARE(written.load(), quint64(1));
        } else {
            QTRY_VERIFY(jsonWriter->isWritten());
        }
    }

    // The quit's last resort runs on another thread while the interface thread is held up: every
    // change a writer was handed reaches the disk before it returns, whatever the write is doing
    // then - held up at its rename by a slow disk, failed once and waiting to be tried again, or
    // waiting for another program's version to be merged on the interface thread, which will not
    // merge it now.
    void aWriteUnderWayFinishesAtExit_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("state");
        for (const char* file : {"notes", "recycle bin", "draft", "todos", "clipboard"}) {
            for (const char* state : {"held at its rename", "failed once"})
                QTest::addRow("%s, %s", file, state)
                    << QString::fromLatin1(file) << QString::fromLatin1(state);
        }
        QTest::newRow("notes, another program's version waiting for its merge") << "notes"
                                                                                << "outside change";
        QTest::newRow("todos, another program's version waiting for its merge") << "todos"
                                                                                << "outside change";
    }
    void aWriteUnderWayFinishesAtExit() {
        QFETCH(QString, file);
        QFETCH(QString, state);
        std::unique_ptr<NoteStore> notes;
        std::unique_ptr<TodoStore> todos;
        std::unique_ptr<ClipboardWriter> clipboard;
        QList<ClipboardEntry> entries;
        QString path;
        QString fallback; // where a list goes that the file cannot take at the exit
        std::function<void(const QString&)> change;
        std::function<void()> wait;
        std::function<void()> finish;
        if (file == u"notes" || file == u"recycle bin" || file == u"draft") {
            notes = std::make_unique<NoteStore>(m_env->noteStoreSeams());
            wait = [&] { notes->waitUntilWritten(); };
            if (file == u"notes") {
                path = notesPath();
                change = [&](const QString& text) { notes->save(text); };
                finish = [&] { notes->finishWritingAtExit(); };
            } else if (file == u"recycle bin") {
                path = m_env->path(QStringLiteral(".local/share/Brimwell/purged-notes.json"));
                change = [&](const QString& text) {
                    if (const std::optional<QUuid> id = notes->save(text)) {
                        notes->softDelete(*id);
                        notes->emptyRecycleBin();
                        // The purged id stands for the text in what is checked below.
                        m_purgedIds.insert(text, JsonFile::uuidString(*id));
                    }
                };
                finish = [&] { notes->finishWritingAtExit(); };
            } else {
                path = NoteStore::draftFilePath();
                change = [&](const QString& text) {
                    notes->setCurrentDraft(text);
                    notes->autosaveDraft();
                };
                finish = [&] { notes->finishDraftAtExit(); };
            }
        } else if (file == u"todos") {
            path = TodoStore::defaultFilePath();
            fallback = TodoStore::defaultFallbackPath();
            todos = std::make_unique<TodoStore>(TodoStore::Dependencies{m_env->clock(), path});
            change = [&](const QString& text) { todos->add(text); };
            wait = [&] { todos->waitUntilWritten(); };
            finish = [&] { todos->finishWritingAtExit(); };
        } else {
            path = m_env->path(QStringLiteral(".local/share/Brimwell/clipboard.json"));
            clipboard = std::make_unique<ClipboardWriter>(path);
            change = [&](const QString& text) {
                entries.append({QUuid::createUuid(), text, false, m_env->clock().now()});
                clipboard->write(entries, m_env->clock().now());
            };
            wait = [&] { clipboard->waitUntilWritten(); };
            finish = [&] { clipboard->finishAtExit(); };
        }
        const auto holds = [this](const QString& at, const QString& text) {
            return readFile(at).contains(m_purgedIds.value(text, text).toUtf8());
        };

        change(QStringLiteral("first words"));
        wait();
        QVERIFY(holds(path, QStringLiteral("first words")));

        const QString saved = QStringLiteral("saved just before the quit");
        std::optional<HeldStep> held;
        std::optional<FailingStep> failing;
        if (state == u"held at its rename") {
            held.emplace(Step::Replace, path);
            change(saved);
            QVERIFY(held->waitUntilHeld());
        } else if (state == u"failed once") {
            {
                FailingStep failOnce(Step::Sync, path);
                change(saved);
                wait();
                QVERIFY(failOnce.failures() > 0);
            }
            QVERIFY(!holds(path, saved)); // tried again only after a while
        } else {
            // Another program's version is found at the next write; its merge would be made on
            // this thread, which is held up now (its queued call never runs before the exit).
            QByteArray theirs = readFile(path);
            theirs.replace("first words", "first words, edited elsewhere");
            QVERIFY(writeFile(path, theirs));
            change(saved);
            wait();
            QVERIFY(!holds(path, saved));
        }

        // The last resort: on a thread of its own, as the watcher runs it.
        std::future<void> finished = std::async(std::launch::async, finish);
        if (held) {
            // However long the disk holds the write, the exit waits for it.
            QCOMPARE(finished.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
            held->release();
        }
        QCOMPARE(finished.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        if (state == u"outside change" && !fallback.isEmpty()) {
            // Nothing merges the other version now: it stays, and the list goes to the fallback
            // copy, which the next start takes back.
            QVERIFY(holds(path, QStringLiteral("edited elsewhere")));
            QVERIFY(holds(fallback, saved));
        } else {
            QVERIFY2(holds(path, saved), readFile(path).left(300).constData());
            if (state == u"outside change")
                QVERIFY(holds(path, QStringLiteral("edited elsewhere")));
        }
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    QHash<QString, QString> m_purgedIds;
};

QTEST_MAIN(FailedWritesTest)
#include "tst_FailedWrites.moc"
