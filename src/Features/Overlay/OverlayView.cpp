#include "Features/Overlay/OverlayView.h"

#include "Features/Overlay/Chrome/PlaceholderPage.h"
#include "Features/Overlay/Chrome/StorageNoticeView.h"
#include "Features/Overlay/Chrome/ToastLayer.h"
#include "Features/Overlay/Clipboard/ClipboardHistoryOverlayView.h"
#include "Features/Overlay/DraftController.h"
#include "Features/Overlay/Notes/DraftEditorHost.h"
#include "Features/Overlay/Notes/NoteBrowsing.h"
#include "Features/Overlay/Notes/NotesSurface.h"
#include "Features/Overlay/OverlayKeyFilter.h"
#include "Features/Overlay/PasteClassifier.h"
#include "Features/Overlay/Screenshots/ScreenshotHistoryView.h"
#include "Features/Overlay/Settings/SettingsOverlayView.h"
#include "Features/Overlay/Shortcuts/ShortcutsOverlayView.h"
#include "Features/Overlay/Todo/TodoOverlayView.h"
#include "Features/Overlay/Voice/VoiceModeView.h"
#include "Platform/Clock.h"
#include "Platform/Defaults.h"
#include "Platform/Pasteboard.h"
#include "Platform/SettingsKeys.h"
#include "Platform/StorageNotices.h"
#include "Services/Audio/Sound.h"
#include "Services/Text/OCRHandler.h"
#include "Services/Text/PictureDropTarget.h"
#include "Views/Animation/WidgetTransition.h"
#include "Views/Controls/DraggableHeader.h"
#include "Views/Controls/TextFieldMenu.h"
#include "Views/Editor/EditorTextView.h"
#include "Views/Editor/RichTextEditor.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Glass/GlassOpacity.h"
#include "Views/Style/ColorScheme.h"
#include "Views/Style/OverlayPalette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QKeySequenceEdit>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPalette>
#include <QPropertyAnimation>
#include <QStackedLayout>
#include <QTextEdit>
#include <QVBoxLayout>

#include <utility>

namespace {

// How each page looks as it comes in and goes: the notes and shortcuts pages grow out of a slight
// zoom and shrink away, the settings and dictation pages only fade, the others fade from a slight
// shrink.
WidgetTransition::Look enteringLook(OverlayMode mode) {
    switch (mode) {
    case OverlayMode::notes:
        return {0.0, 1.03, {}};
    case OverlayMode::settings:
    case OverlayMode::voice:
        return {0.0, 1.0, {}};
    case OverlayMode::shortcuts:
        return {0.0, 1.03, {}};
    case OverlayMode::clipboardHistory:
    case OverlayMode::todo:
    case OverlayMode::screenshots:
        break;
    }
    return {0.0, 0.97, {}};
}

WidgetTransition::Look leavingLook(OverlayMode mode) {
    if (mode == OverlayMode::notes)
        return {0.0, 0.96, {}};
    if (mode == OverlayMode::shortcuts)
        return {0.0, 0.98, {}};
    return enteringLook(mode);
}

} // namespace

namespace {
QString pageName(OverlayMode mode) {
    switch (mode) {
    case OverlayMode::notes:
        return QStringLiteral("notes");
    case OverlayMode::settings:
        return QStringLiteral("settings");
    case OverlayMode::shortcuts:
        return QStringLiteral("shortcuts");
    case OverlayMode::clipboardHistory:
        return QStringLiteral("clipboardHistory");
    case OverlayMode::todo:
        return QStringLiteral("todo");
    case OverlayMode::voice:
        return QStringLiteral("voice");
    case OverlayMode::screenshots:
        return QStringLiteral("screenshots");
    }
    return {};
}
} // namespace

Q_LOGGING_CATEGORY(lcOverlayPages, "com.brimwell.app.Overlay")

