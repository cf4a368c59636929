/*
 * Renders a note's text in one of two forms: compact, with a title label over a preview label, or
 * full, with a LinkedTextView. Every setter stores its value and calls rebuild, which creates the
 * current form's widgets on first use and places them at the top of the layout above a stretch.
 * Widgets of the form not in use are hidden, not deleted, and the visible ones are refilled from
 * NoteViewerModel. The label accessors return only widgets that are visible, and the full view's
 * linkOpened is passed on.
 */
#include "Features/Notes/NoteViewerView.h"

#include "Features/Notes/ElidedTextLabel.h"
#include "Features/Notes/LinkedTextView.h"
#include "Features/Notes/NoteViewerModel.h"
#include "Views/Editor/NoteTypography.h"
#include "Views/Style/OverlayPalette.h"

#include <QApplication>
#include <QVBoxLayout>

namespace {

// Starts from the application font so its family follows; the size is rounded, e.g. 13.6 gives 14
// pixels.
QFont viewerFont(qreal pixelSize, QFont::Weight weight) {
    QFont font = QApplication::font();
    font.setPixelSize(qRound(pixelSize));
    font.setWeight(weight);
    return font;
}

} // namespace

NoteViewerView::NoteViewerView(QWidget* parent) : QWidget(parent), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch(1); // the text keeps to the top when given more room
    // With the defaults this builds the compact form for an empty text, so both labels exist but
    // are hidden.
    rebuild();
}

NoteViewerView::NoteViewerView(const QString& text, qreal baseFontSize, const QColor& textColor, bool compact,
                               QWidget* parent)
    : QWidget(parent), m_text(text), m_baseFontSize(baseFontSize), m_textColor(textColor), m_compact(compact),
      m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch(1); // the text keeps to the top when given more room
    rebuild();
}

void NoteViewerView::setText(const QString& text) {
    if (text == m_text)
        return;
    m_text = text;
    rebuild();
}

void NoteViewerView::setBaseFontSize(qreal size) {
    // Unlike setText, this rebuilds even when the value is unchanged.
    m_baseFontSize = size;
    rebuild();
}

void NoteViewerView::setTextColor(const QColor& color) {
    m_textColor = color;
    rebuild();
}

void NoteViewerView::setCompact(bool compact) {
    if (compact == m_compact)
        return;
    m_compact = compact;
    rebuild();
}

void NoteViewerView::setFirstLineTrailingRoom(int room) {
    m_firstLineRoom = room;
    // Before the compact form was ever built the room is only stored; rebuild applies it once the
    // labels exist.
    if (!m_title)
        return;
    // The title is the first line; without one, the preview's lines start beside the room.
    const bool titled = !m_title->isHidden();
    // With a room of 40 and a title shown, the title gets 40 and the preview 0; without a title
    // the preview gets the 40.
    m_title->setTrailingRoom(titled ? room : 0);
    m_preview->setTrailingRoom(titled ? 0 : room);
}

ElidedTextLabel* NoteViewerView::titleLabel() const {
    return m_title && !m_title->isHidden() ? m_title : nullptr;
}

ElidedTextLabel* NoteViewerView::previewLabel() const {
    return m_preview && !m_preview->isHidden() ? m_preview : nullptr;
}

LinkedTextView* NoteViewerView::fullTextView() const {
    return m_full && !m_full->isHidden() ? m_full : nullptr;
}

void NoteViewerView::rebuild() {
    const QFont titleFont =
        viewerFont(m_baseFontSize + NoteTypography::titleFontIncrease, NoteTypography::titleFontWeight);
    if (m_compact) {
        if (m_full)
            m_full->hide();
        m_layout->setSpacing(4);
        // The labels are created once; indices 0 and 1 place them above the stretch.
        if (!m_title) {
            m_title = new ElidedTextLabel(1, this);
            m_preview = new ElidedTextLabel(2, this);
            m_layout->insertWidget(0, m_title);
            m_layout->insertWidget(1, m_preview);
        }
        const QString title = NoteViewerModel::title(m_text);
        m_title->setFont(titleFont);
        m_title->setColor(m_textColor);
        m_title->setText(title);
        // An empty title is hidden, so titleLabel() returns null and no layout spacing is spent on
        // it.
        m_title->setVisible(!title.isEmpty());
        const QString preview = NoteViewerModel::preview(m_text);
        // Dimmer than the title, but never below what secondary text on the glass may be.
        const QColor previewColor =
            OverlayPalette::legibleText(OverlayPalette::scaledAlpha(m_textColor, 0.7));
        m_preview->setFont(viewerFont(m_baseFontSize, NoteTypography::bodyFontWeight));
        m_preview->setColor(previewColor);
        m_preview->setExtraLineSpacing(NoteTypography::editorLineSpacing);
        m_preview->setText(preview);
        m_preview->setVisible(!preview.isEmpty());
        // Reapplied after visibility changes, because which label receives the room depends on
        // whether the title shows.
        setFirstLineTrailingRoom(m_firstLineRoom);
        return;
    }
    // The title and preview labels are created together, so checking one is enough.
    if (m_title) {
        m_title->hide();
        m_preview->hide();
    }
    m_layout->setSpacing(int(NoteTypography::paragraphSpacing));
    // The full view is created and connected once; later rebuilds only refill it.
    if (!m_full) {
        m_full = new LinkedTextView(this);
        m_layout->insertWidget(0, m_full);
        connect(m_full, &LinkedTextView::linkOpened, this, &NoteViewerView::linkOpened);
    }
    m_full->setContent(NoteViewerModel::fullText(m_text), titleFont, m_textColor,
                       NoteTypography::editorLineSpacing);
    m_full->show();
}
