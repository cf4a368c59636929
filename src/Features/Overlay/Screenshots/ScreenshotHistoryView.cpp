#include "Features/Overlay/Screenshots/ScreenshotHistoryView.h"

#include "Features/Overlay/Screenshots/ScreenshotCard.h"
#include "Features/Overlay/Screenshots/ScreenshotLook.h"
#include "Features/Overlay/Screenshots/ScreenshotPreview.h"
#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Services/Screenshot/ScreenshotManager.h"
#include "Views/Animation/WidgetTransition.h"
#include "Views/Controls/PageFrame.h"
#include "Views/Style/AppearanceMode.h"
#include "Views/Style/OverlayPalette.h"
#include "Views/Style/ThinScrollBar.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace {

constexpr int previewMs = 300;
constexpr int sideMargin = 28;

void setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

QLabel* textLabel(const QString& text, int size, QFont::Weight weight, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(ScreenshotLook::font(size, weight));
    return label;
}

} // namespace

// "xmark.circle.fill" that turns mint and grows by a tenth while the pointer is over it.
class ScreenshotCloseButton : public QWidget {
public:
    static constexpr int side = 24;

    ScreenshotCloseButton(std::function<void()> onPress, QWidget* parent)
        : QWidget(parent), m_onPress(std::move(onPress)) {
        setFixedSize(side, side);
        setAttribute(Qt::WA_Hover);
        setAccessibleName(QStringLiteral("Close"));
        m_hover = new QVariantAnimation(this);
        m_hover->setDuration(150);
        m_hover->setEasingCurve(QEasingCurve::OutCubic);
        connect(m_hover, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
            m_level = value.toDouble();
            update();
        });
    }
    void setColors(const QColor& rest, const QColor& hover) {
        m_rest = rest;
        m_hoverColor = hover;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        const QColor color = ScreenshotLook::mix(m_rest, m_hoverColor, m_level);
        const double size = 20.0 * (1.0 + 0.1 * m_level);
        const QPixmap symbol =
            ScreenshotLook::symbol(QStringLiteral("xmark.circle.fill"), 22, color, devicePixelRatioF());
        const QRectF target((side - size) / 2.0, (side - size) / 2.0, size, size);
        painter.drawPixmap(target, symbol, QRectF(symbol.rect()));
    }
    void enterEvent(QEnterEvent*) override { animate(1.0); }
    void leaveEvent(QEvent*) override { animate(0.0); }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (underMouse() && m_onPress)
            m_onPress();
    }

private:
    void animate(double to) {
        m_hover->stop();
        m_hover->setStartValue(m_level);
        m_hover->setEndValue(to);
        m_hover->start();
    }
    std::function<void()> m_onPress;
    QVariantAnimation* m_hover = nullptr;
    double m_level = 0.0;
    QColor m_rest = Qt::white;
    QColor m_hoverColor = Qt::cyan;
};

