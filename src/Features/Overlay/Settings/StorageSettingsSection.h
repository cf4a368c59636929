#pragma once

#include <QWidget>

class ButtonGrid;
class QLabel;
class QPushButton;
class SettingsPageModel;

// A one-line label that keeps the beginning and the end of its text and loses the middle to an
// ellipsis when it is too narrow; the whole text is its tooltip.
class MiddleElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit MiddleElidedLabel(QWidget* parent = nullptr);

    QString text() const { return m_text; }
    void setText(const QString& text);
    void setColor(const QColor& color);
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_color;
};

// The Storage section: where the notes live, the buttons that reveal, move and back them up, and
// the status row where the moves, the backups and the other sections report their outcome.
class StorageSettingsSection : public QWidget {
    Q_OBJECT
public:
    explicit StorageSettingsSection(SettingsPageModel& model, QWidget* parent = nullptr);

    MiddleElidedLabel* locationLabel() const { return m_location; }
    QPushButton* openFolderButton() const { return m_open; }
    QPushButton* changeButton() const { return m_change; }
    QPushButton* exportButton() const { return m_export; }
    ButtonGrid* buttonRow() const { return m_buttons; }
    QWidget* statusRow() const { return m_statusRow; }
    QLabel* statusLabel() const { return m_statusText; }

    // Re-tints the symbols for the scheme.
    void applyLook(bool dark);

private:
    QPushButton* symbolButton(const QString& text, const QString& symbol);
    void refreshStatus();

    SettingsPageModel& m_model;
    QLabel* m_folderSymbol = nullptr;
    MiddleElidedLabel* m_location = nullptr;
    QPushButton* m_open = nullptr;
    QPushButton* m_change = nullptr;
    QPushButton* m_export = nullptr;
    ButtonGrid* m_buttons = nullptr;
    QWidget* m_statusRow = nullptr;
    QLabel* m_statusSymbol = nullptr;
    QLabel* m_statusText = nullptr;
};
