/*
 * Builds a row of five ToolIconButtons and owns a ToolbarModel. Four buttons re-emit their clicks
 * as request signals, while the lock button and a double click on empty row space toggle the
 * model's lock. Model signals flow back into updateLock and each button's hints, and updateColours
 * pushes the scheme's icon and accent colours to every button.
 */
#include "Features/Overlay/Chrome/ToolbarView.h"

#include "Features/Overlay/Chrome/ToolIconButton.h"
#include "Features/Overlay/Chrome/ToolbarModel.h"
#include "Services/Hotkey/ShortcutFormatter.h"
#include "Views/Controls/FocusRegions.h"
#include "Views/Style/OverlayPalette.h"

#include <QHBoxLayout>
#include <QMouseEvent>

namespace {

// Example: "Search notes" with Ctrl+F gives "Search notes • " followed by ShortcutFormatter's text
// for those keys.
QString hint(const QString& label, QKeyCombination keys) {
    return label + QStringLiteral(" • ") + ShortcutFormatter::text(keys);
}

} // namespace

ToolbarView::ToolbarView(Defaults& defaults, Clock& clock, bool darkScheme, QWidget* parent)
    : QWidget(parent), m_model(new ToolbarModel(defaults, clock, this)), m_dark(darkScheme) {
    setAccessibleName(QStringLiteral("Toolbar"));
    FocusRegions::mark(this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 0, 4, 0);
    row->setSpacing(10);

    const auto add = [this, row, &clock](const ToolIconButton::Style& style, const QString& name) {
        auto* button = new ToolIconButton(style, clock, this);
        button->setAccessibleName(name);
        row->addWidget(button, 0, Qt::AlignVCenter);
        return button;
    };
    // Style fields in order are symbol, symbol size, hint text and hint offset. This hint is
    // offset by 16, and the settings hint by -8.
    m_openNotes =
        add({QStringLiteral("folder"), 16, hint(QStringLiteral("Open notes"), Qt::CTRL | Qt::Key_O), 16},
            QStringLiteral("Open Notes"));
    m_search = add({QStringLiteral("magnifyingglass"), 16,
                    hint(QStringLiteral("Search notes"), Qt::CTRL | Qt::Key_F), 0},
                   QStringLiteral("Search"));
    // The stretch pushes lock, new note and settings to the row's right end, with open notes and
    // search at the left.
    row->addStretch(1);
    row->addSpacing(8);
    m_lock =
        add({QStringLiteral("lock.fill"), 13, hint(QStringLiteral("Lock overlay"), Qt::CTRL | Qt::Key_L), 0},
            QStringLiteral("Lock"));
    // A toggle: a reader hears it checked while the overlay is locked, and each change of it.
    m_lock->setCheckable(true);
    m_newNote = add({QStringLiteral("plus"), 13, hint(QStringLiteral("New note"), Qt::CTRL | Qt::Key_N), 0},
                    QStringLiteral("New Note"));
    m_settings =
        add({QStringLiteral("gearshape"), 16, hint(QStringLiteral("Settings"), Qt::CTRL | Qt::Key_Comma), -8},
            QStringLiteral("Settings"));

    connect(m_openNotes, &QAbstractButton::clicked, this, &ToolbarView::openNotesRequested);
    connect(m_search, &QAbstractButton::clicked, this, &ToolbarView::searchRequested);
    connect(m_newNote, &QAbstractButton::clicked, this, &ToolbarView::newNoteRequested);
    connect(m_settings, &QAbstractButton::clicked, this, &ToolbarView::settingsRequested);
    // updateLock runs on lockedChanged and sets the checked state from the model, so the button
    // follows the setting rather than the click's own toggle.
    connect(m_lock, &QAbstractButton::clicked, m_model, &ToolbarModel::toggleLock);
    connect(m_model, &ToolbarModel::lockedChanged, this, &ToolbarView::updateLock);
    connect(m_model, &ToolbarModel::hintsEnabledChanged, this, [this](bool enabled) {
        for (ToolIconButton* button : {m_openNotes, m_search, m_lock, m_newNote, m_settings})
            button->setHintsEnabled(enabled);
    });
    // The signals report only changes, so hints, lock look and colours are set once here from the
    // current state.
    for (ToolIconButton* button : {m_openNotes, m_search, m_lock, m_newNote, m_settings})
        button->setHintsEnabled(m_model->hintsEnabled());
    updateLock();
    updateColours();
}

void ToolbarView::setDarkScheme(bool dark) {
    m_dark = dark;
    updateColours();
}

void ToolbarView::updateColours() {
    const QColor icon = OverlayPalette::toolbarIcon(m_dark);
    for (ToolIconButton* button : {m_openNotes, m_search, m_lock, m_newNote, m_settings}) {
        button->setIconColor(icon);
        button->setAccent(OverlayPalette::mint(m_dark));
        button->setDarkScheme(m_dark);
    }
}

void ToolbarView::updateLock() {
    const bool locked = m_model->isLocked();
    m_lock->setSymbol(locked ? QStringLiteral("lock.fill") : QStringLiteral("lock.open"));
    m_lock->setHighlighted(locked);
    m_lock->setChecked(locked);
    // Example: while locked this reads "Pinned. Double-tap or press Ctrl+L to toggle pin".
    setAccessibleDescription(m_model->accessibilityValue() +
                             QStringLiteral(". Double-tap or press Ctrl+L to toggle pin"));
}

// Accepting the press keeps it from going on to the parent, so the matching release comes to this
// row.
void ToolbarView::mousePressEvent(QMouseEvent* event) {
    // The row itself takes the clicks that miss every control, for the double click.
    event->accept();
}

void ToolbarView::mouseReleaseEvent(QMouseEvent* event) {
    // Only left-button releases count toward the double click. The position is in the row's
    // coordinates, as rowClicked expects.
    if (event->button() == Qt::LeftButton)
        m_model->rowClicked(event->position());
    event->accept();
}
