#pragma once

#include <QWidget>

#include <functional>

// Stands in for an overlay page that a later part of Brimwell builds (settings, shortcuts,
// clipboard history, dictation, screenshots): its title, a close button wired to the page's close
// action and nothing else.
class PlaceholderPage : public QWidget {
    Q_OBJECT
public:
    // A page without a close action (dictation) shows no close button.
    PlaceholderPage(const QString& title, std::function<void()> onClose, QWidget* parent = nullptr);
};
