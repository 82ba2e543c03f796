#pragma once

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;
class TLanguage;
class QListWidget;
class QPushButton;
class QTimer;

// The small dialog that offers the free serial ports when no standard port is set. Each port is
// shown by its stable name with its device beside it; the chosen port's path is what it returns.
class TDlgSelectCommPort : public QDialog {
    Q_OBJECT
public:
    static constexpr int RefreshIntervalMs = 1000;

    explicit TDlgSelectCommPort(const TLanguage& language, QWidget* parent = nullptr);

    // Shows these ports; the one selected stays selected while it is among them.
    void SetPorts(const QStringList& names);
    // Asked once a second while the dialog is open, so adapters plugged in or pulled out
    // show at once.
    void SetPortSource(std::function<QStringList()> source);
    std::optional<QString> SelectedPort() const;
    // Asks the source now (what the timer does).
    void RefreshPorts();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QLabel* m_label;
    QListWidget* m_list;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    QTimer* m_refresh;
    std::function<QStringList()> m_source;
};
