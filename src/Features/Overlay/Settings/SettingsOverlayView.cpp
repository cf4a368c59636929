#include "Features/Overlay/Settings/SettingsOverlayView.h"

#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/Settings/ScreenshotSettingsSection.h"
#include "Features/Overlay/Settings/SettingsLook.h"
#include "Features/Overlay/Settings/SettingsPanel.h"
#include "Features/Overlay/Settings/StorageSettingsSection.h"
#include "Views/Controls/FlatIconButton.h"
#include "Views/Controls/PageFrame.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Style/OverlayPalette.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kSidePadding = 28;
}

SettingsOverlayView::SettingsOverlayView(const Dependencies& dependencies, std::function<void()> onClose,
                                         QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_overlayPanel(&dependencies.panel),
      m_model(new SettingsPageModel(dependencies.model, this)) {
    setObjectName(QStringLiteral("settingsPage"));
    // It holds the keyboard when shown (for Escape) but is no stop of its own for Tab, so that
    // Shift+Tab from the first control comes round to the last.
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Settings"));

    // The page's own glass over the root's, kept in step with the settings while the page is shown.
    m_glass = new GlassBackgroundView(glassCornerRadius, m_model->glassOpacity(), m_model->appearanceMode(),
                                      &dependencies.appearance, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(m_glass);

    auto* layout = new QVBoxLayout(m_glass);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageFrame::addDragStrip(layout, m_glass);

    layout->addWidget(buildHeader());

    QWidget* divider = PageFrame::addDivider(layout, m_glass, kSidePadding);
    divider->setProperty("role", QStringLiteral("pageDivider"));
    divider->setAttribute(Qt::WA_StyledBackground);

    m_scroll = new QScrollArea(m_glass);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->viewport()->setAutoFillBackground(false);

    auto* content = new QWidget(m_scroll);
    content->setObjectName(QStringLiteral("settingsContent"));
    content->setAutoFillBackground(false);
    auto* contentLayout = new QHBoxLayout(content);
    contentLayout->setContentsMargins(kSidePadding, 12, kSidePadding, 28);
    m_panel = new SettingsPanel(*m_model, content);
    // At most 540 wide, at the leading edge; what is left over stays empty.
    contentLayout->addWidget(m_panel, 1);
    contentLayout->addStretch(0);
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    // A control reached with Tab scrolls into view.
    for (QWidget* child : m_panel->findChildren<QWidget*>()) {
        if (child->focusPolicy() & Qt::TabFocus)
            child->installEventFilter(this);
    }

    connect(m_model, &SettingsPageModel::settingsChanged, this, &SettingsOverlayView::applyLook);
    applyLook();
}

SettingsOverlayView::~SettingsOverlayView() = default;

QWidget* SettingsOverlayView::buildHeader() {
    auto* header = new QWidget(m_glass);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kSidePadding, 24, kSidePadding, 16);

    auto* titles = new QVBoxLayout;
    titles->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("Settings"), header);
    title->setProperty("role", QStringLiteral("title"));
    title->setFont(SettingsLook::font(22, QFont::Bold));
    auto* subtitle = new QLabel(QStringLiteral("Adjust how Brimwell behaves on your desktop"), header);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    subtitle->setFont(SettingsLook::font(13, QFont::Medium));
    subtitle->setWordWrap(true);
    titles->addWidget(title);
    titles->addWidget(subtitle);
    row->addLayout(titles, 1);

    m_closeButton = new FlatIconButton(header);
    m_closeButton->setAutoRaise(true);
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    m_closeButton->setCursor(Qt::PointingHandCursor);
    m_closeButton->setToolTip(QStringLiteral("Close"));
    m_closeButton->setAccessibleName(QStringLiteral("Close"));
    m_closeButton->setFixedSize(26, 26);
    m_closeButton->installEventFilter(this);
    connect(m_closeButton, &QToolButton::clicked, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    row->addWidget(m_closeButton, 0, Qt::AlignTop);
    return header;
}

void SettingsOverlayView::applyLook() {
    m_glass->setParameters(glassCornerRadius, m_model->glassOpacity(), m_model->appearanceMode());
    const bool dark = m_model->isDark();
    if (m_dark == dark)
        return;
    m_dark = dark;
    setStyleSheet(SettingsLook::styleSheet(dark));
    m_panel->storageSection()->applyLook(dark);
    if (ScreenshotSettingsSection* screenshots = m_panel->screenshotSection())
        screenshots->applyLook(dark);
    paintCloseButton();
}

void SettingsOverlayView::paintCloseButton() {
    // Fully opaque and a tenth larger while the pointer is over it.
    const QColor color =
        OverlayPalette::scaledAlpha(SettingsLook::primaryText(isDark()), m_closeHovered ? 1.0 : 0.7);
    const int size = m_closeHovered ? 22 : 20;
    m_closeButton->setIconSize(QSize(size, size));
    m_closeButton->setIcon(
        SettingsLook::symbol(QStringLiteral("xmark.circle.fill"), size, color, devicePixelRatioF()));
}

void SettingsOverlayView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    setFocus(Qt::OtherFocusReason);
    // After the page switch has finished, so that Escape works without a click first.
    QTimer::singleShot(0, this, [this] {
        if (m_overlayPanel)
            m_overlayPanel->requestFocus();
        if (!focusWidget() || !isAncestorOf(focusWidget()))
            setFocus(Qt::OtherFocusReason);
    });
}

void SettingsOverlayView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        if (m_onClose)
            m_onClose();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void SettingsOverlayView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // With "system", the desktop's scheme decides.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyLook();
}

bool SettingsOverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_closeButton && (event->type() == QEvent::Enter || event->type() == QEvent::Leave)) {
        m_closeHovered = event->type() == QEvent::Enter;
        paintCloseButton();
    } else if (event->type() == QEvent::FocusIn) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            m_scroll->ensureWidgetVisible(widget, 8, 24);
    }
    return QWidget::eventFilter(watched, event);
}
