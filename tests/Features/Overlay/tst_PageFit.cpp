#include "OverlayTestRig.h"

#include "Features/Overlay/Chrome/FooterView.h"
#include "Features/Overlay/Chrome/ToastLayer.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/Notes/RecentNotesModel.h"
#include "Features/Overlay/Notes/RecentNotesView.h"
#include "Features/Overlay/OverlayView.h"
#include "Features/Overlay/Settings/SettingsPanel.h"
#include "Features/Overlay/Settings/StorageSettingsSection.h"
#include "Platform/SettingsKeys.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Views/Controls/ButtonGrid.h"
#include "Views/Editor/RichTextEditor.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTest>
#include <QTextEdit>

#include <algorithm>

namespace {

// The scroll area a widget scrolls in, if any: such a widget may lie below the fold, but never
// beside the glass.
const QAbstractScrollArea* scrolledIn(const QWidget* widget, const QWidget* root) {
    for (const QWidget* parent = widget->parentWidget(); parent && parent != root;
         parent = parent->parentWidget()) {
        if (auto* area = qobject_cast<const QAbstractScrollArea*>(parent))
            return area;
    }
    return nullptr;
}

// Every visible text of a page: labels and buttons with words.
QList<QWidget*> texts(QWidget* page) {
    QList<QWidget*> result;
    for (QWidget* widget : page->findChildren<QWidget*>()) {
        if (!widget->isVisibleTo(page))
            continue;
        if (auto* label = qobject_cast<QLabel*>(widget); label && !label->text().isEmpty())
            result.append(widget);
        else if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->text().isEmpty())
            result.append(widget);
    }
    return result;
}

// Where a widget's words are drawn: a label's text as aligned in its contents, a button's whole
// face.
QRect drawnRect(const QWidget* widget) {
    const auto* label = qobject_cast<const QLabel*>(widget);
    if (!label)
        return widget->rect();
    const QRect area = label->contentsRect();
    const int advance = label->fontMetrics().horizontalAdvance(label->text());
    const int width = label->wordWrap() ? std::min(area.width(), advance) : advance;
    return QStyle::alignedRect(label->layoutDirection(), label->alignment(), QSize(width, area.height()),
                               area);
}

QString describe(const QWidget* widget) {
    if (auto* label = qobject_cast<const QLabel*>(widget))
        return QStringLiteral("label \"%1\"").arg(label->text());
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return QStringLiteral("button \"%1\"").arg(button->text());
    return QString::fromLatin1(widget->metaObject()->className());
}

} // namespace

