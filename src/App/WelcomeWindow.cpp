/*
 * Builds the fixed-size first-run panel: a centred glass frame holding a title, the text naming
 * the new-note shortcut, the Okay button and the show-at-launch checkbox. The text is rebuilt from
 * the shortcut store whenever the new-note shortcut changes, and comes from the store's fallback
 * when no store is given. The Okay button, a bare Escape and a window-manager close all end in the
 * same onOkay action. The checkbox writes straight to the defaults.
 */
#include "App/WelcomeWindow.h"

#include "Platform/Defaults.h"
#include "Platform/SettingsKeys.h"
#include "Services/Hotkey/ShortcutFormatter.h"
#include "Services/Hotkey/ShortcutName.h"
#include "Services/Hotkey/ShortcutStore.h"
#include "Views/Controls/FocusRing.h"
#include "Views/Style/OverlayPalette.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Used for the button's stylesheet corners (%7) and for its focus ring, so the ring follows the
// button's shape.
constexpr int okayRadius = 10;

// Sizes are in pixels rather than points, to fit the panel's fixed pixel sizes.
QFont pixelFont(int pixelSize, QFont::Weight weight) {
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

} // namespace

WelcomeWindow::WelcomeWindow(Defaults& defaults, const ShortcutStore* shortcuts, std::function<void()> onOkay,
                             QWidget* parent)
    : KeyPanel(parent), m_shortcuts(shortcuts), m_onOkay(std::move(onOkay)) {
    // "welcomeModal" identifies the window; a screen reader names it by its title.
    setObjectName(QStringLiteral("welcomeModal"));
    setWindowTitle(QStringLiteral("Welcome to Brimwell"));
    setFixedSize(panelSize);

    auto* glass = new QFrame(this);
    glass->setObjectName(QStringLiteral("welcomeGlass"));
    glass->setFixedSize(contentSize);
    using OverlayPalette::css;
    // QLabel#welcomeText outranks the plain QLabel rule, so the title takes colour %3 and the body
    // text takes %4; %3 also colours the button's label.
    glass->setStyleSheet(
        QStringLiteral("#welcomeGlass { background: %1; border: 1px solid %2; border-radius: 18px; }"
                       "QLabel { color: %3; background: transparent; }"
                       "QLabel#welcomeText, QCheckBox { color: %4; }"
                       "QCheckBox { outline: none; }"
                       "QPushButton#okayButton { color: %3; background: %5; border: none;"
                       " border-radius: %7px; padding: 8px 22px; }"
                       "QPushButton#okayButton:hover { background: %6; }"
                       "QPushButton#okayButton:focus { outline: none; }")
            .arg(css(OverlayPalette::welcomeGlass()), css(OverlayPalette::welcomeGlassRim()),
                 css(OverlayPalette::welcomeText()), css(OverlayPalette::welcomeSecondaryText()),
                 css(OverlayPalette::welcomeButton()), css(OverlayPalette::welcomeButtonHover()),
                 QString::number(okayRadius)));
    layout()->setAlignment(Qt::AlignCenter);
    layout()->addWidget(glass);
    layout()->setAlignment(glass, Qt::AlignCenter);

    auto* column = new QVBoxLayout(glass);
    column->setSpacing(14);
    column->setContentsMargins(0, 0, 0, 0);
    // This stretch and the last one split the spare height, which centres the column in the glass.
    column->addStretch(1);

    auto* title = new QLabel(QStringLiteral("Welcome to Brimwell"), glass);
    title->setFont(pixelFont(24, QFont::Bold));
    title->setAlignment(Qt::AlignCenter);
    title->setContentsMargins(0, 22, 0, 0);
    column->addWidget(title);

    m_text = new QLabel(glass);
    m_text->setObjectName(QStringLiteral("welcomeText"));
    m_text->setFont(pixelFont(14, QFont::Normal));
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    m_text->setContentsMargins(28, 0, 28, 0);
    column->addWidget(m_text);
    // This needs m_text to exist first; later updates come only from the shortcut signal below.
    updateText();
    if (m_shortcuts)
        connect(m_shortcuts, &ShortcutStore::shortcutChanged, this, [this](const QString& name) {
            // Changes to other shortcuts leave the text alone.
            if (name == QLatin1String(ShortcutName::newNote))
                updateText();
        });

    m_okay = new QPushButton(QStringLiteral("Okay"), glass);
    m_okay->setObjectName(QStringLiteral("okayButton"));
    m_okay->setFont(pixelFont(15, QFont::DemiBold));
    m_okay->setCursor(Qt::PointingHandCursor);
    m_okay->setDefault(true);
    m_okay->setAutoDefault(true);
    column->addSpacing(8);
    column->addWidget(m_okay, 0, Qt::AlignHCenter);
    connect(m_okay, &QPushButton::clicked, this, [this] {
        // An empty action makes the button do nothing.
        if (m_onOkay)
            m_onOkay();
    });

    m_showAtLaunch = new QCheckBox(QStringLiteral("Show this window at launch"), glass);
    // With no stored value yet, the box reads as ticked, so a first run keeps showing the window
    // unless the user unticks it.
    m_showAtLaunch->setChecked(defaults.contains(SettingsKey::showWelcomeAtLaunch)
                                   ? defaults.boolValue(SettingsKey::showWelcomeAtLaunch)
                                   : true);
    // Tab reaches it from "Okay" and back; Space ticks it.
    m_showAtLaunch->setFocusPolicy(Qt::StrongFocus);
    // The defaults are captured by reference, so they must outlive this window.
    connect(m_showAtLaunch, &QCheckBox::toggled, this,
            [&defaults](bool checked) { defaults.setValue(SettingsKey::showWelcomeAtLaunch, checked); });
    column->addSpacing(6);
    column->addWidget(m_showAtLaunch, 0, Qt::AlignHCenter);
    column->addSpacing(14);
    column->addStretch(1);
    // The window is always dark; the keyboard's ring shows on its glass as on the dark panel's.
    new FocusRing(m_okay, true, okayRadius);
    new FocusRing(m_showAtLaunch, true, 4);

    // Focus starts on Okay, so the first key press reaches the button.
    m_okay->setFocus();
}

void WelcomeWindow::updateText() {
    const QString name = QLatin1String(ShortcutName::newNote);
    // Without a store, the fallback combination is named, and the text never updates.
    const QKeyCombination keys = m_shortcuts ? m_shortcuts->keysInUse(name) : ShortcutStore::fallback(name);
    m_text->setText(QStringLiteral("Press %1 anytime to capture a thought. Your overlay appears instantly "
                                   "wherever you are.")
                        .arg(ShortcutFormatter::text(keys)));
}

void WelcomeWindow::keyPressEvent(QKeyEvent* event) {
    // Escape closes it as a dialog's Escape does, which here is "Okay": the welcome is seen.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        event->accept();
        if (m_onOkay)
            m_onOkay();
        return;
    }
    // Shift+Escape and every other key go to KeyPanel's own handling.
    KeyPanel::keyPressEvent(event);
}

void WelcomeWindow::closeEvent(QCloseEvent* event) {
    // The action hides and releases the window itself; a plain close would leave the welcome unseen.
    event->ignore();
    // Without an action the close is still ignored, so the window stays open.
    if (m_onOkay)
        m_onOkay();
}
