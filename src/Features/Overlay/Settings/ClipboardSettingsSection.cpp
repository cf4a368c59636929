/*
 * Builds the Clipboard section and keeps it in step with the model. A choice in the retention
 * picker or a click on the clear button goes straight to the model. Each clipboardChanged signal,
 * and one call at construction, refills the picker and the description from the model.
 */
#include "Features/Overlay/Settings/ClipboardSettingsSection.h"

#include "Features/Overlay/Settings/SettingsLook.h"
#include "Features/Overlay/Settings/SettingsPageModel.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ClipboardSettingsSection::ClipboardSettingsSection(SettingsPageModel& model, QWidget* parent)
    : QWidget(parent), m_model(model) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    column->addWidget(SettingsLook::heading(QStringLiteral("Clipboard"), this));

    auto* row = new QHBoxLayout;
    auto* title = new QLabel(QStringLiteral("History Retention"), this);
    title->setFont(SettingsLook::font(13));
    // The picker reports the chosen item's day count rather than its index, and 0 stands for the
    // Forever choice in the model's menu.
    m_retention = SettingsLook::numberPicker(QStringLiteral("History Retention"), 120, this,
                                             [this](int days) { m_model.setRetentionDays(days); });
    // The label is the combo box's buddy: a reader names the box by it.
    title->setBuddy(m_retention);
    row->addWidget(title);
    row->addStretch(1);
    row->addWidget(m_retention);
    column->addLayout(row);

    m_description = new QLabel(this);
    m_description->setProperty("role", QStringLiteral("secondary"));
    m_description->setFont(SettingsLook::font(11));
    m_description->setWordWrap(true);
    column->addWidget(m_description);

    m_clear = SettingsLook::outlinedButton(QStringLiteral("Clear Clipboard History"), 13, this);
    connect(m_clear, &QPushButton::clicked, &m_model, &SettingsPageModel::clearClipboardHistory);
    auto* clearRow = new QHBoxLayout;
    clearRow->setContentsMargins(0, 4, 0, 0);
    clearRow->addWidget(m_clear);
    clearRow->addStretch(1);
    column->addLayout(clearRow);

    connect(&m_model, &SettingsPageModel::clipboardChanged, this, &ClipboardSettingsSection::refresh);
    refresh();
}

// Rebuilds the picker from retentionMenu, so a stored count outside the fixed choices still
// appears and is selected. The refill reports no choice, so it never loops back into
// setRetentionDays.
void ClipboardSettingsSection::refresh() {
    QList<std::pair<QString, int>> items;
    for (const SettingsPageModel::RetentionChoice& choice : m_model.retentionMenu())
        items.append({choice.title, choice.days});
    SettingsLook::fillNumberPicker(m_retention, items, m_model.retentionDays());
    m_description->setText(m_model.retentionDescription());
}
