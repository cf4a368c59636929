#pragma once

#include "Platform/Timestamp.h"
#include "Views/Style/AppearanceMode.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class AuthService;
class ClipboardManager;
class Clock;
class ColorScheme;
class Defaults;
class NoteStore;
class ScreenshotManager;
class Timer;

// What the settings page decides, without a screen: the feedback, appearance, glass opacity and
// hint settings, the recycle bin, the clipboard and screenshot histories, the notes folder and the
// status message that the folder actions report through. Every change acts at once; there is no
// Save or Cancel. The page widgets bind to it; tests drive it with a manual clock. The overlay window
// controller follows "appearanceMode" and "glassOpacity" by itself as soon as they are stored.
class SettingsPageModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool feedbackEnabled READ feedbackEnabled WRITE setFeedbackEnabled NOTIFY settingsChanged)
    Q_PROPERTY(double glassOpacity READ glassOpacity WRITE setGlassOpacity NOTIFY settingsChanged)
    Q_PROPERTY(QString glassOpacityLabel READ glassOpacityLabel NOTIFY settingsChanged)
    Q_PROPERTY(bool showToolbarHints READ showToolbarHints WRITE setShowToolbarHints NOTIFY settingsChanged)
    Q_PROPERTY(int recycleBinCount READ recycleBinCount NOTIFY notesChanged)
    Q_PROPERTY(QString notesFolderText READ notesFolderText NOTIFY notesFolderChanged)
    Q_PROPERTY(QString statusMessage READ statusMessageText NOTIFY statusMessageChanged)

public:
    struct Dependencies {
        Defaults& defaults;
        NoteStore& notes;
        Clock& clock;
        const ColorScheme& scheme;             // the mode it shows and stores, and whether the page is dark
        QString homePath;                      // empty: the user's home folder
        ClipboardManager* clipboard = nullptr; // null: no Clipboard section
        ScreenshotManager* screenshots = nullptr; // null: no Screenshot History section
        // The sign-in state: made by the first page that asks for it, kept by the app.
        std::function<AuthService&()> signInState = {};
    };

    // An item of the clipboard retention menu.
    struct RetentionChoice {
        QString title;
        int days = 0; // 0: kept for ever
        bool operator==(const RetentionChoice&) const = default;
    };

    static constexpr int statusMessageMs = 3000;
    // A message that names what a copy left out stays long enough to be read.
    static constexpr int leftOutMessageMs = 8000;
    static constexpr int resetAnimationMs = 150;

    explicit SettingsPageModel(const Dependencies& dependencies, QObject* parent = nullptr);
    ~SettingsPageModel() override;

    bool feedbackEnabled() const;
    void setFeedbackEnabled(bool enabled);

    AppearanceMode appearanceMode() const;
    void setAppearanceMode(AppearanceMode mode);
    // Whether the page is drawn dark: the colour scheme's answer, which follows a new mode at once.
    bool isDark() const;

    // The stored "glassOpacity", made valid (0 to 1).
    double glassOpacity() const;
    void setGlassOpacity(double opacity);
    // "Reset": stores 0 at once; the slider glides there (glassOpacityReset).
    void resetGlassOpacity();
    QString glassOpacityLabel() const;
    // The percentage shown for an opacity: truncated toward zero, so 0.29 reads "28%".
    static QString opacityLabel(double opacity);

    bool showToolbarHints() const;
    void setShowToolbarHints(bool show);

    int recycleBinCount() const;
    // Restores every binned note, in list order, one after the other.
    void restoreAll();
    void emptyBin();

    QString notesFolderText() const;
    // The notes folder as shown: the home folder and what lies inside it start with "~".
    static QString displayPath(const QString& path, const QString& homePath);
    void openFolder();
    void changeFolder();
    void exportBackup();

    // The Clipboard section, when there is a clipboard history.
    bool hasClipboard() const { return m_clipboard; }
    static QList<RetentionChoice> retentionChoices();
    // The five choices, and the stored number of days where it is none of them.
    QList<RetentionChoice> retentionMenu() const;
    int retentionDays() const;
    void setRetentionDays(int days);
    QString retentionDescription() const;
    // Empties the whole history, pinned entries too, and says so in the status row.
    void clearClipboardHistory();

    // The Screenshot History section, when there is a screenshot history. Building the page starts
    // capture when the stored setting is on.
    bool hasScreenshots() const { return m_screenshots; }
    bool screenshotHistoryEnabled() const;
    void setScreenshotHistoryEnabled(bool enabled);
    // Beside the switch while capture is on: how to take one, or that the Desktop cannot be read.
    QString screenshotHint() const;
    bool screenshotPermissionMissing() const;
    static QList<int> maxScreenshotChoices();
    // The three choices, and a stored maximum that is none of them, in its place by size.
    QList<int> maxScreenshotsMenu() const;
    int maxScreenshots() const;
    void setMaxScreenshots(int count);

    AuthService* signInState() const { return m_signInState; }

    // The status row: shown at once, gone 3 s later unless another message replaced it.
    std::optional<QString> statusMessage() const { return m_statusMessage; }
    QString statusMessageText() const { return m_statusMessage.value_or(QString()); }
    // What the message sums up, in full, for its tooltip: empty when it says everything itself.
    QString statusDetail() const { return m_statusMessage ? m_statusDetail : QString(); }
    void showStatus(const QString& message, int shownMs = statusMessageMs, const QString& detail = {});
    // The outcome of a folder change or an export, with what it left out after it: its count and
    // the first few names, each cut short when long, so that the line stays short however many
    // there are; the whole list is the detail.
    void showCopyStatus(const QString& message, const QStringList& leftOut);
    static constexpr qsizetype leftOutNamesShown = 3;
    static constexpr qsizetype leftOutNameLength = 40; // characters of a name shown, at most

Q_SIGNALS:
    void settingsChanged();
    void glassOpacityReset(double from);
    void notesChanged();
    void clipboardChanged();
    void screenshotsChanged();
    void notesFolderChanged();
    void statusMessageChanged();

private:
    struct PendingClear {
        Timestamp due;
        QString message;
    };

    void clearDueStatus();
    void scheduleNextClear();

    Defaults& m_defaults;
    NoteStore& m_notes;
    Clock& m_clock;
    const ColorScheme& m_scheme;
    ClipboardManager* m_clipboard = nullptr;
    ScreenshotManager* m_screenshots = nullptr;
    AuthService* m_signInState = nullptr;
    QString m_homePath;
    std::optional<QString> m_statusMessage;
    QString m_statusDetail;
    QList<PendingClear> m_pendingClears;
    std::unique_ptr<Timer> m_clearTimer;
};
