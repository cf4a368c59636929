#include "TestEnvironment.h"

#include "Features/Overlay/Chrome/StorageNoticeView.h"
#include "Platform/StorageNotices.h"

#include <QTest>
#include <QWidget>

// What failed with the files reaches the panel: each cause while it lasts, told again once it has
// been over; a notice stays until the panel is hidden, and none is lost to a panel never shown.
class StorageNoticeViewTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_notices = std::make_unique<StorageNotices>();
    }
    void cleanup() {
        m_notices.reset();
        m_env.reset();
    }

    void aCauseIsToldOnceWhileItLasts_data() {
        QTest::addColumn<QStringList>("steps"); // "cause|message", or "written:<path>"
        QTest::addColumn<QStringList>("told");
        QTest::newRow("the same failed write retried")
            << QStringList{"write:/a|Cannot save /a: disk full", "write:/a|Cannot save /a: disk full"}
            << QStringList{"Cannot save /a: disk full"};
        QTest::newRow("failed, written again, failed again")
            << QStringList{"write:/a|Cannot save /a: disk full", "written:/a",
                           "write:/a|Cannot save /a: disk full"}
            << QStringList{"Cannot save /a: disk full", "Cannot save /a: disk full"};
        QTest::newRow("another file written in between")
            << QStringList{"write:/a|Cannot save /a: disk full", "written:/b",
                           "write:/a|Cannot save /a: disk full"}
            << QStringList{"Cannot save /a: disk full"};
        QTest::newRow("a file whose name ends like another's")
            << QStringList{"write:/x/a|Cannot save /x/a", "written:/a", "write:/x/a|Cannot save /x/a"}
            << QStringList{"Cannot save /x/a"};
        QTest::newRow("two causes on one file")
            << QStringList{"too-large:/a|Not saving a: too large", "write:/a|Cannot save /a: disk full"}
            << QStringList{"Not saving a: too large", "Cannot save /a: disk full"};
        QTest::newRow("a file kept aside, written, kept aside again")
            << QStringList{"kept:/a|a was kept as /a.unreadable-1", "written:/a",
                           "kept:/a|a was kept as /a.unreadable-2"}
            << QStringList{"a was kept as /a.unreadable-1", "a was kept as /a.unreadable-2"};
    }
    void aCauseIsToldOnceWhileItLasts() {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, told);
        // The panel is up and takes each notice as it comes.
        QStringList taken;
        for (const QString& step : steps) {
            if (step.startsWith(QLatin1String("written:")))
                m_notices->clear(step.mid(8));
            else
                m_notices->add(step.section(u'|', 0, 0), step.section(u'|', 1));
            taken += m_notices->takePending();
        }
        QCOMPARE(taken, told);
    }

    // Nobody looked yet: the same sentence waiting twice says nothing more.
    void aSentenceWaitsOnce() {
        m_notices->add(QStringLiteral("write:/a"), QStringLiteral("Cannot save /a: disk full"));
        m_notices->clear(QStringLiteral("/a"));
        m_notices->add(QStringLiteral("write:/a"), QStringLiteral("Cannot save /a: disk full"));
        QCOMPARE(m_notices->takePending(), QStringList{QStringLiteral("Cannot save /a: disk full")});
    }

    void aNoticeWaitsForThePanelAndStaysUntilItIsHidden() {
        m_notices->add(QStringLiteral("write:/a"), QStringLiteral("Cannot save /a: disk full"));
        m_notices->add(QStringLiteral("kept:/b"), QStringLiteral("b was kept as /b.unreadable-1"));

        QWidget panel;
        panel.resize(500, 400);
        {
            // A root view made ahead in the hidden panel and dropped unseen takes nothing.
            StorageNoticeView ahead(*m_notices, true, &panel);
            QCOMPARE(m_notices->pending().size(), 2);
        }
        StorageNoticeView view(*m_notices, true, &panel);
        QCOMPARE(m_notices->pending().size(), 2);
        panel.show();
        QVERIFY(view.isVisible());
        QCOMPARE(view.text(), QStringLiteral("Cannot save /a: disk full\nb was kept as /b.unreadable-1"));
        QVERIFY(view.geometry().bottom() < panel.height());
        QVERIFY(view.width() < panel.width());
        QVERIFY(m_notices->pending().isEmpty());

        // However long the panel stays up.
        m_env->clock().advance(60'000);
        QTest::qWait(50);
        QVERIFY(view.isVisible());

        // A new cause shows while the panel is open, after what is there.
        m_notices->add(QStringLiteral("write:/settings"), QStringLiteral("Cannot save the settings"));
        QCOMPARE(view.text(), QStringLiteral("Cannot save /a: disk full\nb was kept as /b.unreadable-1\n"
                                             "Cannot save the settings"));

        // Hidden: seen. The next showing starts clean, and shows what came meanwhile.
        panel.hide();
        QVERIFY(!view.isVisible());
        m_notices->add(QStringLiteral("write:/c"), QStringLiteral("Cannot save /c"));
        QCOMPARE(m_notices->pending().size(), 1);
        panel.show();
        QVERIFY(view.isVisible());
        QCOMPARE(view.text(), QStringLiteral("Cannot save /c"));
        panel.hide();
        panel.show();
        QVERIFY(!view.isVisible());
    }

    // A copied text too large for the clipboard history and then for the note it was pasted into
    // is one notice, in whichever order the two reports come and whether or not the first is on
    // screen yet: the paste's, which tells both. A text of another size is a notice of its own.
    void aCopiedTextTooLargeIsOneNotice_data() {
        QTest::addColumn<QStringList>("reports"); // "history" or "paste", with the text's size
        QTest::addColumn<bool>("shownBetween");
        QTest::addColumn<QStringList>("shown");
        const QString kept = QStringLiteral("history 5");
        const QString pasted = QStringLiteral("paste 5");
        QTest::newRow("kept, then pasted") << QStringList{kept, pasted} << false << QStringList{"paste 5"};
        QTest::newRow("kept, seen, then pasted")
            << QStringList{kept, pasted} << true << QStringList{"paste 5"};
        QTest::newRow("pasted, then kept") << QStringList{pasted, kept} << false << QStringList{"paste 5"};
        QTest::newRow("pasted, seen, then kept")
            << QStringList{pasted, kept} << true << QStringList{"paste 5"};
        QTest::newRow("two texts") << QStringList{"history 7", pasted} << true
                                   << QStringList{"history 7", "paste 5"};
    }
    void aCopiedTextTooLargeIsOneNotice() {
        QFETCH(QStringList, reports);
        QFETCH(bool, shownBetween);
        QFETCH(QStringList, shown);
        QWidget panel;
        panel.resize(500, 400);
        StorageNoticeView view(*m_notices, false, &panel);
        int cause = 0;
        for (const QString& report : reports) {
            const bool paste = report.startsWith(u"paste");
            const qint64 bytes = report.section(u' ', 1).toLongLong();
            m_notices->add(QStringLiteral("too-large:%1").arg(++cause), report,
                           StorageNotices::copiedText(bytes, !paste));
            if (shownBetween)
                panel.show();
        }
        panel.show();
        QCOMPARE(view.text(), shown.join(u'\n'));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<StorageNotices> m_notices;
};

QTEST_MAIN(StorageNoticeViewTest)
#include "tst_StorageNoticeView.moc"