namespace {
// A widget that took the keyboard, as "Class \"name\"": its accessible name, else a button's text.
QString focusName(const QWidget* widget) {
    QString name = widget->accessibleName();
    if (const auto* button = qobject_cast<const QAbstractButton*>(widget); name.isEmpty() && button)
        name = button->text();
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()), name);
}
} // namespace

OverlayView::OverlayView(const OverlayStart& start, const OverlayContext& context, QWidget* parent)
    : QWidget(parent), m_context(context) {
    OverlayController::Dependencies controllerDependencies{context.draft, context.panel, context.center,
                                                           context.defaults, context.clock};
    controllerDependencies.voice = context.voice;
    m_controller = new OverlayController(start, controllerDependencies, this);
    m_keyFilter = new OverlayKeyFilter(this, *m_controller, context.keys);
    setAttribute(Qt::WA_TranslucentBackground);

    const bool dark = context.scheme.isDark();
    m_glass = new GlassBackgroundView(glassCornerRadius, GlassOpacity::stored(context.defaults), dark,
                                      &context.appearance, this);
    m_content = new QWidget(m_glass);
    auto* glassLayout = new QVBoxLayout(m_glass);
    glassLayout->setContentsMargins(0, 0, 0, 0);
    glassLayout->addWidget(m_content);
    m_pages = new QStackedLayout(m_content);
    buildNotesSurface(dark);
    if (m_context.storageNotices) {
        m_storageNotice = new StorageNoticeView(*m_context.storageNotices, m_notesDark, m_glass);
        glassLayout->addWidget(m_storageNotice);
    }
    if (m_context.pasteboard) {
        // The paste goes where the panel's keyboard is: the note, or a field.
        m_controller->setPasteHandler([this](bool pictures) {
            pasteClipboard(window()->focusWidget(), pictures ? PictureRule::pictureFirst : PictureRule::textOnly);
        });
        // A right click gives a field the keyboard before its menu is asked for.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { offerPasteMenu(now); });
    }
    if (OCRHandler* recognition = m_context.textRecognition) {
        // A picture that gave nothing would otherwise leave the user with nothing at all.
        connect(recognition, &OCRHandler::recognitionFailed, m_controller,
                [controller = m_controller](const QString& notice) {
                    controller->toasts().showRecognitionNotice(notice);
                });
    }
    m_pageTransition = new WidgetTransition(m_content);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_glass);

    connect(&m_controller->draft(), &DraftController::saved, this,
            [&sound = context.sound] { sound.playSuccess(); });
    connect(m_controller, &OverlayController::modeChanged, this, &OverlayView::showPage);
    connect(m_controller, &OverlayController::visibleChanged, this, &OverlayView::fade);
    if (lcOverlayPages().isDebugEnabled()) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // The panel's widgets and those of the dialogs it opens.
            const QWidget* owner = now ? now->window()->parentWidget() : nullptr;
            if (now && (now->window() == window() || (owner && owner->window() == window())))
                qCDebug(lcOverlayPages).noquote() << "focus:" << focusName(now);
        });
    }
    showPage(m_controller->mode());
}

OverlayView::~OverlayView() = default;

