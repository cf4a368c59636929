/*
 * Builds one row of the recorder section: a description label with a hidden notice label under it
 * on the left, and a fixed-size recorder on the right. The recorder's signals are passed to the
 * page model together with the row's name. The model's noticeChanged signal comes back into
 * refreshNotice, which sets the notice text, pushes the held-elsewhere flag into the recorder and
 * restyles it. The look depends on two recorder states, recording and held elsewhere, so
 * applyRecorderLook runs after either one changes.
 */
#include "Features/Overlay/Shortcuts/ShortcutRecorderRow.h"

#include "Features/Overlay/Shortcuts/ShortcutRecorder.h"
#include "Features/Overlay/Shortcuts/ShortcutSectionView.h"
#include "Views/Controls/FocusRing.h"
#include "Views/Style/OverlayPalette.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLoggingCategory>
#include <QToolButton>
#include <QVBoxLayout>

// Only declared here; the category is defined in ShortcutsOverlayView.cpp, so the row logs under
// the page's category.
Q_DECLARE_LOGGING_CATEGORY(lcShortcutsPage)

ShortcutRecorderRow::ShortcutRecorderRow(const ShortcutsPageModel::RecorderRow& row,
                                         ShortcutsPageModel& model, ShortcutStore& store, HotkeyPause& pause,
                                         const ShortcutsPageStyle& style, QWidget* parent)
    : QWidget(parent), m_name(row.name), m_model(model), m_style(style) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    auto* texts = new QVBoxLayout;
    texts->setContentsMargins(0, 0, 0, 0);
    texts->setSpacing(2);
    texts->addWidget(ShortcutSectionView::makeLabel(row.description, style.label, this));
    m_notice = new QLabel(this);
    m_notice->setFont(ShortcutsPageStyle::noticeFont());
    m_notice->setWordWrap(true);
    m_notice->setStyleSheet(QStringLiteral("color: %1;").arg(OverlayPalette::css(style.notice)));
    m_notice->hide();
    texts->addWidget(m_notice);
    // Stretch factor 1 gives the texts all spare width, while the recorder keeps its fixed size.
    layout->addLayout(texts, 1);
    layout->addSpacing(8);

    m_recorder = new ShortcutRecorder(row.name, store, pause, this);
    m_recorder->setFixedSize(recorderSize);
    // A key cap like the reference rows' below it.
    m_recorder->setFont(ShortcutsPageStyle::badgeFont());
    // The name is set on the recorder and on its inner line edit, so whichever of the two holds
    // the keyboard is named; if findChild finds no line edit, only the recorder is named.
    m_recorder->setAccessibleName(row.description);
    // The field inside the recorder shows the keys; a screen reader names it too.
    if (auto* field = m_recorder->findChild<QLineEdit*>())
        field->setAccessibleName(row.description);
    layout->addWidget(m_recorder, 0, Qt::AlignVCenter);
    // Neither the flat field nor its clear button shows the keyboard by itself.
    new FocusRing(m_recorder, style.dark, recorderRadius);
    // clearButton may return null; then the button gets neither an accessible name nor a ring.
    if (QToolButton* clear = m_recorder->clearButton()) {
        clear->setAccessibleName(QStringLiteral("Clear shortcut: %1").arg(row.description));
        new FocusRing(clear, style.dark, clear->height(), 0);
    }

    // The signals carry only keys; each lambda adds m_name so the model knows which shortcut the
    // event belongs to.
    connect(m_recorder, &ShortcutRecorder::shortcutChanged, this,
            [this](const std::optional<QKeyCombination>& shortcut) {
                m_model.handleShortcutChange(m_name, shortcut);
            });
    connect(m_recorder, &ShortcutRecorder::chordRefused, this,
            [this](QKeyCombination chord) { m_model.refuseChord(m_name, chord); });
    // Only the end of recording is reported to the model; both the start and the end restyle the
    // recorder.
    connect(m_recorder, &ShortcutRecorder::recordingChanged, this, [this](bool recording) {
        qCDebug(lcShortcutsPage).noquote() << (recording ? "recording" : "stopped recording") << m_name;
        if (!recording)
            m_model.recordingEnded(m_name);
        applyRecorderLook();
    });
    connect(&m_model, &ShortcutsPageModel::noticeChanged, this, [this](const QString& name) {
        if (name == m_name)
            refreshNotice();
    });
    // Run once at construction so the row starts with any notice the model already holds for this
    // name.
    refreshNotice();
}

void ShortcutRecorderRow::refreshNotice() {
    const QString notice = m_model.notice(m_name);
    // Logs only a non-empty notice that differs from the shown text, so repeated refreshes do not
    // log the same notice again.
    if (!notice.isEmpty() && notice != m_notice->text())
        qCDebug(lcShortcutsPage).noquote() << m_name << "notice:" << notice;
    m_notice->setText(notice);
    m_notice->setVisible(!notice.isEmpty());
    // The flag goes into the recorder first, because applyRecorderLook reads it back through
    // isHeldElsewhere.
    m_recorder->setHeldElsewhere(m_model.isHeldElsewhere(m_name));
    applyRecorderLook();
}

void ShortcutRecorderRow::applyRecorderLook() {
    // A soft field on the glass rather than the desktop's boxed line edit; mint while it records
    // (its prompt dimmer than keys), the notice colour while its keys are held elsewhere.
    QColor border = m_style.badgeOutline;
    QColor text = m_style.badgeText;
    // Recording takes precedence: a recorder that records while its keys are held elsewhere shows
    // the accent border, not the notice border, and when held elsewhere only the border changes,
    // the text keeps badgeText.
    if (m_recorder->isRecording()) {
        border = m_style.accent;
        text = m_style.subtitle;
    } else if (m_recorder->isHeldElsewhere()) {
        border = m_style.notice;
    }
    // The rule targets QLineEdit, so it styles the field inside the recorder; the multi-argument
    // arg fills %1 fill, %2 border, %3 text and %4 radius in argument order, even though %4
    // appears before %3 in the string.
    m_recorder->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; border: 1px solid %2; border-radius: %4px; color: %3;"
                       " padding: 0 4px; selection-background-color: transparent; }")
            .arg(OverlayPalette::css(m_style.badgeFill), OverlayPalette::css(border),
                 OverlayPalette::css(text), QString::number(recorderRadius)));
}
