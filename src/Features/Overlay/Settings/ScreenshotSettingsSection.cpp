/*
 * Builds the Screenshot History section: a check box that turns capture on and off, a hint row
 * beside it, and a row with the maximum-count picker. Edits go straight to the model. Each
 * screenshotsChanged signal, and one call at construction, runs refresh. Refresh sets the check
 * box without echoing it, shows the hint and limit rows only while capture is on, and refills the
 * picker. It then repaints the hint through applyLook with the last scheme given. applyLook is
 * also called from outside when the scheme changes.
 */
#include "Features/Overlay/Settings/ScreenshotSettingsSection.h"

#include "Features/Overlay/Settings/SettingsLook.h"
#include "Features/Overlay/Settings/SettingsPageModel.h"
#include "Views/Style/OverlayPalette.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr int kHintPixelSize = 10;
}

ScreenshotSettingsSection::ScreenshotSettingsSection(SettingsPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(SettingsLook::heading(QStringLiteral("Screenshot History"), this));

    auto* switchRow = new QHBoxLayout;
    // The switch says what it does; the heading above it names the section only.
    m_switch = new QCheckBox(QStringLiteral("Keep screenshot history"), this);
    m_switch->setFont(SettingsLook::font(13));
    m_switch->setCursor(Qt::PointingHandCursor);
    // Tab only, so a click on the switch does not take keyboard focus away from the page.
    m_switch->setFocusPolicy(Qt::TabFocus);
    m_switch->setAccessibleName(QStringLiteral("Screenshot History"));
    // toggled fires for changes made in code as well, so refresh blocks it while it sets the box
    // from the model.
    connect(m_switch, &QCheckBox::toggled, &m_model, &SettingsPageModel::setScreenshotHistoryEnabled);
    switchRow->addWidget(m_switch);

    m_hint = new QWidget(this);
    auto* hintRow = new QHBoxLayout(m_hint);
    hintRow->setContentsMargins(0, 0, 0, 0);
    m_hintSymbol = new QLabel(m_hint);
    m_hintSymbol->setFixedSize(kHintPixelSize, kHintPixelSize);
    m_hintText = new QLabel(m_hint);
    m_hintText->setFont(SettingsLook::font(kHintPixelSize));
    // Beside the switch on a narrow panel, the hint goes on two lines rather than past the edge.
    m_hintText->setWordWrap(true);
    hintRow->addWidget(m_hintSymbol);
    hintRow->addWidget(m_hintText, 1);
    // The hint takes the row's stretch, so the switch keeps its natural width and the hint wraps
    // in what is left.
    switchRow->addWidget(m_hint, 1);
    column->addLayout(switchRow);

    m_limitRow = new QWidget(this);
    auto* limitLayout = new QHBoxLayout(m_limitRow);
    limitLayout->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(QStringLiteral("Max Screenshots"), m_limitRow);
    title->setFont(SettingsLook::font(13));
    m_maxPicker = SettingsLook::numberPicker(QStringLiteral("Max Screenshots"), 80, m_limitRow,
                                             [this](int count) { m_model.setMaxScreenshots(count); });
    title->setBuddy(m_maxPicker); // names the combo box for a screen reader
    limitLayout->addWidget(title);
    limitLayout->addStretch(1);
    limitLayout->addWidget(m_maxPicker);
    column->addWidget(m_limitRow);

    connect(&m_model, &SettingsPageModel::screenshotsChanged, this, &ScreenshotSettingsSection::refresh);
    refresh();
}

// The hint's symbol and spacing follow the permission state. While permission is missing it shows
// an orange warning triangle with a 6 px gap. Otherwise it shows a keyboard in the heading colour
// with a 4 px gap.
void ScreenshotSettingsSection::applyLook(bool dark) {
    m_dark = dark;
    // Both hints in the heading colour: at a further 0.6 the 10 px text fades into the glass.
    const QColor text = SettingsLook::headingText(dark);
    const bool warning = m_model.screenshotPermissionMissing();
    m_hintSymbol->setPixmap(SettingsLook::symbol(
        warning ? QStringLiteral("exclamationmark.triangle.fill") : QStringLiteral("keyboard"),
        kHintPixelSize, warning ? OverlayPalette::orange(false) : text, devicePixelRatioF()));
    m_hintText->setStyleSheet(QStringLiteral("color: %1;").arg(OverlayPalette::css(text)));
    m_hint->layout()->setSpacing(warning ? 6 : 4);
}

void ScreenshotSettingsSection::refresh() {
    const bool enabled = m_model.screenshotHistoryEnabled();
    {
        // Blocked so that setting the box from the model does not call setScreenshotHistoryEnabled
        // a second time.
        const QSignalBlocker blocker(m_switch);
        m_switch->setChecked(enabled);
    }
    m_hintText->setText(m_model.screenshotHint());
    m_hint->setVisible(enabled);
    m_limitRow->setVisible(enabled);

    QList<std::pair<QString, int>> items;
    for (const int count : m_model.maxScreenshotsMenu())
        items.append({QString::number(count), count});
    SettingsLook::fillNumberPicker(m_maxPicker, items, m_model.maxScreenshots());
    // Repaints with the stored scheme, because this signal may have changed the permission state
    // and, with it, the hint's symbol.
    applyLook(m_dark);
}