ScreenshotHistoryView::ScreenshotHistoryView(Dependencies dependencies, std::function<void()> onClose,
                                             QWidget* parent)
    : QWidget(parent), m_onClose(std::move(onClose)), m_defaults(dependencies.defaults) {
    m_model = new ScreenshotPageModel({dependencies.manager, dependencies.clock, dependencies.notifications},
                                      m_onClose, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    PageFrame::addDragStrip(layout, this);

    layout->addWidget(buildHeader());
    m_divider = PageFrame::addDivider(layout, this, sideMargin);
    m_divider->setAutoFillBackground(true);

    m_body = new QStackedWidget(this);
    m_body->addWidget(buildStateBody());
    m_body->addWidget(buildGrid());
    layout->addWidget(m_body, 1);
    layout->addWidget(buildFooter());

    m_preview = new ScreenshotPreview(*m_model, this);
    m_preview->hide();
    m_previewTransition = new WidgetTransition(this);

    connect(m_model, &ScreenshotPageModel::bodyChanged, this, &ScreenshotHistoryView::refreshBody);
    connect(m_model, &ScreenshotPageModel::screenshotsChanged, this, &ScreenshotHistoryView::refreshCards);
    connect(m_model, &ScreenshotPageModel::previewChanged, this, &ScreenshotHistoryView::refreshPreview);
    connect(&m_defaults, &Defaults::changed, this, [this](const QString& key) {
        if (key == QLatin1String(SettingsKey::appearanceMode))
            applyAppearance();
    });

    applyAppearance();
    refreshCards();
    refreshBody();
}

ScreenshotHistoryView::~ScreenshotHistoryView() {
    m_model->leave();
}

QWidget* ScreenshotHistoryView::buildHeader() {
    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(sideMargin, 24, sideMargin, 12);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(6);
    m_title = textLabel(QStringLiteral("Screenshots"), 22, QFont::Bold, header);
    m_subtitle = textLabel(QStringLiteral("Your recent screenshots, captured automatically"), 13,
                           QFont::Normal, header);
    m_hint = textLabel(QStringLiteral("Screenshots appear here a few seconds after capture."), 11,
                       QFont::Normal, header);
    texts->addWidget(m_title);
    texts->addWidget(m_subtitle);
    texts->addWidget(m_hint);
    row->addLayout(texts, 1);
    m_close = new ScreenshotCloseButton(
        [this] {
            if (m_onClose)
                m_onClose();
        },
        header);
    row->addWidget(m_close, 0, Qt::AlignTop);
    return header;
}

QWidget* ScreenshotHistoryView::buildStateBody() {
    auto* state = new QWidget(this);
    auto* column = new QVBoxLayout(state);
    column->setContentsMargins(sideMargin, 40, sideMargin, 40);
    column->setSpacing(12);
    column->addStretch(1);
    m_stateIcon = new QLabel(state);
    m_stateIcon->setAlignment(Qt::AlignCenter);
    m_stateTitle = textLabel(QString(), 14, QFont::Medium, state);
    m_stateTitle->setAlignment(Qt::AlignCenter);
    m_stateLine = textLabel(QString(), 12, QFont::Normal, state);
    m_stateLine->setAlignment(Qt::AlignCenter);
    m_stateLine->setWordWrap(true);
    column->addWidget(m_stateIcon);
    column->addWidget(m_stateTitle);
    column->addWidget(m_stateLine);
    column->addStretch(1);
    return state;
}

QWidget* ScreenshotHistoryView::buildGrid() {
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThinScrollBar::apply(m_scroll);
    m_scroll->viewport()->setAutoFillBackground(false);
    m_scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    m_gridContent = new QWidget(m_scroll);
    m_gridContent->setAutoFillBackground(false);
    m_grid = new QGridLayout(m_gridContent);
    m_grid->setContentsMargins(24, 16, 24, 16);
    m_grid->setHorizontalSpacing(12);
    m_grid->setVerticalSpacing(12);
    m_grid->setColumnStretch(0, 1);
    m_grid->setColumnStretch(1, 1);
    m_grid->setColumnMinimumWidth(0, 10);
    m_grid->setColumnMinimumWidth(1, 10);
    m_grid->setAlignment(Qt::AlignTop);
    m_scroll->setWidget(m_gridContent);
    // setWidget() makes the content paint its own background; the glass must show through.
    m_gridContent->setAutoFillBackground(false);
    return m_scroll;
}

QWidget* ScreenshotHistoryView::buildFooter() {
    m_footer = new QWidget(this);
    auto* row = new QHBoxLayout(m_footer);
    row->setContentsMargins(8, 10, 8, 10);
    row->setSpacing(16);
    row->addStretch(1);
    const QList<std::pair<QString, QString>> hints = {
        {QStringLiteral("Hold to preview"), QStringLiteral("eye")},
        {QStringLiteral("Click to copy"), QStringLiteral("doc.on.doc")},
        {QStringLiteral("← Swipe to pin"), QStringLiteral("arrow.left")},
        {QStringLiteral("→ Swipe to delete"), QStringLiteral("arrow.right")},
    };
    for (const auto& [title, symbol] : hints) {
        auto* pair = new QHBoxLayout();
        pair->setSpacing(4);
        auto* icon = new QLabel(m_footer);
        auto* text = textLabel(title, 10, QFont::Normal, m_footer);
        pair->addWidget(icon);
        pair->addWidget(text);
        row->addLayout(pair);
        m_footerIcons.append({icon, symbol});
        m_footerTexts.append(text);
    }
    row->addStretch(1);
    return m_footer;
}

QList<ScreenshotCard*> ScreenshotHistoryView::cards() const {
    QList<ScreenshotCard*> ordered;
    for (const ScreenshotItem& each : m_model->screenshots()) {
        if (ScreenshotCard* card = m_cards.value(each.id))
            ordered.append(card);
    }
    return ordered;
}

QWidget* ScreenshotHistoryView::closeButton() const {
    return m_close;
}

void ScreenshotHistoryView::refreshBody() {
    switch (m_model->body()) {
    case ScreenshotPageModel::Body::Disabled:
        m_stateTitle->setText(QStringLiteral("Screenshot History is disabled"));
        m_stateLine->setText(QStringLiteral("Please turn it on in Settings"));
        m_body->setCurrentIndex(0);
        break;
    case ScreenshotPageModel::Body::Empty:
        m_stateTitle->setText(QStringLiteral("No screenshots yet"));
        m_stateLine->setText(QStringLiteral("Take a screenshot and it will appear here"));
        m_body->setCurrentIndex(0);
        break;
    case ScreenshotPageModel::Body::Grid:
        m_body->setCurrentIndex(1);
        break;
    }
}

void ScreenshotHistoryView::refreshCards() {
    const QList<ScreenshotItem>& items = m_model->screenshots();
    QSet<QUuid> listed;
    for (const ScreenshotItem& each : items)
        listed.insert(each.id);
    for (auto it = m_cards.begin(); it != m_cards.end();) {
        if (listed.contains(it.key())) {
            ++it;
            continue;
        }
        m_grid->removeWidget(*it);
        (*it)->deleteLater();
        it = m_cards.erase(it);
    }
    for (int index = 0; index < items.size(); ++index) {
        const QUuid id = items.at(index).id;
        ScreenshotCard* card = m_cards.value(id);
        if (!card) {
            card = new ScreenshotCard(*m_model, id, m_gridContent);
            m_cards.insert(id, card);
        } else {
            m_grid->removeWidget(card);
        }
        card->setIndex(index);
        card->setDark(m_dark);
        card->refresh();
        m_grid->addWidget(card, index / 2, index % 2);
        card->show();
    }
    refreshBody();
}

void ScreenshotHistoryView::refreshPreview(bool animated) {
    const std::optional<QUuid> shown = m_model->previewId();
    if (shown) {
        m_preview->setGeometry(rect());
        m_preview->showItem(*shown);
        if (!m_preview->isVisible()) {
            m_preview->show();
            m_preview->raise();
            if (animated)
                m_previewTransition->enter(m_preview, {0.0, 1.0, {}}, previewMs, QEasingCurve::OutCubic);
        }
        return;
    }
    if (!m_preview->isVisible())
        return;
    if (animated)
        m_previewTransition->leave(m_preview, {0.0, 1.0, {}}, previewMs, QEasingCurve::OutCubic);
    m_preview->hide();
    m_preview->showItem(QUuid());
}

void ScreenshotHistoryView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_preview->setGeometry(rect());
}

