/*
 * Builds the overlay's fallback content: a glass background in the stored appearance mode and
 * opacity, holding an 18 px draggable header above a borderless plain-text editor. The editor and
 * the note store's current draft are kept in step in both directions, and Escape saves the draft
 * before the overlay is hidden.
 */
#include "Services/Overlay/DraftEditorView.h"

#include "Features/Notes/NoteStore.h"
#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Services/Overlay/GlassOpacity.h"
#include "Services/Overlay/OverlayWindowController.h"
#include "Views/Controls/DraggableHeader.h"
#include "Views/Editor/NoteTypography.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Style/AppearanceMode.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QVBoxLayout>

DraftEditorView::DraftEditorView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("draftEditorView"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    const AppearanceMode mode = AppearanceModes::stored();
    auto* glass = new GlassBackgroundView(OverlayWindowController::defaultCornerRadius,
                                          GlassOpacity::stored(Defaults::shared()), mode, this);
    outer->addWidget(glass);

    auto* layout = new QVBoxLayout(glass);
    layout->setContentsMargins(4, 0, 4, 8);
    layout->setSpacing(0);
    auto* header = new DraggableHeader(glass);
    header->setFixedHeight(18);
    layout->addWidget(header);

    m_editor = new QPlainTextEdit(glass);
    m_editor->setObjectName(QStringLiteral("draftEditor"));
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->setPlaceholderText(tr("Type a thought…"));
    QFont font = m_editor->font();
    font.setPixelSize(int(NoteTypography::baseFontSize));
    m_editor->setFont(font);
    // The text colour is chosen once here, from the mode read when the view is built.
    const bool dark = AppearanceModes::isEffectivelyDark(mode);
    m_editor->setStyleSheet(
        QStringLiteral("QPlainTextEdit { background: transparent; color: %1; padding: 8px 12px; }")
            .arg(dark ? QStringLiteral("#F2F2F2") : QStringLiteral("#1C1C1E")));
    m_editor->setPlainText(NoteStore::shared().currentDraft());
    // The cursor goes to the end so typing continues the draft.
    m_editor->moveCursor(QTextCursor::End);
    layout->addWidget(m_editor);

    connect(m_editor, &QPlainTextEdit::textChanged, this,
            [this] { NoteStore::shared().setCurrentDraft(m_editor->toPlainText()); });
    connect(&NoteStore::shared(), &NoteStore::currentDraftChanged, this, [this](const QString& draft) {
        // Only a differing draft is written in: setPlainText emits textChanged, which stores the
        // text again, and this comparison stops that round trip and leaves the cursor alone when
        // the store echoes the editor's own edit.
        if (m_editor && m_editor->toPlainText() != draft) {
            m_editor->setPlainText(draft);
            m_editor->moveCursor(QTextCursor::End);
        }
    });
}

void DraftEditorView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // The draft is saved before the overlay hides, and the key is not passed on.
        NoteStore::shared().autosaveDraft();
        OverlayWindowController::shared().hide();
        return;
    }
    QWidget::keyPressEvent(event);
}
