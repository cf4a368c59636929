#include "TestEnvironment.h"

#include "Features/Overlay/Chrome/StorageNoticeView.h"
#include "Platform/StorageNotices.h"

#include <QTest>
#include <QWidget>

// What failed with the files reaches the panel: each cause once, for a few seconds.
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

    void showsWhatWasReportedBeforeThePanelOpened() {
        m_notices->add(QStringLiteral("write:/a"), QStringLiteral("Cannot save /a: disk full"));
        m_notices->add(QStringLiteral("write:/a"), QStringLiteral("Cannot save /a: disk full"));
        m_notices->add(QStringLiteral("kept:/b"), QStringLiteral("b was kept as /b.unreadable-1"));

        QWidget panel;
        panel.resize(500, 400);
        StorageNoticeView view(*m_notices, m_env->clock(), true, &panel);
        panel.show();
        QVERIFY(view.isVisible());
        QCOMPARE(view.text(), QStringLiteral("Cannot save /a: disk full\nb was kept as /b.unreadable-1"));
        QVERIFY(view.geometry().bottom() < panel.height());
        QVERIFY(view.width() < panel.width());
        QVERIFY(m_notices->pending().isEmpty());

        m_env->clock().advance(StorageNoticeView::shownMs);
        QVERIFY(!view.isVisible());

        // A new cause shows while the panel is open; an old one never comes back.
        m_notices->add(QStringLiteral("write:/a"), QStringLiteral("Cannot save /a: disk full"));
        QVERIFY(!view.isVisible());
        m_notices->add(QStringLiteral("write:/settings"), QStringLiteral("Cannot save the settings"));
        QVERIFY(view.isVisible());
        QCOMPARE(view.text(), QStringLiteral("Cannot save the settings"));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<StorageNotices> m_notices;
};

QTEST_MAIN(StorageNoticeViewTest)
#include "tst_StorageNoticeView.moc"
