/*
 * Checks the DraggableHeader strip on a page shown by OverlayWindowController: clicking it leaves
 * keyboard focus in the editor, and dragging it moves the panel. The move is saved as the overlay
 * frame setting and restored by the next show. The environment, appearance and controller are
 * rebuilt for each test around a fake window system.
 */
#include "FakeWindowSystem.h"
#include "TestEnvironment.h"

#include "Platform/SettingsKeys.h"
#include "Services/Overlay/OverlayFrame.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Views/Controls/DraggableHeader.h"
#include "Views/Glass/OverlayAppearance.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A page as the overlay builds them: the header strip along the top, the editor below it.
std::unique_ptr<QWidget> pageWithHeader(DraggableHeader** header, QPlainTextEdit** editor) {
    auto page = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(page.get());
    *header = new DraggableHeader(page.get());
    (*header)->setFixedHeight(18);
    layout->addWidget(*header);
    *editor = new QPlainTextEdit(page.get());
    layout->addWidget(*editor);
    return page;
}

// Sends the event straight to the widget, without a real pointer. For a move the acting button is
// NoButton, and `buttons` gives the held buttons, so a release passes NoButton.
void send(QWidget* widget, QEvent::Type type, QPoint globalPosition, Qt::MouseButtons buttons) {
    const QPointF local = widget->mapFromGlobal(QPointF(globalPosition));
    QMouseEvent event(type, local, local, QPointF(globalPosition),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

} // namespace

class DraggableHeaderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        // Defaults are registered before the appearance and controller are built, because both are
        // built from these defaults.
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_appearance = std::make_unique<OverlayAppearance>(m_env->defaults(), m_env->scheme());
        // The trailing lambda is a callback that does nothing here.
        m_controller = std::make_unique<OverlayWindowController>(OverlayWindowControllerDependencies{
            m_env->defaults(), m_env->clock(), m_windowSystem, *m_appearance, [] {}});
    }
    void cleanup() {
        // Torn down in the reverse order of construction, because the controller holds references
        // to the appearance and the environment's parts.
        m_controller.reset();
        m_appearance.reset();
        m_env.reset();
    }

    void aClickLeavesTheKeyboardInTheEditor() {
        DraggableHeader* header = nullptr;
        QPlainTextEdit* editor = nullptr;
        m_controller->show(pageWithHeader(&header, &editor));
        QCOMPARE(m_controller->panel()->focusWidget(), editor);

        QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, 9));
        QCOMPARE(header->focusPolicy(), Qt::NoFocus);
        QCOMPARE(m_controller->panel()->focusWidget(), editor);
    }

    void draggingMovesThePanelAndItsFrameIsKept() {
        DraggableHeader* header = nullptr;
        QPlainTextEdit* editor = nullptr;
        m_controller->show(pageWithHeader(&header, &editor));
        KeyPanel* panel = m_controller->panel();
        const QRect before = panel->geometry();

        const QPoint grab = header->mapToGlobal(QPoint(30, 9));
        send(header, QEvent::MouseButtonPress, grab, Qt::LeftButton);
        send(header, QEvent::MouseMove, grab + QPoint(-25, 10), Qt::LeftButton);
        send(header, QEvent::MouseMove, grab + QPoint(-50, 40), Qt::LeftButton);
        send(header, QEvent::MouseButtonRelease, grab + QPoint(-50, 40), Qt::NoButton);
        // The first move, by (−25, 10), is only a midpoint. The panel should end at the last
        // offset from the press point, (−50, 40).
        QTRY_COMPARE(panel->geometry(), before.translated(-50, 40));

        // Moving the pointer after the release moves nothing.
        send(header, QEvent::MouseMove, grab + QPoint(-80, 60), Qt::NoButton);
        QCoreApplication::processEvents();
        QCOMPARE(panel->geometry(), before.translated(-50, 40));

        // The move ends up as the saved frame, which the next show restores.
        m_env->clock().advance(1000);
        QCOMPARE(m_env->defaults().stringValue(SettingsKey::overlayFrame),
                 OverlayFrame::toString(panel->contentGeometry()));
        // A new page is shown, and the panel reopens at the moved position that was saved.
        m_controller->show(pageWithHeader(&header, &editor));
        QCOMPARE(panel->geometry(), before.translated(-50, 40));
    }

private:
    std::unique_ptr<TestEnvironment> m_env;
    FakeWindowSystem m_windowSystem;
    std::unique_ptr<OverlayAppearance> m_appearance;
    std::unique_ptr<OverlayWindowController> m_controller;
};

QTEST_MAIN(DraggableHeaderTest)
#include "tst_DraggableHeader.moc"
