#include "Features/Overlay/Voice/VoiceModeView.h"

#include "Features/Overlay/Voice/OrbView.h"
#include "Features/Overlay/Voice/VoicePageModel.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Style/ColorScheme.h"
#include "Views/Style/OverlayPalette.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

namespace {

QLabel* makeLabel(int pixelSize, QFont::Weight weight, const QColor& color, QWidget* parent) {
    auto* label = new QLabel(parent);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

} // namespace

// Nothing on the page closes it, so onClose is not kept.
VoiceModeView::VoiceModeView(const Dependencies& dependencies, std::function<void()>, QWidget* parent)
    : QWidget(parent), m_model(new VoicePageModel(dependencies.voice, this)) {
    const bool dark = dependencies.scheme.isDark();
    setAttribute(Qt::WA_TranslucentBackground);
    // It takes the keyboard itself when shown (it has nothing else to give it to), so that a
    // screen reader says where the user is: the dictation page and its status.
    AccessibleRoles::markPage(this);
    setAccessibleName(QStringLiteral("Dictation"));
    setFocusPolicy(Qt::ClickFocus);

    m_orb = new OrbView(dark, this);
    m_status =
        makeLabel(14, QFont::Medium, OverlayPalette::withAlpha(OverlayPalette::primaryText(dark), 0.7), this);
    // Red at 0.7 over the glass and a busy window behind it is hard to read; a red that keeps its
    // contrast on each scheme is used instead.
    m_error = makeLabel(11, QFont::Normal, OverlayPalette::voiceError(dark), this);
    m_error->setWordWrap(true);

    m_orb->setRecording(m_model->isRecording());
    m_orb->setLevel(m_model->level());
    showError();

    connect(m_model, &VoicePageModel::levelChanged, m_orb, &OrbView::setLevel);
    connect(m_model, &VoicePageModel::recordingChanged, m_orb, &OrbView::setRecording);
    connect(m_model, &VoicePageModel::recordingChanged, this, &VoiceModeView::announce);
    connect(m_model, &VoicePageModel::statusChanged, this, [this] {
        showStatus();
        arrange();
        announce();
    });
    connect(m_model, &VoicePageModel::errorChanged, this, [this] {
        showError();
        announce();
    });
}

void VoiceModeView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Once the page switch is over, as the other pages take the keyboard.
    QTimer::singleShot(0, this, [self = QPointer<VoiceModeView>(this)] {
        if (self && self->isVisible())
            self->setFocus(Qt::OtherFocusReason);
    });
}

void VoiceModeView::announce() {
    // The status line changes under the user's eyes while the microphone records, and a failure
    // with it ("Dictation is unavailable" and why): a screen reader hears each as it comes. The
    // invitation to hold the key, back as the page goes, is not news.
    if (!m_model->isRecording() && m_model->error().isEmpty())
        return;
    QString words = m_model->status();
    if (!m_model->error().isEmpty())
        words += QStringLiteral(". ") + m_model->error();
    if (words == m_announced)
        return;
    m_announced = words;
    if (isVisible())
        AccessibleRoles::announceStatus(this, words);
}

void VoiceModeView::showError() {
    m_error->setText(m_model->error());
    m_error->setVisible(!m_model->error().isEmpty());
    m_orb->setResting(m_model->isResting());
    showStatus();
    arrange();
}

void VoiceModeView::showStatus() {
    m_status->setText(m_model->status());
    // A reader hears the page's words with its name (the error too, as a label of its own).
    setAccessibleDescription(m_model->status());
}

void VoiceModeView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    arrange();
}

// The orb, the status and the error stand as one centred column between two equal spaces.
void VoiceModeView::arrange() {
    const int frame = int(OrbGeometry::frameSize);
    const int width = this->width();
    const int statusHeight = m_status->sizeHint().height();
    const int errorWidth = std::max(0, width - 2 * errorSidePadding);
    const int errorHeight = m_error->isVisible() ? m_error->heightForWidth(errorWidth) : 0;
    int column = frame + spacing + statusHeight;
    if (m_error->isVisible())
        column += spacing + errorHeight;
    const int available = height() - 2 * verticalPadding;
    const int top = verticalPadding + std::max(0, (available - column) / 2);

    const QSize orbSize = m_orb->sizeHint();
    m_orb->setGeometry((width - orbSize.width()) / 2, top - OrbView::overhang, orbSize.width(),
                       orbSize.height());
    const int statusTop = top + frame + spacing;
    m_status->setGeometry(0, statusTop, width, statusHeight);
    if (m_error->isVisible())
        m_error->setGeometry(errorSidePadding, statusTop + statusHeight + spacing, errorWidth, errorHeight);
}
