#include "Platform/NotificationCenter.h"

#include <QTest>

class NotificationCenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesAreSpelledAsTheirIdentifiers_data() {
        QTest::addColumn<QString>("name");
#define BRIMWELL_NAME_ROW(identifier)                                                                        \
    QTest::newRow(#identifier) << QString::fromLatin1(NotificationName::identifier)
        BRIMWELL_NAME_ROW(notesUpdated);
        BRIMWELL_NAME_ROW(overlayNavigateDown);
        BRIMWELL_NAME_ROW(overlayToggleToolbarLock);
        BRIMWELL_NAME_ROW(overlayOpenExplorer);
        BRIMWELL_NAME_ROW(overlayNewNote);
        BRIMWELL_NAME_ROW(overlayShowShortcuts);
        BRIMWELL_NAME_ROW(overlayOpenSettings);
        BRIMWELL_NAME_ROW(overlayOpenClipboardHistory);
        BRIMWELL_NAME_ROW(overlayShowCopiedToast);
        BRIMWELL_NAME_ROW(overlayOpenTodo);
        BRIMWELL_NAME_ROW(overlayOpenScreenshots);
        BRIMWELL_NAME_ROW(voiceRecordingStart);
        BRIMWELL_NAME_ROW(voiceRecordingStop);
        BRIMWELL_NAME_ROW(authStateChanged);
#undef BRIMWELL_NAME_ROW
    }
    void namesAreSpelledAsTheirIdentifiers() {
        QFETCH(QString, name);
        QCOMPARE(name, QString::fromLatin1(QTest::currentDataTag()));

        // An observer hears its own name only, synchronously, however it was posted.
        NotificationCenter center;
        QObject context;
        int heard = 0;
        center.observe(name, &context, [&heard] { ++heard; });
        center.post(name + QLatin1Char('x'));
        QCOMPARE(heard, 0);
        center.post(name);
        QCOMPARE(heard, 1);
        center.post(name, {{QStringLiteral("key"), 1}});
        QCOMPARE(heard, 2);
    }
};

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "tst_NotificationCenter.moc"