void OverlayView::buildNotesSurface(bool dark) {
    // The colour scheme of this showing (again after the settings page changed it).
    m_notesDark = dark;
    QPalette palette = this->palette();
    palette.setColor(QPalette::WindowText, OverlayPalette::primaryText(dark));
    palette.setColor(QPalette::Text, OverlayPalette::primaryText(dark));
    palette.setColor(QPalette::ButtonText, OverlayPalette::primaryText(dark));
    setPalette(palette);

    // The new surface registers its note lists with the controller before the old one goes.
    NotesSurface* old = m_notesSurface;
    m_notesSurface = new NotesSurface(*m_controller, m_context, dark, m_content);
    auto* header = new DraggableHeader;
    header->setFixedHeight(18);
    header->setContentsMargins(4, 0, 4, 0);
    m_notesSurface->setHeader(header);
    if (m_context.pasteboard) {
        QWidget* note = m_notesSurface->editorHost()->editor()->textView();
        m_notesSurface->editorHost()->editor()->setPaste(
            [this, note] { pasteClipboard(note, PictureRule::pictureWithoutText); });
    }
    if (OCRHandler* recognition = m_context.textRecognition) {
        DraftEditorHost* host = m_notesSurface->editorHost();
        new PictureDropTarget(*host, *recognition);
        host->setReading(recognition->isReading());
        connect(recognition, &OCRHandler::readingChanged, host, &DraftEditorHost::setReading);
    }
    NoteBrowsing::install(*m_notesSurface, *m_controller,
                          {m_context.notes, m_context.defaults, m_context.clock});
    m_pages->insertWidget(0, m_notesSurface);

    delete m_toastLayer;
    m_toastLayer = new ToastLayer(m_controller->toasts(), dark, this);
    m_toastLayer->keepClearOf(m_notesSurface->footer());
    m_toastLayer->setGeometry(rect());
    m_toastLayer->setVisible(m_shownMode == OverlayMode::notes);
    m_toastLayer->raise();
    if (old) {
        m_pages->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
}

void OverlayView::pasteClipboard(QWidget* target, PictureRule pictures) {
    // A second paste while the first read is on its way pastes nothing more.
    if (m_pasteInFlight)
        return;
    m_pasteInFlight = true;
    using Content = Pasteboard::Content;
    OCRHandler* recognition = pictures == PictureRule::textOnly ? nullptr : m_context.textRecognition;
    const Pasteboard::Contents contents =
        recognition ? Content::Image | Content::Urls | Content::Text : Pasteboard::Contents(Content::Text);
    m_context.pasteboard->read(
        contents, this,
        [this, recognition, pictures, target = QPointer<QWidget>(target)](const PasteboardSnapshot& snapshot) {
            m_pasteInFlight = false;
            if (!snapshot.answered)
                qCDebug(lcOverlayPages, "paste: the clipboard's owner did not answer");
            const bool withoutText = !snapshot.text && snapshot.textSize <= 0;
            if (recognition && PasteClassifier::holdsPicture(snapshot) &&
                (pictures == PictureRule::pictureFirst || withoutText)) {
                recognition->processPasteboardContents(snapshot);
                return;
            }
            insertPasted(target, snapshot);
        });
}

void OverlayView::insertPasted(QWidget* target, const PasteboardSnapshot& snapshot) {
    if (auto* editor = qobject_cast<EditorTextView*>(target))
        editor->pasteFrom(snapshot);
    else if (auto* view = qobject_cast<QTextEdit*>(target); view && !view->isReadOnly() && snapshot.text)
        view->insertPlainText(*snapshot.text);
    else if (auto* field = qobject_cast<QLineEdit*>(target); field && !field->isReadOnly() && snapshot.text)
        field->insert(*snapshot.text);
}

void OverlayView::pasteSelection(QWidget* target, const QPoint& at) {
    auto* view = qobject_cast<QTextEdit*>(target);
    auto* field = qobject_cast<QLineEdit*>(target);
    // A read-only widget takes no paste; the shortcut recorder's field is no text to paste into.
    if ((!view && !field) || (view && view->isReadOnly()) || (field && field->isReadOnly()) ||
        (field && qobject_cast<QKeySequenceEdit*>(field->parentWidget())))
        return;
    // A second middle-click while the first read is on its way pastes nothing more.
    if (m_pasteInFlight)
        return;
    m_pasteInFlight = true;
    // The caret moves to the click at once, as with the toolkit's own paste. A text view's cursor
    // follows what is typed meanwhile, so the text still goes in where it was clicked.
    QTextCursor clicked;
    int position = 0;
    if (view) {
        clicked = view->cursorForPosition(at);
        view->setTextCursor(clicked);
    } else {
        position = field->cursorPositionAt(at);
        field->deselect();
        field->setCursorPosition(position);
    }
    m_context.pasteboard->read(
        Pasteboard::Content::Text, this,
        [this, clicked, position, target = QPointer<QWidget>(target)](const PasteboardSnapshot& snapshot) {
            m_pasteInFlight = false;
            if (!snapshot.answered)
                qCDebug(lcOverlayPages, "paste: the primary selection's owner did not answer");
            if (auto* view = qobject_cast<QTextEdit*>(target.data());
                view && !view->isReadOnly() && clicked.document() == view->document())
                view->setTextCursor(clicked);
            else if (auto* field = qobject_cast<QLineEdit*>(target.data()); field && !field->isReadOnly())
                field->setCursorPosition(position);
            insertPasted(target, snapshot);
        },
        Pasteboard::Selection::primary);
}

bool OverlayView::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if ((type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick &&
         type != QEvent::MouseButtonRelease) ||
        static_cast<QMouseEvent*>(event)->button() != Qt::MiddleButton || !watched->isWidgetType())
        return QWidget::eventFilter(watched, event);
    // The toolkit would read the primary selection here and then, on the interface thread: the
    // middle button is the panel's, which pastes on its release.
    if (type == QEvent::MouseButtonRelease) {
        auto* widget = static_cast<QWidget*>(watched);
        auto* view = qobject_cast<QTextEdit*>(widget->parentWidget());
        QWidget* target = view && view->viewport() == widget ? view : widget;
        pasteSelection(target, static_cast<QMouseEvent*>(event)->position().toPoint());
    }
    return true;
}