// The overlay at the smallest size the user can give it: every page keeps its texts whole and
// inside the glass, with the page's margin clear on both sides.
class PageFitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnvironment>();
        m_env->defaults().registerDefaults(SettingsKey::registeredDefaults());
        m_rig = std::make_unique<OverlayTestRig>(*m_env);
    }
    void cleanup() {
        m_view.reset();
        m_rig.reset();
        m_env.reset();
    }

    void everyPageKeepsItsTextsInsideTheGlass_data() {
        QTest::addColumn<OverlayMode>("mode");
        QTest::addColumn<int>("margin");
        // The notes page's controls stand 12 in from the glass, every other page's 28.
        QTest::newRow("notes") << OverlayMode::notes << 12;
        QTest::newRow("settings") << OverlayMode::settings << 28;
        QTest::newRow("shortcuts") << OverlayMode::shortcuts << 28;
        QTest::newRow("clipboard history") << OverlayMode::clipboardHistory << 28;
        QTest::newRow("to-do") << OverlayMode::todo << 28;
        QTest::newRow("screenshots") << OverlayMode::screenshots << 28;
    }
    void everyPageKeepsItsTextsInsideTheGlass() {
        QFETCH(OverlayMode, mode);
        QFETCH(int, margin);
        // A clipboard entry, so that the clipboard page shows its list and its hints.
        m_rig->pasteboard.copyText(QStringLiteral("copied words"));
        m_rig->services.clipboard.checkPasteboard();
        QTRY_VERIFY(!m_rig->services.clipboard.history().isEmpty());
        OverlayView& view = showSmallest({mode, OverlayMode::notes, false});
        QWidget* page = view.currentPage();
        QVERIFY(page);
        const QRect glass = view.rect();
        const QList<QWidget*> shown = texts(page);
        QVERIFY(!shown.isEmpty());
        for (QWidget* text : shown) {
            const QRect at = drawnRect(text).translated(text->mapTo(&view, QPoint()));
            QVERIFY2(at.left() >= margin && at.right() < glass.width() - margin,
                     qPrintable(QStringLiteral("%1 at x %2 to %3 in a glass %4 wide")
                                    .arg(describe(text))
                                    .arg(at.left())
                                    .arg(at.right())
                                    .arg(glass.width())));
            if (!scrolledIn(text, &view))
                QVERIFY2(at.top() >= 0 && at.bottom() < glass.height(), qPrintable(describe(text)));
            // Whole: a one-line label as wide as its words, a wrapped one as high as its lines.
            if (auto* label = qobject_cast<QLabel*>(text)) {
                if (label->wordWrap())
                    QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                             qPrintable(describe(text)));
                else
                    QVERIFY2(label->width() >= label->sizeHint().width(), qPrintable(describe(text)));
            } else {
                QVERIFY2(text->width() >= text->sizeHint().width(), qPrintable(describe(text)));
            }
        }
    }

    // Typed words wrap inside the editor's card, which stays inside the glass with its margins.
    void theEditorWrapsInsideTheSmallestGlass() {
        OverlayView& view = showSmallest({});
        DraftEditorHost* card = view.notesSurface()->editorHost();
        auto* editor = qobject_cast<QTextEdit*>(card->editorWidget());
        QVERIFY(editor);
        QTest::keyClicks(editor, QStringLiteral("one two three four five six seven eight nine ten eleven "
                                                "twelve thirteen fourteen fifteen"));
        view.layout()->activate();
        const QRect at(card->mapTo(&view, QPoint()), card->size());
        QCOMPARE(at.left(), 12);
        QCOMPARE(view.width() - 1 - at.right(), 12);
        QCOMPARE(editor->horizontalScrollBar()->maximum(), 0);
        QVERIFY(editor->document()->size().width() <= editor->viewport()->width());
        QVERIFY(editor->document()->lineCount() >= 2 || editor->document()->blockCount() == 1);
        QVERIFY(editor->document()->size().height() > editor->fontMetrics().height() * 1.5);
    }

    // The footer's hints keep their room before them and leave out whole what does not fit.
    void theFooterDropsWholeHints() {
        OverlayView& view = showSmallest({});
        auto* footer = view.findChild<FooterView*>();
        QVERIFY(footer);
        const QList<QLabel*> labels = footer->labels();
        const int first = labels.first()->mapTo(&view, QPoint()).x();
        QVERIFY2(first >= 12, qPrintable(QString::number(first)));
        int shown = 0;
        for (const QLabel* label : labels) {
            if (!label->isVisibleTo(footer))
                continue;
            ++shown;
            QVERIFY(label->width() >= label->sizeHint().width());
            QVERIFY(label->mapTo(&view, QPoint(label->width(), 0)).x() <= view.width() - 12);
        }
        QVERIFY(shown >= 1);
        // No bullet ends the row.
        const auto lastShown = std::find_if(labels.rbegin(), labels.rend(), [footer](const QLabel* label) {
            return label->isVisibleTo(footer);
        });
        QVERIFY((*lastShown)->text() != QStringLiteral("•"));
        // Wide enough, every hint is back.
        view.resize(900, OverlayWindowController::minimumPanelSize.height());
        view.layout()->activate();
        QCoreApplication::processEvents();
        for (const QLabel* label : labels)
            QVERIFY2(label->isVisibleTo(footer), qPrintable(label->text()));
    }

    // On a screen lower than the panel's minimum (720 × 450 at twice the scale) the recent notes,
    // then the editor card, give way so that the footer stays on the glass; at the minimum itself
    // both keep their usual heights.
    void theNotesPageGivesWayOnALowScreen_data() {
        QTest::addColumn<int>("height");
        QTest::addColumn<bool>("usual");
        QTest::newRow("the panel's minimum") << OverlayWindowController::minimumPanelSize.height() << true;
        QTest::newRow("720 x 450") << 450 << false;
        QTest::newRow("640 x 400") << 400 << false;
    }
    void theNotesPageGivesWayOnALowScreen() {
        QFETCH(int, height);
        QFETCH(bool, usual);
        OverlayView& view = showSmallest({});
        // The panel's window lowers its minimum to such a screen; the view stands in for it here.
        view.setMinimumSize(1, 1);
        view.resize(OverlayWindowController::minimumPanelSize.width(), height);
        for (int i = 0; i < 3; ++i) {
            view.layout()->activate();
            QCoreApplication::processEvents();
        }
        QCOMPARE(view.height(), height);
        auto* list = view.findChild<RecentNotesView*>();
        QVERIFY(list);
        DraftEditorHost* card = view.notesSurface()->editorHost();
        if (usual) {
            QCOMPARE(list->height(), NotesSurface::recentNotesHeight);
            QVERIFY(card->height() >= DraftEditorHost::minimumCardHeight);
        } else {
            QVERIFY(list->height() < NotesSurface::recentNotesHeight);
            QVERIFY(list->height() >= NotesSurface::shortestRecentNotesHeight);
            QVERIFY(card->height() >= NotesSurface::shortestEditorCardHeight);
        }
        auto* footer = view.findChild<FooterView*>();
        QVERIFY(footer);
        const QRect at(footer->mapTo(&view, QPoint()), footer->size());
        QVERIFY2(at.bottom() < view.height(), qPrintable(QString::number(at.bottom())));
        const QRect listAt(list->mapTo(&view, QPoint()), list->size());
        QVERIFY(listAt.bottom() < at.top());
    }

    // The settings' column stands as far from the glass's right edge as from its left one.
    void theSettingsMarginsStaySymmetric() {
        OverlayView& view = showSmallest({OverlayMode::settings, OverlayMode::notes, false});
        auto* panel = view.findChild<SettingsPanel*>();
        QVERIFY(panel);
        const QRect at(panel->mapTo(&view, QPoint()), panel->size());
        QCOMPARE(view.width() - 1 - at.right(), at.left());
        // The storage buttons span the section from edge to edge.
        ButtonGrid* buttons = panel->storageSection()->buttonRow();
        const QRect row(buttons->mapTo(panel, QPoint()), buttons->size());
        const QRect open(panel->storageSection()->openFolderButton()->mapTo(panel, QPoint()),
                         panel->storageSection()->openFolderButton()->size());
        QCOMPARE(open.left(), row.left());
        const QRect exportButton(panel->storageSection()->exportButton()->mapTo(panel, QPoint()),
                                 panel->storageSection()->exportButton()->size());
        QVERIFY(exportButton.right() <= row.right());
    }

    // Toasts rest on solid pills above the footer, never over its hints.
    void toastsStayClearOfTheFooter_data() {
        QTest::addColumn<ToastModel::Toast>("toast");
        QTest::newRow("saved") << ToastModel::Toast::saved;
        QTest::newRow("copied") << ToastModel::Toast::copied;
        QTest::newRow("autosave notice") << ToastModel::Toast::autosaveNotice;
        QTest::newRow("deleted") << ToastModel::Toast::deleted;
        QTest::newRow("pinned") << ToastModel::Toast::pinned;
        QTest::newRow("picture notice") << ToastModel::Toast::recognitionNotice;
    }
    void toastsStayClearOfTheFooter() {
        QFETCH(ToastModel::Toast, toast);
        OverlayView& view = showSmallest({});
        view.controller().toasts().show(toast, 1000);
        QWidget* widget = view.toastLayer()->toastWidget(toast);
        QVERIFY(widget->isVisible());
        // Drawn as it rests once it has come in.
        QTRY_VERIFY(!widget->graphicsEffect());
        const QRect toastAt(widget->mapTo(&view, QPoint()), widget->size());
        auto* footer = view.findChild<FooterView*>();
        for (const QLabel* label : footer->labels()) {
            const QRect labelAt(label->mapTo(&view, QPoint()), label->size());
            QVERIFY2(!toastAt.intersects(labelAt), qPrintable(label->text()));
        }
        // The pill is solid where it has no words: what lies under it does not show through.
        QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        const int y = image.height() / 2;
        const int x = widget->width() / 2;
        int solid = 0;
        int painted = 0;
        for (int at = 0; at < image.width(); ++at) {
            const int alpha = image.pixelColor(at, y).alpha();
            if (alpha > 0)
                ++painted;
            if (alpha == 255)
                ++solid;
        }
        QVERIFY2(painted > 0, qPrintable(QString::number(x)));
        // Only the rounded ends' edge pixels may blend.
        QVERIFY2(solid >= painted - 4, qPrintable(QStringLiteral("%1 of %2").arg(solid).arg(painted)));
    }

private:
    OverlayView& showSmallest(const OverlayStart& start) {
        m_view = std::make_unique<OverlayView>(start, m_rig->services.overlayContext());
        m_view->resize(OverlayWindowController::minimumPanelSize);
        m_view->show();
        (void)QTest::qWaitForWindowExposed(m_view.get());
        // The pages lay themselves out over a few turns of the loop.
        for (int i = 0; i < 3; ++i) {
            m_view->layout()->activate();
            QCoreApplication::processEvents();
        }
        return *m_view;
    }

    std::unique_ptr<TestEnvironment> m_env;
    std::unique_ptr<OverlayTestRig> m_rig;
    std::unique_ptr<OverlayView> m_view;
};

QTEST_MAIN(PageFitTest)
#include "tst_PageFit.moc"
