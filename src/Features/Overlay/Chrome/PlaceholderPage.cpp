/*
 * Builds a page whose top row holds a 16-pixel demi-bold title and, only when onClose is set, a
 * flat ✕ button that calls it; a stretch below keeps that row at the top.
 */
#include "Features/Overlay/Chrome/PlaceholderPage.h"
#include "Views/Controls/FlatIconButton.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

PlaceholderPage::PlaceholderPage(const QString& title, std::function<void()> onClose, QWidget* parent)
    : QWidget(parent) {
    auto* heading = new QLabel(title, this);
    QFont font = heading->font();
    font.setPixelSize(16);
    font.setWeight(QFont::DemiBold);
    heading->setFont(font);

    auto* top = new QHBoxLayout;
    top->addWidget(heading);
    top->addStretch();
    if (onClose) {
        auto* close = new FlatIconButton(this);
        close->setText(QStringLiteral("✕"));
        close->setAccessibleName(QStringLiteral("Close"));
        close->setAutoRaise(true);
        close->setCursor(Qt::PointingHandCursor);
        // The lambda holds its own copy of onClose, which outlives the constructor's parameter.
        connect(close, &QToolButton::clicked, this, [onClose] { onClose(); });
        top->addWidget(close);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addLayout(top);
    layout->addStretch();
}
