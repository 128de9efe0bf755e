#pragma once
// The protocol selection dialog "Select Protocol": one packet filter set out of every set of
// every packet filter file of the program's folder, read again at every show. Created once and
// reused; it changes no file and no model object.

#include <QDialog>
#include <string>
#include <utility>

#include "filter/WYXFilterFile.h"

class QComboBox;
class QPushButton;

namespace wyx {

class TWYXFilterSet;

class TProtocolForm : public QDialog {
    Q_OBJECT
public:
    // The folder whose filter files are listed; the program's folder by default.
    explicit TProtocolForm(QWidget* parent = nullptr, std::string folder = {});
    ~TProtocolForm() override;

    // The set preselected at the next show (compared without case); empty for none.
    std::string CurrentSetName;
    // The folder listed from the next show on.
    void SetFolder(std::string folder) { Folder = std::move(folder); }

    bool ShowModal();
    // The set of the chosen entry, or null. It belongs to the dialog and stays valid until the
    // next show reads the folder again: the caller copies it.
    TWYXFilterSet* GetSelectedSet() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void UpdateOk();

    std::string Folder;
    TWYXFilterFileCollection Files;
    QComboBox* ComboBoxProtocol;
    QPushButton* ButtonOk;
    QPushButton* ButtonCancel;
};

}  // namespace wyx
