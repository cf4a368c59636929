#pragma once

#include <QLabel>

#include <memory>

class Clock;
class StorageNotices;
class Timer;

// A short line across the bottom of the panel telling what went wrong with Brimwell's files (a
// save that failed, a file kept aside and where) when the panel shows: each notice once, for a few
// seconds, then it fades. A click hides it at once.
class StorageNoticeView : public QLabel {
    Q_OBJECT
public:
    static constexpr int shownMs = 8000;
    static constexpr int sideInset = 12;
    static constexpr int bottomInset = 36;

    StorageNoticeView(StorageNotices& notices, Clock& clock, bool darkScheme, QWidget* parent);
    ~StorageNoticeView() override;

    // Lays the line out along the bottom of its parent.
    void place();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void showPending();

    StorageNotices& m_notices;
    bool m_darkScheme;
    std::unique_ptr<Timer> m_hideTimer;
};
