/*
 * Builds the settings column and keeps its controls in step with SettingsPageModel. The
 * constructor stacks the sections into m_column, records where added sections belong, then
 * connects settingsChanged to refreshSettings, notesChanged to refreshBin and glassOpacityReset to
 * animateReset. Controls write straight to the model; the refreshes write back with signals
 * blocked, so showing a value never stores it again. The opacity slider is shared by user input,
 * refreshes and the reset glide: while m_resetAnimation is alive, refreshSettings leaves the
 * slider to the glide.
 */
#include "Features/Overlay/Settings/SettingsPanel.h"

#include "Features/Overlay/Settings/ClipboardSettingsSection.h"
#include "Features/Overlay/Settings/ScreenshotSettingsSection.h"
#include "Features/Overlay/Settings/SettingsLook.h"
#include "Features/Overlay/Settings/SettingsPageModel.h"
#include "Features/Overlay/Settings/StorageSettingsSection.h"
#include "Views/Controls/AccessibleRoles.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <cmath>

namespace {

// Tab focus only, so a click toggles the box without taking keyboard focus.
QCheckBox* toggle(const QString& text, const QString& tooltip, QWidget* parent) {
    auto* box = new QCheckBox(text, parent);
    box->setFont(SettingsLook::font(13));
    box->setToolTip(tooltip);
    box->setCursor(Qt::PointingHandCursor);
    box->setFocusPolicy(Qt::TabFocus);
    return box;
}

// Rounds to the nearest step, unlike opacityLabel, which truncates: 0.29 gives 28.999… here, so
// the slider shows 29 while the label reads "28%".
int sliderValue(double opacity) {
    return int(std::lround(opacity * 100.0));
}

} // namespace

SettingsPanel::SettingsPanel(SettingsPageModel& model, QWidget* parent) : QWidget(parent), m_model(model) {
    setMaximumWidth(maximumWidth);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* columnHolder = new QWidget(this);
    m_column = new QVBoxLayout(columnHolder);
    m_column->setContentsMargins(16, 16, 16, 16);
    m_column->setSpacing(8);
    outer->addWidget(columnHolder);

    addFeedback();
    m_column->addWidget(SettingsLook::divider(this));
    addAppearance();
    m_column->addWidget(SettingsLook::divider(this));
    addHints();
    m_column->addWidget(SettingsLook::divider(this));
    addRecycleBin();
    if (m_model.hasClipboard()) {
        m_column->addWidget(SettingsLook::divider(this));
        m_clipboard = new ClipboardSettingsSection(m_model, this);
        m_column->addWidget(m_clipboard);
    }
    if (m_model.hasScreenshots()) {
        m_column->addWidget(SettingsLook::divider(this));
        m_screenshots = new ScreenshotSettingsSection(m_model, this);
        m_column->addWidget(m_screenshots);
    }
    // Storage's divider goes in at this index, so sections added later land before Storage.
    // Without either history the count is 13 here: three items from Feedback, then a divider,
    // three from Appearance, a divider, two from Hints, a divider, and three from Recycle Bin.
    m_sectionInsertIndex = m_column->count();
    m_column->addWidget(SettingsLook::divider(this));
    m_storage = new StorageSettingsSection(m_model, this);
    m_column->addWidget(m_storage);
    // The footer goes into the outer layout, below the column holder, so added sections never land
    // after the version line.
    addFooter();

    connect(&m_model, &SettingsPageModel::settingsChanged, this, &SettingsPanel::refreshSettings);
    connect(&m_model, &SettingsPageModel::notesChanged, this, &SettingsPanel::refreshBin);
    connect(&m_model, &SettingsPageModel::glassOpacityReset, this, &SettingsPanel::animateReset);
    // The signals fire only on later changes, so the controls take their first values here.
    refreshSettings();
    refreshBin();
}

// The index rises twice per call, so several added sections keep their call order, each after its
// own divider, and Storage's divider moves down with them.
void SettingsPanel::addSection(QWidget* section) {
    section->setParent(this);
    m_column->insertWidget(m_sectionInsertIndex++, SettingsLook::divider(this));
    m_column->insertWidget(m_sectionInsertIndex++, section);
}

QPushButton* SettingsPanel::appearanceButton(AppearanceMode mode) const {
    // m_segments follows allCases() order; QList::value gives null when indexOf finds nothing
    // (-1).
    return m_segments.value(AppearanceModes::allCases().indexOf(mode));
}

void SettingsPanel::addFeedback() {
    m_column->addWidget(SettingsLook::heading(QStringLiteral("Feedback"), this));
    m_feedback =
        // "&&": a single ampersand would mark a mnemonic.
        toggle(QStringLiteral("Sound && Haptics"),
               QStringLiteral("Play a subtle sound and gentle haptic on save and key actions"), this);
    // refreshSettings sets the box with its signals blocked, so only a user toggle reaches the
    // model.
    connect(m_feedback, &QCheckBox::toggled, &m_model, &SettingsPageModel::setFeedbackEnabled);
    // As wide as its words, so that its focus ring hugs them.
    m_column->addWidget(m_feedback, 0, Qt::AlignLeft);
}

