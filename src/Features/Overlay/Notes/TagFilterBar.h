#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class TagFilter;
class TagPillView;

// "Filtering by tag: #tag  Clear" above a note list while the shared tag filter is active; hidden
// otherwise. "Clear" clears the filter for both lists.
class TagFilterBar : public QWidget {
    Q_OBJECT

public:
    // Under the editor the bar keeps a little room below it and its label is the text colour at
    // 0.7; in the explorer the label takes the explorer's secondary colour.
    enum class Place { RecentNotes, Explorer };

    TagFilterBar(TagFilter* filter, bool dark, QWidget* parent = nullptr);
    TagFilterBar(TagFilter* filter, Place place, bool dark, QWidget* parent = nullptr);

    QPushButton* clearButton() const { return m_clear; }
    TagPillView* pill() const { return m_pill; }

private:
    void refresh();

    QPointer<TagFilter> m_filter;
    Place m_place = Place::RecentNotes;
    bool m_dark;
    QLabel* m_label;
    TagPillView* m_pill = nullptr;
    QPushButton* m_clear;
};
