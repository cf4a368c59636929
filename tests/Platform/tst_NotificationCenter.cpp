/*
 * Checks that an observer is called synchronously for posts of exactly its name, with or without a
 * payload, and not for a longer name that begins with it.
 */
#include "Platform/NotificationCenter.h"

#include <QTest>

class NotificationCenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anObserverHearsItsOwnNameOnly() {
        // Synchronously, however it was posted.
        const QString name = QString::fromLatin1(NotificationName::notesUpdated);
        NotificationCenter center;
        QObject context;
        int heard = 0;
        center.observe(name, &context, [&heard] { ++heard; });
        center.post(name + QLatin1Char('x'));
        QCOMPARE(heard, 0);
        center.post(name);
        QCOMPARE(heard, 1);
        // A payload does not change who hears the post.
        center.post(name, {{QStringLiteral("key"), 1}});
        QCOMPARE(heard, 2);
    }
};

QTEST_GUILESS_MAIN(NotificationCenterTest)
#include "tst_NotificationCenter.moc"
