/*
 * Builds the Storage section of the settings page and keeps it in step with SettingsPageModel. The
 * constructor lays out a heading, a captioned box that shows the notes folder through
 * MiddleElidedLabel, a ButtonGrid of three buttons wired to the model, and a status row. The
 * model's notesFolderChanged and statusMessageChanged signals refresh the folder text and the
 * status row, and both are read once at construction so the section starts current. The
 * constructor draws no symbols: applyLook paints them for a scheme and has to run again whenever
 * the scheme changes.
 */
#include "Features/Overlay/Settings/StorageSettingsSection.h"

#include "Features/Overlay/Settings/SettingsLook.h"
#include "Features/Overlay/Settings/SettingsPageModel.h"
#include "Views/Controls/AccessibleRoles.h"
#include "Views/Controls/ButtonGrid.h"
#include "Views/Style/OverlayPalette.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The side of a button's symbol in device-independent pixels; symbolGap is the clear room after it
// inside the same icon, so each icon is 19 by 13.
constexpr int symbolSize = 13;
constexpr int symbolGap = 6;
} // namespace

MiddleElidedLabel::MiddleElidedLabel(QWidget* parent) : QWidget(parent) {
    // The label takes any width the row offers but keeps one line's height, so a long text is
    // shortened to fit rather than widening the box.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void MiddleElidedLabel::setText(const QString& text) {
    // An unchanged text skips the tooltip, geometry and repaint work below.
    if (text == m_text)
        return;
    m_text = text;
    setToolTip(text);
    setAccessibleName(text);
    // The size hint follows the text, so the layout is told it may have changed.
    updateGeometry();
    update();
}

void MiddleElidedLabel::setColor(const QColor& color) {
    m_color = color;
    update();
}

QString MiddleElidedLabel::shownText() const {
    // Worked out again on each paint from the current width, so a resize changes what is shown
    // without a new setText. A text that fits comes back whole.
    return fontMetrics().elidedText(m_text, Qt::ElideMiddle, width());
}

QSize MiddleElidedLabel::sizeHint() const {
    // The label asks for its full text's width, but the Expanding policy lets the layout give it
    // less, and shownText then elides.
    return {fontMetrics().horizontalAdvance(m_text), fontMetrics().height()};
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    // The layout never squeezes the label below three ellipsis widths, so a narrow box still shows
    // something around the ellipsis.
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, fontMetrics().height()};
}

void MiddleElidedLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(m_color);
    painter.setFont(font());
    // The pen is m_color, which applyLook sets.
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, shownText());
}

StorageSettingsSection::StorageSettingsSection(SettingsPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(SettingsLook::heading(QStringLiteral("Storage"), this));

    auto* locationGroup = new QVBoxLayout;
    locationGroup->setSpacing(4);
    auto* caption = new QLabel(QStringLiteral("Current location"), this);
    // The role property lets the page's style choose the colour instead of fixing it here.
    caption->setProperty("role", QStringLiteral("secondary"));
    caption->setFont(SettingsLook::font(11, QFont::Medium));
    locationGroup->addWidget(caption);

    auto* box = new QFrame(this);
    box->setProperty("role", QStringLiteral("locationBox"));
    auto* boxRow = new QHBoxLayout(box);
    boxRow->setContentsMargins(10, 8, 10, 8);
    boxRow->setSpacing(8);
    m_folderSymbol = new QLabel(box);
    m_folderSymbol->setFixedSize(11, 11);
    m_location = new MiddleElidedLabel(box);
    m_location->setFont(SettingsLook::monospaceFont(11));
    boxRow->addWidget(m_folderSymbol);
    // Stretch 1 gives the path every pixel the symbol leaves, so elision starts only when the box
    // itself is narrow.
    boxRow->addWidget(m_location, 1);
    locationGroup->addWidget(box);
    column->addLayout(locationGroup);

    // The three buttons share the section's width from edge to edge, and go on two rows when the
    // panel is too narrow for them side by side.
    auto* buttons = new ButtonGrid(this);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->setSpacing(8);
    m_open = symbolButton(QStringLiteral("Open Folder"), QStringLiteral("folder"));
    m_change = symbolButton(QStringLiteral("Change…"), QStringLiteral("arrow.right.circle"));
    m_export = symbolButton(QStringLiteral("Export…"), QStringLiteral("square.and.arrow.up"));
    // Each click goes straight to the model. The section reacts only to what the model signals
    // afterwards.
    connect(m_open, &QPushButton::clicked, &m_model, &SettingsPageModel::openFolder);
    connect(m_change, &QPushButton::clicked, &m_model, &SettingsPageModel::changeFolder);
    connect(m_export, &QPushButton::clicked, &m_model, &SettingsPageModel::exportBackup);
    for (QPushButton* button : {m_open, m_change, m_export})
        buttons->addButton(button);
    m_buttons = buttons;
    column->addWidget(buttons);

    m_statusRow = new QWidget(this);
    auto* statusLayout = new QHBoxLayout(m_statusRow);
    statusLayout->setContentsMargins(0, 6, 0, 0);
    statusLayout->setSpacing(6);
    m_statusSymbol = new QLabel(m_statusRow);
    m_statusSymbol->setFixedSize(10, 10);
    m_statusText = new QLabel(m_statusRow);
    m_statusText->setProperty("role", QStringLiteral("secondary"));
    m_statusText->setFont(SettingsLook::font(11, QFont::Medium));
    // A long outcome goes on more lines, within the width the panel has: it never asks for more.
    m_statusText->setWordWrap(true);
    // Ignored horizontally, so a long message never widens the panel. Height-for-width lets the
    // layout give a wrapped message as many lines as it needs at the width it was given.
    QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
    wrapping.setHeightForWidth(true);
    m_statusText->setSizePolicy(wrapping);
    // Top-aligned, so the tick stays by the first line when the message wraps.
    statusLayout->addWidget(m_statusSymbol, 0, Qt::AlignTop);
    statusLayout->addWidget(m_statusText, 1);
    column->addWidget(m_statusRow);

    connect(&m_model, &SettingsPageModel::notesFolderChanged, this,
            [this] { m_location->setText(m_model.notesFolderText()); });
    connect(&m_model, &SettingsPageModel::statusMessageChanged, this, &StorageSettingsSection::refreshStatus);
    // Read once here, because the signals only report later changes.
    m_location->setText(m_model.notesFolderText());
    refreshStatus();
}