void OverlayView::offerPasteMenu(QWidget* focus) {
    if (!focus || focus->window() != window())
        return;
    QList<QLineEdit*> fields = focus->findChildren<QLineEdit*>();
    fields.removeIf([focus](const QLineEdit* field) { return field->focusProxy() != focus; });
    if (auto* field = qobject_cast<QLineEdit*>(focus))
        fields.append(field);
    for (QLineEdit* field : fields) {
        TextFieldMenu::install(*field, [this, target = QPointer<QLineEdit>(field)] {
            if (target)
                pasteClipboard(target, PictureRule::textOnly);
        });
        field->installEventFilter(this);
    }
    // A click on a text view lands on its viewport.
    if (auto* view = qobject_cast<QTextEdit*>(focus))
        view->viewport()->installEventFilter(this);
}

QWidget* OverlayView::currentPage() const {
    return m_pages->currentWidget();
}

void OverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (m_appeared)
        return;
    m_appeared = true;
    // A root view may be made ahead of its showing: its first page counts as shown now.
    qCDebug(lcOverlayPages).noquote() << "page shown:" << pageName(m_shownMode);
    m_controller->appear();
}

void OverlayView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_toastLayer->setGeometry(rect());
    m_toastLayer->raise();
}

void OverlayView::showPage(OverlayMode mode) {
    if (m_appeared)
        qCDebug(lcOverlayPages).noquote() << "page shown:" << pageName(mode);
    // The page going is painted fading away over the one coming, which is in place at once.
    QWidget* outgoing = m_pages->currentWidget();
    const OverlayMode outgoingMode = m_shownMode;
    m_shownMode = mode;
    const bool animate = outgoing && outgoing->isVisible() && outgoingMode != mode;
    // The explorer's slide ends first: the notes page is drawn as a whole, and effects do not nest.
    m_notesSurface->transition()->finish();
    if (animate)
        m_pageTransition->leave(outgoing, leavingLook(outgoingMode), pageChangeMs, QEasingCurve::OutCubic);
    // Every page but notes is built new each time it is entered; the page going is taken out once
    // the page coming stands in its place, so that nothing shows between them (the notes page
    // would take the keyboard for a moment, which a screen reader would announce).
    QWidget* const leaving = std::exchange(m_otherPage, nullptr);
    if (mode == OverlayMode::notes) {
        // The settings page may have changed the scheme: the notes page is drawn anew in it.
        const bool dark = m_context.scheme.isDark();
        if (dark != m_notesDark)
            buildNotesSurface(dark);
        // The glass of a page that drew its own is gone: this one is kept in step again, with the
        // settings as they are now.
        m_glass->setParameters(glassCornerRadius, GlassOpacity::stored(m_context.defaults), dark);
        m_pages->setCurrentWidget(m_notesSurface);
    } else {
        m_otherPage = buildPage(mode);
        m_pages->addWidget(m_otherPage);
        m_pages->setCurrentWidget(m_otherPage);
    }
    if (leaving) {
        m_pages->removeWidget(leaving);
        leaving->hide();
        leaving->deleteLater();
    }
    // Toasts belong to the notes page.
    m_toastLayer->setVisible(mode == OverlayMode::notes);
    if (animate)
        m_pageTransition->enter(m_pages->currentWidget(), enteringLook(mode), pageChangeMs,
                                QEasingCurve::OutCubic);
}

