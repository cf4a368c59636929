#include "Features/Overlay/Settings/SettingsOverlayView.h"

#include "Features/Overlay/OverlayPanel.h"
#include "Features/Overlay/Settings/ScreenshotSettingsSection.h"
#include "Features/Overlay/Settings/SettingsLook.h"
#include "Features/Overlay/Settings/SettingsPanel.h"
#include "Features/Overlay/Settings/StorageSettingsSection.h"
#include "Views/Controls/FlatIconButton.h"
#include "Views/Controls/FocusRing.h"
#include "Views/Controls/PageCloseButton.h"
#include "Views/Controls/PageFrame.h"
#include "Views/Controls/PageHeader.h"
#include "Views/Glass/GlassBackgroundView.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/ThinScrollBar.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
constexpr int kSidePadding = PageHeader::sideMargin;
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
    m_glass = new GlassBackgroundView(glassCornerRadius, m_model->glassOpacity(), m_model->isDark(),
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
    // The column is longer than most panels: the bar says there is more below, and how much.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ThinScrollBar::apply(m_scroll);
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
    // The bar stands in the right margin, so the column keeps equal margins either way.
    connect(m_scroll->verticalScrollBar(), &QScrollBar::rangeChanged, content,
            [contentLayout](int, int maximum) {
                const int right = maximum > 0 ? kSidePadding - ThinScrollBar::width : kSidePadding;
                const QMargins margins = contentLayout->contentsMargins();
                if (margins.right() != right)
                    contentLayout->setContentsMargins(margins.left(), margins.top(), right, margins.bottom());
            });
    m_scroll->setWidget(content);
    layout->addWidget(m_scroll, 1);

    // The status line comes and goes under the Storage section's buttons, the last of the column:
    // when the section is in view, the column's end is kept in view, so the line and the version
    // line under it are seen rather than pushed out below.
    QScrollBar* bar = m_scroll->verticalScrollBar();
    connect(m_model, &SettingsPageModel::statusMessageChanged, this, [this] {
        const int storageTop = m_panel->storageSection()->mapTo(m_scroll->viewport(), QPoint()).y();
        m_keepEndInView = storageTop < m_scroll->viewport()->height();
    });
    connect(bar, &QScrollBar::rangeChanged, this, [this, bar](int, int maximum) {
        if (m_keepEndInView)
            bar->setValue(maximum);
    });
    connect(bar, &QScrollBar::actionTriggered, this, [this] { m_keepEndInView = false; });

    // A control reached with Tab scrolls into view, and shows the keyboard's ring (the slider's
    // knob shows it itself).
    for (QWidget* child : m_panel->findChildren<QWidget*>()) {
        if (!(child->focusPolicy() & Qt::TabFocus))
            continue;
        child->installEventFilter(this);
        if (!qobject_cast<QSlider*>(child))
            new FocusRing(child, m_model->isDark(), SettingsLook::cornerRadius);
    }

    connect(m_model, &SettingsPageModel::settingsChanged, this, &SettingsOverlayView::applyLook);
    applyLook();
}

SettingsOverlayView::~SettingsOverlayView() = default;

QWidget* SettingsOverlayView::buildHeader() {
    auto* header = new PageHeader(QStringLiteral("Settings"), m_glass);
    header->titleLabel()->setProperty("role", QStringLiteral("title"));
    QLabel* subtitle =
        header->addLine(QStringLiteral("Adjust how Brimwell behaves on your desktop"), 13, QFont::Medium);
    subtitle->setProperty("role", QStringLiteral("subtitle"));
    m_header = header;
    m_closeButton = header->closeButton();
    connect(header, &PageHeader::closeRequested, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    return header;
}

void SettingsOverlayView::applyLook() {
    m_glass->setParameters(glassCornerRadius, m_model->glassOpacity(), m_model->isDark());
    const bool dark = m_model->isDark();
    if (m_dark == dark)
        return;
    m_dark = dark;
    setStyleSheet(SettingsLook::styleSheet(dark));
    FocusRing::setDarkWithin(this, dark);
    m_panel->storageSection()->applyLook(dark);
    if (ScreenshotSettingsSection* screenshots = m_panel->screenshotSection())
        screenshots->applyLook(dark);
    paintCloseButton();
}

void SettingsOverlayView::paintCloseButton() {
    // Fully opaque under the pointer, rather than mint.
    const QColor primary = OverlayPalette::primaryText(isDark());
    m_header->setColors(primary, primary);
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
    // What no control takes (a check box leaves Page Down, a combo box keeps the arrows) scrolls
    // the page.
    if (PageFrame::scrollByKey(m_scroll->verticalScrollBar(), event))
        return;
    QWidget::keyPressEvent(event);
}

void SettingsOverlayView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // With "system", the desktop's scheme decides.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyLook();
}

bool SettingsOverlayView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (auto* widget = qobject_cast<QWidget*>(watched))
            m_scroll->ensureWidgetVisible(widget, 8, 24);
    }
    return QWidget::eventFilter(watched, event);
}