void ScreenshotHistoryView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Leaving the page ends every press: no preview opens behind the user's back.
    m_model->leave();
}

void ScreenshotHistoryView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        applyAppearance();
}

void ScreenshotHistoryView::applyAppearance() {
    const AppearanceMode mode =
        AppearanceModes::fromRawValue(m_defaults.stringValue(QLatin1String(SettingsKey::appearanceMode)))
            .value_or(AppearanceMode::dark);
    m_dark = AppearanceModes::isEffectivelyDark(mode);
    restyle();
}

void ScreenshotHistoryView::restyle() {
    using OverlayPalette::withAlpha;
    const QColor primary = m_dark ? QColor(Qt::white) : QColor(Qt::black);
    setTextColor(m_title, primary);
    setTextColor(m_subtitle, OverlayPalette::dimmedText(m_dark, 0.5));
    setTextColor(m_hint, OverlayPalette::dimmedText(m_dark, 0.35));
    m_close->setColors(withAlpha(primary, 0.7), OverlayPalette::mint(m_dark));
    QPalette dividerPalette = m_divider->palette();
    dividerPalette.setColor(QPalette::Window, withAlpha(primary, m_dark ? 0.2 : 0.15));
    m_divider->setPalette(dividerPalette);
    const qreal ratio = devicePixelRatioF();
    m_stateIcon->setPixmap(
        ScreenshotLook::symbol(QStringLiteral("camera.viewfinder"), 32, withAlpha(primary, 0.25), ratio));
    setTextColor(m_stateTitle, OverlayPalette::dimmedText(m_dark, 0.5));
    setTextColor(m_stateLine, OverlayPalette::dimmedText(m_dark, 0.35));
    for (const auto& [icon, symbol] : std::as_const(m_footerIcons))
        icon->setPixmap(ScreenshotLook::symbol(symbol, 10, withAlpha(primary, 0.5), ratio));
    for (QLabel* text : std::as_const(m_footerTexts))
        setTextColor(text, OverlayPalette::dimmedText(m_dark, 0.5));
    for (ScreenshotCard* card : std::as_const(m_cards))
        card->setDark(m_dark);
}
