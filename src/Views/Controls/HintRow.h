#pragma once

#include <QList>
#include <QWidget>

// A row of short hints (keyboard hints, gesture hints) that never cuts one: the hints are laid out
// in order, and those that no longer fit the row's width are hidden whole, from the last one back,
// together with the separator before each. The row asks for no more width than its margins, so a
// narrow panel narrows it instead of growing past the glass.
class HintRow : public QWidget {
    Q_OBJECT
public:
    explicit HintRow(QWidget* parent = nullptr);

    // A hint, after the ones added before; separator (a bullet, say) stands between it and the one
    // before and shows only while the hint does.
    void addHint(QWidget* hint, QWidget* separator = nullptr);
    void setSpacing(int spacing);
    // Qt::AlignLeft (the default) or Qt::AlignHCenter.
    void setHorizontalAlignment(Qt::Alignment alignment);

    // How many hints show at the row's present width.
    int shownHints() const { return m_shown; }
    QList<QWidget*> hints() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Entry {
        QWidget* hint;
        QWidget* separator;
    };
    void arrange();
    int contentHeight() const;

    QList<Entry> m_entries;
    int m_spacing = 8;
    Qt::Alignment m_alignment = Qt::AlignLeft;
    int m_shown = 0;
    bool m_arranging = false;
};
