#pragma once

#include <QObject>

#include <array>
#include <memory>
#include <vector>

class Clock;
class Timer;

// The short-lived notices of the notes page: the "Saved", "Copied", "Deleted" and "Pinned" toasts,
// the one-time autosave notice and the word that a pasted or dropped picture gave no text. Each raise shows
// its toast and schedules its own hiding; a later raise never cancels an earlier hiding, so the first one due
// hides the toast.
class ToastModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool savedVisible READ isSavedVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool copiedVisible READ isCopiedVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool autosaveNoticeVisible READ isAutosaveNoticeVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool deletedVisible READ isDeletedVisible NOTIFY visibilityChanged)
    Q_PROPERTY(bool pinnedVisible READ isPinnedVisible NOTIFY visibilityChanged)

public:
    enum class Toast { saved, copied, autosaveNotice, deleted, pinned, recognitionNotice };
    Q_ENUM(Toast)

    static constexpr int savedDurationMs = 1500;
    static constexpr int copiedByButtonDurationMs = 1000;
    static constexpr int copiedByNotificationDurationMs = 1500;
    static constexpr int autosaveNoticeDurationMs = 1500;
    static constexpr int deletedDurationMs = 1000;
    static constexpr int pinnedDurationMs = 1000;
    static constexpr int recognitionNoticeDurationMs = 2500;

    explicit ToastModel(Clock& clock, QObject* parent = nullptr);
    ~ToastModel() override;

    bool isVisible(Toast toast) const;
    bool isSavedVisible() const { return isVisible(Toast::saved); }
    bool isCopiedVisible() const { return isVisible(Toast::copied); }
    bool isAutosaveNoticeVisible() const { return isVisible(Toast::autosaveNotice); }
    bool isDeletedVisible() const { return isVisible(Toast::deleted); }
    bool isPinnedVisible() const { return isVisible(Toast::pinned); }

    void show(Toast toast, int durationMs);
    // Shows what came of a picture that gave no text ("No text found in the picture").
    void showRecognitionNotice(const QString& text);
    QString recognitionNoticeText() const { return m_recognitionNoticeText; }

Q_SIGNALS:
    void visibilityChanged(ToastModel::Toast toast, bool visible);

private:
    void setVisible(Toast toast, bool visible);

    Clock& m_clock;
    std::array<bool, 6> m_visible{};
    QString m_recognitionNoticeText;
    std::vector<std::unique_ptr<Timer>> m_hideTimers;
};