QWidget* OverlayView::buildPage(OverlayMode mode) {
    const auto backToNotes = [this] { m_controller->switchToNotes(); };
    const auto dismiss = [this] { m_controller->dismissAnimated(); };
    switch (mode) {
    case OverlayMode::settings:
        return new SettingsOverlayView({{m_context.defaults,
                                         m_context.notes,
                                         m_context.clock,
                                         m_context.scheme,
                                         {},
                                         m_context.clipboard,
                                         m_context.screenshots,
                                         m_context.signInState},
                                        m_context.panel,
                                        m_context.appearance},
                                       backToNotes, m_content);
    case OverlayMode::shortcuts:
        if (m_context.shortcuts)
            return new ShortcutsOverlayView({*m_context.shortcuts, m_context.panel, m_context.scheme},
                                            backToNotes, m_content);
        return new PlaceholderPage(QStringLiteral("Keyboard Shortcuts"), backToNotes, m_content);
    case OverlayMode::clipboardHistory:
        if (m_context.clipboard && m_context.pasteboard)
            return new ClipboardHistoryOverlayView({*m_context.clipboard, *m_context.pasteboard,
                                                    m_context.notes, m_context.clock, m_context.panel,
                                                    m_context.scheme},
                                                   dismiss, m_content);
        return new PlaceholderPage(QStringLiteral("Clipboard History"), dismiss, m_content);
    case OverlayMode::todo:
        return new TodoOverlayView({m_context.todos, m_context.clock, m_context.panel, m_context.scheme},
                                   dismiss, m_content);
    case OverlayMode::voice:
        if (m_context.voice)
            return new VoiceModeView({*m_context.voice, m_context.scheme}, {}, m_content);
        return new PlaceholderPage(QStringLiteral("Dictation"), {}, m_content);
    case OverlayMode::screenshots:
        if (m_context.screenshots)
            return new ScreenshotHistoryView({*m_context.screenshots, m_context.clock, m_context.center,
                                              m_context.scheme,
                                              [this] { m_controller->switchTo(OverlayMode::settings); }},
                                             dismiss, m_content);
        return new PlaceholderPage(QStringLiteral("Screenshots"), dismiss, m_content);
    case OverlayMode::notes:
        break;
    }
    return nullptr;
}

void OverlayView::fade(bool in) {
    if (m_fade)
        m_fade->stop();
    // The panel fades as one; page and explorer changes in flight end now.
    for (WidgetTransition* transition : m_glass->findChildren<WidgetTransition*>())
        transition->finish();
    // The window fades, in the compositor: nothing here is painted again for it, so keys typed while
    // the panel appears cost what they cost at rest. Without a compositor the panel simply appears.
    QWidget* panel = window();
    if (in)
        panel->setWindowOpacity(0.0);
    m_fade = new QPropertyAnimation(panel, "windowOpacity", this);
    m_fade->setDuration(in ? fadeInMs : fadeOutMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    m_fade->setEndValue(in ? 1.0 : 0.0);
    m_fade->start(QAbstractAnimation::DeleteWhenStopped);
}
