#pragma once

#include <QHash>
#include <QObject>
#include <QUuid>

class QVariantAnimation;

// How far each card of a list is lifted towards its highlighted look, from 0 (at rest) to 1 (under
// the pointer or selected), eased over a short time. Levels are kept by note id, so they survive
// the list rebuilding its rows; a card at rest has no entry and costs nothing.
class LiftAnimator : public QObject {
    Q_OBJECT

public:
    explicit LiftAnimator(int durationMs, QObject* parent = nullptr);

    // Eases the card towards lifted or rest; with animate false it gets there at once.
    void setLifted(const QUuid& id, bool lifted, bool animate = true);
    // Every card but these goes back to rest.
    void setLiftedOnly(const QList<QUuid>& ids, bool animate = true);
    double level(const QUuid& id) const;
    bool isLifted(const QUuid& id) const; // where the card is heading
    bool isAnimating() const;

Q_SIGNALS:
    void levelChanged(const QUuid& id, double level);

private:
    struct Entry {
        double level = 0.0;
        bool lifted = false;
        QVariantAnimation* animation = nullptr;
    };
    void setLevel(const QUuid& id, double level);

    int m_durationMs;
    QHash<QUuid, Entry> m_entries;
};
