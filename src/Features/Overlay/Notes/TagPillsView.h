#pragma once

#include <QList>
#include <QRectF>
#include <QStringList>
#include <QWidget>

class QLabel;
class QHBoxLayout;

// A note's tags as a row of pills: the first maxVisible of them, then "+N" for the rest. With no
// tags the row is hidden and takes no space.
class TagPillsView : public QWidget {
    Q_OBJECT

public:
    static constexpr qreal spacing = 4;

    TagPillsView(int maxVisible, bool dark, QWidget* parent = nullptr);

    void setTags(const QStringList& tags);
    QStringList tags() const { return m_tags; }

    // The "+N" text for this many tags, or empty when all fit.
    static QString overflowText(int tagCount, int maxVisible);

    // The same row painted into a list's card: where each pill (and the count, with an empty tag)
    // goes when the row starts at origin, and its drawing.
    struct Item {
        QRectF rect;
        QString tag; // empty for the count
    };
    static QList<Item> layout(const QStringList& tags, int maxVisible, QPointF origin);
    static qreal rowHeight();
    static void paint(QPainter* painter, const QList<Item>& items, int tagCount, int maxVisible, bool dark);

Q_SIGNALS:
    void tagTapped(const QString& tag);

private:
    int m_maxVisible;
    bool m_dark;
    QStringList m_tags;
    QHBoxLayout* m_layout;
};
