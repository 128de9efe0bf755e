#pragma once
// The frequency picker "Select Frequency": the network's frequency chosen from the channel
// frequencies of a reference modem's range (the default modem settings or the master) or of a
// wide default range. OK writes it into every modem of the network; nothing is sent. Created
// once and reused.

#include <QDialog>

#include "model/MFrequencyChoices.h"

class QComboBox;
class QGroupBox;
class QButtonGroup;
class QLabel;
class QListWidget;
class QPushButton;
class QVBoxLayout;

namespace wyx {

class TMModem;
class TMNetwork;

class TFrequencyForm : public QDialog {
    Q_OBJECT
public:
    explicit TFrequencyForm(QWidget* parent = nullptr);
    ~TFrequencyForm() override;

    // Set before showing.
    TMNetwork* Network = nullptr;

    bool ShowModal();
    const TFrequencyLimits& GetLimits() const { return Limits; }

    // Handlers.
    void FormShow();
    void RadioGroupSourceClick();
    void ComboBoxCSSelect();
    void ButtonOKClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void SetSourceItems(const QStringList& items, int index);
    int SourceIndex() const;
    void TakeLimits(TMModem* reference);
    void BuildList();
    bool SelectFrequency(const std::string& digits);

    TFrequencyLimits Limits;
    bool Known = false;

    QGroupBox* RadioGroupSource;
    QVBoxLayout* sourceLayout_;
    QButtonGroup* sourceButtons_;
    QComboBox* ComboBoxCS;
    QListWidget* ListBoxFrequencies;
    QLabel* LabelCurrent;
    QLabel* LabelMin;
    QLabel* LabelMax;
    QLabel* LabelBand2;
    QLabel* LabelMin2;
    QLabel* LabelMax2;
    QLabel* LabelStatus;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

}  // namespace wyx