void SettingsPanel::addAppearance() {
    m_column->addWidget(SettingsLook::heading(QStringLiteral("Appearance"), this));

    auto* segments = new QHBoxLayout;
    segments->setSpacing(0);
    // Plain buttons marked "selected", so that Tab stops at each of them.
    const QList<AppearanceMode> modes = AppearanceModes::allCases();
    for (int i = 0; i < modes.size(); ++i) {
        const AppearanceMode mode = modes[i];
        QString title = AppearanceModes::rawValue(mode);
        // Only the first letter is raised; the rest of the raw value stays as it is.
        title[0] = title[0].toUpper();
        auto* segment = new QPushButton(title, this);
        segment->setProperty("role", QStringLiteral("segment"));
        // With a single mode it is marked "first". Only "selected" changes later, and
        // refreshSettings re-polishes for that.
        segment->setProperty("position", i == 0                  ? QStringLiteral("first")
                                         : i == modes.size() - 1 ? QStringLiteral("last")
                                                                 : QStringLiteral("middle"));
        segment->setFont(SettingsLook::font(13));
        segment->setCursor(Qt::PointingHandCursor);
        segment->setFocusPolicy(Qt::TabFocus);
        // Keeps the segment from becoming a default button that Enter would press.
        segment->setAutoDefault(false);
        connect(segment, &QPushButton::clicked, this, [this, mode] { m_model.setAppearanceMode(mode); });
        m_segments.append(segment);
        segments->addWidget(segment);
    }
    segments->addStretch(1);
    m_column->addLayout(segments);

    auto* opacityGroup = new QVBoxLayout;
    opacityGroup->setSpacing(4);
    auto* labelRow = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("Glass Opacity"), this);
    title->setFont(SettingsLook::font(13, QFont::Medium));
    m_opacityLabel = new QLabel(this);
    m_opacityLabel->setFont(SettingsLook::font(13, QFont::Medium));
    labelRow->addWidget(title);
    labelRow->addStretch(1);
    labelRow->addWidget(m_opacityLabel);
    opacityGroup->addLayout(labelRow);

    m_opacity = new QSlider(Qt::Horizontal, this);
    m_opacity->setRange(0, 100);
    m_opacity->setSingleStep(1);
    m_opacity->setPageStep(10);
    // A click gives it the keyboard too, so the arrow keys go on from where the click put it.
    m_opacity->setFocusPolicy(Qt::StrongFocus);
    m_opacity->setCursor(Qt::PointingHandCursor);
    m_opacity->setAccessibleName(QStringLiteral("Glass Opacity"));
    m_opacity->setToolTip(QStringLiteral("Drag to adjust overlay tint strength (affects readability). Lower "
                                         "values = more transparent, higher = more opaque."));
    // User input stops any glide first, so the user's value wins. The model then stores value /
    // 100, so 45 stores 0.45. Refreshes and glide frames set the slider with signals blocked, so
    // they never reach this handler.
    connect(m_opacity, &QSlider::valueChanged, this, [this](int value) {
        if (m_resetAnimation)
            m_resetAnimation->stop();
        m_model.setGlassOpacity(value / 100.0);
    });
    opacityGroup->addWidget(m_opacity);

    auto* resetRow = new QHBoxLayout;
    m_reset = SettingsLook::outlinedButton(QStringLiteral("Reset"), 12, this);
    // The model stores 0 and emits glassOpacityReset with the old value, which starts
    // animateReset.
    connect(m_reset, &QPushButton::clicked, &m_model, &SettingsPageModel::resetGlassOpacity);
    resetRow->addWidget(m_reset);
    resetRow->addStretch(1);
    opacityGroup->addLayout(resetRow);
    m_column->addLayout(opacityGroup);
}

void SettingsPanel::addHints() {
    m_column->addWidget(SettingsLook::heading(QStringLiteral("Hints"), this));
    m_hints = toggle(QStringLiteral("Show toolbar hints"),
                     QStringLiteral("Show keyboard shortcuts in toolbar button tooltips on hover."), this);
    connect(m_hints, &QCheckBox::toggled, &m_model, &SettingsPageModel::setShowToolbarHints);
    m_column->addWidget(m_hints, 0, Qt::AlignLeft);
}

