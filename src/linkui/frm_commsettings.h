#pragma once
// The link settings dialog: how the scaler is reached, a serial port or an Ethernet address and
// TCP port. It edits CurrentLink; OK stores the choice, reopens the link and saves the
// configuration, Cancel (or the close box) changes nothing.
//
// The serial port is one of "Com1" to "Com10" (each shows the device it opens) or a device path
// typed or chosen in the device box, which lists the serial ports the system reports. The line
// parameters have no visible controls: the stored ones come back from OK split and rejoined, the
// parity letter in upper case. An Ethernet address or port that the link would refuse is refused
// here, with a message, before anything changes.

#include "main_services.h"

#include <QDialog>
#include <QString>
#include <array>

struct AppContext;
class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QRadioButton;

class frm_Commsettings : public QDialog {
    Q_OBJECT
public:
    frm_Commsettings(AppContext& ctx, MainWindowServices services, QWidget* parent = nullptr);

    void okbutton_Click();
    void cmd_cancel_Click();
    void opt_ethser_Click(int index);

    QRadioButton* optEthSer(int index) const { return m_ethser.at(size_t(index)); }
    QRadioButton* comPort(int n) const { return m_ports.at(size_t(n - 1)); }
    QComboBox* deviceBox() const { return m_device; }
    QLineEdit* addressBox() const { return m_address; }
    QLineEdit* portBox() const { return m_port; }
    QGroupBox* comFrame() const { return m_fraCom; }
    QGroupBox* ethernetFrame() const { return m_fraEth; }

private:
    void Form_Load();
    QRadioButton* optionIn(QWidget* parent, const char* name, const QString& caption, int x, int y,
                           int w, int h);
    // The caption of the selected option of a hidden serial-line group, or the kept text.
    static QString chosen(const QButtonGroup* group, const QString& kept);

    AppContext& m_ctx;
    MainWindowServices m_services;

    std::array<QRadioButton*, 2> m_ethser{};
    std::array<QRadioButton*, 10> m_ports{};
    QButtonGroup* m_portGroup = nullptr;
    QGroupBox* m_fraCom = nullptr;
    QGroupBox* m_fraEth = nullptr;
    QComboBox* m_device = nullptr;
    QLineEdit* m_address = nullptr;
    QLineEdit* m_port = nullptr;
    QButtonGroup* m_baud = nullptr;
    QButtonGroup* m_parity = nullptr;
    QButtonGroup* m_data = nullptr;
    QButtonGroup* m_stop = nullptr;

    // The texts split from CurrentLink when the dialog loads.
    QString m_portNumber;
    QString m_baudText;
    QString m_parityText;
    QString m_dataText;
    QString m_stopText;
    bool m_paramsSplit = false;
};
