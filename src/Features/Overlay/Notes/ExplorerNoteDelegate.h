#pragma once

#include "Features/Overlay/Notes/TagPillsView.h"

#include <QStyledItemDelegate>
#include <QUuid>

#include <functional>

// Paints the notes explorer's cards straight from the model, so only the rows on screen cost
// anything: the title line with the pin mark and date, a two-line preview, the tag pills, the
// highlight of the selected or pointed-at card, and, beside a card being swiped, the "Pin" and
// "Delete" labels. A lifted card (selected or under the pointer) grows by a hundredth over a
// soft shadow.
class ExplorerNoteDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    static constexpr int maxVisibleTags = 3;

    // How far the card of a note is pushed sideways right now (0 for all but the swiped one).
    using OffsetSource = std::function<double(const QUuid&)>;
    // How far the card of a note is lifted, from 0 (at rest) to 1.
    using LiftSource = std::function<double(const QUuid&)>;

    // How far outside its row a lifted card's shadow and growth can reach.
    static constexpr int liftReach = 16;

    ExplorerNoteDelegate(OffsetSource offsets, LiftSource lifts, double threshold, bool dark,
                         QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    static constexpr int previewLineCount = 2;
    // The preview's lines as drawn at this width: the body's own lines, a long one wrapped, at most
    // two; the last one shown ends in an ellipsis when the body goes on.
    static QStringList previewLines(const QString& body, const QFont& font, qreal width);

    // The tag whose pill is at pos in a row drawn in rect, or an empty string.
    QString tagAt(const QRect& rect, const QModelIndex& index, QPoint pos) const;

private:
    struct Geometry {
        QRectF card;
        QRectF title;
        QRectF body;
        int bodyLines = 0;
        QList<TagPillsView::Item> tags;
    };
    Geometry geometry(const QRect& rect, const QModelIndex& index, double offset) const;
    void paintLabels(QPainter* painter, const QRectF& row, double offset, bool dark) const;

    OffsetSource m_offsets;
    LiftSource m_lifts;
    double m_threshold;
    bool m_dark;
};