QPushButton* StorageSettingsSection::symbolButton(const QString& text, const QString& symbol) {
    // The symbol's name is kept on the button and drawn only in applyLook, which can tint it for
    // either scheme.
    QPushButton* button = SettingsLook::outlinedButton(text, 13, this);
    button->setProperty("symbol", symbol);
    // The icon size includes the gap, so the label starts symbolGap pixels after the symbol.
    button->setIconSize(QSize(symbolSize + symbolGap, symbolSize));
    return button;
}

void StorageSettingsSection::applyLook(bool dark) {
    // Symbols are rendered at the screen's pixel ratio so they stay sharp on high-density
    // displays.
    const qreal ratio = devicePixelRatioF();
    for (QPushButton* button : {m_open, m_change, m_export}) {
        // The symbol with clear room after it: the button's style would set the label against it.
        const QPixmap symbol = SettingsLook::symbol(button->property("symbol").toString(), symbolSize,
                                                    OverlayPalette::primaryText(dark), ratio);
        // Sized in device pixels, then tagged with the ratio so it counts as 19 by 13 logical
        // pixels. At ratio 2 it holds 38 by 26.
        QPixmap spaced(QSize(symbolSize + symbolGap, symbolSize) * ratio);
        spaced.setDevicePixelRatio(ratio);
        // Transparent, so the gap and any room around a shorter symbol show the button behind.
        spaced.fill(Qt::transparent);
        QPainter painter(&spaced);
        // The left edge sits at 0 so the gap falls on the right, and the symbol is centred in the
        // 13-pixel height. A symbol 11 high sits at y 1.
        painter.drawPixmap(QPointF(0, (symbolSize - symbol.deviceIndependentSize().height()) / 2), symbol);
        // Painting has to end before the pixmap becomes an icon.
        painter.end();
        button->setIcon(QIcon(spaced));
    }
    m_folderSymbol->setPixmap(
        SettingsLook::symbol(QStringLiteral("folder.fill"), 11,
                             OverlayPalette::scaledAlpha(SettingsLook::headingText(dark), 0.7), ratio));
    m_location->setColor(OverlayPalette::labelText(dark));
    m_statusSymbol->setPixmap(SettingsLook::symbol(QStringLiteral("checkmark.circle.fill"), 10,
                                                   OverlayPalette::storageReadyTick(), ratio));
}

void StorageSettingsSection::refreshStatus() {
    const std::optional<QString> message = m_model.statusMessage();
    // When there is no message the label is emptied, and the row is hidden below.
    m_statusText->setText(message.value_or(QString()));
    // What the line sums up, in full, on hover.
    m_statusText->setToolTip(m_model.statusDetail());
    // The detail also becomes the accessible description, so a reader hears what the tooltip
    // shows.
    m_statusText->setAccessibleDescription(m_model.statusDetail());
    // Without a message the row is hidden and takes no space. An empty message still shows it.
    m_statusRow->setVisible(message.has_value());
    // The row may lie below the fold and never has the keyboard: a reader hears the outcome said.
    if (message && isVisible())
        AccessibleRoles::announceStatus(this, *message);
}
