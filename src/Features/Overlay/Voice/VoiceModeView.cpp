#include "Features/Overlay/Voice/VoiceModeView.h"

#include "Features/Overlay/Voice/OrbView.h"
#include "Services/Voice/VoiceManager.h"

#include <QLabel>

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

QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

VoiceModeView::VoiceModeView(VoiceManager& voice, bool dark, QWidget* parent)
    : QWidget(parent), m_voice(voice) {
    setAttribute(Qt::WA_TranslucentBackground);
    setFocusPolicy(Qt::NoFocus);

    m_orb = new OrbView(dark, this);
    m_status = makeLabel(14, QFont::Medium, withOpacity(dark ? Qt::white : Qt::black, 0.7), this);
    // Red at 0.7 over the glass and a busy window behind it is hard to read; a red that keeps its
    // contrast on each scheme is used instead.
    m_error = makeLabel(11, QFont::Normal, dark ? QColor(255, 125, 115) : QColor(200, 16, 32, 235), this);
    m_error->setWordWrap(true);

    m_orb->setRecording(voice.isRecording());
    m_orb->setLevel(voice.audioLevel());
    showError(voice.error());

    connect(&voice, &VoiceManager::audioLevelChanged, m_orb, &OrbView::setLevel);
    connect(&voice, &VoiceManager::isRecordingChanged, m_orb, &OrbView::setRecording);
    connect(&voice, &VoiceManager::statusTextChanged, this, [this] {
        showStatus();
        arrange();
    });
    connect(&voice, &VoiceManager::errorChanged, this, &VoiceModeView::showError);
}

void VoiceModeView::showError(const QString& error) {
    m_error->setText(error);
    m_error->setVisible(!error.isEmpty());
    // With the microphone or the engine failed the orb rests, and the line under it says that
    // dictation is not to be had instead of inviting the user to speak.
    m_orb->setResting(!error.isEmpty());
    showStatus();
    arrange();
}

void VoiceModeView::showStatus() {
    const QString status = m_voice.statusText();
    m_status->setText(!m_voice.error().isEmpty() && status == VoiceManager::holdToSpeak
                          ? QString::fromUtf16(unavailableStatus)
                          : status);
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
