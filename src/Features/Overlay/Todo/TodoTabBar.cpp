/*
 * Builds the two-tab bar from two flat buttons that carry only the titles, while the bar itself
 * paints the backdrop and the chosen-tab fills. One fade value, m_level, runs from 0 to 1 and
 * drives both. chosen() turns it into each tab's share, applyTitleColors() mixes the title colours
 * from that share into the buttons' palettes, and paintEvent() scales the accent fill by it.
 * setCurrentIndex() either sets m_level at once or animates it with m_fade, and each step of the
 * fade recolours the titles and repaints. A click only emits tabClicked; the tab changes when the
 * owner calls setCurrentIndex().
 */
#include "Features/Overlay/Todo/TodoTabBar.h"

#include "Views/Controls/AccessibleRoles.h"
#include "Views/Controls/FocusRing.h"
#include "Views/Style/OverlayPalette.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVariantAnimation>

namespace {
constexpr int barHeight = 36;
constexpr qreal barRadius = 8;
constexpr qreal tabRadius = 6;

} // namespace

TodoTabBar::TodoTabBar(QWidget* parent)
    : QWidget(parent), m_todos(new QPushButton(QStringLiteral("To-Dos"), this)),
      m_done(new QPushButton(QStringLiteral("Done"), this)), m_fade(new QVariantAnimation(this)) {
    setFixedHeight(barHeight);
    AccessibleRoles::markTabList(this);
    setAccessibleName(QStringLiteral("Lists"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (QPushButton* tab : {m_todos, m_done}) {
        tab->setFlat(true);
        // Reached with Tab and chosen with Space, as a button is; the bar draws its focus.
        AccessibleRoles::markTab(tab);
        tab->setFocusPolicy(Qt::TabFocus);
        m_rings.append(new FocusRing(tab, true, tabRadius, -1));
        tab->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
        // The bar paints the fills; the buttons only carry the titles, coloured by palette.
        tab->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; }"));
        QFont font = tab->font();
        font.setPixelSize(13);
        font.setWeight(QFont::Medium);
        tab->setFont(font);
        layout->addWidget(tab, 1);
    }
    AccessibleRoles::setTabSelected(m_todos, true);
    // Clicking does not change the chosen tab here; the owner must answer tabClicked with
    // setCurrentIndex() for the fill and titles to move.
    connect(m_todos, &QPushButton::clicked, this, [this] { Q_EMIT tabClicked(0); });
    connect(m_done, &QPushButton::clicked, this, [this] { Q_EMIT tabClicked(1); });

    m_fade->setDuration(switchMs);
    m_fade->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_fade, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_level = value.toDouble();
        applyTitleColors();
        update();
    });
    // Gives the bar its starting colours, which also fills both titles' palettes for the first
    // time, so it must run after both buttons exist.
    setColors(OverlayPalette::primaryText(true), OverlayPalette::secondaryLabel(true),
              OverlayPalette::mint(true), OverlayPalette::mintText(true));
}

void TodoTabBar::setCurrentIndex(int index, bool animate) {
    // Any index other than 1 counts as 0, so -1 or 5 both choose "To-Dos".
    index = index == 1 ? 1 : 0;
    // Returns early when the tab is already chosen and either a fade may still be heading there or
    // the level already sits on it. A non-animated call for the current index during a fade still
    // goes on and snaps the level to the end.
    if (index == m_index && (animate || m_level == double(index)))
        return;
    m_index = index;
    AccessibleRoles::setTabSelected(m_todos, index == 0);
    AccessibleRoles::setTabSelected(m_done, index == 1);
    // Stops any running fade first, so a new one starts from wherever the old one had reached:
    // switching back at level 0.4 fades from 0.4 to 0, not from 1.
    m_fade->stop();
    if (!animate) {
        m_level = index;
        applyTitleColors();
        update();
        return;
    }
    m_fade->setStartValue(m_level);
    m_fade->setEndValue(double(index));
    m_fade->start();
}

void TodoTabBar::setColors(const QColor& text, const QColor& secondary, const QColor& accent,
                           const QColor& accentText) {
    m_text = text;
    m_secondary = secondary;
    m_accent = accent;
    m_accentText = accentText;
    applyTitleColors();
    update();
}

void TodoTabBar::setDark(bool dark) {
    for (FocusRing* ring : std::as_const(m_rings))
        ring->setDark(dark);
}

// The tab's share of the fade; with m_level 0.25, "Done" gets 0.25 and "To-Dos" 0.75, so the two
// shares always add up to 1.
double TodoTabBar::chosen(int index) const {
    return index == 1 ? m_level : 1.0 - m_level;
}

QColor TodoTabBar::titleColor(int index) const {
    // An unchosen title is the text colour at 60% of its alpha; it moves towards accentText in
    // proportion to the tab's share.
    return OverlayPalette::mix(OverlayPalette::scaledAlpha(m_text, 0.6), m_accentText, chosen(index));
}

// The titles are coloured through each button's ButtonText palette entry, because the buttons'
// style sheet sets only border and background.
void TodoTabBar::applyTitleColors() {
    for (int index : {0, 1}) {
        QPushButton* tab = index == 0 ? m_todos : m_done;
        QPalette palette = tab->palette();
        palette.setColor(QPalette::ButtonText, titleColor(index));
        tab->setPalette(palette);
    }
}

void TodoTabBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath bar;
    bar.addRoundedRect(QRectF(rect()), barRadius, barRadius);
    // The backdrop covers the whole widget in the secondary colour, scaled to 8% of its alpha.
    painter.fillPath(bar, OverlayPalette::scaledAlpha(m_secondary, 0.08));
    for (int index : {0, 1}) {
        const double amount = chosen(index);
        // A tab with no share is skipped, so at rest only the chosen tab gets a fill.
        if (amount <= 0.0)
            continue;
        QPainterPath tab;
        // The fill follows the button's current geometry, so it stays under its title at any
        // width.
        tab.addRoundedRect(QRectF((index == 0 ? m_todos : m_done)->geometry()), tabRadius, tabRadius);
        // The fill's alpha is scaled by 0.15 times the share; midway through a fade both tabs show
        // partial fills.
        painter.fillPath(tab, OverlayPalette::scaledAlpha(m_accent, 0.15 * amount));
    }
}
