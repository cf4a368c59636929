#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

// Application-wide notification names. Each string equals its identifier.
namespace NotificationName {
inline constexpr char notesUpdated[] = "notesUpdated";
inline constexpr char overlayNavigateDown[] = "overlayNavigateDown";
inline constexpr char overlayToggleToolbarLock[] = "overlayToggleToolbarLock";
inline constexpr char overlayOpenExplorer[] = "overlayOpenExplorer";
inline constexpr char overlayNewNote[] = "overlayNewNote";
inline constexpr char overlayShowShortcuts[] = "overlayShowShortcuts";
inline constexpr char overlayOpenSettings[] = "overlayOpenSettings";
inline constexpr char overlayOpenClipboardHistory[] = "overlayOpenClipboardHistory";
inline constexpr char overlayShowCopiedToast[] = "overlayShowCopiedToast";
inline constexpr char overlayOpenTodo[] = "overlayOpenTodo";
inline constexpr char overlayOpenScreenshots[] = "overlayOpenScreenshots";
inline constexpr char scrollTextEditorToEnd[] = "scrollTextEditorToEnd"; // the voice page to the editor
inline constexpr char voiceRecordingStart[] = "voiceRecordingStart";
inline constexpr char voiceRecordingStop[] = "voiceRecordingStop";
inline constexpr char authStateChanged[] = "authStateChanged";
} // namespace NotificationName

// The default notification center: a name posted with no object and no payload reaches every
// observer synchronously, on the posting thread. Observers connect to posted() and compare names.
class NotificationCenter : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    void post(const QString& name);
    // Posts name with a payload; observers of the plain name see the post as well.
    void post(const QString& name, const QVariantMap& userInfo);

    // Calls handler (in context's thread and lifetime) whenever name is posted.
    template <typename Handler>
    QMetaObject::Connection observe(const QString& name, const QObject* context, Handler handler) {
        return connect(this, &NotificationCenter::posted, context, [name, handler](const QString& posted) {
            if (posted == name)
                handler();
        });
    }

    // Like observe(), for a handler that reads the payload (empty for a plain post).
    template <typename Handler>
    QMetaObject::Connection observeWithUserInfo(const QString& name, const QObject* context,
                                                Handler handler) {
        return connect(this, &NotificationCenter::postedWithUserInfo, context,
                       [name, handler](const QString& posted, const QVariantMap& userInfo) {
                           if (posted == name)
                               handler(userInfo);
                       });
    }

Q_SIGNALS:
    void posted(const QString& name);
    void postedWithUserInfo(const QString& name, const QVariantMap& userInfo);
};
