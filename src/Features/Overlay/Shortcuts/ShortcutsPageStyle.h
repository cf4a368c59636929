#pragma once

#include <QColor>
#include <QFont>

// The colours and fonts of the keyboard-shortcuts page for a dark or a light page.
struct ShortcutsPageStyle {
    explicit ShortcutsPageStyle(bool dark);

    bool dark;
    QColor primaryText;  // title and close button
    QColor subtitle;     // the line under the title
    QColor divider;      // under the header
    QColor sectionTitle; // the upper-case section headings
    QColor badgeFill;
    QColor badgeOutline;
    QColor badgeText;
    QColor label;  // what a row's keys do
    QColor notice; // why a row's keys do not work
    QColor accent; // mint

    static QFont sectionTitleFont();
    static QFont badgeFont();
    static QFont labelFont();
    static QFont noticeFont();

    // The badge is 95 wide and pads its text by 9 on each side.
    static constexpr int minimumBadgeWidth = 95;
    static constexpr int maximumBadgeWidth = 150;
    static constexpr int badgePadding = 9;
};
