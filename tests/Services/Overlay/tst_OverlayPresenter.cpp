#include "OverlayTestRig.h"

#include "Platform/SettingsKeys.h"

#include <QApplication>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

// The shortcut's notes page is made while the panel is hidden, so that the shortcut only shows it.
class OverlayPresenterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_rig = std::make_unique<OverlayTestRig>(*m_env);
    }
    void cleanup() {
        m_rig.reset();
        m_env.reset();
    }

    void theShortcutShowsThePageMadeWhileHidden() {
        OverlayPresenter& presenter = *m_rig->presenter;
        presenter.show();
        QPointer<QWidget> first = m_rig->controller->rootView();
        QCOMPARE(m_rig->starts.size(), 1);
        m_rig->controller->hide();
        QCOMPARE(m_rig->starts.size(), 1); // not inside the hiding
        QTRY_COMPARE(m_rig->starts.size(), 2);
        QCOMPARE(m_rig->starts.last(), OverlayRequest{});
        QPointer<QWidget> prepared = m_rig->controller->rootView();
        QVERIFY(prepared && prepared != first);
        // The last showing's page is gone: no two pages answer the draft's signals at once.
        QTRY_VERIFY(!first);
        QVERIFY(!m_rig->controller->isOverlayVisible());

        presenter.show();
        QCOMPARE(m_rig->starts.size(), 2);
        QVERIFY(m_rig->controller->isOverlayVisible());
        QCOMPARE(m_rig->controller->rootView(), prepared.data());
        QVERIFY(prepared->isVisible());
        QCoreApplication::processEvents();
        QCOMPARE(m_rig->starts.size(), 2); // nothing is made while shown
    }

    // Any other showing makes its own page; the one made ahead goes.
    void otherShowingsMakeTheirOwnPage_data() {
        QTest::addColumn<int>("how");
        QTest::newRow("a page") << 0;
        QTest::newRow("the explorer") << 1;
        QTest::newRow("a note") << 2;
    }
    void otherShowingsMakeTheirOwnPage() {
        QFETCH(int, how);
        OverlayPresenter& presenter = *m_rig->presenter;
        presenter.show();
        m_rig->controller->hide();
        QTRY_COMPARE(m_rig->starts.size(), 2);
        QPointer<QWidget> prepared = m_rig->controller->rootView();
        const OverlayRequest requests[] = {{OverlayMode::todo, OverlayMode::notes, false},
                                           {OverlayMode::notes, OverlayMode::notes, true}};
        if (how == 2) {
            Note note;
            note.id = QUuid::createUuid();
            note.text = QStringLiteral("an older note");
            presenter.showNote(note);
            QCOMPARE(m_rig->starts.last(), OverlayRequest{});
        } else {
            presenter.show(requests[how]);
            QCOMPARE(m_rig->starts.last(), requests[how]);
        }
        QCOMPARE(m_rig->starts.size(), 3);
        QVERIFY(m_rig->controller->rootView() != prepared.data());
        QTRY_VERIFY(!prepared);
    }

    // What a page reads as it is made can change while it waits: it is made again then. A
    // setting at once; the desktop's palette or font when it is shown. The draft it follows.
    void aWaitingPageIsMadeAgainWhenWhatItReadChanges_data() {
        QTest::addColumn<int>("change");
        QTest::addColumn<bool>("madeAgain");
        QTest::newRow("a setting") << 0 << true;
        QTest::newRow("the desktop's palette") << 1 << true;
        QTest::newRow("the desktop's font") << 2 << true;
        QTest::newRow("the draft") << 3 << false;
    }
    void aWaitingPageIsMadeAgainWhenWhatItReadChanges() {
        QFETCH(int, change);
        QFETCH(bool, madeAgain);
        OverlayPresenter& presenter = *m_rig->presenter;
        presenter.show();
        m_rig->controller->hide();
        QTRY_COMPARE(m_rig->starts.size(), 2);
        QPointer<QWidget> prepared = m_rig->controller->rootView();
        const QPalette palette = QApplication::palette();
        const QFont font = QApplication::font();
        if (change == 0) {
            m_env->defaults().setValue(SettingsKey::glassOpacity, 0.5);
            QTRY_COMPARE(m_rig->starts.size(), 3);
            QTRY_VERIFY(!prepared);
            prepared = m_rig->controller->rootView();
        } else if (change == 1) {
            QPalette dark = palette;
            dark.setColor(QPalette::Window, Qt::black);
            dark.setColor(QPalette::WindowText, Qt::white);
            QApplication::setPalette(dark);
        } else if (change == 2) {
            QFont bigger = font;
            bigger.setPointSizeF(font.pointSizeF() + 3);
            QApplication::setFont(bigger);
        } else {
            m_rig->store->setCurrentDraft(QStringLiteral("typed while hidden"));
            m_rig->draft->startNewNoteForgettingDraft();
        }
        QCoreApplication::processEvents();
        const qsizetype before = m_rig->starts.size();
        presenter.showNewNote();
        QCOMPARE(m_rig->starts.size(), before + (madeAgain && change != 0 ? 1 : 0));
        QCOMPARE(m_rig->controller->rootView() == prepared.data(), !madeAgain || change == 0);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
    }

    // The launch's page, made in its wait, is shown by the new note it was made for.
    void theLaunchPageGoesToTheNewNote() {
        OverlayPresenter& presenter = *m_rig->presenter;
        m_rig->store->setCurrentDraft(QStringLiteral("left over"));
        presenter.prepareNewNote();
        QCOMPARE(m_rig->starts.size(), 1);
        QCOMPARE(m_rig->store->currentDraft(), QString());
        QPointer<QWidget> prepared = m_rig->controller->rootView();
        presenter.showNewNote();
        QCOMPARE(m_rig->starts.size(), 1);
        QCOMPARE(m_rig->controller->rootView(), prepared.data());
        QVERIFY(m_rig->controller->isOverlayVisible());
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<OverlayTestRig> m_rig;
};

QTEST_MAIN(OverlayPresenterTest)
#include "tst_OverlayPresenter.moc"
