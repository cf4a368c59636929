#include "Services/Hotkey/ShortcutFormatter.h"

#include <QCoreApplication>
#include <QKeySequence>

QStringList ShortcutFormatter::keyNames(QKeyCombination shortcut) {
    const Qt::KeyboardModifiers modifiers = shortcut.keyboardModifiers();
    QStringList names;
    // Qt's own text uses this order on Linux; keeping it means a shortcut reads the same here as in
    // any QKeySequenceEdit or menu.
    // Qt's native text takes the modifier names from the "QShortcut" translation context.
    const std::pair<Qt::KeyboardModifier, const char*> order[] = {
        {Qt::MetaModifier, "Meta"},
        {Qt::ControlModifier, "Ctrl"},
        {Qt::AltModifier, "Alt"},
        {Qt::ShiftModifier, "Shift"},
    };
    for (const auto& [modifier, name] : order) {
        if (modifiers.testFlag(modifier))
            names.append(QCoreApplication::translate("QShortcut", name));
    }
    if (shortcut.key() != Qt::Key_unknown && shortcut.key() != Qt::Key(0))
        names.append(QKeySequence(shortcut.key()).toString(QKeySequence::NativeText));
    return names;
}

QString ShortcutFormatter::text(QKeyCombination shortcut) {
    return keyNames(shortcut).join(QLatin1Char('+'));
}

QString ShortcutFormatter::splitText(QKeyCombination shortcut) {
    return keyNames(shortcut).join(QStringLiteral(" + "));
}

QString ShortcutFormatter::badgeText(const std::optional<QKeyCombination>& shortcut) {
    return shortcut ? splitText(*shortcut) : QStringLiteral("\u2014");
}
