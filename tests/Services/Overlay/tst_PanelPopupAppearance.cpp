/*
 * Tests PanelPopupAppearance on a real panel: a shown top-level widget holding one QLineEdit, with
 * the appearance attached once the panel is exposed. Each test switches the appearance with
 * setDark, then opens a context menu, tooltip or dialog from the panel. It judges their colours by
 * palette lightness, or by grabbing the rendered menu and measuring pixel lightness against the
 * menu's fill. The rows of each test run once for a dark panel and once for a light one. A
 * parentless menu checks that popups from outside the panel keep the desktop palette.
 */
#include "Services/Overlay/PanelPopupAppearance.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

// Lightness runs from 0 to 255, so a colour counts as dark below the midpoint: black is 0, white
// is 255.
bool isDarkColour(const QColor& color) {
    return color.lightness() < 128;
}

// Rows for the panel's two appearances.
void appearanceRows() {
    QTest::addColumn<bool>("dark");
    QTest::newRow("dark panel") << true;
    QTest::newRow("light panel") << false;
}

// Returns the first visible top-level widget of the ToolTip type, or null when no tooltip is up.
QWidget* shownToolTip() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->windowType() == Qt::ToolTip && widget->isVisible())
            return widget;
    }
    return nullptr;
}

} // namespace

class PanelPopupAppearanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_panel = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(m_panel.get());
        m_field = new QLineEdit(m_panel.get());
        layout->addWidget(m_field);
        m_panel->resize(300, 200);
        m_panel->show();
        // The appearance is attached only after the panel is shown and exposed, so it starts on a
        // mapped window.
        QVERIFY(QTest::qWaitForWindowExposed(m_panel.get()));
        m_appearance = std::make_unique<PanelPopupAppearance>(*m_panel);
    }
    void cleanup() {
        // The tooltip is hidden so that a tooltip still on screen can't be found by the next
        // test's shownToolTip.
        QToolTip::hideText();
        m_appearance.reset();
        m_panel.reset();
    }

    // The panel's context menus, tooltips and dialogs take its appearance, in either direction
    // from the desktop's; a menu opened from elsewhere keeps the desktop's colours.
    void popupsFromThePanelFollowItsAppearance_data() {
        appearanceRows();
    }
    void popupsFromThePanelFollowItsAppearance() {
        QFETCH(bool, dark);
        // Setting the opposite value first makes the second call a real change in both rows,
        // whatever the desktop's own appearance.
        m_appearance->setDark(!dark);
        m_appearance->setDark(dark);
        QCOMPARE(isDarkColour(m_panel->palette().color(QPalette::Window)), dark);
        QCOMPARE(isDarkColour(m_field->palette().color(QPalette::Base)), dark);

        // The standard context menu is created from the panel's field, so it counts as opened from
        // the panel.
        std::unique_ptr<QMenu> menu(m_field->createStandardContextMenu());
        menu->popup(m_field->mapToGlobal(QPoint(4, 4)));
        QVERIFY(menu->isVisible());
        QCOMPARE(isDarkColour(menu->palette().color(QPalette::Window)), dark);
        QCOMPARE(isDarkColour(menu->palette().color(QPalette::WindowText)), !dark);
        menu->hide();

        QToolTip::showText(m_field->mapToGlobal(QPoint(4, 4)), QStringLiteral("Close"), m_field);
        QWidget* tip = shownToolTip();
        QVERIFY(tip);
        QCOMPARE(isDarkColour(tip->palette().color(QPalette::ToolTipBase)), dark);
        QCOMPARE(isDarkColour(tip->palette().color(QPalette::ToolTipText)), !dark);
        QToolTip::hideText();

        QDialog dialog(m_panel.get());
        dialog.show();
        QCOMPARE(isDarkColour(dialog.palette().color(QPalette::Window)), dark);

        // The tray menu has no parent, so its Window colour must equal the desktop palette's
        // exactly.
        const QPalette desktop = QApplication::palette();
        QMenu tray;
        tray.addAction(QStringLiteral("Quit"));
        tray.popup(QPoint(10, 10));
        QCOMPARE(tray.palette().color(QPalette::Window), desktop.color(QPalette::Window));
        tray.hide();
    }

    // A menu over the panel has an edge that stands out from its fill.
    void menusFromThePanelHaveAVisibleEdge_data() {
        appearanceRows();
    }
    void menusFromThePanelHaveAVisibleEdge() {
        QFETCH(bool, dark);
        m_appearance->setDark(dark);
        std::unique_ptr<QMenu> menu(m_field->createStandardContextMenu());
        menu->popup(m_field->mapToGlobal(QPoint(4, 4)));
        QVERIFY(menu->isVisible());
        // The rendered menu is grabbed before hiding. The left-edge pixel at mid-height must
        // differ from the fill at (3, 3) by at least 40 lightness.
        const QImage image = menu->grab().toImage();
        menu->hide();
        const QColor edge = image.pixelColor(0, image.height() / 2);
        const QColor fill = image.pixelColor(3, 3);
        QVERIFY2(std::abs(edge.lightness() - fill.lightness()) >= 40,
                 qPrintable(QStringLiteral("edge %1, fill %2").arg(edge.name(), fill.name())));
    }

    // A menu over the panel is filled in the panel's appearance, and its items, enabled or not,
    // stand out from that fill.
    void menusFromThePanelDrawLegibleItems_data() {
        appearanceRows();
    }
    void menusFromThePanelDrawLegibleItems() {
        QFETCH(bool, dark);
        m_appearance->setDark(dark);
        std::unique_ptr<QMenu> menu(new QMenu(m_field));
        QAction* enabled = menu->addAction(QStringLiteral("Paste"));
        QAction* disabled = menu->addAction(QStringLiteral("Undo"));
        disabled->setEnabled(false);
        menu->popup(m_field->mapToGlobal(QPoint(4, 4)));
        QVERIFY(menu->isVisible());
        const QImage image = menu->grab().toImage();
        const QColor fill = image.pixelColor(3, 3);
        // Row rectangles are read before the menu is hidden.
        const QRect enabledRow = menu->actionGeometry(enabled);
        const QRect disabledRow = menu->actionGeometry(disabled);
        menu->hide();

        QCOMPARE(isDarkColour(fill), dark);
        // The strongest difference from the fill over an item's row: its letters.
        const auto contrast = [&](const QRect& row) {
            int most = 0;
            for (int y = row.top(); y <= row.bottom(); ++y) {
                for (int x = row.left(); x <= row.right(); ++x)
                    most = std::max(most, std::abs(image.pixelColor(x, y).lightness() - fill.lightness()));
            }
            return most;
        };
        QVERIFY2(contrast(enabledRow) >= 120,
                 qPrintable(QStringLiteral("enabled item on %1: %2").arg(fill.name()).arg(contrast(enabledRow))));
        QVERIFY2(contrast(disabledRow) >= 40,
                 qPrintable(QStringLiteral("disabled item on %1: %2").arg(fill.name()).arg(contrast(disabledRow))));
    }

private:
    std::unique_ptr<QWidget> m_panel;
    QLineEdit* m_field = nullptr;
    std::unique_ptr<PanelPopupAppearance> m_appearance;
};

QTEST_MAIN(PanelPopupAppearanceTest)
#include "tst_PanelPopupAppearance.moc"