void SettingsPanel::addRecycleBin() {
    m_column->addWidget(SettingsLook::heading(QStringLiteral("Recycle Bin"), this, 10));
    m_binCount = new QLabel(this);
    m_binCount->setFont(SettingsLook::font(13));
    m_column->addWidget(m_binCount);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    m_restoreAll = SettingsLook::outlinedButton(QStringLiteral("Restore All"), 13, this);
    m_emptyBin = SettingsLook::outlinedButton(QStringLiteral("Empty Bin"), 13, this);
    // Neither button says anything on the page but the count; a reader hears the new count said.
    connect(m_restoreAll, &QPushButton::clicked, this, [this] {
        m_model.restoreAll();
        announceBin();
    });
    connect(m_emptyBin, &QPushButton::clicked, this, [this] {
        m_model.emptyBin();
        announceBin();
    });
    buttons->addWidget(m_restoreAll);
    buttons->addWidget(m_emptyBin);
    buttons->addStretch(1);
    m_column->addLayout(buttons);
}

void SettingsPanel::addFooter() {
    auto* footer = new QVBoxLayout;
    footer->setSpacing(0);
    footer->addWidget(SettingsLook::divider(this));
    auto* version = new QLabel(QStringLiteral("V1.5"), this);
    version->setProperty("role", QStringLiteral("secondary"));
    version->setFont(SettingsLook::font(10));
    version->setAlignment(Qt::AlignCenter);
    version->setContentsMargins(0, 4, 0, 8);
    footer->addWidget(version);
    // layout() is the QVBoxLayout the constructor made on this widget. The trailing stretch keeps
    // spare height below the version line.
    auto* outer = static_cast<QVBoxLayout*>(layout());
    outer->addLayout(footer);
    outer->addStretch(1);
}

void SettingsPanel::refreshSettings() {
    // The blockers last to the end of the function, so setChecked cannot emit toggled and call the
    // setters back.
    const QSignalBlocker feedbackBlocker(m_feedback);
    m_feedback->setChecked(m_model.feedbackEnabled());
    const QSignalBlocker hintsBlocker(m_hints);
    m_hints->setChecked(m_model.showToolbarHints());
    // Gives -1 when the stored mode is not in allCases(), and then no segment is marked selected.
    const int chosen = AppearanceModes::allCases().indexOf(m_model.appearanceMode());
    for (int i = 0; i < m_segments.size(); ++i) {
        QPushButton* segment = m_segments[i];
        const bool selected = i == chosen;
        // Unchanged segments are skipped. A changed one is unpolished and polished so that style
        // rules keyed on the property are applied again.
        if (segment->property("selected").toBool() == selected)
            continue;
        segment->setProperty("selected", selected);
        // The segments are plain buttons, not checkable ones, so a screen reader learns the choice
        // from this description.
        segment->setAccessibleDescription(selected ? QStringLiteral("selected") : QString());
        segment->style()->unpolish(segment);
        segment->style()->polish(segment);
    }
    m_opacityLabel->setText(m_model.glassOpacityLabel());
    // During a glide the label already shows the stored value while the slider is still moving
    // toward it.
    if (!m_resetAnimation) {
        const QSignalBlocker sliderBlocker(m_opacity);
        m_opacity->setValue(sliderValue(m_model.glassOpacity()));
    }
}

void SettingsPanel::refreshBin() {
    m_binCount->setText(QStringLiteral("Items in bin: %1").arg(m_model.recycleBinCount()));
}

void SettingsPanel::announceBin() {
    refreshBin();
    // Reads the label's new text aloud as a status message.
    AccessibleRoles::announceStatus(m_binCount, m_binCount->text());
}

void SettingsPanel::animateReset(double from) {
    // The value is stored already; the slider glides to it from where it was shown: the value
    // before the reset, or where an earlier glide had brought it. It shows that place until the
    // first frame, rather than the stored value the refresh before this put in.
    const int start = m_resetAnimation ? m_opacity->value() : sliderValue(from);
    // With DeleteWhenStopped, stopping deletes the old glide and the QPointer reads null. start
    // was taken before that: a second reset while the slider stands at 30 glides again from 30,
    // not from the value it was reset from.
    if (m_resetAnimation)
        m_resetAnimation->stop();
    {
        const QSignalBlocker blocker(m_opacity);
        m_opacity->setValue(start);
    }
    // Example: from 0.6 with no glide running, the slider goes 60 to 0 over 150 ms, easing in and
    // out. When the glide ends it deletes itself, m_resetAnimation turns null, and refreshSettings
    // drives the slider again.
    auto* animation = new QVariantAnimation(this);
    animation->setDuration(SettingsPageModel::resetAnimationMs);
    animation->setEasingCurve(QEasingCurve::InOutQuad);
    animation->setStartValue(start);
    animation->setEndValue(0);
    connect(animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        // Blocked, because 0 is already stored and an unblocked change would reach the
        // valueChanged handler, which stops this very animation.
        const QSignalBlocker blocker(m_opacity);
        m_opacity->setValue(value.toInt());
    });
    m_resetAnimation = animation;
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}
